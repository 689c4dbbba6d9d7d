// Which rows of the 80 x 25 grid a terminal of another size shows, and on which lines.
#pragma once

#include <string>

#include "console/cell_grid.hpp"

namespace console {

/// How the grid fits a terminal.
enum class Fold {
    kWhole,     ///< 25 lines or more: every row on its own line, at the top left
    kFolded,    ///< exactly 24 lines: rows 1..23, then row 25 or, while it is in use, row 24
    kTooSmall,  ///< fewer than 80 columns or 24 lines: a notice instead of the screen
};

/// The fold for a terminal of `columns` x `lines`.
Fold fold_for(int columns, int lines);

/// Whether row 24, the save prompt line, holds anything but blanks and so must be seen.
bool prompt_line_in_use(const CellGrid& grid);

/// The grid row (1..25) shown on terminal line `line` (0-based), or 0 for a line that shows
/// no row.
int row_on_line(Fold fold, int line, bool prompt_in_use);

/// The terminal line (0-based) that shows grid row `row`, or -1 when the row is not shown.
int line_of_row(Fold fold, int row, bool prompt_in_use);

/// The notice shown in a terminal too small for the screen, naming the least size that works;
/// keys are refused while it stands.
std::string too_small_notice(int columns, int lines, bool utf8);

}  // namespace console
