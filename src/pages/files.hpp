// Opening the named file and switching to another.
#pragma once

#include <string>

#include "core/editor.hpp"

namespace morvant {

/// Opens `file_name`, takes its length, writes the title line and shows the current page.
void open_file(Editor& e);

/// F9: asks to save, then asks for a new name; when one is given, closes the current file and
/// takes the name (the caller then opens it). `entry_text` tells the caller which happened.
void new_file(Editor& e);

/// The title line for `name` (as the file system spells it) and `length`, as code page 437
/// codes, at most 79 of them: a long name loses its middle to "...".
std::string title_text(const char* name, std::int64_t length);

}  // namespace morvant
