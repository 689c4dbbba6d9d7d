// Cursor motion: the fields move first, and the wrap then keeps them on the page.
#include "model/cursor.hpp"

namespace morvant {

namespace {

constexpr int kLastColumn = kRowBytes - 1;
// End puts the cursor on the high digit of the row's last byte.
constexpr int kLastHighDigit = kHexPerByte * kLastColumn;

// One step of a wrap: a value below 0 goes to `last`, one above `last` to 0, however far out
// it was; gives the row it moves on by (-1, +1, or 0 when it was in range).
int wrap_to_far_end(std::int16_t& value, int last) {
    if (value < 0) {
        value = static_cast<std::int16_t>(last);
        return -1;
    }
    if (value > last) {
        value = 0;
        return +1;
    }
    return 0;
}

void wrap_hex(Editor& e) {
    e.cursor_row =
        static_cast<std::int16_t>(e.cursor_row + wrap_to_far_end(e.hex_pos, kLastHexPos));
    wrap_to_far_end(e.cursor_row, kPageRows - 1);
    e.cursor_col = static_cast<std::int16_t>(e.hex_pos / kHexPerByte);
}

void wrap_character(Editor& e) {
    e.cursor_row =
        static_cast<std::int16_t>(e.cursor_row + wrap_to_far_end(e.cursor_col, kLastColumn));
    wrap_to_far_end(e.cursor_row, kPageRows - 1);
    e.hex_pos = static_cast<std::int16_t>(kHexPerByte * e.cursor_col);
}

}  // namespace

void cursor_left(Editor& e) {
    if (e.edit_mode == EditMode::kHex) {
        e.hex_pos -= 1;
    } else {
        e.cursor_col -= 1;
    }
}

void cursor_right(Editor& e) {
    if (e.edit_mode == EditMode::kHex) {
        e.hex_pos += 1;
    } else {
        e.cursor_col += 1;
    }
}

void cursor_up(Editor& e) {
    e.cursor_row -= 1;
}

void cursor_down(Editor& e) {
    e.cursor_row += 1;
}

void cursor_home(Editor& e) {
    e.cursor_col = 0;
    e.hex_pos = 0;
}

void cursor_end(Editor& e) {
    e.cursor_col = kLastColumn;
    e.hex_pos = kLastHighDigit;
}

void place_cursor_on(Editor& e, int offset) {
    const CellPlace place = cell_place(offset);
    e.cursor_row = static_cast<std::int16_t>(place.row);
    e.cursor_col = static_cast<std::int16_t>(place.column);
    e.hex_pos = static_cast<std::int16_t>(kHexPerByte * e.cursor_col);
}

void wrap_cursor(Editor& e) {
    if (e.edit_mode == EditMode::kHex) {
        wrap_hex(e);
    } else {
        wrap_character(e);
    }
}

}  // namespace morvant
