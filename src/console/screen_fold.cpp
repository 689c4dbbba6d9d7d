// The fold of the grid's rows onto a terminal one line short: its last line shows the grid's
// last row, or the spare row above it while the grid asks for that.
#include "console/screen_fold.hpp"

namespace console {

Fold fold_for(int columns, int lines) {
    if (columns < kColumns || lines < kRows - 1) return Fold::kTooSmall;
    return lines >= kRows ? Fold::kWhole : Fold::kFolded;
}

int row_on_line(Fold fold, int line, bool spare_shown) {
    if (line < 0) return 0;
    switch (fold) {
        case Fold::kWhole:
            return line < kRows ? line + 1 : 0;
        case Fold::kFolded:
            if (line < kSpareRow - 1) return line + 1;
            if (line == kSpareRow - 1) return spare_shown ? kSpareRow : kRows;
            return 0;
        case Fold::kTooSmall:
            return 0;
    }
    return 0;
}

int line_of_row(Fold fold, int row, bool spare_shown) {
    if (row < 1 || row > kRows) return -1;
    switch (fold) {
        case Fold::kWhole:
            return row - 1;
        case Fold::kFolded:
            if (row < kSpareRow) return row - 1;
            return (row == kSpareRow) == spare_shown ? kSpareRow - 1 : -1;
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
