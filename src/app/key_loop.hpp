// The key loop of the two edit modes.
#pragma once

#include "model/editor.hpp"

namespace morvant {

/// Reads keys and edits the page until the editor is left.
void key_loop(Editor& e);

/// One pass of the hex-mode loop.
void hex_mode_pass(Editor& e);

/// One pass of the character-mode loop.
void character_mode_pass(Editor& e);

}  // namespace morvant
