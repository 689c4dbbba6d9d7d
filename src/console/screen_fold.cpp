// The fold of the grid's rows onto a terminal one line short: it shows every row but the one
// the grid leaves out, which the grid's user picks.
#include "console/screen_fold.hpp"

namespace console {

Fold fold_for(int columns, int lines) {
    if (columns < kColumns || lines < kRows - 1) return Fold::kTooSmall;
    return lines >= kRows ? Fold::kWhole : Fold::kFolded;
}

int row_on_line(Fold fold, int line, int left_out) {
    if (line < 0) return 0;
    switch (fold) {
        case Fold::kWhole:
            return line < kRows ? line + 1 : 0;
        case Fold::kFolded: {
            const int row = line + 1 < left_out ? line + 1 : line + 2;
            return row <= kRows ? row : 0;
        }
        case Fold::kTooSmall:
            return 0;
    }
    return 0;
}

int line_of_row(Fold fold, int row, int left_out) {
    if (row < 1 || row > kRows) return -1;
    switch (fold) {
        case Fold::kWhole:
            return row - 1;
        case Fold::kFolded:
            if (row == left_out) return -1;
            return row < left_out ? row - 1 : row - 2;
        case Fold::kTooSmall:
            return -1;
    }
    return -1;
}

std::string too_small_notice(int columns, int lines, bool utf8) {
    const char* times = utf8 ? " \u00d7 " : " x ";
    // The least the screen folds onto: one line short, every row shows but one of the last two.
    return "needs " + std::to_string(kColumns) + times + std::to_string(kRows - 1) +
           ", this terminal is " + std::to_string(columns) + times + std::to_string(lines);
}

}  // namespace console
