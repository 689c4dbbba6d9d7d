// The fold of 25 rows onto 24 lines: the key bar stays in sight except while the save prompt
// needs its line.
#include "console/screen_fold.hpp"

namespace console {
namespace {

constexpr int kPromptRow = 24;
constexpr int kKeyBarRow = 25;

}  // namespace

Fold fold_for(int columns, int lines) {
    if (columns < kColumns || lines < kRows - 1) return Fold::kTooSmall;
    return lines >= kRows ? Fold::kWhole : Fold::kFolded;
}

bool prompt_line_in_use(const CellGrid& grid) {
    for (int column = 1; column <= kColumns; ++column) {
        const std::uint8_t code = grid.at(column, kPromptRow).code;
        // 0 and 0xFF show as blanks too.
        if (code != ' ' && code != 0 && code != 0xFF) return true;
    }
    return false;
}

int row_on_line(Fold fold, int line, bool prompt_in_use) {
    if (line < 0) return 0;
    switch (fold) {
        case Fold::kWhole:
            return line < kRows ? line + 1 : 0;
        case Fold::kFolded:
            if (line < kPromptRow - 1) return line + 1;
            if (line == kPromptRow - 1) return prompt_in_use ? kPromptRow : kKeyBarRow;
            return 0;
        case Fold::kTooSmall:
            return 0;
    }
    return 0;
}

int line_of_row(Fold fold, int row, bool prompt_in_use) {
    if (row < 1 || row > kRows) return -1;
    switch (fold) {
        case Fold::kWhole:
            return row - 1;
        case Fold::kFolded:
            if (row < kPromptRow) return row - 1;
            return (row == kPromptRow) == prompt_in_use ? kPromptRow - 1 : -1;
        case Fold::kTooSmall:
            return -1;
    }
    return -1;
}

std::string too_small_notice(int columns, int lines, bool utf8) {
    const char* times = utf8 ? " \u00d7 " : " x ";
    // The least the screen folds onto: 24 lines show every row but the prompt line.
    return "needs " + std::to_string(kColumns) + times + std::to_string(kRows - 1) +
           ", this terminal is " + std::to_string(columns) + times + std::to_string(lines);
}

}  // namespace console
