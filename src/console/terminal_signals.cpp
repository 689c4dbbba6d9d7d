// Signal handlers that give the terminal back: only write(), tcsetattr(), raise() and _exit()
// run inside them, over bytes and modes prepared beforehand.
#include "console/terminal_signals.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace console::terminal_signals {
namespace {

constexpr std::array<int, 4> kFaults = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 4> kEnders = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 3> kOthers = {SIGTSTP, SIGWINCH, SIGCONT};
constexpr int kMaxSignal = 65;

int g_wake_fd = -1;
termios g_user_modes{};
char g_restore[256];
volatile sig_atomic_t g_restore_length = 0;
std::atomic<const int*> g_changed{nullptr};
std::atomic<const std::int32_t*> g_bank{nullptr};
std::atomic<const std::int32_t*> g_bank_page{nullptr};
struct sigaction g_previous[kMaxSignal];
bool g_installed = false;
// A crash from a stack overflow still needs a stack to restore the terminal on.
alignas(16) char g_alternate_stack[64 * 1024];

void write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void restore_terminal() {
    write_all(STDOUT_FILENO, g_restore, static_cast<std::size_t>(g_restore_length));
    // The backend sets the modes of the terminal on standard output; that is the one to give back.
    tcsetattr(STDOUT_FILENO, TCSANOW, &g_user_modes);
}

void write_note() {
    const int* changed = g_changed.load();
    const std::int32_t* bank = g_bank.load();
    const std::int32_t* bank_page = g_bank_page.load();
    if (changed == nullptr || bank == nullptr || bank_page == nullptr || *changed != 1) return;
    char number[24];
    const long long base = static_cast<long long>(*bank) * 65536 + *bank_page * 256;
    const int length = format_decimal(base, number);
    static constexpr char kHead[] = "morvant: the page at ";
    static constexpr char kTail[] = " had unsaved changes that were discarded\n";
    write_all(STDERR_FILENO, kHead, sizeof kHead - 1);
    write_all(STDERR_FILENO, number, static_cast<std::size_t>(length));
    write_all(STDERR_FILENO, kTail, sizeof kTail - 1);
}

void on_fatal(int signal) {
    restore_terminal();
    write_note();
    _exit(128 + signal);
}

void on_stop(int /*signal*/) {
    const int saved_errno = errno;
    restore_terminal();
    raise(SIGSTOP);
    // Continued: the key reader takes the terminal again and redraws (drawing is not safe here).
    const char byte = kContinued;
    (void)::write(g_wake_fd, &byte, 1);
    errno = saved_errno;
}

void on_wake(int signal) {
    const int saved_errno = errno;
    const char byte = signal == SIGWINCH ? kResized : kContinued;
    (void)::write(g_wake_fd, &byte, 1);
    errno = saved_errno;
}

void set_handler(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = held_signals();
    action.sa_flags = flags;
    sigaction(signal, &action, &g_previous[signal]);
}

}  // namespace

sigset_t held_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEnders) sigaddset(&set, signal);
    for (int signal : kOthers) sigaddset(&set, signal);
    return set;
}

Hold::Hold() {
    const sigset_t set = held_signals();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

Hold::~Hold() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void install(int wake_fd, const termios& user_modes) {
    g_wake_fd = wake_fd;
    g_user_modes = user_modes;
    stack_t stack{};
    stack.ss_sp = g_alternate_stack;
    stack.ss_size = sizeof g_alternate_stack;
    sigaltstack(&stack, nullptr);
    for (int signal : kFaults) set_handler(signal, on_fatal, SA_RESETHAND | SA_ONSTACK);
    for (int signal : kEnders) {
        // A signal ignored when the editor started (nohup, a background job) stays ignored.
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            g_previous[signal] = current;
            continue;
        }
        set_handler(signal, on_fatal, SA_RESETHAND);
    }
    set_handler(SIGTSTP, on_stop, SA_RESTART);
    set_handler(SIGWINCH, on_wake, SA_RESTART);
    set_handler(SIGCONT, on_wake, SA_RESTART);
    g_installed = true;
}

void uninstall() {
    if (!g_installed) return;
    for (int signal : kFaults) sigaction(signal, &g_previous[signal], nullptr);
    for (int signal : kEnders) sigaction(signal, &g_previous[signal], nullptr);
    for (int signal : kOthers) sigaction(signal, &g_previous[signal], nullptr);
    g_installed = false;
    g_wake_fd = -1;
    set_exit_note({});
}

void set_restore_bytes(std::string_view bytes) {
    const std::size_t length =
        bytes.size() < sizeof g_restore ? bytes.size() : sizeof g_restore - 1;
    g_restore_length = 0;
    if (length > 0) std::memcpy(g_restore, bytes.data(), length);
    g_restore_length = static_cast<sig_atomic_t>(length);
}

void set_exit_note(const ExitNote& note) {
    g_changed.store(note.changed);
    g_bank.store(note.bank);
    g_bank_page.store(note.bank_page);
}

int format_decimal(long long value, char* out) {
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Worked on the negative side, which holds every value including the smallest.
    long long rest = negative ? value : -value;
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    int length = 0;
    if (negative) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    return length;
}

}  // namespace console::terminal_signals
