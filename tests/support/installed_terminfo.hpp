// The system's terminfo database as the tests walk it, and curses' reading of an entry, which
// the editor's own reading is held to.
#pragma once

#include <set>
#include <string>

namespace morvant::testing {

/// Every terminal type in the system's database.
std::set<std::string> installed_types();

/// The compiled file of `type` in the system's database, or an empty text.
std::string system_entry(const std::string& type);

/// The string capability `name` of the entry curses has set up (setupterm), or null where the
/// entry has none or `name` is no string capability.
const char* curses_string(const char* name);

}  // namespace morvant::testing
