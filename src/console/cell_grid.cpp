// The write rules of the PC console over the cell array.
#include "console/cell_grid.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace console {

CellGrid::CellGrid() {
    clear();
}

void CellGrid::place_cursor(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    column_ = column;
    row_ = row;
}

bool CellGrid::put(std::uint8_t code) {
    switch (code) {
        case 7:
            return true;
        case 8:
            if (column_ > 1) --column_;
            return false;
        case 10:
            if (++row_ > kRows) {
                scroll_up();
                row_ = kRows;
            }
            return false;
        case 13:
            column_ = 1;
            return false;
        default:
            break;
    }
    draw(code);
    return false;
}

void CellGrid::draw(std::uint8_t code) {
    cells_[index(column_, row_)] = Cell{code, fg_, bg_};
    if (++column_ > kColumns) {
        column_ = 1;
        if (++row_ > kRows) {
            // The last cell of the screen was written: the console scrolls.
            scroll_up();
            row_ = kRows;
        }
    }
}

int CellGrid::write(std::string_view text) {
    int bells = 0;
    for (char ch : text) bells += put(static_cast<std::uint8_t>(ch)) ? 1 : 0;
    return bells;
}

void CellGrid::clear() {
    cells_.fill(Cell{' ', fg_, bg_});
    column_ = 1;
    row_ = 1;
}

void CellGrid::scroll_up() {
    std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', fg_, bg_});
}

std::string CellGrid::row_text(int row) const {
    std::string out;
    // Three bytes of UTF-8 at most to a glyph.
    out.reserve(std::size_t{kColumns} * 3);
    for (int column = 1; column <= kColumns; ++column) {
        cp437::append_utf8(out, cp437::to_unicode(at(column, row).code));
    }
    return out;
}

std::string CellGrid::codes(int column, int row, int length) const {
    std::string out;
    for (int i = 0; i < length && column + i <= kColumns; ++i) {
        out.push_back(static_cast<char>(at(column + i, row).code));
    }
    return out;
}

std::string CellGrid::to_string() const {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        out += row_text(row);
        out.push_back('\n');
    }
    return out;
}

}  // namespace console
