// Writing the page back into the file.
#pragma once

#include "model/editor.hpp"

namespace morvant {

/// Writes the cells whose bytes differ from the file's (typed bytes beyond its end included)
/// back into it; on success `changed` becomes 0. A save that fails puts the file back as it
/// was, keeps `changed` at 1 and sounds the beep.
void save_page(Editor& e);

}  // namespace morvant
