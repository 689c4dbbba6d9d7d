// The terminal backend: curses draws only the cells that changed, the keys are read as raw
// bytes and decoded here, and the terminal is given back on every way out.
//
// Keys are read with read() rather than curses' getch(): the wait for a key must be one poll()
// on the terminal and the wake-up pipe together (a resize or a continue wakes it, nothing else
// does), the Escape timeout must run only while a sequence is incomplete, and the decoder has
// to see every byte to swallow modified keys whole and to take Alt+digit and UTF-8 as it must.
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
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "console/colour_map.hpp"
#include "console/cp437.hpp"
#include "console/key_decoder.hpp"
#include "console/narrow_glyphs.hpp"
#include "console/screen_fold.hpp"
#include "console/terminal_signals.hpp"
#include "console/terminal_terminfo.hpp"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace console {
namespace {

namespace signals = terminal_signals;

// A cell no grid ever holds, so that a line marked with it is drawn afresh.
constexpr Cell kUnknown{0, 0xFF, 0xFF};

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

}  // namespace

struct TerminalBackend::State {
    SCREEN* screen = nullptr;
    termios user_modes{};
    int wake_read = -1;
    int wake_write = -1;
    bool handlers = false;

    bool utf8 = false;
    bool colour = false;
    bool wide_palette = false;                    // 256 colours: the VGA palette's nearest
    std::array<wchar_t, 256> glyphs{};            // UTF-8 locale: each code's glyph
    std::array<chtype, 256> narrow{};             // other locales: each code's character
    std::array<std::array<short, 8>, 8> pairs{};  // colour pair of text colour, background
    int next_pair = 1;

    KeyDecoder decoder;
    bool input_closed = false;

    CellGrid last;                               // the grid as last presented
    std::array<Cell, kColumns * kRows> shown{};  // what curses holds, by terminal line
    bool notice_shown = false;
    int lines = 0;
    int columns = 0;

    void release();
    void start();
    void prepare_glyphs();
    void learn_keys();
    void update_restore_bytes();
    void forget_shown() { shown.fill(kUnknown); }
    void draw();
    void draw_notice();
    void put(int line, int column, const Cell& cell);
    bool is_blank(std::uint8_t code) const {
        return utf8 ? glyphs[code] == L' ' || glyphs[code] == L'\u00A0' : narrow[code] == ' ';
    }
    short pair_of(int fg, int bg);
    void refresh_screen();
    void take_size();
    void handle_wake();
    void read_input();
};

void TerminalBackend::State::release() {
    if (screen != nullptr) {
        endwin();
        delscreen(screen);
        screen = nullptr;
        // Exactly the modes the user had, whatever curses thought they were.
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &user_modes);
    }
    if (handlers) {
        signals::uninstall();
        handlers = false;
    }
    if (wake_read >= 0) close(wake_read);
    if (wake_write >= 0) close(wake_write);
    wake_read = wake_write = -1;
}

void TerminalBackend::State::start() {
    const char* type = std::getenv("TERM");
    const std::string problem = terminal_problem(type);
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
    // Ours go first: curses installs its own, which exit at once, only where it finds none.
    signals::install(wake_write, user_modes);
    handlers = true;

    signals::Hold hold;
    screen = newterm(type, stdout, stdin);
    if (screen == nullptr)
        throw TerminalError("curses cannot take over the terminal '" + std::string(type) + "'");
    set_term(screen);
    forgo_repeat();
    raw();   // Ctrl+C, Ctrl+S, Ctrl+Z, Ctrl+Q arrive as their bytes
    nonl();  // Enter arrives as 13
    noecho();
    // Keypad mode stays off: the decoder knows the cursor keys in both forms, and the numeric
    // keypad then sends its digits as digits.
    typeahead(-1);  // one update goes out whole, not cut up to look for keys
    leaveok(stdscr, FALSE);
    curs_set(1);
    colour = has_colors();
    if (colour) {
        start_color();
        // Cells outside the grid and the resting state between updates in the user's colours.
        use_default_colors();
        wide_palette = COLORS >= 256;
    }
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    decoder = KeyDecoder(utf8);
    prepare_glyphs();
    learn_keys();
    take_size();
    forget_shown();
    update_restore_bytes();
    // Until curses has once resumed from endwin() it counts the screen as not yet started and
    // flushes its output after every cursor move, cutting one update into dozens of writes.
    endwin();
}

void TerminalBackend::State::prepare_glyphs() {
    std::array<int, 128> high{};
    for (int code = 0; code < 256; ++code) {
        const auto index = static_cast<std::size_t>(code);
        glyphs[index] = static_cast<wchar_t>(cp437::to_unicode(static_cast<std::uint8_t>(code)));
        const NarrowGlyph glyph = narrow_glyph(static_cast<std::uint8_t>(code));
        switch (glyph.kind) {
            case NarrowKind::kAscii:
                narrow[index] = static_cast<unsigned char>(glyph.ch);
                break;
            case NarrowKind::kLineDrawing:
                narrow[index] = NCURSES_ACS(glyph.ch);
                break;
            case NarrowKind::kSolid:
            case NarrowKind::kPlaceholder:
                narrow[index] = static_cast<unsigned char>(glyph.ch) | A_REVERSE;
                break;
        }
        if (code >= 0x80) {
            // A single-byte locale's character, taken as its code page 437 code where it has one.
            const wint_t wide = btowc(code);
            const auto cp =
                wide == WEOF ? std::nullopt : cp437::from_unicode(static_cast<char32_t>(wide));
            high[index - 0x80] = cp && *cp != 0 ? *cp : kForeignKey;
        }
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
        // No alternate screen: leave the cursor below the editor's screen, as curses does.
        bytes += cursor_move(lines > 0 ? lines - 1 : 0, 0) + "\r\n";
    }
    bytes += capability("cnorm");
    signals::set_restore_bytes(bytes);
}

void TerminalBackend::State::take_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
    }
    lines = LINES;
    columns = COLS;
}

short TerminalBackend::State::pair_of(int fg, int bg) {
    short& pair = pairs[static_cast<std::size_t>(fg)][static_cast<std::size_t>(bg)];
    if (pair != 0 || next_pair >= COLOR_PAIRS) return pair;
    const int text = wide_palette ? xterm256_colour(fg) : ansi_colour(fg);
    const int back = wide_palette ? xterm256_colour(bg) : ansi_colour(bg);
    if (init_pair(static_cast<short>(next_pair), static_cast<short>(text),
                  static_cast<short>(back)) == OK) {
        pair = static_cast<short>(next_pair++);
    }
    return pair;
}

void TerminalBackend::State::put(int line, int column, const Cell& cell) {
    short pair = 0;
    attr_t attrs = A_NORMAL;
    if (colour) {
        pair = pair_of(cell.fg & 7, cell.bg & 7);
    } else if (cell.bg != 0 && cell.bg != 7) {
        // No colours: the highlighted backgrounds (key bar, control bytes) in bold.
        attrs = A_BOLD;
    }
    if (utf8) {
        const wchar_t text[2] = {glyphs[cell.code], L'\0'};
        cchar_t wide{};
        setcchar(&wide, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, line, column, &wide);
    } else {
        mvwaddch(stdscr, line, column, narrow[cell.code] | attrs | COLOR_PAIR(pair));
    }
}

void TerminalBackend::State::draw_notice() {
    werase(stdscr);
    const std::string notice = too_small_notice(columns, lines, utf8);
    // addstr wraps the notice onto the next lines of a narrow terminal.
    mvwaddstr(stdscr, 0, 0, notice.c_str());
    wmove(stdscr, 0, 0);
}

void TerminalBackend::State::draw() {
    const Fold fold = fold_for(columns, lines);
    if (fold == Fold::kTooSmall) {
        if (!notice_shown) {
            draw_notice();
            notice_shown = true;
            forget_shown();
        }
        refresh_screen();
        return;
    }
    if (notice_shown) {
        werase(stdscr);
        notice_shown = false;
    }
    const bool prompt = prompt_line_in_use(last);
    const int shown_lines = lines < kRows ? lines : kRows;
    for (int line = 0; line < shown_lines; ++line) {
        const int row = row_on_line(fold, line, prompt);
        if (row == 0) continue;
        Cell* mirror = &shown[static_cast<std::size_t>(line * kColumns)];
        std::uint8_t ink = last.at(1, row).fg;
        for (int column = 0; column < kColumns; ++column) {
            Cell cell = last.at(column + 1, row);
            // A blank shows no text colour: giving it the colour of the text before it lets a
            // run of text and blanks go out without a colour change at every gap.
            if (is_blank(cell.code)) {
                cell.fg = ink;
            } else {
                ink = cell.fg;
            }
            if (mirror[column] == cell) continue;
            put(line, column, cell);
            mirror[column] = cell;
        }
    }
    int cursor_line = line_of_row(fold, last.cursor_row(), prompt);
    if (cursor_line < 0) cursor_line = shown_lines - 1;
    wmove(stdscr, cursor_line, last.cursor_column() - 1);
    refresh_screen();
}

void TerminalBackend::State::refresh_screen() {
    signals::Hold hold;
    wrefresh(stdscr);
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
        // After a stop the terminal is the user's again; the next refresh takes it back.
        if (continued) endwin();
        take_size();
        update_restore_bytes();
        forget_shown();
        notice_shown = false;
        werase(stdscr);
        clearok(curscr, TRUE);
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
    state_->last = grid;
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
    beep();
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
