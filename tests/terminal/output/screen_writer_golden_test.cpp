// The screen writer's exact bytes, held to golden files: a fixed series of updates (the
// editor's own screens, a page of every byte value, the help, the too-small notice with and
// without the save prompt, folded and larger terminals, random colour grids from a fixed seed)
// for the strings of several real terminals, each update's bytes held to the length and hash of
// what the writer sent when the files were recorded. The cost model may be made faster but must
// not send other bytes.
//
// The grids of the editor's screens and each terminal's strings are kept in the files too, so
// that a change to the screens' layout or to the terminfo reading leaves this test alone.
//
// To record the files again (only on purpose, with a writer whose bytes are known good):
//   MORVANT_RECORD_WRITER_GOLDEN=1 build/debug/tests/morvant_tests
//       --gtest_filter='ScreenWriterGolden.*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_grid.hpp"
#include "support/session.hpp"
#include "terminal/output/colour_map.hpp"
#include "terminal/output/screen_writer.hpp"
#include "terminal/terminfo/capabilities.hpp"

namespace console {
namespace {

using morvant::testing::Session;

const std::string kFolder = MORVANT_TEST_FIXTURES "/screen_writer";

bool recording() {
    const char* record = std::getenv("MORVANT_RECORD_WRITER_GOLDEN");
    return record != nullptr && *record != '\0';
}

// Records of a golden file: a key, a space, the value's length, a line feed, the value's bytes
// and a line feed; the values hold any byte.
using Records = std::vector<std::pair<std::string, std::string>>;

void put_record(std::string& out, const std::string& key, std::string_view value) {
    out += key + " " + std::to_string(value.size()) + "\n";
    out += value;
    out += "\n";
}

Records parse_records(const std::string& text) {
    Records records;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = text.find('\n', space);
        if (space == std::string::npos || end == std::string::npos) break;
        const std::size_t length = std::stoul(text.substr(space + 1, end - space - 1));
        records.emplace_back(text.substr(at, space - at), text.substr(end + 1, length));
        at = end + 1 + length + 1;
    }
    return records;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

// A grid as bytes: code, text colour and background of every cell, then the cursor, the row
// left out and whether the cursor's row is being answered.
std::string grid_bytes(const CellGrid& grid) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = grid.at(column, row);
            out += static_cast<char>(cell.code);
            out += static_cast<char>(cell.fg);
            out += static_cast<char>(cell.bg);
        }
    }
    out += static_cast<char>(grid.cursor_column());
    out += static_cast<char>(grid.cursor_row());
    out += static_cast<char>(grid.row_left_out());
    out += static_cast<char>(grid.answering() ? 1 : 0);
    return out;
}

CellGrid grid_from(std::string_view bytes) {
    CellGrid grid;
    EXPECT_EQ(bytes.size(), kCells * 3 + 4);
    if (bytes.size() != kCells * 3 + 4) return grid;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const std::size_t i = cell_index(row - 1, column - 1) * 3;
            grid.set_text_colour(byte(i + 1));
            grid.set_background(byte(i + 2));
            grid.place_cursor(column, row);
            grid.draw(byte(i));
        }
    }
    const std::size_t tail = kCells * 3;
    grid.place_cursor(byte(tail), byte(tail + 1));
    grid.set_row_left_out(byte(tail + 2));
    grid.set_answering(byte(tail + 3) != 0);
    grid.set_text_colour(7);
    grid.set_background(0);
    return grid;
}

// The editor's screens, as the editor draws them now; recorded once into the grids file.
std::map<std::string, CellGrid> editor_screens() {
    std::map<std::string, CellGrid> screens;
    std::mt19937 random(26);
    std::string noise(4096, '\0');
    for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
    {
        Session s(noise);
        s.run();
        screens["first_screen"] = s.grid();
        s.run("Right Right 4 1 |");
        screens["typed_byte"] = s.backend().snapshots().back();
        s.run("PgDn |");
        screens["next_page"] = s.backend().snapshots().back();
        s.run("F3 \"text\" |");
        screens["character_mode"] = s.backend().snapshots().back();
        s.run("F1 |");
        screens["help"] = s.backend().snapshots().back();
        s.run("Enter F10 |");
        CellGrid prompt = s.backend().snapshots().back();
        prompt.set_answering(true);
        screens["save_prompt"] = prompt;
    }
    {
        std::string every(256, '\0');
        for (int code = 0; code < 256; ++code) every[static_cast<std::size_t>(code)] = char(code);
        Session s(every);
        s.run();
        screens["every_byte"] = s.grid();
        s.run("F3 End |");
        screens["every_byte_text"] = s.backend().snapshots().back();
    }
    return screens;
}

// Grids of random cells from a fixed seed: all of them changed, or a few cells changed on the
// last grid (short runs in other colours, lone cells above one another, line-drawing codes).
// Drawn from the engine's raw output, which the standard fixes, so the grids are the same on
// every system.
CellGrid random_grid(std::mt19937& random, const CellGrid* from, int changes) {
    CellGrid grid = from != nullptr ? *from : CellGrid();
    const auto pick = [&](std::uint32_t n) { return static_cast<int>(random() % n); };
    const auto cell = [&](int column, int row) {
        grid.set_text_colour(pick(8));
        grid.set_background(pick(4) == 0 ? pick(8) : 1);
        grid.place_cursor(column, row);
        grid.draw(static_cast<std::uint8_t>(pick(3) == 0 ? 0xB0 + pick(48) : pick(256)));
    };
    if (from == nullptr) {
        for (int row = 1; row <= kRows; ++row) {
            for (int column = 1; column <= kColumns; ++column) cell(column, row);
        }
    } else {
        for (int k = 0; k < changes; ++k) {
            const int column = 1 + pick(kColumns);
            const int row = 1 + pick(kRows);
            const int run = 1 + pick(4);
            for (int c = column; c < column + run && c <= kColumns; ++c) cell(c, row);
        }
        // A column of lone changes, as the row labels of a page that moves.
        const int column = 1 + pick(kColumns);
        for (int row = 3; row <= 18; ++row) cell(column, row);
    }
    // The row drawn first, as the files were recorded.
    const int cursor_row = 1 + pick(kRows);
    grid.place_cursor(1 + pick(kColumns), cursor_row);
    grid.set_text_colour(7);
    grid.set_background(0);
    return grid;
}

// One update of the series: the grid and the terminal's size.
struct Step {
    std::string name;
    CellGrid grid;
    int columns = kColumns;
    int lines = kRows;
    bool invalidate = false;  // the writer forgets what the terminal shows first
};

std::vector<Step> series(const std::map<std::string, CellGrid>& screens) {
    const auto screen = [&](const char* name) { return screens.at(name); };
    std::vector<Step> steps;
    const auto add = [&](std::string name, const CellGrid& grid, int columns = kColumns,
                         int lines = kRows, bool invalidate = false) {
        steps.push_back(Step{std::move(name), grid, columns, lines, invalidate});
    };
    add("first_screen", screen("first_screen"));
    add("unchanged", screen("first_screen"));
    add("typed_byte", screen("typed_byte"));
    add("next_page", screen("next_page"));
    add("character_mode", screen("character_mode"));
    add("help", screen("help"));
    add("help_closed", screen("character_mode"));
    add("save_prompt", screen("save_prompt"));
    add("folded", screen("save_prompt"), kColumns, kRows - 1);
    add("folded_next_page", screen("next_page"), kColumns, kRows - 1);
    add("too_small", screen("next_page"), 60, 20);
    add("too_small_prompt", screen("save_prompt"), 60, 20);
    add("too_small_one_line", screen("save_prompt"), 79, 24);
    add("larger", screen("every_byte"), 100, 30);
    add("every_byte", screen("every_byte"));
    add("every_byte_text", screen("every_byte_text"));
    add("terminal_clear", CellGrid());
    add("every_byte_again", screen("every_byte"));
    add("redrawn", screen("every_byte"), kColumns, kRows, true);
    std::mt19937 random(2026);
    CellGrid last = random_grid(random, nullptr, 0);
    add("random_0", last);
    for (int k = 1; k <= 4; ++k) {
        last = random_grid(random, &last, 12 * k);
        add("random_sparse_" + std::to_string(k), last);
    }
    last = random_grid(random, nullptr, 0);
    add("random_1", last, 81, 24);
    last = random_grid(random, &last, 40);
    add("random_sparse_folded", last, 81, 24);
    add("back_to_first", screen("first_screen"));
    return steps;
}

// The terminals the bytes are for: the entry, whether glyphs go out as UTF-8, and what the
// environment says of its colours.
struct TerminalCase {
    const char* name;
    const char* type;
    bool utf8;
    ColourHints hints;
};

// The case by its name, in gtest's messages.
void PrintTo(const TerminalCase& terminal, std::ostream* out) {
    *out << terminal.name;
}

const TerminalCase kTerminals[] = {
    {"xterm_256color", "xterm-256color", true, {}},
    {"xterm_256color_narrow", "xterm-256color", false, {}},
    {"xterm_direct", "xterm-256color", true, {true, false}},
    {"linux", "linux", true, {false, true}},
    {"linux_narrow", "linux", false, {false, true}},
    {"screen_256color", "screen-256color", true, {}},
    {"vt100", "vt100", false, {}},
    {"vt100_utf8", "vt100", true, {}},
    {"vt52", "vt52", false, {}},
    {"adm3a", "adm3a", false, {}},
};

// The strings as records, and back: every field the writer reads.
std::string strings_records(const ScreenStrings& s) {
    std::string out;
    const auto flag = [&](const char* key, bool value) { put_record(out, key, value ? "1" : "0"); };
    flag("utf8", s.utf8);
    flag("colour", s.colour);
    flag("direct_colour", s.direct_colour);
    flag("auto_margin", s.auto_margin);
    flag("eat_newline", s.eat_newline);
    flag("move_in_attributes", s.move_in_attributes);
    flag("reset_ends_acs", s.reset_ends_acs);
    flag("erase_in_background", s.erase_in_background);
    flag("ansi_cup", s.ansi_cup);
    flag("ansi_cuf", s.ansi_cuf);
    flag("ansi_hpa", s.ansi_hpa);
    for (std::size_t i = 0; i < 8; ++i) {
        put_record(out, "text_colour" + std::to_string(i), s.text_colour[i]);
        put_record(out, "background" + std::to_string(i), s.background[i]);
    }
    put_record(out, "reset", s.reset);
    put_record(out, "reverse", s.reverse);
    put_record(out, "bold", s.bold);
    put_record(out, "acs_on", s.acs_on);
    put_record(out, "acs_off", s.acs_off);
    put_record(out, "clear", s.clear);
    put_record(out, "erase_line", s.erase_line);
    put_record(out, "start_of_line", s.start_of_line);
    put_record(out, "down", s.down);
    put_record(out, "left", s.left);
    put_record(out, "right_one", s.right_one);
    put_record(out, "margins_off", s.margins_off);
    put_record(out, "margins_on", s.margins_on);
    put_record(out, "line_drawing", std::string_view(s.line_drawing.data(), s.line_drawing.size()));
    // The moves of every cell, each ended by a NUL, which no cup holds.
    std::string moves;
    for (const std::string& move : s.cursor_to) moves += move + '\0';
    put_record(out, "cursor_to", moves);
    for (std::size_t i = 1; i < s.right.size(); ++i) {
        put_record(out, "right" + std::to_string(i), s.right[i]);
    }
    return out;
}

ScreenStrings strings_from(const std::map<std::string, std::string>& r) {
    ScreenStrings s;
    const auto flag = [&](const char* key) { return r.at(key) == "1"; };
    s.utf8 = flag("utf8");
    s.colour = flag("colour");
    s.direct_colour = flag("direct_colour");
    s.auto_margin = flag("auto_margin");
    s.eat_newline = flag("eat_newline");
    s.move_in_attributes = flag("move_in_attributes");
    s.reset_ends_acs = flag("reset_ends_acs");
    s.erase_in_background = flag("erase_in_background");
    s.ansi_cup = flag("ansi_cup");
    s.ansi_cuf = flag("ansi_cuf");
    s.ansi_hpa = flag("ansi_hpa");
    for (std::size_t i = 0; i < 8; ++i) {
        s.text_colour[i] = r.at("text_colour" + std::to_string(i));
        s.background[i] = r.at("background" + std::to_string(i));
    }
    s.reset = r.at("reset");
    s.reverse = r.at("reverse");
    s.bold = r.at("bold");
    s.acs_on = r.at("acs_on");
    s.acs_off = r.at("acs_off");
    s.clear = r.at("clear");
    s.erase_line = r.at("erase_line");
    s.start_of_line = r.at("start_of_line");
    s.down = r.at("down");
    s.left = r.at("left");
    s.right_one = r.at("right_one");
    s.margins_off = r.at("margins_off");
    s.margins_on = r.at("margins_on");
    const std::string& acsc = r.at("line_drawing");
    for (std::size_t i = 0; i < s.line_drawing.size() && i < acsc.size(); ++i) {
        s.line_drawing[i] = acsc[i];
    }
    const std::string& moves = r.at("cursor_to");
    for (std::size_t at = 0; at < moves.size();) {
        const std::size_t end = moves.find('\0', at);
        s.cursor_to.push_back(moves.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 1; i < s.right.size(); ++i) s.right[i] = r.at("right" + std::to_string(i));
    return s;
}

// What the writer sends for each step of the series, in order.
std::vector<std::string> updates(const ScreenStrings& strings, const std::vector<Step>& steps) {
    std::string sent;
    ScreenWriter writer(strings, [&](std::string_view bytes) { sent += bytes; });
    std::vector<std::string> out;
    for (const Step& step : steps) {
        sent.clear();
        if (step.invalidate) writer.invalidate();
        writer.update(step.grid, step.columns, step.lines);
        out.push_back(sent);
    }
    return out;
}

// What the golden files keep of an update: its length and its FNV-1a hash, which any changed,
// added or left-out byte changes; the bytes themselves would make the files large.
std::string digest(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char ch : bytes) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 1099511628211ULL;
    }
    std::ostringstream out;
    out << bytes.size() << " bytes, hash " << std::hex << hash;
    return out.str();
}

// The start of an update, escaped, to tell where it went another way.
std::string shown(const std::string& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size() && i < 160; ++i) {
        const auto ch = static_cast<unsigned char>(bytes[i]);
        if (ch == 0x1b) {
            out << "\\e";
        } else if (ch < 0x20 || ch >= 0x7f) {
            out << "\\x" << std::hex << int(ch) << std::dec;
        } else {
            out << bytes[i];
        }
    }
    return out.str();
}

std::map<std::string, CellGrid> recorded_screens() {
    const std::string path = kFolder + "/grids.golden";
    if (recording()) {
        std::string out;
        for (const auto& [name, grid] : editor_screens()) put_record(out, name, grid_bytes(grid));
        write_all(path, out);
    }
    std::map<std::string, CellGrid> screens;
    for (const auto& [name, bytes] : parse_records(read_all(path))) {
        screens[name] = grid_from(bytes);
    }
    return screens;
}

class ScreenWriterGolden : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(ScreenWriterGolden, SendsTheRecordedBytes) {
    const TerminalCase& terminal = GetParam();
    const std::map<std::string, CellGrid> screens = recorded_screens();
    ASSERT_FALSE(screens.empty()) << "no grids in " << kFolder;
    const std::vector<Step> steps = series(screens);
    const std::string path = kFolder + "/" + terminal.name + ".golden";
    if (recording()) {
        Capabilities capabilities;
        ASSERT_EQ(capabilities.load(terminal.type), "");
        const ScreenStrings strings = capabilities.screen_strings(terminal.utf8, terminal.hints);
        std::string out = strings_records(strings);
        const std::vector<std::string> sent = updates(strings, steps);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            put_record(out, "update:" + steps[k].name, digest(sent[k]));
        }
        write_all(path, out);
    }
    std::map<std::string, std::string> fields;
    std::vector<std::pair<std::string, std::string>> golden;
    for (auto& [key, value] : parse_records(read_all(path))) {
        if (key.starts_with("update:")) {
            golden.emplace_back(key.substr(7), value);
        } else {
            fields[key] = value;
        }
    }
    ASSERT_EQ(golden.size(), steps.size()) << path;
    const std::vector<std::string> sent = updates(strings_from(fields), steps);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(golden[k].first, steps[k].name);
        EXPECT_EQ(digest(sent[k]), golden[k].second)
            << terminal.name << ", update " << steps[k].name << " now begins " << shown(sent[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenWriterGolden, ::testing::ValuesIn(kTerminals),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace console
