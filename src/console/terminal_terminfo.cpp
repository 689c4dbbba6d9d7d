// The terminfo look-ups, kept apart because <term.h> defines hundreds of short macro names.
#include "console/terminal_terminfo.hpp"

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace console {
namespace {

// tputs hands its bytes to a plain function, one at a time.
std::string* g_collected = nullptr;

int collect(int byte) {
    g_collected->push_back(static_cast<char>(byte));
    return byte;
}

bool present(const char* string) {
    return string != nullptr && string != reinterpret_cast<const char*>(-1);
}

std::string expand(const char* string) {
    std::string out;
    if (!present(string)) return out;
    g_collected = &out;
    tputs(string, 1, collect);
    g_collected = nullptr;
    return out;
}

}  // namespace

std::string terminal_problem(const char* type) {
    if (type == nullptr || *type == '\0') {
        return "TERM is not set, so the type of this terminal is unknown";
    }
    const std::string name = type;
    int status = 0;
    TERMINAL* const before = cur_term;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) {
        if (status == 0) {
            return "the terminal type '" + name +
                   "' has no terminfo entry (set TERM to the terminal's type)";
        }
        return "no terminfo database was found for the terminal type '" + name + "'";
    }
    std::string problem;
    if (!present(tigetstr("cup"))) {
        problem = "the terminal type '" + name + "' cannot place the cursor";
    }
    del_curterm(cur_term);
    set_curterm(before);
    return problem;
}

void forgo_repeat() {
    if (cur_term != nullptr) repeat_char = nullptr;
}

std::string capability(const char* name) {
    return expand(tigetstr(name));
}

std::string cursor_move(int line, int column) {
    const char* cup = tigetstr("cup");
    if (!present(cup)) return {};
    return expand(tiparm(cup, line, column));
}

}  // namespace console
