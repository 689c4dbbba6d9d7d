// Start-up and exit.
#pragma once

#include <string>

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

/// F10: asks to save, then ends the run unless the edits are kept.
void quit_editor(Editor& e);

/// The exit status when the keyboard input ends (as on a hangup).
inline constexpr int kInputClosedStatus = 129;

/// What standard error is told when a run that did not end with F10 (a signal, a lost
/// terminal) gave up unsaved edits: the page that held them. Empty when nothing was lost.
std::string leaving_note(const Editor& e);

}  // namespace morvant
