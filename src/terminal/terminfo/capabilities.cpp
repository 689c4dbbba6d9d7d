// The terminfo look-ups over the entry the terminal backend loads and holds.
#include "terminal/terminfo/capabilities.hpp"

#include <cstring>
#include <string_view>

#include "terminal/output/colour_map.hpp"
#include "terminal/terminfo/terminfo.hpp"
#include "terminal/terminfo/terminfo_entries.hpp"

namespace console {
namespace {

// A capability's bytes without its padding ("$<5>", "$<2*/>"): the delays were for
// hardware terminals on slow lines, and tputs sends none of them at today's line speeds.
std::string without_padding(std::string_view string) {
    std::string out;
    out.reserve(string.size());
    // Once no '>' follows, none of the "$<" after it can close: looking again for each of
    // them would make a long entry's string cost its length squared. The text between the
    // padding goes over in one piece.
    std::size_t from = 0;
    for (std::size_t at = string.find("$<"); at != std::string_view::npos;
         at = string.find("$<", from)) {
        const std::size_t end = string.find('>', at);
        if (end == std::string_view::npos) break;
        out.append(string.substr(from, at - from));
        from = end + 1;
    }
    out.append(string.substr(from));
    return out;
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

std::string Capabilities::load(const char* type) {
    loaded_ = false;
    statics_.fill(0);
    if (type == nullptr || *type == '\0') {
        return "TERM is not set, so the type of this terminal is unknown";
    }
    const std::string name = visible(type);
    Terminfo::Problem problem = entry_.load(type);
    // Only where the search finds nothing: an entry of the user's own always comes first.
    if (problem != Terminfo::Problem::kNone && entry_.parse(built_in_entry(type))) {
        problem = Terminfo::Problem::kNone;
    }
    // A generic type (unknown, network) or a hardcopy terminal is no screen, as curses holds.
    if (problem == Terminfo::Problem::kNoEntry ||
        (problem == Terminfo::Problem::kNone && (entry_.flag("gn") || entry_.flag("hc")))) {
        return "the terminal type '" + name +
               "' has no terminfo entry (set TERM to the terminal's type)";
    }
    if (problem == Terminfo::Problem::kNoDatabase) {
        return "no terminfo database was found for the terminal type '" + name + "'";
    }
    loaded_ = true;
    if (string("cup") == nullptr) {
        loaded_ = false;
        entry_ = Terminfo();
        return "the terminal type '" + name + "' cannot place the cursor";
    }
    return {};
}

const char* Capabilities::string(const char* name) const {
    return loaded_ ? entry_.string(name) : nullptr;
}

bool Capabilities::flag(const char* name) const {
    return loaded_ && entry_.flag(name);
}

std::string Capabilities::with_parameter(const char* name, int value) {
    const char* format = string(name);
    return format == nullptr ? std::string() : without_padding(tparm(format, {value}, statics_));
}

std::string Capabilities::capability(const char* name) const {
    const char* value = string(name);
    return value == nullptr ? std::string() : without_padding(value);
}

int Capabilities::number(const char* name, int fallback) const {
    const int value = loaded_ ? entry_.number(name) : -1;
    return value > 0 ? value : fallback;
}

std::string Capabilities::cursor_move(int line, int column) {
    const char* cup = string("cup");
    if (cup == nullptr) return {};
    return without_padding(tparm(cup, {line, column}, statics_));
}

ModeBytes Capabilities::editor_mode_bytes(const char* type) {
    const std::string_view name = type == nullptr ? "" : type;
    ModeBytes modes;
    if (takes_xterm_modes(name)) {
        // As it comes, xterm sends Alt+2 as "²" (the digit with its eighth bit set), so the
        // Alt+digit keys would not reach the editor. Its metaSendsEscape mode sends Escape and
        // the digit instead; the user's own setting is saved first and put back on leaving.
        modes.enter += "\x1b[?1036s\x1b[?1036h";
        modes.leave += "\x1b[?1036r";
    }
    // Bracketed paste: the terminal marks what is pasted, so the editor takes a paste whole
    // rather than as typed keys. The standard sequences where the entry names none: a
    // terminal that does not know the mode passes over it, as over any private mode.
    const std::string paste_on = capability("BE");
    const std::string paste_off = capability("BD");
    modes.enter += paste_on.empty() ? "\x1b[?2004h" : paste_on;
    modes.leave += paste_off.empty() ? "\x1b[?2004l" : paste_off;
    // A steady block: a thin or blinking cursor is hard to find on the light grey field.
    const char* shape = string("Ss");
    if (shape != nullptr) {
        modes.cursor = without_padding(tparm(shape, {2}, statics_));
    } else if (named_xterm(name)) {
        // An entry without Ss under xterm's name (kitty's own) still takes the shape. mlterm
        // is left alone: its cursor is a steady block already.
        modes.cursor = "\x1b[2 q";
    } else if (const std::string cnorm = capability("cnorm");
               cnorm.find("\x1b[?0c") != std::string::npos) {
        // The Linux console takes no shape, but its cnorm gives back the console's one default
        // cursor (CSI ? 0 c): the entry's very visible cursor, a block, is set with the screen.
        modes.cursor = capability("cvvis");
        modes.cursor_reset = cnorm;
    }
    if (!modes.cursor.empty() && modes.cursor_reset.empty()) {
        // Only the terminal knows the user's shape: an entry's reset is the entry's idea of a
        // default (xterm's resets to a steady block, where VTE and kitty may have blinked),
        // and st, alacritty, konsole and tmux do not say theirs. So the terminal is asked
        // before anything changes, and the shape is changed only once it has answered.
        modes.ask = "\x1bP$q q\x1b\\";
        // A terminal under xterm's name is asked which it is as well (the secondary device
        // attributes), in the same write and round trip: xterm, VTE, kitty and konsole take
        // direct colour whatever TERM says. Multiplexers go by their own names and are not
        // asked, and a terminal that does not know the question says nothing to it.
        if (named_xterm(name)) modes.ask += "\x1b[>c";
        modes.ask += "\x1b[c";
        modes.asks_cursor = true;
    }
    return modes;
}

namespace {

// Whether the loaded entry says the terminal takes direct colour: ncurses's RGB (a flag, or a
// number or string of the bits per channel) or tmux's Tc.
bool entry_takes_direct_colour(const Capabilities& t) {
    return t.flag("RGB") || t.flag("Tc") || t.number("RGB", 0) > 0 || t.string("RGB") != nullptr;
}

// The PC colours as the terminal's setaf and setab (or the older setf and setb), where it has
// eight colours or more: by their exact values where it takes direct colour, the nearest of 256
// where it has those, else the ANSI colour that keeps every pair legible, or the ANSI colour
// itself where the eight are the VGA's.
void take_colours(Capabilities& t, ScreenStrings& s, const ColourHints& hints) {
    const int colours = t.number("colors", 0);
    const bool ansi = t.string("setaf") != nullptr && t.string("setab") != nullptr;
    // The older setf/setb count colours in the PC's own order, blue in the low bit.
    const bool pc_order = !ansi && t.string("setf") != nullptr && t.string("setb") != nullptr;
    s.colour = colours >= 8 && (ansi || pc_order);
    if (!s.colour) return;
    if (ansi && (hints.direct || entry_takes_direct_colour(t))) {
        use_direct_colours(s);
        return;
    }
    for (int pc = 0; pc < 8; ++pc) {
        const int value = pc_order            ? pc
                          : colours >= 256    ? xterm256_colour(pc)
                          : hints.vga_palette ? ansi_colour(pc)
                                              : legible_ansi_colour(pc);
        const auto index = static_cast<std::size_t>(pc);
        s.text_colour[index] = t.with_parameter(pc_order ? "setf" : "setaf", value);
        s.background[index] = t.with_parameter(pc_order ? "setb" : "setab", value);
    }
}

// acsc: pairs of a VT100 letter and the byte that shows it in the line-drawing set.
void take_line_drawing(const Capabilities& t, ScreenStrings& s) {
    const std::string pairs = t.capability("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto letter = static_cast<unsigned char>(pairs[i]);
        if (letter < s.line_drawing.size()) s.line_drawing[letter] = pairs[i + 1];
    }
}

void take_moves(Capabilities& t, ScreenStrings& s) {
    s.start_of_line = t.capability("cr");
    s.down = t.capability("cud1");
    s.left = t.capability("cub1");
    s.right_one = t.capability("cuf1");
    // Nearly every terminal moves the cursor the ANSI way; those moves are formatted as they
    // are needed, which keeps two thousand runs of the terminfo interpreter and as many strings
    // out of the start-up.
    const auto is = [&t](const char* name, const char* ansi) {
        const char* value = t.string(name);
        return value != nullptr && std::strcmp(value, ansi) == 0;
    };
    s.ansi_cup = is("cup", "\x1b[%i%p1%d;%p2%dH");
    s.ansi_cuf = is("cuf", "\x1b[%p1%dC");
    s.ansi_hpa = is("hpa", "\x1b[%i%p1%dG");
    if (!s.ansi_cup) {
        s.cursor_to.resize(kCells);
        for (int line = 0; line < kRows; ++line) {
            for (int column = 0; column < kColumns; ++column) {
                s.cursor_to[cell_index(line, column)] = t.cursor_move(line, column);
            }
        }
    }
    if (!s.ansi_cuf) {
        for (int n = 1; n < kColumns; ++n) {
            s.right[static_cast<std::size_t>(n)] = t.with_parameter("cuf", n);
        }
    }
}

}  // namespace

void use_direct_colours(ScreenStrings& s) {
    s.direct_colour = true;
    for (int pc = 0; pc < 8; ++pc) {
        const auto index = static_cast<std::size_t>(pc);
        s.text_colour[index] = direct_colour(pc, false);
        s.background[index] = direct_colour(pc, true);
    }
}

ScreenStrings Capabilities::screen_strings(bool utf8, const ColourHints& hints) {
    ScreenStrings s;
    s.utf8 = utf8;
    s.auto_margin = flag("am");
    s.eat_newline = flag("xenl");
    s.move_in_attributes = flag("msgr");
    take_colours(*this, s, hints);
    s.reset = capability("sgr0");
    s.reverse = capability("rev");
    s.bold = capability("bold");
    s.acs_on = capability("smacs");
    s.acs_off = capability("rmacs");
    s.reset_ends_acs = !s.acs_off.empty() && s.reset.find(s.acs_off) != std::string::npos;
    take_line_drawing(*this, s);
    s.clear = capability("clear");
    s.erase_line = capability("el");
    s.erase_in_background = flag("bce");
    s.margins_off = capability("rmam");
    s.margins_on = capability("smam");
    if (s.margins_on.empty()) s.margins_off.clear();
    take_moves(*this, s);
    return s;
}

}  // namespace console
