// Saving runs of present cells, and the save prompt on row 24.
#include "pages/saving.hpp"

#include <string_view>

#include "screen/layout.hpp"

namespace morvant {

namespace {

// Writes the present cells, one write per run of them in ascending address order; false when
// any write, or making them durable, failed.
bool write_present_cells(const Editor& e) {
    const std::int64_t base = page_base(e);
    const auto* bytes = &e.page_buffer[0][0];
    const auto* flags = &e.present[0][0];
    constexpr int kCells = kBufferRows * kRowBytes;
    bool wrote = false;
    for (int start = 0; start < kCells;) {
        if (flags[start] == 0 || base + start >= kAddressLimit) {
            ++start;
            continue;
        }
        int end = start;
        while (end < kCells && flags[end] != 0 && base + end < kAddressLimit) ++end;
        if (!e.file_handle.write_at(base + start, bytes + start,
                                    static_cast<std::size_t>(end - start))) {
            return false;
        }
        wrote = true;
        start = end;
    }
    return !wrote || e.file_handle.sync();
}

}  // namespace

void save_page(Editor& e) {
    const int had_edits = e.changed;
    e.changed = 0;
    const bool saved = write_present_cells(e);
    if (!saved) {
        // The edits are not in the file: keep them marked, so leaving the page asks again.
        e.changed = had_edits;
        e.console.beep();
    }
}

void ask_save(Editor& e) {
    using namespace layout;
    if (e.changed == 0) return;
    auto& c = e.console;
    c.set_text_colour(colour::kRed);
    c.set_background(colour::kLightGrey);
    c.place_cursor(kSavePromptColumn, kPromptRow);
    c.write_text("Save changes? (y/n/E):");
    const int answer = c.read_answer();
    c.place_cursor(1, kPromptRow);
    c.write_blanks(kSavePromptBlanks);
    switch (answer) {
        case 'Y':
        case 'y':
            save_page(e);
            break;
        case 'N':
        case 'n':
            e.changed = 0;
            break;
        default:
            break;
    }
}

}  // namespace morvant
