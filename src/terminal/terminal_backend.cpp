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
// wake-up pipe together (a signal, a resize or a continue wakes it, nothing else does), the
// wait for a sequence's rest must run only while it is incomplete, and the decoder has to see every
// byte to swallow modified keys whole and to take Alt+digit and UTF-8 as it must. The beep's
// wait reads the terminal too, noting when each byte came, so a hangup is seen at once and
// keys typed meanwhile are told apart by when they were typed, not by when they were read.
//
// Signals are acted on here, outside their handlers: an ending signal makes the key read
// report the end, a stop gives the terminal back and stops, a continue or a resize redraws.
#include "terminal/terminal_backend.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp437.hpp"
#include "console/ending_signals.hpp"
#include "system/clock.hpp"
#include "system/write_all.hpp"
#include "terminal/cursor_shape.hpp"
#include "terminal/keys/key_decoder.hpp"
#include "terminal/keys/key_names.hpp"
#include "terminal/output/charset.hpp"
#include "terminal/output/screen_fold.hpp"
#include "terminal/output/screen_writer.hpp"
#include "terminal/terminal_signals.hpp"
#include "terminal/terminfo/capabilities.hpp"
#include "terminal/way_back.hpp"

namespace console {
namespace {

namespace signals = terminal_signals;

std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// How long after its questions a terminal may still be answering: a round trip over a link of
// up to a second each way, and time for the terminal itself. One that has said nothing by then
// never will, so leaving later waits for nothing.
constexpr long long kAnswerWindowMs = 3000;

// How long a terminal that reads a question takes to answer it: its own reaction on a loaded
// machine, as a margin.
constexpr long long kReactionMs = 100;
// The bytes of the questions and of their answers, which a line carries at its speed.
constexpr long long kQuestionAndAnswerBytes = 64;

// A line's speed in bits per second, or 0 where it is too slow to name (under 300).
long long bits_per_second(speed_t speed) {
    constexpr std::pair<speed_t, long long> kSpeeds[] = {
        {B300, 300},       {B600, 600},        {B1200, 1200},     {B2400, 2400},
        {B4800, 4800},     {B9600, 9600},      {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200},  {B230400, 230400}, {B460800, 460800},
        {B921600, 921600}, {B4000000, 4000000}};
    for (const auto& [code, bits] : kSpeeds) {
        if (code == speed) return bits;
    }
    return speed > B115200 ? 115200 : 0;
}

// Whether a relay the editor can see stands between it and the terminal: ssh, which takes the
// output at once and puts the far terminal a network round trip away.
bool behind_relay() {
    for (const char* variable : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// When the answers to the questions asked at `asked_ms` are due at the latest, on the link as
// it can be measured. A terminal answers a question as it reads it. Where the editor's output
// goes straight to the terminal, the questions, the first bytes of the screen, are with it
// once the output has drained (on a pseudo-terminal at once, on a serial line once the line
// has sent them), and the answers come back within the terminal's reaction and their bytes'
// time on the line. While output is still queued (a slow or stalled serial line), or where a
// relay stands between whose far side nothing here measures, the whole window stays. What
// is at stake is only a key typed ahead of the first screen: a key typed once the terminal
// has shown it comes after the answers, which the terminal sent on reading the questions.
long long answers_due_ms(long long asked_ms, const termios& modes, long long window_ms) {
    int queued = 0;
    if (behind_relay() || ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) != 0 || queued > 0) {
        return asked_ms + window_ms;
    }
    const long long bits = bits_per_second(cfgetospeed(&modes));
    if (bits == 0) return asked_ms + window_ms;
    const long long line_ms = kQuestionAndAnswerBytes * 10 * 1000 / bits;
    return asked_ms + std::min(window_ms, kReactionMs + line_ms);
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

using way_back::set_modes;

// Whether the terminal is the Linux console in Unicode mode, the kernel's default, where it
// takes UTF-8 whatever the locale says: a rescue shell runs in the C locale, which says nothing
// about the terminal. The kernel tells the mode of the console's keyboard, which the console's
// own tools (unicode_start, kbd_mode -u) switch together with its output.
bool unicode_console(const char* type) {
    if (type == nullptr || std::strcmp(type, "linux") != 0) return false;
    int mode = 0;
    return ioctl(STDOUT_FILENO, KDGKBMODE, &mode) == 0 && mode == K_UNICODE;
}

}  // namespace

struct TerminalBackend::State {
    Capabilities entry;  // the terminal's terminfo entry, and its strings' static variables
    termios user_modes{};
    termios editor_modes{};
    bool modes_set = false;
    int wake_read = -1;
    int wake_write = -1;
    bool handlers = false;
    bool process_ends = false;  // the process ends once the terminal is given back

    bool utf8 = false;
    KeyDecoder decoder;
    bool input_closed = false;
    // Bytes the terminal already held when a read last filled the decoder, and when that was:
    // they came then, however late there is room to read them; and so did every byte read
    // while the terminal has held more ever since (a paste, a burst), in one backlog.
    std::size_t early_bytes = 0;
    long long early_ms = 0;
    // When the last wait began (-1: none yet), and when the last key given had come.
    long long wait_began_ms = -1;
    long long key_ms = 0;
    bool key_too_small = false;  // the terminal was too small for the screen when it came

    std::unique_ptr<ScreenWriter> writer;
    std::string* held = nullptr;     // where the writer's bytes go instead of the terminal
    const CellGrid* last = nullptr;  // the grid as last presented; the console's own
    bool draw_due = false;           // presented while keys were waiting: drawn before a wait
    std::string enter_bytes;         // take the screen: alternate screen, line-drawing set, modes
    ModeBytes modes;                 // the modes the editor keeps, and how to give them back
    CursorShape cursor;              // the editor's cursor shape, and the user's to give back
    int answer_rounds = 0;           // times the questions were asked and not all answered yet
    long long asked_ms = 0;          // when they were last asked
    std::string restore_bytes;       // give it back, as a crash does too
    std::string bell_bytes;
    bool must_enter = true;  // the next update first takes the screen (again)
    bool entered = false;    // the screen was taken, so leaving must give it back
    // What the wake-up pipe said and was not acted on yet.
    bool woke_stopped = false;
    bool woke_continued = false;
    bool woke_resized = false;
    int lines = 0;
    int columns = 0;

    void release();
    void give_back(bool stopping = false, std::string_view first = {},
                   std::optional<long long> due = {});
    long long answers_due() const;
    void ask_answers();
    void restore_now();
    void take_back();
    bool write_out(std::string_view bytes);
    void start();
    void prepare_high_bytes();
    void learn_keys();
    void update_restore_bytes();
    void set_editor_modes();
    void take_size();
    void draw();
    void read_wake();
    void handle_wake();
    void read_input();
    bool read_early_bytes();
    void see_input(short revents);
    void take_reply(bool running);
    int next_decoded();
    bool take_identity(bool running);
    std::string modes_off() const;
    void await_answers(long long due);
};

void TerminalBackend::State::release() {
    // The last screen, where keys typed ahead or the leaving put off drawing it. It goes out
    // with the way back, in one write, unless answers may still come: then it shows while
    // they are awaited.
    std::string last_screen;
    // When the answers owed are due, found once: drawing the last screen asks nothing more
    // unless it takes the screen again.
    std::optional<long long> due;
    if (draw_due && ending_signals::pending() == 0) {
        if (!must_enter) {
            due = answers_due();
            if (*due <= sys::monotonic_ms()) held = &last_screen;
        }
        draw();
        held = nullptr;
    }
    give_back(false, last_screen, due);
    if (handlers) {
        signals::uninstall(process_ends);
        handlers = false;
    }
    // The end of the process closes the wake-up pipe.
    if (!process_ends) {
        if (wake_read >= 0) close(wake_read);
        if (wake_write >= 0) close(wake_write);
    }
    wake_read = wake_write = -1;
}

// Giving the terminal back is one step that nothing cuts short: a signal that ends the run
// while it waits for the answers or writes the way back ends the wait at once, and the way back
// is then written as a signal's way out writes it. Whatever comes, the terminal gets its
// screen, modes and cursor back.
// `first` goes out ahead of the way back, in the same write; `due` is answers_due() where the
// caller has it.
void TerminalBackend::State::give_back(bool stopping, std::string_view first,
                                       std::optional<long long> due) {
    if (entered) {
        // A stop gives the terminal back at once: the answers still to come are passed over
        // when the editor reads again, and keys typed meanwhile stay for it.
        if (!stopping) await_answers(due ? *due : answers_due());
        std::string out(first);
        out += restore_bytes;
        // On the way out after a signal the terminal may not be reading (a stalled
        // connection, a full pty): nothing may wait for it then.
        if (ending_signals::pending() != 0 || !write_out(out)) restore_now();
    }
    // Exactly the modes the user had; once the run is to end, at once.
    if (modes_set) set_modes(user_modes, ending_signals::pending() != 0 ? TCSANOW : TCSADRAIN);
    modes_set = entered = false;
    cursor.given_back();
}

// The way back without waiting for the terminal.
void TerminalBackend::State::restore_now() {
    way_back::write_at_once(restore_bytes);
}

// The user's own Alt key and cursor shape back.
std::string TerminalBackend::State::modes_off() const {
    return modes.leave + cursor.give_back_bytes();
}

// An answer to the questions asked on taking the screen: the user's cursor shape, which lets
// the editor set its own while it `running`, or the device attributes, which come last and so
// say that every other answer is in.
void TerminalBackend::State::take_reply(bool running) {
    if (take_identity(running)) return;
    if (decoder.last_reply_kind() == Reply::kDeviceAttributes) {
        if (answer_rounds > 0) --answer_rounds;
        if (answer_rounds == 0) decoder.expect_answers_until(0);
        return;
    }
    if (!cursor.take_answer(decoder.last_reply())) return;
    const bool set_now = running && entered && cursor.take_over();
    // The way back first, so that a crash from here on gives the shape back too.
    update_restore_bytes();
    if (set_now) write_out(cursor.set_bytes());
}

// The answer that says which terminal this is (the secondary device attributes, asked before
// the device attributes and so no sign that the answers are in): one known to take direct
// colour shows the PC's own colours from then on, whatever its entry said, and while the editor
// is `running` the screen is drawn again in them at once. Gives whether it was this answer.
bool TerminalBackend::State::take_identity(bool running) {
    const std::string_view reply = decoder.last_reply();
    if (!reply.starts_with("[>")) return false;
    const ScreenStrings& shown = writer->strings();
    if (!shown.colour || shown.direct_colour || !answer_takes_direct_colour(reply)) return true;
    ScreenStrings colours;
    colours.colour = true;
    use_direct_colours(colours);
    writer->change_colours(colours);
    if (running) draw();
    return true;
}

// When the answers still owed are due at the latest; 0 when none are.
long long TerminalBackend::State::answers_due() const {
    return answer_rounds > 0 ? answers_due_ms(asked_ms, editor_modes, kAnswerWindowMs) : 0;
}

// Before the editor leaves, the answers still on their way are read, so that the user's
// cursor shape is known and no answer arrives after the editor has gone, where the shell would
// take it for typing. A terminal that answers does so within kAnswerWindowMs of the questions,
// and on a link that answers_due_ms() can measure sooner (`due`); one that has had that long
// and said nothing is not waited for. Keys typed meanwhile go with the editor. Once the run is
// to end, only the answers already there are read.
void TerminalBackend::State::await_answers(long long due) {
    while (answer_rounds > 0 && !input_closed) {
        const int key = decoder.next();
        if (key == kTerminalReply) {
            take_reply(false);
            continue;
        }
        if (key != kNoKey && key != kNeedMore) continue;
        const long long now = sys::monotonic_ms();
        const long long rest_due = decoder.due();
        if (key == kNeedMore && rest_due <= now) {
            if (!read_early_bytes()) decoder.expire();
            continue;
        }
        long long left = ending_signals::pending() != 0 ? 0 : due - now;
        left = std::max(0LL, left);
        const bool for_rest = key == kNeedMore && rest_due - now < left;
        if (for_rest) left = rest_due - now;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready == 0 && !for_rest) return;
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        // An ending signal's byte: the wait ends at once, as the next round sees.
        if (fds[1].revents != 0) read_wake();
        see_input(fds[0].revents);
    }
}

void TerminalBackend::State::take_back() {
    // After a stop the terminal is the user's again: take its modes and screen back.
    if (set_modes(editor_modes, TCSADRAIN)) modes_set = true;
    must_enter = true;
}

// Writes all of `bytes` to the terminal, through interruptions and partial writes; gives whether
// all of them went. A terminal that is gone takes nothing more (the key reader then sees it
// closed), and once a signal ends the run nothing waits for a terminal that does not read.
bool TerminalBackend::State::write_out(std::string_view bytes) {
    const auto put = [bytes](std::size_t done) -> ssize_t {
        for (;;) {
            if (ending_signals::pending() != 0) return 0;
            const ssize_t written =
                ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
            if (written >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return written;
            // A terminal whose buffer is full (a non-blocking descriptor): wait until it reads.
            pollfd fd{STDOUT_FILENO, POLLOUT, 0};
            const int ready = poll(&fd, 1, -1);
            if (ready < 0 && errno == EINTR) return -1;
            if (ready < 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return 0;
        }
    };
    return sys::write_all_with(bytes.size(), put) == bytes.size();
}

void TerminalBackend::State::start() {
    const char* type = std::getenv("TERM");
    const std::string problem = entry.load(type);
    if (!problem.empty()) throw TerminalError(problem);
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

    editor_modes = raw_modes(user_modes);
    set_editor_modes();
    // Only the character set is taken from the locale: it tells UTF-8 terminals from others.
    // Where the locale's name says it, the locale is not loaded at all (its tables and the
    // conversion cache cost some 170 KiB of memory and 17 system calls). Numbers keep the
    // decimal point of the C locale.
    const Charset charset = charset_of_locale_name(ctype_locale_name());
    if (charset == Charset::kAsk) std::setlocale(LC_CTYPE, "");
    utf8 = charset == Charset::kUtf8 ||
           (charset == Charset::kAsk && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) ||
           (charset == Charset::kAscii && unicode_console(type));
    // The decoder is new, as the state is: told the character set, not made again (a second
    // one, some 4 KiB, would stand on the stack meanwhile).
    decoder.set_utf8(utf8);
    // In the C locale no high byte is a character, which the decoder assumes until told.
    if (!utf8 && charset == Charset::kAsk) prepare_high_bytes();
    learn_keys();
    // Made with new, so that the strings the entry gives are the writer's parameter itself
    // rather than a second copy on the stack (make_unique would hold one more).
    writer.reset(
        new ScreenWriter(entry.screen_strings(utf8, colour_hints(type, std::getenv("COLORTERM"))),
                         [this](std::string_view bytes) {
                             if (held != nullptr) {
                                 held->append(bytes);
                             } else {
                                 write_out(bytes);
                             }
                         }));
    modes = entry.editor_mode_bytes(type);
    cursor = CursorShape(modes.cursor, modes.cursor_reset, modes.asks_cursor);
    enter_bytes = modes.ask + entry.capability("smcup") + entry.capability("enacs") + modes.enter;
    // A cursor whose reset is the terminal's one default is set at once; any other only once
    // the terminal has said the user's shape.
    if (cursor.set_with_screen()) enter_bytes += cursor.set_bytes();
    bell_bytes = entry.capability("bel");
    take_size();
    update_restore_bytes();
}

void TerminalBackend::State::set_editor_modes() {
    if (!set_modes(editor_modes, TCSADRAIN)) {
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
        const std::string bytes = entry.capability(name.capability);
        if (!bytes.empty()) decoder.add_sequence(bytes, name.key);
    }
}

void TerminalBackend::State::update_restore_bytes() {
    restore_bytes = way_back::bytes(entry, lines, modes_off());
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
    lines = entry.number("lines", 24);
    columns = entry.number("cols", 80);
}

void TerminalBackend::State::draw() {
    draw_due = false;
    if (last == nullptr) return;
    if (must_enter) {
        writer->queue(enter_bytes);
        entered = true;
        must_enter = false;
        ask_answers();
        cursor.screen_taken();
        update_restore_bytes();
    }
    writer->update(*last, columns, lines);
}

// The questions go out with the screen: their answers are owed from now on, for as long as a
// terminal takes to answer. Rounds whose time ran out are owed no more.
void TerminalBackend::State::ask_answers() {
    if (!modes.asks_cursor) return;
    const long long now = sys::monotonic_ms();
    if (now >= asked_ms + kAnswerWindowMs) answer_rounds = 0;
    ++answer_rounds;
    asked_ms = now;
    decoder.expect_answers_until(asked_ms + kAnswerWindowMs);
}

// Takes what the wake-up pipe holds; an ending signal's byte needs no note, its handler has
// recorded it.
void TerminalBackend::State::read_wake() {
    char bytes[64];
    for (;;) {
        const ssize_t count = read(wake_read, bytes, sizeof bytes);
        if (count <= 0) return;
        for (ssize_t i = 0; i < count; ++i) {
            woke_stopped = woke_stopped || bytes[i] == signals::kStopped;
            woke_continued = woke_continued || bytes[i] == signals::kContinued;
            woke_resized = woke_resized || bytes[i] == signals::kResized;
        }
    }
}

void TerminalBackend::State::handle_wake() {
    read_wake();
    // A stop that comes with an end pending, or while the terminal is given back for one,
    // ends the run instead.
    while (woke_stopped && ending_signals::pending() == 0) {
        give_back(true);
        if (ending_signals::pending() != 0) return;
        // Returns at once when a continue has come since the stop was asked for.
        signals::stop_process();
        // The time stopped is no pause between the bytes that wait.
        decoder.resume(sys::monotonic_ms());
        // Every stop asked for before the continue is served; the continue's own byte is read
        // with the rest, for one redraw.
        woke_stopped = false;
        woke_continued = true;
        read_wake();
    }
    if (ending_signals::pending() != 0) return;
    if (!woke_continued && !woke_resized) return;
    if (woke_continued) take_back();
    woke_continued = woke_resized = false;
    take_size();
    update_restore_bytes();
    writer->invalidate();
    draw();
}

void TerminalBackend::State::read_input() {
    const std::span<char> room = decoder.space();
    if (room.empty()) return;
    const ssize_t count = read(STDIN_FILENO, room.data(), room.size());
    if (count > 0) {
        const long long now = sys::monotonic_ms();
        const auto got = static_cast<std::size_t>(count);
        // Read while the terminal has held more since the last read: one backlog with what
        // came before it, so a key that waits for its room is not split by the wait, and
        // keys typed ahead of a beep stay ahead of it however late there is room for them.
        const bool backlog = early_bytes > 0;
        decoder.commit(got, backlog ? early_ms : now);
        int waiting = 0;
        if (got == room.size() && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) {
            if (!backlog) early_ms = now;
            early_bytes = static_cast<std::size_t>(waiting);
        } else {
            early_bytes = 0;
        }
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of file, or the terminal is gone (EIO after a hangup): no key will come again.
        input_closed = true;
    }
}

// Reads bytes the terminal held already when the decoder last filled, before the Escape
// timeout may end a sequence they finish; gives whether any were read.
bool TerminalBackend::State::read_early_bytes() {
    if (early_bytes == 0 || decoder.full() || input_closed) return false;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || (fd.revents & POLLIN) == 0) {
        early_bytes = 0;
        return false;
    }
    read_input();
    return true;
}

void TerminalBackend::State::see_input(short revents) {
    if ((revents & POLLNVAL) != 0) {
        input_closed = true;
    } else if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (decoder.full()) {
            // No room for more keys: only a hangup is taken note of until the keys are read.
            input_closed = input_closed || (revents & (POLLHUP | POLLERR)) != 0;
        } else {
            read_input();
        }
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
    state_->release();
}

void TerminalBackend::end_process_after() {
    state_->process_ends = true;
}

void TerminalBackend::present(const CellGrid& grid) {
    state_->last = &grid;
    // With keys typed ahead the screen is drawn once they are taken, before the editor waits:
    // a burst of keys does not cost a screen update each.
    if (!state_->decoder.empty()) {
        state_->draw_due = true;
        return;
    }
    state_->draw();
}

void TerminalBackend::present_last(const CellGrid& grid) {
    // Drawn as the terminal is given back, or before a wait should a key be read after all.
    state_->last = &grid;
    state_->draw_due = true;
}

// The next key the decoder holds, kNoKey or kNeedMore; the terminal's answers are taken out
// of the stream, and for a key, when it came and whether the terminal was too small for it.
int TerminalBackend::State::next_decoded() {
    for (;;) {
        const int key = decoder.next();
        if (key == kTerminalReply) {
            take_reply(true);
            continue;
        }
        if (key != kNoKey && key != kNeedMore) {
            key_ms = decoder.key_arrival();
            key_too_small = fold_for(columns, lines) == Fold::kTooSmall;
        }
        return key;
    }
}

int TerminalBackend::read_key() {
    State& st = *state_;
    for (;;) {
        // Once the run is to end, no key typed before is acted on.
        if (st.input_closed || ending_signals::pending() != 0) return kEndOfInput;
        const int key = st.next_decoded();
        if (key != kNoKey && key != kNeedMore) return key;
        int timeout = -1;
        if (key == kNeedMore) {
            // The rest of a sequence comes in its time or not at all.
            const long long left = st.decoder.due() - sys::monotonic_ms();
            if (left <= 0) {
                if (!st.read_early_bytes()) st.decoder.expire();
                continue;
            }
            timeout = static_cast<int>(left);
        }
        if (st.draw_due) st.draw();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {st.wake_read, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) st.input_closed = true;
            continue;
        }
        if (ready == 0) {
            st.decoder.expire();
            continue;
        }
        if (fds[1].revents != 0) st.handle_wake();
        st.see_input(fds[0].revents);
    }
}

bool TerminalBackend::too_small() const {
    return state_->key_too_small;
}

bool TerminalBackend::key_came_before_wait() const {
    return state_->wait_began_ms >= 0 && state_->key_ms <= state_->wait_began_ms;
}

// The keys typed while the editor works: what the terminal holds now is read without waiting,
// and a stop, a continue or a resize is seen to as in the wait for a key.
int TerminalBackend::waiting_key() {
    State& st = *state_;
    // Each round either decodes a key or reads what the terminal held; a few rounds at most
    // take in what came meanwhile, however it was split.
    for (int round = 0; round < 8; ++round) {
        if (st.input_closed || ending_signals::pending() != 0) return kEndOfInput;
        const int key = st.next_decoded();
        if (key != kNoKey && key != kNeedMore) return key;
        if (key == kNeedMore && st.decoder.due() <= sys::monotonic_ms()) {
            if (!st.read_early_bytes()) st.decoder.expire();
            continue;
        }
        pollfd fds[2] = {{STDIN_FILENO, static_cast<short>(st.decoder.full() ? 0 : POLLIN), 0},
                         {st.wake_read, POLLIN, 0}};
        const int ready = poll(fds, 2, 0);
        if (ready < 0 && errno != EINTR && errno != EAGAIN) st.input_closed = true;
        if (ready <= 0) break;
        if (fds[1].revents != 0) st.handle_wake();
        st.see_input(fds[0].revents);
    }
    if (st.input_closed || ending_signals::pending() != 0) return kEndOfInput;
    return kNoWaitingKey;
}

void TerminalBackend::repaint() {
    state_->writer->invalidate();
}

void TerminalBackend::bell() {
    state_->write_out(state_->bell_bytes);
}

void TerminalBackend::wait(int milliseconds) {
    // The terminal is read meanwhile, so a hangup or a signal ends the wait at once and every
    // key typed meanwhile is queued with the time it came; a resize or a continue is seen to
    // at once, so the screen stays right.
    State& st = *state_;
    if (st.draw_due) st.draw();
    st.wait_began_ms = sys::monotonic_ms();
    const long long deadline = st.wait_began_ms + milliseconds;
    for (;;) {
        if (st.input_closed || ending_signals::pending() != 0) return;
        const long long left = deadline - sys::monotonic_ms();
        if (left <= 0) return;
        pollfd fds[2] = {{STDIN_FILENO, static_cast<short>(st.decoder.full() ? 0 : POLLIN), 0},
                         {st.wake_read, POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) return;
            continue;
        }
        if (ready == 0) continue;
        if (fds[1].revents != 0) st.handle_wake();
        st.see_input(fds[0].revents);
    }
}

}  // namespace console
