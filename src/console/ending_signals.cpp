// The recording handler and the process's end by the signal it recorded. The handler touches
// nothing but one sig_atomic_t and the wake-up pipe.
#include "console/ending_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/signal_actions.hpp"
#include "system/write_all.hpp"

namespace console::ending_signals {
namespace {

// The signals below SIGRTMIN whose default action ends the process without a crash. SIGXFSZ
// is not here: the editor ignores it, so a write past the file size limit fails and is seen.
constexpr int kStandard[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
};

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_wake_fd = -1;

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (is_ending(signal)) sigaddset(&set, signal);
    }
    return set;
}

// A signal handler, held to the rule tests/scripts/signal_handlers_test.py states and checks:
// here write().
void on_ending(int signal) {
    const int saved_errno = errno;
    // The mask holds every ending signal while this runs, so the first one stays the one.
    if (g_pending == 0) g_pending = signal;
    const int fd = g_wake_fd;
    if (fd >= 0) {
        const char byte = kEnded;
        // A full pipe already holds a wake-up: the byte lost is not missed.
        if (::write(fd, &byte, 1) < 0) {
        }
    }
    errno = saved_errno;
}

}  // namespace

bool is_ending(int signal) {
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
    for (int standard : kStandard) {
        if (signal == standard) return true;
    }
    return false;
}

void install(int wake_fd) {
    g_wake_fd = wake_fd;
    struct sigaction action {};
    action.sa_handler = on_ending;
    action.sa_mask = ending_set();
    // No SA_RESTART: a write that a stalled terminal blocks must give up when the end comes.
    action.sa_flags = 0;
    // A signal ignored when the editor started (nohup, a background job) stays ignored. Each
    // disposition is set and read in one call, the signals held meanwhile, so that none that
    // is ignored is taken by the handler in between.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &action.sa_mask, &before);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!is_ending(signal) || sys::signal_actions::replaced(signal)) continue;
        sys::signal_actions::replace_unless_ignored(signal, action);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void release(bool ends) {
    const sigset_t set = ending_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    g_wake_fd = -1;
    if (ends) return;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (is_ending(signal)) sys::signal_actions::restore(signal);
    }
}

int pending() {
    return g_pending;
}

void write_error(std::string_view text) {
    if (text.empty()) return;
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    sys::write_all(STDERR_FILENO, text);
    sigaction(SIGPIPE, &previous, nullptr);
}

int finish(int status) {
    const int signal = g_pending;
    if (signal == 0) return status;
    end_by(signal);
}

void end_by(int signal) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal, &default_action, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // The signal may be held (for the way out, or while its handler runs); let it through now,
    // and it ends the process.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

}  // namespace console::ending_signals
