// The signal side of the terminal backend: the crash handlers that give the terminal back from
// inside the handler (prepared bytes and saved modes, async-signal-safe calls only), and the
// wake-up pipe through which the ending signals, stops, continues and resizes reach the key
// reader, which acts on them outside any handler.
#pragma once

#include <termios.h>

#include <string_view>

namespace console::terminal_signals {

/// What the key reader is told through the wake-up pipe (besides ending_signals::kEnded).
inline constexpr char kResized = 'W';
inline constexpr char kContinued = 'C';
inline constexpr char kStopped = 'S';

/// The byte that cancels an escape sequence cut in two, sent before the bytes that give the
/// terminal back whenever the screen output may have stopped part way.
inline constexpr char kCancel = '\x18';

/// Installs every handler: the ending signals (ending_signals::install), the crashes, a stop
/// (SIGTSTP), a continue and a resize. `wake_fd` is the write end of a non-blocking pipe.
/// `user_modes` are the terminal modes a crash gives back.
void install(int wake_fd, const termios& user_modes);

/// Puts back the dispositions install() replaced; from now on the ending signals are held for
/// the way out (ending_signals::release). When the process `ends` next, the terminal given back
/// already, nothing is put back (some sixty calls fewer on the way out): the ending signals are
/// held until the end, a stop or a resize then wakes no one, and a crash has no screen left to
/// give back, only its message to write.
void uninstall(bool ends = false);

/// The bytes that leave the editor's screen and modes (alternate screen, cursor, attributes,
/// keypad), kept whole for a crash to write, however long they are.
void set_restore_bytes(std::string_view bytes);

/// Whether a continue (SIGCONT) has come since the last SIGTSTP: that stop is over before it
/// began.
bool continued_since_stop();

/// Stops the process as SIGTSTP's default action does; returns once it is continued, or at
/// once when continued_since_stop(). The caller gives the terminal back first and takes it again
/// afterwards.
void stop_process();

}  // namespace console::terminal_signals
