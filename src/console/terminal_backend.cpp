// The terminal backend: the grid drawn by our own screen writer, the keys read as raw bytes
// and decoded here, and the terminal given back on every way out.
//
// We render ourselves instead of through curses because an update must leave in one write():
// curses cuts it at its output buffer, resends unchanged cells rather than moving over them,
// sends text colour and background together at every change and resets the attributes at the
// end of every refresh. The writer sends only what changed, in about half the bytes. Terminfo
// still supplies every escape sequence, so each terminal gets its own.
//
// Keys are read with read(): the wait for a key must be one poll() on the terminal and the
// wake-up pipe together (a resize or a continue wakes it, nothing else does), the Escape
// timeout must run only while a sequence is incomplete, and the decoder has to see every byte
// to swallow modified keys whole and to take Alt+digit and UTF-8 as it must.
#include "console/terminal_backend.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "console/charset.hpp"
#include "console/cp437.hpp"
#include "console/key_decoder.hpp"
#include "console/screen_writer.hpp"
#include "console/terminal_signals.hpp"
#include "console/terminal_terminfo.hpp"

namespace console {
namespace {

namespace signals = terminal_signals;

std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The terminal's key strings that name keys of the PC keyboard.
struct KeyName {
    const char* capability;
    int key;
};
constexpr KeyName kKeyNames[] = {
    {"kcuu1", kExtended | scan::kUp},
    {"kcud1", kExtended | scan::kDown},
    {"kcub1", kExtended | scan::kLeft},
    {"kcuf1", kExtended | scan::kRight},
    {"khome", kExtended | scan::kHome},
    {"kend", kExtended | scan::kEnd},
    {"kpp", kExtended | scan::kPgUp},
    {"knp", kExtended | scan::kPgDn},
    {"kich1", kExtended | scan::kInsert},
    {"kdch1", kExtended | scan::kDelete},
    {"kf1", kExtended | scan::kF1},
    {"kf2", kExtended | scan::kF2},
    {"kf3", kExtended | scan::kF3},
    {"kf4", kExtended | scan::kF4},
    {"kf5", kExtended | scan::kF5},
    {"kf6", kExtended | scan::kF6},
    {"kf7", kExtended | scan::kF7},
    {"kf8", kExtended | scan::kF8},
    {"kf9", kExtended | scan::kF9},
    {"kf10", kExtended | scan::kF10},
    {"kf11", kExtended | scan::kF11},
    {"kf12", kExtended | scan::kF12},
    {"kent", 13},
    {"kcbt", kBackTab},
};

// Writes all of `bytes` to the terminal, through interruptions and partial writes. A terminal
// that is gone takes nothing more; the key reader then sees it closed.
void write_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd fd{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&fd, 1, -1) >= 0 && (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0) {
                continue;
            }
            if (errno == EINTR) continue;
        }
        return;
    }
}

// The user's modes with the line discipline out of the way: every byte arrives at once and as
// it was typed (Ctrl+C, Ctrl+S, Ctrl+Z, Ctrl+Q, Ctrl+V as their bytes, Enter as 13), unechoed,
// and every byte of an update reaches the terminal as the writer sent it (a line feed only
// moves down, as terminfo's cud1 says, rather than returning the carriage too).
termios raw_modes(const termios& user) {
    termios raw = user;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

struct TerminalBackend::State {
    bool terminfo = false;
    termios user_modes{};
    termios editor_modes{};
    bool modes_set = false;
    int wake_read = -1;
    int wake_write = -1;
    bool handlers = false;

    bool utf8 = false;
    KeyDecoder decoder;
    bool input_closed = false;

    std::unique_ptr<ScreenWriter> writer;
    const CellGrid* last = nullptr;  // the grid as last presented; the console's own
    std::string enter_bytes;         // take the screen: alternate screen, line-drawing set
    std::string restore_bytes;       // give it back, as the signal handlers do
    std::string bell_bytes;
    bool must_enter = true;  // the next update first takes the screen (again)
    bool entered = false;    // the screen was taken, so leaving must give it back
    int lines = 0;
    int columns = 0;

    void release();
    void start();
    void prepare_high_bytes();
    void learn_keys();
    void update_restore_bytes();
    void set_editor_modes();
    void take_size();
    void draw();
    void handle_wake();
    void read_input();
};

void TerminalBackend::State::release() {
    if (entered) write_terminal(restore_bytes);
    // Exactly the modes the user had.
    if (modes_set) tcsetattr(STDOUT_FILENO, TCSADRAIN, &user_modes);
    modes_set = entered = false;
    if (handlers) {
        signals::uninstall();
        handlers = false;
    }
    if (wake_read >= 0) close(wake_read);
    if (wake_write >= 0) close(wake_write);
    wake_read = wake_write = -1;
    if (terminfo) release_terminfo();
    terminfo = false;
}

void TerminalBackend::State::start() {
    const std::string problem = load_terminfo(std::getenv("TERM"));
    if (!problem.empty()) throw TerminalError(problem);
    terminfo = true;
    if (tcgetattr(STDOUT_FILENO, &user_modes) != 0) {
        throw TerminalError(system_error("cannot read the terminal's modes"));
    }
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw TerminalError(system_error("cannot make the wake-up pipe"));
    }
    wake_read = pipe_ends[0];
    wake_write = pipe_ends[1];
    signals::install(wake_write, user_modes);
    handlers = true;

    signals::Hold hold;
    editor_modes = raw_modes(user_modes);
    set_editor_modes();
    // Only the character set is taken from the locale: it tells UTF-8 terminals from others.
    // Where the locale's name says it, the locale is not loaded at all (its tables and the
    // conversion cache cost some 170 KiB of memory and 17 system calls). Numbers keep the
    // decimal point of the C locale.
    const Charset charset = charset_of_locale_name(ctype_locale_name());
    if (charset == Charset::kAsk) std::setlocale(LC_CTYPE, "");
    utf8 = charset == Charset::kUtf8 ||
           (charset == Charset::kAsk && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
    decoder = KeyDecoder(utf8);
    // In the C locale no high byte is a character, which the decoder assumes until told.
    if (!utf8 && charset == Charset::kAsk) prepare_high_bytes();
    learn_keys();
    writer = std::make_unique<ScreenWriter>(screen_strings(utf8), write_terminal);
    enter_bytes = capability("smcup") + capability("enacs");
    bell_bytes = capability("bel");
    take_size();
    update_restore_bytes();
}

void TerminalBackend::State::set_editor_modes() {
    if (tcsetattr(STDOUT_FILENO, TCSADRAIN, &editor_modes) != 0) {
        throw TerminalError(system_error("cannot set the terminal's modes"));
    }
    modes_set = true;
}

void TerminalBackend::State::prepare_high_bytes() {
    std::array<int, 128> high{};
    for (int code = 0x80; code < 256; ++code) {
        // A single-byte locale's character, taken as its code page 437 code where it has one.
        const wint_t wide = btowc(code);
        const auto cp =
            wide == WEOF ? std::nullopt : cp437::from_unicode(static_cast<char32_t>(wide));
        high[static_cast<std::size_t>(code - 0x80)] = cp && *cp != 0 ? *cp : kForeignKey;
    }
    decoder.set_high_bytes(high);
}

void TerminalBackend::State::learn_keys() {
    for (const KeyName& name : kKeyNames) {
        const std::string bytes = capability(name.capability);
        if (!bytes.empty()) decoder.add_sequence(bytes, name.key);
    }
}

void TerminalBackend::State::update_restore_bytes() {
    std::string bytes = capability("rmkx") + capability("sgr0") + capability("op");
    const std::string leave = capability("rmcup");
    if (!leave.empty()) {
        bytes += leave;
    } else {
        // No alternate screen: leave the cursor below the editor's screen.
        bytes += cursor_move(lines > 0 ? lines - 1 : 0, 0) + "\r\n";
    }
    bytes += capability("cnorm");
    restore_bytes = bytes;
    // Until the screen is taken a signal has only the modes to give back.
    signals::set_restore_bytes(entered ? restore_bytes : std::string_view());
}

void TerminalBackend::State::take_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        lines = size.ws_row;
        columns = size.ws_col;
        return;
    }
    if (lines > 0) return;
    // No size from the terminal itself: the one its entry gives, or the usual one.
    lines = capability_number("lines", 24);
    columns = capability_number("cols", 80);
}

void TerminalBackend::State::draw() {
    if (last == nullptr) return;
    signals::Hold hold;
    if (must_enter) {
        writer->queue(enter_bytes);
        entered = true;
        must_enter = false;
        update_restore_bytes();
    }
    writer->update(*last, columns, lines);
}

void TerminalBackend::State::handle_wake() {
    bool continued = false;
    bool resized = false;
    char bytes[64];
    for (;;) {
        const ssize_t count = read(wake_read, bytes, sizeof bytes);
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) {
            continued = continued || bytes[i] == signals::kContinued;
            resized = resized || bytes[i] == signals::kResized;
        }
    }
    if (!continued && !resized) return;
    {
        signals::Hold hold;
        if (continued) {
            // After a stop the terminal is the user's again: take its modes and screen back.
            if (tcsetattr(STDOUT_FILENO, TCSADRAIN, &editor_modes) == 0) modes_set = true;
            must_enter = true;
        }
        take_size();
        update_restore_bytes();
        writer->invalidate();
    }
    draw();
}

void TerminalBackend::State::read_input() {
    const std::span<char> room = decoder.space();
    if (room.empty()) return;
    const ssize_t count = read(STDIN_FILENO, room.data(), room.size());
    if (count > 0) {
        decoder.commit(static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of file, or the terminal is gone (EIO after a hangup): no key will come again.
        input_closed = true;
    }
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {
    try {
        state_->start();
    } catch (...) {
        state_->release();
        throw;
    }
}

TerminalBackend::~TerminalBackend() {
    signals::Hold hold;
    state_->release();
}

void TerminalBackend::set_exit_note(ExitNote note) {
    signals::set_exit_note(note);
}

void TerminalBackend::present(const CellGrid& grid) {
    state_->last = &grid;
    state_->draw();
}

int TerminalBackend::read_key() {
    State& st = *state_;
    for (;;) {
        const int key = st.decoder.next();
        if (key != kNoKey && key != kNeedMore) return key;
        if (st.input_closed) {
            if (key == kNeedMore) {
                st.decoder.expire();
                continue;
            }
            return kEndOfInput;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {st.wake_read, POLLIN, 0}};
        const int ready = poll(fds, 2, key == kNeedMore ? kEscapeTimeoutMs : -1);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) st.input_closed = true;
            continue;
        }
        if (ready == 0) {
            st.decoder.expire();
            continue;
        }
        if (fds[1].revents != 0) st.handle_wake();
        if ((fds[0].revents & POLLNVAL) != 0) {
            st.input_closed = true;
        } else if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            st.read_input();
        }
    }
}

void TerminalBackend::bell() {
    signals::Hold hold;
    write_terminal(state_->bell_bytes);
}

void TerminalBackend::wait(int milliseconds) {
    // Keys typed meanwhile stay queued in the terminal, in order; only a resize or a continue
    // is seen to at once, so the screen stays right.
    const long long deadline = now_ms() + milliseconds;
    for (;;) {
        const long long left = deadline - now_ms();
        if (left <= 0) return;
        pollfd fd{state_->wake_read, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) > 0) state_->handle_wake();
    }
}

}  // namespace console
