// The save prompt, and the page moves that ask it first.
#include "dialogs/save_prompt.hpp"

#include "model/page_store.hpp"
#include "model/saving.hpp"
#include "screen/layout.hpp"
#include "screen/page_view.hpp"

namespace morvant {

bool ask_save(Editor& e) {
    using namespace layout;
    if (e.changed == 0) return false;
    auto& c = e.console;
    c.set_text_colour(colour::kRed);
    c.set_background(colour::kLightGrey);
    c.leave_out_row(kKeyBarRow);
    c.place_cursor(kSavePromptColumn, kPromptRow);
    c.write_text(kSavePrompt);
    const int answer = c.read_answer(kAnswerLimit);
    c.place_cursor(1, kPromptRow);
    c.write_blanks(kSavePromptBlanks);
    c.leave_out_row(kPromptRow);
    switch (answer) {
        case 'Y':
        case 'y':
            save_page(e);
            break;
        case 'N':
        case 'n':
            e.changed = 0;
            return true;
        default:
            break;
    }
    return false;
}

void move_page(Editor& e, int delta) {
    ask_save(e);
    if (e.changed != 0) return;
    step_page(e, delta);
    load_page(e);
    draw_page(e);
}

}  // namespace morvant
