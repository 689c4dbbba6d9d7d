// Start-up: the command line's limits, the usage text and the run of the editor.
#pragma once

#include <cstddef>

#include "core/editor.hpp"

namespace morvant {

/// The longest name `file_name` holds.
inline constexpr std::size_t kNameLimit = 79;

/// The five lines of the usage text.
void print_usage();

/// Resets the editor state and draws the empty screen.
void init_screen(Editor& e);

/// Runs the editor on `name` until it is left; gives the exit status.
int run_editor(Editor& e, const char* name);

/// Goes on with the key loop of an editor already started (tests feed keys in steps).
int resume_editor(Editor& e);

/// The exit status when the keyboard input ends (as on a hangup).
inline constexpr int kInputClosedStatus = 129;

}  // namespace morvant
