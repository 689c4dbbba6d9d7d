// Writing the page back into the file, and the save prompt.
#pragma once

#include "core/editor.hpp"

namespace morvant {

/// Writes the cells whose bytes differ from the file's (typed bytes beyond its end included)
/// back into it; on success `changed` becomes 0. A save that fails puts the file back as it
/// was, keeps `changed` at 1 and sounds the beep.
void save_page(Editor& e);

/// With unsaved edits, asks "Save changes? (y/n/E):": y saves, n gives the edits up, any
/// other answer keeps them (and `changed` at 1). Gives true for n: the given-up edits stay in
/// the page until the caller loads one.
bool ask_save(Editor& e);

}  // namespace morvant
