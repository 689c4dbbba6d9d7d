// The page view: row labels, hex pairs and character cells, and the hex conversions.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "core/editor.hpp"

namespace morvant {

/// The upper-case hex digit of `value` 0..15.
char hex_digit(int value);

/// Writes the six upper-case hex digits of `value` (0..0xFFFFFF) into `buffer`[0..5], zero
/// bytes after them, and gives the index of the first non-zero digit among positions 1..4, or
/// 5 when there is none: for a byte, 4 when its high digit is not 0, else 5.
int to_hex6(console::Text& buffer, std::int32_t value);

/// The two-digit hex form of `byte`, made in `buffer`; gives the index of its first digit.
int two_digit_form(console::Text& buffer, std::uint8_t byte);

/// Writes the character cell of a present byte at the cursor: 7..13 as G..M on cyan, any
/// other byte as its glyph on light grey.
void write_char_cell(Editor& e, std::uint8_t byte);

/// Redraws the 16 data rows from the page buffer, then the status lines.
void draw_page(Editor& e);

}  // namespace morvant
