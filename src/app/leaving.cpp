// F10 closes the file and leaves a cleared screen; any other end names the page it lost.
#include "app/leaving.hpp"

#include "dialogs/save_prompt.hpp"
#include "screen/layout.hpp"

namespace morvant {

void quit_editor(Editor& e, console::Console& c) {
    using namespace layout;
    ask_save(e, c);
    if (e.changed != 0) return;
    e.file_handle.close();
    c.set_text_colour(colour::kLightGrey);
    c.set_background(colour::kBlack);
    c.clear_screen();
    e.finished = true;
    // The cleared screen shows before the terminal is given back: without an alternate
    // screen it is what the user is left with.
    c.present_last();
}

std::string leaving_note(const Editor& e) {
    if (e.changed == 0) return {};
    return "morvant: the page at " + std::to_string(page_base(e)) +
           " had unsaved changes that were discarded\n";
}

}  // namespace morvant
