// The screen writer: the exact bytes of small updates (the cost model), and long runs of random
// updates read back by a model terminal that must end up showing the grid every time.
#include "console/screen_writer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/cell_grid.hpp"
#include "console/colour_map.hpp"
#include "console/cp437.hpp"
#include "console/narrow_glyphs.hpp"
#include "console/screen_fold.hpp"

namespace console {
namespace {

constexpr const char* kReset = "\x1b[m";
constexpr const char* kClear = "\x1b[H\x1b[2J";

// The escape sequences of an ANSI terminal with eight colours, written out by hand.
ScreenStrings ansi_strings(bool utf8, bool colour) {
    ScreenStrings s;
    s.utf8 = utf8;
    s.colour = colour;
    for (int pc = 0; pc < 8; ++pc) {
        const auto i = static_cast<std::size_t>(pc);
        if (!colour) break;
        s.text_colour[i] = "\x1b[3" + std::to_string(ansi_colour(pc)) + "m";
        s.background[i] = "\x1b[4" + std::to_string(ansi_colour(pc)) + "m";
    }
    s.reset = kReset;
    s.reverse = "\x1b[7m";
    s.bold = "\x1b[1m";
    s.acs_on = "\x1b(0";
    s.acs_off = "\x1b(B";
    s.clear = kClear;
    s.erase_line = "\x1b[K";
    s.erase_in_background = true;
    s.start_of_line = "\r";
    s.down = "\n";
    s.margins_off = "\x1b[?7l";
    s.margins_on = "\x1b[?7h";
    for (char letter : std::string("lkmjtuvwqxn")) {
        s.line_drawing[static_cast<std::size_t>(letter)] = letter;
    }
    s.cursor_to.resize(static_cast<std::size_t>(kColumns * kRows));
    for (int line = 0; line < kRows; ++line) {
        for (int column = 0; column < kColumns; ++column) {
            s.cursor_to[static_cast<std::size_t>(line * kColumns + column)] =
                "\x1b[" + std::to_string(line + 1) + ";" + std::to_string(column + 1) + "H";
        }
    }
    for (int n = 1; n < kColumns; ++n) {
        s.right[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string(n) + "C";
    }
    return s;
}

// The same terminal with xterm's 256 colours and its shorter moves: cup, cuf and hpa formatted
// by the writer, one step left and right.
ScreenStrings xterm_strings() {
    ScreenStrings s = ansi_strings(true, true);
    for (int pc = 0; pc < 8; ++pc) {
        const auto i = static_cast<std::size_t>(pc);
        s.text_colour[i] = "\x1b[38;5;" + std::to_string(xterm256_colour(pc)) + "m";
        s.background[i] = "\x1b[48;5;" + std::to_string(xterm256_colour(pc)) + "m";
    }
    s.left = "\b";
    s.right_one = "\x1b[C";
    s.ansi_cup = s.ansi_cuf = s.ansi_hpa = true;
    s.cursor_to.clear();
    for (std::string& right : s.right) right.clear();
    return s;
}

// A writer whose output is collected, one string per hand-over.
struct Harness {
    explicit Harness(ScreenStrings strings)
        : writer(std::move(strings),
                 [this](std::string_view bytes) { writes.emplace_back(bytes); }) {}
    std::string update(const CellGrid& grid, int columns = kColumns, int lines = kRows) {
        writes.clear();
        writer.update(grid, columns, lines);
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }
    std::vector<std::string> writes;
    ScreenWriter writer;
};

void put_text(CellGrid& grid, int column, int row, std::string_view text, int fg = 7, int bg = 0) {
    grid.set_text_colour(fg);
    grid.set_background(bg);
    grid.place_cursor(column, row);
    for (char ch : text) grid.draw(static_cast<std::uint8_t>(ch));
    grid.place_cursor(1, 1);
}

TEST(ScreenWriter, FirstUpdateClearsAfterTheQueuedBytesInOneWrite) {
    Harness h(ansi_strings(true, true));
    CellGrid grid;
    h.writer.queue("<enter>");
    const std::string bytes = h.update(grid);
    ASSERT_EQ(h.writes.size(), 1u);
    EXPECT_EQ(bytes.rfind(std::string("<enter>") + kReset + kClear, 0), 0u) << bytes;
    EXPECT_EQ(h.update(grid), "") << "nothing changed, nothing sent";
    EXPECT_TRUE(h.writes.empty());
}

struct BytesCase {
    const char* name;
    void (*change)(CellGrid&);
    std::string bytes;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenWriterBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ScreenWriterBytes, SendsOnlyTheCheapestBytes) {
    Harness h(ansi_strings(true, true));
    CellGrid grid;
    h.update(grid);
    GetParam().change(grid);
    EXPECT_EQ(h.update(grid), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenWriterBytes,
    ::testing::Values(
        BytesCase{"CursorOverFewBlanksRewritesThem", [](CellGrid& g) { g.place_cursor(4, 1); },
                  "   "},
        BytesCase{"CursorFartherMovesRight", [](CellGrid& g) { g.place_cursor(30, 1); },
                  "\x1b[29C"},
        BytesCase{"CursorOnAnotherLineUsesCup", [](CellGrid& g) { g.place_cursor(10, 5); },
                  "\x1b[5;10H"},
        BytesCase{"OnlyTheTextColourThatChanged", [](CellGrid& g) { put_text(g, 10, 5, "A", 4); },
                  "\x1b[5;10H\x1b[31mA\x1b[1;1H"},
        BytesCase{"ABlankSetsOnlyItsBackground", [](CellGrid& g) { put_text(g, 3, 2, " ", 5, 1); },
                  "\n  \x1b[44m \x1b[1;1H"},
        BytesCase{"ABlankOfAnotherTextColourIsNoChange",
                  [](CellGrid& g) { put_text(g, 3, 2, " ", 2); }, ""},
        BytesCase{"CodeZeroLooksLikeABlank",
                  [](CellGrid& g) { put_text(g, 3, 2, std::string_view("\0", 1)); }, ""},
        BytesCase{"ShortGapsAreWrittenAgainInTheCurrentColours",
                  [](CellGrid& g) {
                      put_text(g, 3, 1, "AB");
                      put_text(g, 7, 1, "CD");
                  },
                  "  \x1b[37mAB  CD\r"},
        BytesCase{"TheNextLineByReturnAndDown",
                  [](CellGrid& g) {
                      put_text(g, 6, 1, "A");
                      put_text(g, 1, 2, "B");
                  },
                  "\x1b[5C\x1b[37mA\r\nB\x1b[1;1H"},
        BytesCase{"AfterTheLastColumnThePositionIsNotTrusted",
                  [](CellGrid& g) {
                      put_text(g, 80, 3, "A");
                      g.place_cursor(1, 3);
                  },
                  "\x1b[3;80H\x1b[37mA\x1b[3;1H"},
        BytesCase{"GlyphsGoOutAsUtf8", [](CellGrid& g) { put_text(g, 1, 1, "\x01\xB3"); },
                  "\x1b[37m\xE2\x98\xBA\xE2\x94\x82\r"},
        BytesCase{"AFullBlockStandsOnItsOwnColour",
                  [](CellGrid& g) { put_text(g, 3, 2, "\xDB\xDB", 5, 7); },
                  "\n  \x1b[45m\x1b[35m\xE2\x96\x88\xE2\x96\x88\x1b[1;1H"}),
    [](const auto& info) { return std::string(info.param.name); });

struct XtermCase {
    const char* name;
    void (*change)(CellGrid&);
    std::string bytes;
};

void PrintTo(const XtermCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenWriterXterm : public ::testing::TestWithParam<XtermCase> {};

// The PC colours on a light grey background, as the editor's screen has them.
void light_grey_line(CellGrid& g, int row, std::string_view text) {
    put_text(g, 1, row, text, 0, 7);
}

TEST_P(ScreenWriterXterm, SendsOnlyTheCheapestBytes) {
    Harness h(xterm_strings());
    CellGrid grid;
    grid.set_text_colour(0);
    grid.set_background(7);
    grid.clear();
    light_grey_line(grid, 3, "ABCDEFGH");
    light_grey_line(grid, 4, "abcdefgh");
    h.update(grid);
    GetParam().change(grid);
    EXPECT_EQ(h.update(grid), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenWriterXterm,
    ::testing::Values(
        XtermCase{"LineFeedsThenTheCellsBeforeAgain",
                  [](CellGrid& g) { put_text(g, 2, 3, "x", 0, 7); }, "\n\nAx\x1b[H"},
        XtermCase{"DownInTheSameColumnAndStepsLeft",
                  [](CellGrid& g) {
                      put_text(g, 3, 3, "x", 0, 7);
                      put_text(g, 3, 5, "y", 0, 7);
                  },
                  "\n\nABx\n\n\by\x1b[H"},
        XtermCase{"FarRight",
                  [](CellGrid& g) {
                      put_text(g, 1, 4, "x", 0, 7);
                      put_text(g, 70, 5, "y", 0, 7);
                  },
                  "\n\n\nx\n\x1b[68Cy\x1b[H"},
        XtermCase{"FarLeftToAColumn",
                  [](CellGrid& g) {
                      put_text(g, 60, 3, "x", 0, 7);
                      put_text(g, 40, 4, "y", 0, 7);
                  },
                  "\x1b[3;60Hx\n\x1b[40Gy\x1b[H"},
        // Four lone cells above one another: down the column rather than along each line.
        XtermCase{"ACellAloneOnEachOfFourLinesIsDrawnAsAColumn",
                  [](CellGrid& g) {
                      for (int row = 3; row <= 6; ++row) put_text(g, 5, row, "x", 0, 7);
                  },
                  "\x1b[3;5Hx\n\bx\n\bx\n\bx\x1b[H"},
        // Drawn in place the cyan cell would cost two colour changes; later, one move.
        XtermCase{"ACellInOtherColoursWaitsForItsOwnPass",
                  [](CellGrid& g) {
                      light_grey_line(g, 3, "AB");
                      put_text(g, 3, 3, "X", 0, 3);
                      light_grey_line(g, 4, "ABCDEFG");
                      put_text(g, 3, 4, "Y", 0, 3);
                      light_grey_line(g, 5, "Z");
                  },
                  "\n\n\nAB DEFG\r\nZ\x1b[3;3H\x1b[48;5;37mX\n\bY\x1b[H"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenWriter, TrailingBlanksAreErasedWhereErasingKeepsTheBackground) {
    for (const bool bce : {true, false}) {
        ScreenStrings strings = ansi_strings(true, true);
        strings.erase_in_background = bce;
        Harness h(strings);
        CellGrid grid;
        put_text(grid, 1, 2, "HELLO");
        h.update(grid);
        put_text(grid, 1, 2, "     ", 7, 0);
        EXPECT_EQ(h.update(grid), bce ? "\n\x1b[K\x1b[1;1H" : "\n     \x1b[1;1H") << bce;
    }
}

TEST(ScreenWriter, NarrowGlyphsUseLineDrawingAndReverse) {
    Harness h(ansi_strings(false, false));
    CellGrid grid;
    h.update(grid);
    put_text(grid, 1, 1,
             "\xDA\xC4"
             "a\xDB"
             "b");
    // The block and the placeholder in reverse; leaving reverse takes a reset.
    EXPECT_EQ(h.update(grid), "\x1b(0lq\x1b(Ba\x1b[7m \x1b[mb\r");
    put_text(grid, 1, 3, "\x01", 0, 3);
    EXPECT_EQ(h.update(grid), "\n\n\x1b[1m\x1b[7m?\x1b[1;1H")
        << "a highlighted background shows as bold";
}

// A terminal that understands the sequences of ansi_strings, with automatic margins and,
// when `eat_newline`, the delayed wrap of xterm.
class ModelTerminal {
  public:
    struct Cell {
        std::string glyph = " ";
        int fg = -1;
        int bg = -1;
        bool bold = false;
        bool reversed = false;
    };

    ModelTerminal(int columns, int lines, bool eat_newline)
        : columns_(columns),
          lines_(lines),
          eat_newline_(eat_newline),
          cells_(static_cast<std::size_t>(columns * lines)) {}

    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const char ch = bytes[i];
            if (ch == '\x1b') {
                i = escape(bytes, i + 1);
            } else if (ch == '\r') {
                x_ = 0, pending_ = false, ++i;
            } else if (ch == '\n') {
                line_feed(), ++i;
            } else if (ch == '\b') {
                x_ = std::max(0, x_ - 1), pending_ = false, ++i;
            } else {
                std::size_t end = i;
                cp437::decode_utf8(bytes.data(), bytes.size(), end);
                print(std::string(bytes.substr(i, end - i)));
                i = end;
            }
        }
    }

    const Cell& at(int x, int y) const {
        return cells_[static_cast<std::size_t>(y * columns_ + x)];
    }
    int x() const { return x_; }
    int y() const { return y_; }
    int scrolls() const { return scrolls_; }

  private:
    std::size_t escape(std::string_view b, std::size_t i) {
        if (b[i] == '(') {
            acs_ = b[i + 1] == '0';
            return i + 2;
        }
        std::size_t j = i + 1;  // past '['
        const bool private_mode = b[j] == '?';
        if (private_mode) ++j;
        std::vector<int> params{0};
        for (; (b[j] >= '0' && b[j] <= '9') || b[j] == ';'; ++j) {
            if (b[j] == ';') {
                params.push_back(0);
            } else {
                params.back() = params.back() * 10 + (b[j] - '0');
            }
        }
        const char final = b[j];
        if (private_mode) {
            if (params[0] == 7) margins_ = final == 'h';
            return j + 1;
        }
        pending_ = false;
        switch (final) {
            case 'H':
                y_ = std::max(1, params[0]) - 1;
                x_ = params.size() > 1 ? std::max(1, params[1]) - 1 : 0;
                break;
            case 'G':
                x_ = std::min(columns_, std::max(1, params[0])) - 1;
                break;
            case 'C':
                x_ = std::min(columns_ - 1, x_ + std::max(1, params[0]));
                break;
            case 'J':
                for (Cell& c : cells_) c = Cell{" ", fg_, bg_};
                break;
            case 'K':
                for (int x = x_; x < columns_; ++x) {
                    cells_[static_cast<std::size_t>(y_ * columns_ + x)] = Cell{" ", fg_, bg_};
                }
                break;
            case 'm':
                for (std::size_t k = 0; k < params.size(); ++k) {
                    if ((params[k] == 38 || params[k] == 48) && k + 2 < params.size() &&
                        params[k + 1] == 5) {
                        (params[k] == 38 ? fg_ : bg_) = params[k + 2];
                        k += 2;
                    } else {
                        sgr(params[k]);
                    }
                }
                break;
            default:
                ADD_FAILURE() << "unknown sequence ending in " << final;
        }
        return j + 1;
    }

    void sgr(int p) {
        if (p == 0) fg_ = bg_ = -1, bold_ = reversed_ = false;
        if (p == 1) bold_ = true;
        if (p == 7) reversed_ = true;
        if (p >= 30 && p <= 37) fg_ = p - 30;
        if (p >= 40 && p <= 47) bg_ = p - 40;
    }

    void line_feed() {
        if (y_ + 1 < lines_) {
            ++y_;
            return;
        }
        ++scrolls_;
        cells_.erase(cells_.begin(), cells_.begin() + columns_);
        cells_.resize(static_cast<std::size_t>(columns_ * lines_));
    }

    void print(std::string glyph) {
        if (pending_) {
            x_ = 0, pending_ = false;
            line_feed();
        }
        if (acs_) glyph = "acs:" + glyph;
        cells_[static_cast<std::size_t>(y_ * columns_ + x_)] =
            Cell{glyph, fg_, bg_, bold_, reversed_};
        if (x_ + 1 < columns_) {
            ++x_;
        } else if (margins_ && eat_newline_) {
            pending_ = true;
        } else if (margins_) {
            x_ = 0;
            line_feed();
        }
    }

    int columns_, lines_;
    bool eat_newline_;
    std::vector<Cell> cells_;
    int x_ = 0, y_ = 0, fg_ = -1, bg_ = -1, scrolls_ = 0;
    bool bold_ = false, reversed_ = false, acs_ = false, pending_ = false, margins_ = true;
};

// The colour a terminal shows for a PC colour: one of xterm's 256 where the strings use them.
int shown_colour(const ScreenStrings& s, int pc) {
    return s.background[0].rfind("\x1b[48;5;", 0) == 0 ? xterm256_colour(pc) : ansi_colour(pc);
}

// What a cell of the grid must look like on the model terminal, or a text saying how not.
std::string mismatch(const ModelTerminal::Cell& seen, const Cell& cell, const ScreenStrings& s) {
    std::string glyph;
    bool reversed = false;
    if (s.utf8) {
        cp437::append_utf8(glyph, cp437::to_unicode(cell.code));
    } else {
        const NarrowGlyph narrow = narrow_glyph(cell.code);
        glyph = std::string(1, narrow.ch);
        if (narrow.kind == NarrowKind::kLineDrawing) glyph = "acs:" + glyph;
        reversed = narrow.kind == NarrowKind::kSolid || narrow.kind == NarrowKind::kPlaceholder;
    }
    const bool blank = (glyph == " " || glyph == "\u00A0") && !reversed;
    std::string out;
    if (seen.glyph != glyph) out += "glyph '" + seen.glyph + "' not '" + glyph + "' ";
    if (seen.reversed != reversed) out += "reverse ";
    if (s.colour) {
        // A full block covers its cell, so the writer paints the background in its colour too.
        const int background = s.utf8 && cell.code == 0xDB ? cell.fg : cell.bg;
        if (seen.bg != shown_colour(s, background)) out += "background ";
        if (!blank && seen.fg != shown_colour(s, cell.fg)) out += "text colour ";
    } else if (!blank && seen.bold != (cell.bg != 0 && cell.bg != 7)) {
        out += "bold ";
    }
    return out;
}

struct ModelCase {
    const char* name;
    bool xterm;  // xterm_strings rather than ansi_strings
    bool utf8;
    bool colour;
    int columns;
    int lines;
    bool eat_newline;
    bool margins;  // rmam/smam known
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenWriterModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ScreenWriterModel, TheTerminalShowsTheGridAfterEveryUpdate) {
    const ModelCase& c = GetParam();
    ScreenStrings strings = c.xterm ? xterm_strings() : ansi_strings(c.utf8, c.colour);
    strings.eat_newline = c.eat_newline;
    if (!c.margins) strings.margins_off = strings.margins_on = "";
    ModelTerminal terminal(c.columns, c.lines, c.eat_newline);
    ScreenWriter writer(strings, [&](std::string_view bytes) { terminal.feed(bytes); });

    std::mt19937 random(12345);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few codes and colours, so that changes often land next to equal cells.
    const std::uint8_t codes[] = {' ', 0, 0xFF, 'A', 'q', 0xB3, 0xC4, 0xDA, 0xDB, 0x01, 0xE9};
    CellGrid grid;
    for (int round = 0; round < 300; ++round) {
        const int changes = round % 50 == 0 ? 2000 : 1 + pick(40);
        for (int i = 0; i < changes; ++i) {
            grid.set_text_colour(pick(3) == 0 ? pick(8) : 0);
            grid.set_background(pick(3) == 0 ? pick(8) : 7);
            grid.place_cursor(1 + pick(kColumns), 1 + pick(kRows));
            grid.draw(codes[pick(static_cast<int>(sizeof codes))]);
        }
        if (round % 7 == 0) {
            // The save prompt comes and goes on the row above the last, which a terminal one
            // line short shows in place of the last while it stands.
            grid.set_background(0);
            grid.place_cursor(1, kRows - 1);
            for (int k = 0; k < kColumns; ++k) grid.draw(round % 14 == 0 ? 'S' : ' ');
            grid.set_row_left_out(round % 14 == 0 ? kRows : kRows - 1);
        }
        grid.place_cursor(1 + pick(kColumns), 1 + pick(kRows));
        writer.update(grid, c.columns, c.lines);

        const Fold fold = fold_for(c.columns, c.lines);
        const int left_out = grid.row_left_out();
        for (int line = 0; line < std::min(c.lines, kRows); ++line) {
            const int row = row_on_line(fold, line, left_out);
            for (int column = 0; column < kColumns && row != 0; ++column) {
                if (line == c.lines - 1 && column == c.columns - 1 && !c.eat_newline &&
                    !c.margins) {
                    continue;  // a cell that cannot be written without scrolling
                }
                const std::string wrong =
                    mismatch(terminal.at(column, line), grid.at(column + 1, row), strings);
                ASSERT_EQ(wrong, "")
                    << "round " << round << ", line " << line << ", column " << column;
            }
        }
        int cursor_line = line_of_row(fold, grid.cursor_row(), left_out);
        if (cursor_line < 0) cursor_line = std::min(c.lines, kRows) - 1;
        ASSERT_EQ(terminal.y(), cursor_line) << "round " << round;
        ASSERT_EQ(terminal.x(), grid.cursor_column() - 1) << "round " << round;
        ASSERT_EQ(terminal.scrolls(), 0) << "round " << round;
        if (round == 150) {
            writer.invalidate();  // as after a resize or a continue
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ScreenWriterModel,
    ::testing::Values(
        ModelCase{"Utf8Colour", false, true, true, 80, 25, true, true},
        ModelCase{"Utf8Colour24Lines", false, true, true, 80, 24, true, true},
        ModelCase{"Utf8ColourLarger", false, true, true, 100, 30, true, true},
        ModelCase{"NarrowColour", false, false, true, 80, 25, true, true},
        ModelCase{"NarrowNoColour", false, false, false, 80, 25, true, true},
        ModelCase{"WrapAtOnceWithMarginSwitch", false, true, true, 80, 25, false, true},
        ModelCase{"WrapAtOnceNoMarginSwitch", false, true, true, 80, 25, false, false},
        ModelCase{"Xterm", true, true, true, 80, 25, true, true},
        ModelCase{"Xterm24Lines", true, true, true, 80, 24, true, true},
        ModelCase{"XtermLarger", true, true, true, 100, 30, true, true},
        ModelCase{"XtermWrapAtOnce", true, true, true, 80, 25, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenWriter, TooSmallShowsTheNoticeOnceThenTheScreenAgain) {
    const ScreenStrings strings = ansi_strings(true, true);
    ModelTerminal terminal(80, 25, true);
    std::string sent;
    ScreenWriter writer(strings, [&](std::string_view bytes) {
        sent += bytes;
        terminal.feed(bytes);
    });
    CellGrid grid;
    put_text(grid, 1, 1, "TITLE", 1, 7);
    writer.update(grid, 80, 25);
    sent.clear();
    writer.update(grid, 60, 20);
    EXPECT_NE(sent.find("needs 80 \u00d7 24, this terminal is 60 \u00d7 20"), std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("TITLE"), std::string::npos) << "no half-drawn screen";
    sent.clear();
    writer.update(grid, 60, 20);
    EXPECT_EQ(sent, "") << "the notice stands";
    writer.update(grid, 80, 25);
    for (int column = 0; column < kColumns; ++column) {
        EXPECT_EQ(mismatch(terminal.at(column, 0), grid.at(column + 1, 1), strings), "") << column;
    }
}

}  // namespace
}  // namespace console
