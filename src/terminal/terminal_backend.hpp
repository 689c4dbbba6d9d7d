// The terminal backend: the console's grid shown in a real terminal by our own writer, keys
// decoded into the PC keyboard's codes, the terminal restored on every way out.
#pragma once

#include <memory>
#include <stdexcept>

#include "console/backend.hpp"

namespace console {

/// The terminal cannot be taken over (not a terminal, no terminfo entry, ...).
class TerminalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TerminalBackend : public Backend {
  public:
    /// Takes over the terminal on standard input and output; throws TerminalError.
    TerminalBackend();
    /// Leaves the terminal exactly as it was found, once the answers to the questions asked
    /// when the screen was taken are in or can no longer come, so that none reaches the shell
    /// (a stop does not wait for them: they are passed over once the editor reads again).
    /// When a signal ends the run, even during that wait, nothing waits for the terminal: the
    /// modes are set at once and the bytes that leave the screen are queued for when it reads
    /// again.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    /// Says that the process ends once this backend has given the terminal back, so the signal
    /// dispositions it replaced need not be put back (see terminal_signals::uninstall).
    void end_process_after();
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const CellGrid& grid) override;
    void present_last(const CellGrid& grid) override;
    int read_key() override;
    int waiting_key() override;
    bool too_small() const override;
    void repaint() override;
    void bell() override;
    void wait(int milliseconds) override;
    bool key_came_before_wait() const override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace console
