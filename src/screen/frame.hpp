// The frame, labels and key bar drawn once at start-up, and the info box.
#pragma once

#include "model/editor.hpp"

namespace morvant {

/// Clears the screen and draws the frame, its labels and the key bar.
void draw_frame(Editor& e);

/// Blanks the info box and leaves the colours at magenta on light grey for the dialogs.
void clear_box(Editor& e);

}  // namespace morvant
