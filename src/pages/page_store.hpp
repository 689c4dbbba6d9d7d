// The page in memory: moving between pages and loading one from the file.
#pragma once

#include "core/editor.hpp"

namespace morvant {

/// Asks to save unsaved edits, then moves `delta` pages (0 reloads), loads and draws the page;
/// does nothing when the user keeps the edits.
void move_page(Editor& e, int delta);

/// Loads the 272 cells of the current page from the file, marking which are present.
void load_page(Editor& e);

}  // namespace morvant
