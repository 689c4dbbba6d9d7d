// Terminfo look-ups the backend makes outside curses' drawing: whether the terminal can be
// used at all, and capability strings ready to be written as they stand.
#pragma once

#include <string>

namespace console {

/// Why the terminal type `type` (TERM) on standard output cannot run a full-screen program, or
/// an empty text when it can. Call before curses starts.
std::string terminal_problem(const char* type);

/// The current terminal's string capability `name` with its padding worked out, or an empty
/// text when the terminal has none.
std::string capability(const char* name);

/// Keeps curses from sending the repeat-character sequence (REP): terminals built on libvterm
/// misplace the character that follows a repeat ending in the last column but one, and the
/// bytes it saves are those of the start-up screen's frame only.
void forgo_repeat();

/// The bytes that move the cursor to `line`, `column` (both from 0), or an empty text.
std::string cursor_move(int line, int column);

}  // namespace console
