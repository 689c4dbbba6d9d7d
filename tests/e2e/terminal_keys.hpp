// The byte sequences a terminal sends for the editor's command keys, from terminfo.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

/// What one terminal type sends for the keys the editor binds.
struct KeyMap {
    std::array<std::string, 11> f;  ///< f[1]..f[10]; f[0] unused
    std::string home, end, up, down, left, right, page_up, page_down;
    /// The keys terminfo does not name for this terminal, sent in a common form instead
    /// (Alt+digit for a function key, ESC [ 1 ~ and ESC [ 4 ~ for Home and End).
    std::vector<std::string> substituted;
};

/// The keys of terminal type `term`, or nothing when terminfo has no such entry.
std::optional<KeyMap> terminfo_keys(const std::string& term);

/// The string capability `name` of terminal type `term`, empty where it has none.
std::string terminfo_string(const std::string& term, const char* name);

/// The keys of xterm-256color, the terminal most tests run in.
const KeyMap& xterm_keys();

}  // namespace e2e
