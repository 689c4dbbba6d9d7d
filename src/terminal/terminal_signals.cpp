// Signal handlers of the terminal backend. Only a crash acts inside its handler (tcflush(),
// write(), tcsetattr(), raise()); every other handler writes one byte into the wake-up pipe.
#include "terminal/terminal_signals.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "console/ending_signals.hpp"
#include "system/retry.hpp"
#include "system/signal_actions.hpp"
#include "system/write_all.hpp"

namespace console::terminal_signals {
namespace {

// The synchronous crashes: the code cannot go on, so the handler gives the terminal back.
struct Crash {
    int signal;
    const char* name;
};
constexpr std::array<Crash, 7> kCrashes = {{{SIGSEGV, "SIGSEGV"},
                                            {SIGBUS, "SIGBUS"},
                                            {SIGFPE, "SIGFPE"},
                                            {SIGILL, "SIGILL"},
                                            {SIGTRAP, "SIGTRAP"},
                                            {SIGSYS, "SIGSYS"},
                                            {SIGABRT, "SIGABRT"}}};

volatile sig_atomic_t g_wake_fd = -1;
// Whether a continue came after the last stop was asked for: that stop is over before it began.
volatile sig_atomic_t g_continued = 0;
termios g_user_modes{};
// The way back a crash writes, as long as the entry's strings make it. Bytes that no longer fit
// go into a new block, which then replaces the old one in one store, so the handler always
// reads a length and bytes that belong together.
struct RestoreBlock {
    std::unique_ptr<char[]> storage;
    char* bytes = nullptr;  // storage's, as a plain field the handler reads without a call
    std::size_t capacity = 0;
    volatile sig_atomic_t length = 0;
};
// Read and replaced with the compiler's atomic built-ins, which every build inlines: a call
// into the library's atomics from a handler would be a call the handler may not make.
RestoreBlock* g_restore = nullptr;
std::unique_ptr<RestoreBlock> g_restore_owner;  // what g_restore points at
static_assert(__atomic_always_lock_free(sizeof(void*), nullptr),
              "a signal handler reads the pointer; it must not take a lock");
// A crash from a stack overflow still needs a stack to restore the terminal on.
alignas(16) char g_alternate_stack[64 * 1024];

// A signal handler, held to the rule tests/scripts/signal_handlers_test.py states and checks:
// here tcflush(), write(), tcsetattr(), and end_by's sigaction(), raise(), sigprocmask(), _exit().
void on_crash(int signal) {
    // The screen output may be cut in the middle of a sequence, and the terminal may not be
    // reading at all: drop what it has not taken, cancel the sequence, and queue the way back.
    tcflush(STDOUT_FILENO, TCOFLUSH);
    const char cancel = kCancel;
    sys::write_all(STDOUT_FILENO, std::string_view(&cancel, 1));
    const RestoreBlock* restore = __atomic_load_n(&g_restore, __ATOMIC_ACQUIRE);
    if (restore != nullptr) {
        sys::write_all(STDOUT_FILENO,
                       std::string_view(restore->bytes, static_cast<std::size_t>(restore->length)));
    }
    sys::retry_interrupted([] { return tcsetattr(STDOUT_FILENO, TCSANOW, &g_user_modes); });

    const char* name = "a crash";
    for (const Crash& crash : kCrashes) {
        if (crash.signal == signal) name = crash.name;
    }
    sys::write_all(STDERR_FILENO, "morvant: ended by ");
    sys::write_all(STDERR_FILENO, name);
    sys::write_all(STDERR_FILENO, "; unsaved changes, if any, were discarded\n");

    // Ended by the same signal at its default action, so the shell, a debugger or a core dump
    // sees the crash as it was.
    ending_signals::end_by(signal);
}

// A signal handler, held to the rule tests/scripts/signal_handlers_test.py states and checks:
// here write().
void on_wake(int signal) {
    const int saved_errno = errno;
    const char byte = signal == SIGWINCH ? kResized : signal == SIGTSTP ? kStopped : kContinued;
    if (signal == SIGTSTP) g_continued = 0;
    if (signal == SIGCONT) g_continued = 1;
    const int fd = g_wake_fd;
    // A full pipe already holds a wake-up: the byte lost is not missed.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
    errno = saved_errno;
}

// `flags` as the SA_ constants are: unsigned, SA_RESETHAND being the top bit, which sa_flags (an
// int) holds as its sign bit.
void replace(int signal, void (*handler)(int), unsigned flags, const sigset_t& mask) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = static_cast<int>(flags);
    sys::signal_actions::replace(signal, action);
}

bool ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void install(int wake_fd, const termios& user_modes) {
    g_wake_fd = wake_fd;
    g_user_modes = user_modes;
    stack_t stack{};
    stack.ss_sp = g_alternate_stack;
    stack.ss_size = sizeof g_alternate_stack;
    sigaltstack(&stack, nullptr);
    // A real fault ends the process whether its signal is ignored or not, so every crash gets
    // the handler.
    sigset_t none;
    sigemptyset(&none);
    for (const Crash& crash : kCrashes) {
        replace(crash.signal, on_crash, SA_RESETHAND | SA_ONSTACK, none);
    }
    ending_signals::install(wake_fd);
    // One wake-up at a time, so the pipe has them in the order they came.
    sigset_t wakes;
    sigemptyset(&wakes);
    for (int signal : {SIGTSTP, SIGWINCH, SIGCONT}) sigaddset(&wakes, signal);
    // A stop stays ignored where the shell has no job control.
    if (!ignored(SIGTSTP)) replace(SIGTSTP, on_wake, SA_RESTART, wakes);
    replace(SIGWINCH, on_wake, SA_RESTART, wakes);
    replace(SIGCONT, on_wake, SA_RESTART, wakes);
}

void uninstall(bool ends) {
    ending_signals::release(ends);
    g_wake_fd = -1;
    if (ends) {
        set_restore_bytes({});
        return;
    }
    sys::signal_actions::restore_all();
}

void set_restore_bytes(std::string_view bytes) {
    RestoreBlock* current = __atomic_load_n(&g_restore, __ATOMIC_ACQUIRE);
    if (current != nullptr && bytes.size() <= current->capacity) {
        // A crash meanwhile writes nothing rather than a mix of the old and the new.
        current->length = 0;
        if (!bytes.empty()) std::memcpy(current->bytes, bytes.data(), bytes.size());
        current->length = static_cast<sig_atomic_t>(bytes.size());
        return;
    }
    auto fresh = std::make_unique<RestoreBlock>();
    fresh->capacity = std::max<std::size_t>(bytes.size(), 256);
    fresh->storage = std::make_unique<char[]>(fresh->capacity);
    fresh->bytes = fresh->storage.get();
    if (!bytes.empty()) std::memcpy(fresh->bytes, bytes.data(), bytes.size());
    fresh->length = static_cast<sig_atomic_t>(bytes.size());
    __atomic_store_n(&g_restore, fresh.get(), __ATOMIC_RELEASE);
    g_restore_owner.swap(fresh);
}

bool continued_since_stop() {
    return g_continued != 0;
}

void stop_process() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stop, &before);
    struct sigaction default_action {};
    struct sigaction ours {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &default_action, &ours);
    // Held, the stop waits for the mask to be put back, and a continue that comes meanwhile
    // drops it (the kernel drops every held stop when a continue comes); one that came
    // before the stop was held is seen here, and the stop is dropped by hand.
    raise(SIGTSTP);
    if (continued_since_stop()) {
        const timespec none{};
        sigtimedwait(&stop, nullptr, &none);
    }
    // Here the process stops. In an orphaned process group the kernel drops the stop; then
    // this returns at once.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace console::terminal_signals
