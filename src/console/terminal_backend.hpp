// The terminal backend: the console's grid shown in a real terminal by our own writer, keys
// decoded into the PC keyboard's codes, the terminal restored on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/backend.hpp"

namespace console {

/// The terminal cannot be taken over (not a terminal, no terminfo entry, ...).
class TerminalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where a fatal signal looks to tell whether unsaved edits were discarded, and where.
struct ExitNote {
    const int* changed = nullptr;
    const std::int32_t* bank = nullptr;
    const std::int32_t* bank_page = nullptr;
};

class TerminalBackend : public Backend {
  public:
    /// Takes over the terminal on standard input and output; throws TerminalError.
    TerminalBackend();
    /// Leaves the terminal exactly as it was found.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    /// Tells the signal handlers where the editor keeps its unsaved-edits state.
    void set_exit_note(ExitNote note);

    void present(const CellGrid& grid) override;
    int read_key() override;
    void bell() override;
    void wait(int milliseconds) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace console
