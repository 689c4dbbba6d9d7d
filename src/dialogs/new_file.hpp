// F9: the name of another file to edit.
#pragma once

#include "core/editor.hpp"

namespace morvant {

/// F9: asks to save, then asks for a new name; when one is given, closes the current file and
/// takes the name (the caller then opens it). `entry_text` tells the caller which happened.
void new_file(Editor& e);

}  // namespace morvant
