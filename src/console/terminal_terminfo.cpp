// The terminfo look-ups, kept apart because <term.h> defines hundreds of short macro names.
#include "console/terminal_terminfo.hpp"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "console/colour_map.hpp"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace console {
namespace {

// The decimal digits of `value` (0 or more), without the cost of a formatted print.
void append_decimal(std::string& out, int value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) out += digits[--count];
}

bool present(const char* string) {
    return string != nullptr && string != reinterpret_cast<const char*>(-1);
}

// A capability's bytes without its padding ("$<5>", "$<2*/>"): the delays were for
// hardware terminals on slow lines, and tputs sends none of them at today's line speeds.
std::string without_padding(const char* string) {
    std::string out;
    if (!present(string)) return out;
    for (const char* p = string; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

const char* string_of(const char* name) {
    const char* value = tigetstr(name);
    return present(value) ? value : nullptr;
}

std::string with_parameter(const char* name, int value) {
    const char* string = string_of(name);
    return string == nullptr ? std::string() : without_padding(tiparm(string, value));
}

bool has_flag(const char* name) {
    return tigetflag(name) > 0;
}

// Text from outside (the TERM value) as it may be shown in a message: every byte that is not
// printable ASCII as \xNN, so none of it can act on the user's terminal.
std::string visible(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            out += ch;
            continue;
        }
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

// The terminal presents itself as xterm (xterm, kitty, VTE, konsole: TERM=xterm...).
bool named_xterm(std::string_view type) {
    return type.starts_with("xterm");
}

// xterm, and the terminals that take its private modes under its name or their own (mlterm).
// A multiplexer (screen, tmux) presents itself under its own name and keeps these modes to
// itself, so nothing of them reaches a terminal that would not know them.
bool takes_xterm_modes(std::string_view type) {
    return named_xterm(type) || type.starts_with("mlterm");
}

}  // namespace

std::string load_terminfo(const char* type) {
    if (type == nullptr || *type == '\0') {
        return "TERM is not set, so the type of this terminal is unknown";
    }
    const std::string name = visible(type);
    int status = 0;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) {
        if (status == 0) {
            return "the terminal type '" + name +
                   "' has no terminfo entry (set TERM to the terminal's type)";
        }
        return "no terminfo database was found for the terminal type '" + name + "'";
    }
    if (string_of("cup") == nullptr) {
        release_terminfo();
        return "the terminal type '" + name + "' cannot place the cursor";
    }
    return {};
}

void release_terminfo() {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

std::string capability(const char* name) {
    return without_padding(string_of(name));
}

int capability_number(const char* name, int fallback) {
    const int value = tigetnum(name);
    return value > 0 ? value : fallback;
}

std::string cursor_move(int line, int column) {
    const char* cup = string_of("cup");
    if (cup == nullptr) return {};
    return without_padding(tiparm(cup, line, column));
}

ModeBytes editor_mode_bytes(const char* type) {
    const std::string_view name = type == nullptr ? "" : type;
    ModeBytes modes;
    if (takes_xterm_modes(name)) {
        // As it comes, xterm sends Alt+2 as "²" (the digit with its eighth bit set), so the
        // Alt+digit keys would not reach the editor. Its metaSendsEscape mode sends Escape and
        // the digit instead; the user's own setting is saved first and put back on leaving.
        modes.enter += "\x1b[?1036s\x1b[?1036h";
        modes.leave += "\x1b[?1036r";
    }
    // A steady block: a thin or blinking cursor is hard to find on the light grey field.
    const char* shape = string_of("Ss");
    std::string steady;
    if (shape != nullptr) {
        steady = without_padding(tiparm(shape, 2));
        const std::string reset = capability("Se");
        modes.cursor_reset = reset.empty() ? "\x1b[0 q" : reset;
    } else if (named_xterm(name)) {
        // An entry without Ss under xterm's name (kitty's own) still takes the shape, and 0
        // gives such a terminal back its own default. mlterm is left alone: its cursor is a
        // steady block already, and it would take 0 as a blinking one.
        steady = "\x1b[2 q";
        modes.cursor_reset = "\x1b[0 q";
    }
    if (!steady.empty()) {
        // The terminal's reset is its entry's idea of a default, which need not be the user's
        // (xterm's entry resets to a steady block, where VTE and kitty may have blinked): the
        // terminal is asked for the shape before it is changed, and the answer, when one
        // comes, is what leaving puts back.
        modes.ask = "\x1bP$q q\x1b\\\x1b[c";
        modes.enter += steady;
        modes.asks_cursor = true;
    }
    return modes;
}

std::string cursor_shape_bytes(int shape) {
    return "\x1b[" + std::to_string(shape) + " q";
}

ScreenStrings screen_strings(bool utf8) {
    ScreenStrings s;
    s.utf8 = utf8;
    s.auto_margin = has_flag("am");
    s.eat_newline = has_flag("xenl");
    s.move_in_attributes = has_flag("msgr");

    const int colours = tigetnum("colors");
    const bool ansi = string_of("setaf") != nullptr && string_of("setab") != nullptr;
    // The older setf/setb count colours in the PC's own order, blue in the low bit.
    const bool pc_order = !ansi && string_of("setf") != nullptr && string_of("setb") != nullptr;
    s.colour = colours >= 8 && (ansi || pc_order);
    if (s.colour) {
        for (int pc = 0; pc < 8; ++pc) {
            const int value = pc_order         ? pc
                              : colours >= 256 ? xterm256_colour(pc)
                                               : ansi_colour(pc);
            const auto index = static_cast<std::size_t>(pc);
            s.text_colour[index] = with_parameter(pc_order ? "setf" : "setaf", value);
            s.background[index] = with_parameter(pc_order ? "setb" : "setab", value);
        }
    }
    s.reset = capability("sgr0");
    s.reverse = capability("rev");
    s.bold = capability("bold");
    s.acs_on = capability("smacs");
    s.acs_off = capability("rmacs");
    s.reset_ends_acs = !s.acs_off.empty() && s.reset.find(s.acs_off) != std::string::npos;
    s.clear = capability("clear");
    s.erase_line = capability("el");
    s.erase_in_background = has_flag("bce");
    s.start_of_line = capability("cr");
    s.down = capability("cud1");
    s.margins_off = capability("rmam");
    s.margins_on = capability("smam");
    if (s.margins_on.empty()) s.margins_off.clear();

    const std::string pairs = capability("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto letter = static_cast<unsigned char>(pairs[i]);
        if (letter < s.line_drawing.size()) s.line_drawing[letter] = pairs[i + 1];
    }

    // Nearly every terminal moves the cursor the ANSI way; formatting that directly keeps
    // two thousand runs of the terminfo interpreter out of the start-up time.
    const char* cup = string_of("cup");
    const bool ansi_cup = cup != nullptr && std::strcmp(cup, "\x1b[%i%p1%d;%p2%dH") == 0;
    s.cursor_to.resize(static_cast<std::size_t>(kColumns * kRows));
    for (int line = 0; line < kRows; ++line) {
        for (int column = 0; column < kColumns; ++column) {
            std::string& move = s.cursor_to[static_cast<std::size_t>(line * kColumns + column)];
            if (ansi_cup) {
                move = "\x1b[";
                append_decimal(move, line + 1);
                move += ';';
                append_decimal(move, column + 1);
                move += 'H';
            } else {
                move = cursor_move(line, column);
            }
        }
    }
    const char* cuf = string_of("cuf");
    const bool ansi_cuf = cuf != nullptr && std::strcmp(cuf, "\x1b[%p1%dC") == 0;
    for (int n = 1; n < kColumns; ++n) {
        std::string& move = s.right[static_cast<std::size_t>(n)];
        if (ansi_cuf) {
            move = "\x1b[";
            append_decimal(move, n);
            move += 'C';
        } else {
            move = with_parameter("cuf", n);
        }
    }
    return s;
}

}  // namespace console
