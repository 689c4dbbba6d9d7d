// The signals that end the editor from outside (every signal whose default action ends a
// process, apart from the crashes): each one only records itself and wakes the key reader, so
// the run leaves through its normal way out, and the process then ends by that same signal.
#pragma once

#include <string_view>

namespace console::ending_signals {

/// What a recorded signal writes into the wake-up pipe.
inline constexpr char kEnded = 'E';

/// Whether `signal` is one that install() takes: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1,
/// SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR and the
/// real-time signals.
bool is_ending(int signal);

/// Installs the recording handlers for every such signal that is not ignored now (one ignored
/// when the editor starts stays ignored). `wake_fd`, the non-blocking write end of a pipe, gets
/// one byte per signal; -1 for none. The handlers do not restart interrupted calls, so a write
/// blocked on a terminal that does not read returns at once.
void install(int wake_fd);

/// For the way out: holds the signals from now on, so a second one cannot cut the note short,
/// and puts back the dispositions install() replaced, unless the process `ends` next: then
/// they stay as they are, since no held signal reaches them before the end (finish() sets the
/// default action of the one it ends by).
void release(bool ends = false);

/// The first such signal received since install(), or 0.
int pending();

/// Writes `text` to standard error. A standard error that nobody reads costs the text, never
/// the process (no SIGPIPE).
void write_error(std::string_view text);

/// Ends the process by the pending signal at its default action, so the shell sees 128 + the
/// signal; gives `status` back when none is pending.
int finish(int status);

/// Ends the process by `signal` at its default action, unblocked, so the shell (or a debugger,
/// or a core dump) sees the signal as it was. Safe in a signal handler: it calls only
/// sigaction(), raise(), sigemptyset(), sigaddset(), sigprocmask() and _exit().
[[noreturn]] void end_by(int signal);

}  // namespace console::ending_signals
