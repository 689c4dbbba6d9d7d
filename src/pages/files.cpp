// The title line, opening a file and the F9 dialog.
#include "pages/files.hpp"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/cp437.hpp"
#include "pages/page_store.hpp"
#include "pages/saving.hpp"
#include "screen/frame.hpp"
#include "screen/layout.hpp"

namespace morvant {

namespace {

// A file name's characters as code page 437 codes; one that has none shows as "?".
std::string name_codes(const char* name) {
    std::string codes;
    const std::size_t length = std::strlen(name);
    for (std::size_t pos = 0; pos < length;) {
        const auto code = cp437::from_unicode(cp437::decode_utf8(name, length, pos));
        codes.push_back(code && *code >= 0x20 ? static_cast<char>(*code) : '?');
    }
    return codes;
}

// A typed name (code page 437 codes) as the file system spells it, in UTF-8; false when it
// does not fit `file_name`.
bool typed_name(const console::Text& typed, console::Text& name) {
    std::string spelled;
    for (char ch : typed) {
        if (ch == 0) break;
        cp437::append_utf8(spelled, cp437::to_unicode(static_cast<std::uint8_t>(ch)));
    }
    if (spelled.size() >= name.size()) return false;
    name.fill(0);
    std::memcpy(name.data(), spelled.data(), spelled.size());
    return true;
}

}  // namespace

std::string title_text(const char* name, std::int64_t length) {
    constexpr std::string_view kHead = " File `";
    constexpr std::string_view kMiddle = "`;   Length:";
    constexpr std::string_view kCut = "...";
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(length));
    std::string shown = name_codes(name);
    const std::size_t fixed = kHead.size() + kMiddle.size() + std::strlen(digits);
    const std::size_t room = layout::kTitleWidth - fixed;
    if (shown.size() > room) {
        // Keep both ends of the name: its start and, most telling, its end and the length.
        const std::size_t keep = room - kCut.size();
        const std::size_t front = keep / 2;
        const std::size_t back = keep - front;
        shown = shown.substr(0, front) + std::string(kCut) + shown.substr(shown.size() - back);
    }
    return std::string(kHead) + shown + std::string(kMiddle) + digits;
}

void open_file(Editor& e) {
    using namespace layout;
    auto& c = e.console;
    e.file_length = e.file_handle.open(e.file_name.data()) ? e.file_handle.length() : -1;
    c.set_text_colour(colour::kBlue);
    c.set_background(colour::kLightGrey);
    c.place_cursor(1, kTitleRow);
    c.write_blanks(kTitleWidth);
    c.place_cursor(1, kTitleRow);
    // Drawn as glyphs: a control character in a name must not move the cursor.
    for (char code : title_text(e.file_name.data(), e.file_length)) {
        c.grid().draw(static_cast<std::uint8_t>(code));
    }
    move_page(e, 0);
}

void new_file(Editor& e) {
    using namespace layout;
    auto& c = e.console;
    e.entry_text.fill(0);
    const bool given_up = ask_save(e);
    if (e.changed != 0) return;
    clear_box(e);
    c.place_cursor(kNewFileTitleColumn, kDialogTitleRow);
    c.write_text("NEW FILE");
    c.place_cursor(kPromptColumn, kFirstPromptRow);
    c.write_text("name: ");
    c.read_word(e.entry_text);
    clear_box(e);
    console::Text name{};
    if (e.entry_text[0] != 0 && !typed_name(e.entry_text, name)) {
        // Too long once spelled for the file system: refused, the current file stays.
        e.entry_text.fill(0);
        c.beep();
    }
    if (e.entry_text[0] == 0) {
        // No switch, but the edits are given up all the same: the page shows the file again
        // instead of edits that nothing would save or ask about.
        if (given_up) move_page(e, 0);
        return;
    }
    e.file_handle.close();
    e.file_name = name;
}

}  // namespace morvant
