// The fold of the 25 rows onto smaller and larger terminals, the colour numbers, the narrow
// glyphs.
#include "console/screen_fold.hpp"

#include <gtest/gtest.h>

#include "console/cell_grid.hpp"
#include "console/colour_map.hpp"
#include "console/narrow_glyphs.hpp"

namespace console {
namespace {

TEST(ScreenFold, FoldFollowsTheTerminalSize) {
    struct Case {
        int columns, lines;
        Fold fold;
    };
    const Case cases[] = {
        {80, 25, Fold::kWhole},   {200, 60, Fold::kWhole},   {80, 24, Fold::kFolded},
        {132, 24, Fold::kFolded}, {79, 25, Fold::kTooSmall}, {80, 23, Fold::kTooSmall},
        {20, 5, Fold::kTooSmall},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fold_for(c.columns, c.lines), c.fold) << c.columns << " x " << c.lines;
    }
}

TEST(ScreenFold, TwentyFourLinesShowTheKeyBarUnlessThePromptStands) {
    for (int line = 0; line < 23; ++line) {
        EXPECT_EQ(row_on_line(Fold::kFolded, line, false), line + 1);
        EXPECT_EQ(row_on_line(Fold::kFolded, line, true), line + 1);
    }
    EXPECT_EQ(row_on_line(Fold::kFolded, 23, false), 25);
    EXPECT_EQ(row_on_line(Fold::kFolded, 23, true), 24);
    EXPECT_EQ(line_of_row(Fold::kFolded, 25, false), 23);
    EXPECT_EQ(line_of_row(Fold::kFolded, 24, false), -1);
    EXPECT_EQ(line_of_row(Fold::kFolded, 24, true), 23);
    EXPECT_EQ(line_of_row(Fold::kFolded, 25, true), -1);
    EXPECT_EQ(line_of_row(Fold::kWhole, 25, true), 24);
    EXPECT_EQ(row_on_line(Fold::kWhole, 25, false), 0);  // lines below the screen show nothing
}

TEST(ScreenFold, PromptLineInUseWhenRowTwentyFourHoldsAnything) {
    CellGrid grid;
    EXPECT_FALSE(prompt_line_in_use(grid));
    grid.place_cursor(1, 24);
    grid.write(std::string(60, ' '));  // the blanking after the answer
    EXPECT_FALSE(prompt_line_in_use(grid));
    grid.place_cursor(3, 24);
    grid.write("Save changes? (y/n/E):");
    EXPECT_TRUE(prompt_line_in_use(grid));
}

TEST(ScreenFold, NoticeNamesBothSizes) {
    EXPECT_EQ(too_small_notice(60, 20, true), "needs 80 \u00d7 24, this terminal is 60 \u00d7 20");
    EXPECT_EQ(too_small_notice(79, 24, false), "needs 80 x 24, this terminal is 79 x 24");
}

TEST(ColourMap, VgaColoursTakeTheNearestCubeEntry) {
    const int xterm[8] = {16, 19, 34, 37, 124, 127, 130, 145};
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < 8; ++colour) {
        EXPECT_EQ(xterm256_colour(colour), xterm[colour]) << colour;
        EXPECT_EQ(ansi_colour(colour), ansi[colour]) << colour;
    }
}

TEST(NarrowGlyphs, FrameFromLineDrawingOthersNeverPassForAByte) {
    EXPECT_EQ(narrow_glyph('A').kind, NarrowKind::kAscii);
    EXPECT_EQ(narrow_glyph('A').ch, 'A');
    EXPECT_EQ(narrow_glyph(0).ch, ' ');
    const std::pair<std::uint8_t, char> frame[] = {
        {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC3, 't'},
        {0xB4, 'u'}, {0xC2, 'w'}, {0xC1, 'v'}, {0xC4, 'q'}, {0xB3, 'x'}};
    for (const auto& [code, letter] : frame) {
        EXPECT_EQ(narrow_glyph(code).kind, NarrowKind::kLineDrawing) << int(code);
        EXPECT_EQ(narrow_glyph(code).ch, letter) << int(code);
    }
    EXPECT_EQ(narrow_glyph(0xDB).kind, NarrowKind::kSolid);
    for (int code : {0x01, 0x07, 0x7F, 0x80, 0xCD, 0xFF}) {
        EXPECT_EQ(narrow_glyph(static_cast<std::uint8_t>(code)).kind, NarrowKind::kPlaceholder)
            << code;
    }
}

}  // namespace
}  // namespace console
