// The signal side of the terminal backend: what a signal handler may do to give the terminal
// back (prepared bytes and saved modes, written with async-signal-safe calls only), and the
// wake-up pipe through which resizes and continues reach the key reader.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "console/terminal_backend.hpp"

namespace console::terminal_signals {

/// What the main loop is told through the wake-up pipe.
inline constexpr char kResized = 'W';
inline constexpr char kContinued = 'C';

/// The signals that arrive from outside and are held while the terminal is being written.
sigset_t held_signals();

/// Holds the outside signals for its lifetime, so no handler cuts a terminal update in two.
class Hold {
  public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    sigset_t previous_;
};

/// Installs the handlers and remembers the dispositions they replace. `wake_fd` is the write end of
/// a non-blocking pipe. `user_modes` are the terminal modes to give back on a fatal signal and
/// before a stop.
void install(int wake_fd, const termios& user_modes);

/// Puts back the dispositions install() replaced.
void uninstall();

/// The bytes that leave the editor's screen and modes (alternate screen, cursor, attributes,
/// keypad); at most 255 bytes are kept. Call with the signals held.
void set_restore_bytes(std::string_view bytes);

/// Where the fatal-signal note finds the unsaved-edits state; null pointers mean no note.
void set_exit_note(const ExitNote& note);

/// Formats `value` in decimal into `out` (room for 21 characters); returns its length. Safe in a
/// signal handler, which is where the note is written.
int format_decimal(long long value, char* out);

}  // namespace console::terminal_signals
