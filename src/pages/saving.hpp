// Writing the page back into the file, and the save prompt.
#pragma once

#include "core/editor.hpp"

namespace morvant {

/// Writes every present cell back into the file; on success `changed` becomes 0, on a failed
/// write it stays 1 and the beep sounds.
void save_page(Editor& e);

/// With unsaved edits, asks "Save changes? (y/n/E):": y saves, n gives the edits up, any
/// other answer keeps them (and `changed` at 1). Gives true for n: the given-up edits stay in
/// the page until the caller loads one.
bool ask_save(Editor& e);

}  // namespace morvant
