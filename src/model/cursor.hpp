// The cursor within the page: every way it moves, and the wraps that keep it on the page.
#pragma once

#include "model/editor.hpp"

namespace morvant {

/// Left: one position of the hex field (separators included) in hex mode, one byte in
/// character mode. The wrap follows.
void cursor_left(Editor& e);
/// Right: as Left, the other way.
void cursor_right(Editor& e);

/// Up and Down: one row, the column kept. The wrap follows.
void cursor_up(Editor& e);
void cursor_down(Editor& e);
/// Home: the row's first byte, on its high digit.
void cursor_home(Editor& e);
/// End: the row's last byte, on its high digit.
void cursor_end(Editor& e);

/// Puts the cursor on byte `offset` (0..255) of the page, on its high digit.
void place_cursor_on(Editor& e, int offset);

/// Brings the cursor back into the page after a key, in the edit mode's own way: each
/// position, column or row out of range goes to the far end in one step (never as a
/// remainder), a column or hex position that went out moves the row on by one; then the
/// hex position (hex mode) or the column (character mode) is made the other's match.
void wrap_cursor(Editor& e);

}  // namespace morvant
