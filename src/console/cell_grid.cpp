// The write rules of the PC console over the cell array.
#include "console/cell_grid.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace console {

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

void CellGrid::next_row() {
    column_ = 1;
    if (++row_ > kRows) {
        // The last cell of the screen was written: the console scrolls.
        scroll_up();
        row_ = kRows;
    }
}

namespace {

constexpr bool acted_on(std::uint8_t code) {
    return code == 7 || code == 8 || code == 10 || code == 13;
}

}  // namespace

int CellGrid::write(std::string_view text) {
    int bells = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        if (acted_on(code)) {
            bells += put(code) ? 1 : 0;
            ++i;
            continue;
        }
        // The codes drawn up to the end of the row, or to the next one acted on, in one pass:
        // what draw() does code by code.
        Cell* row = &cells_[index(1, row_)];
        std::size_t column = static_cast<std::size_t>(column_) - 1;
        while (i < text.size() && column < kColumns) {
            const auto next = static_cast<std::uint8_t>(text[i]);
            if (acted_on(next)) break;
            row[column++] = Cell{next, fg_, bg_};
            ++i;
        }
        column_ = static_cast<int>(column) + 1;
        if (column_ > kColumns) next_row();
    }
    return bells;
}

void CellGrid::clear() {
    fill_cells(cells_, Cell{' ', fg_, bg_});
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
