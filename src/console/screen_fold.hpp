// Which rows of the 80 x 25 grid a terminal of another size shows, and on which lines.
#pragma once

#include <string>

#include "console/cell_grid.hpp"

namespace console {

/// How the grid fits a terminal.
enum class Fold {
    kWhole,     ///< 25 lines or more: every row on its own line, at the top left
    kFolded,    ///< one line short: every row but the one the grid leaves out, in order
    kTooSmall,  ///< fewer than 80 columns or 24 lines: a notice instead of the screen
};

/// The fold for a terminal of `columns` x `lines`.
Fold fold_for(int columns, int lines);

/// The grid row (1..kRows) shown on terminal line `line` (0-based), or 0 for a line that shows
/// no row; a folded screen leaves out row `left_out`.
int row_on_line(Fold fold, int line, int left_out);

/// The terminal line (0-based) that shows grid row `row`, or -1 when the row is not shown.
int line_of_row(Fold fold, int row, int left_out);

/// The notice shown in a terminal too small for the screen, naming the least size that works;
/// keys are refused while it stands.
std::string too_small_notice(int columns, int lines, bool utf8);

}  // namespace console
