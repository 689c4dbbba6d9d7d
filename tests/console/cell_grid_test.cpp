// The cell grid's write rules: wrap, scroll, the four codes acted on, and clearing.
#include "console/cell_grid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace console {
namespace {

TEST(CellGridTest, WritesWrapScrollAndActOnFourCodes) {
    CellGrid g;
    g.set_text_colour(2);
    g.set_background(5);
    g.place_cursor(79, 1);
    g.write("abc");
    EXPECT_EQ(g.codes(79, 1, 2), "ab");
    EXPECT_EQ(g.codes(1, 2, 1), "c");
    EXPECT_EQ(g.at(1, 2).fg, 2);
    EXPECT_EQ(g.at(1, 2).bg, 5);
    EXPECT_EQ(g.cursor_column(), 2);

    g.place_cursor(0, 1);
    g.place_cursor(81, 1);
    g.place_cursor(1, 26);
    EXPECT_EQ(g.cursor_column(), 2) << "positions off the screen are ignored";
    EXPECT_EQ(g.cursor_row(), 2);

    g.place_cursor(5, 3);
    EXPECT_EQ(g.write("x\by\rz"), 0);
    EXPECT_EQ(g.codes(1, 3, 5), "z   y");
    g.place_cursor(1, 4);
    g.write("\b\b");
    EXPECT_EQ(g.cursor_column(), 1) << "backspace stops at column 1";
    EXPECT_EQ(g.write("\a"), 1);
    EXPECT_EQ(g.codes(1, 4, 1), " ") << "the bell is sounded, not drawn";
    g.write(std::string_view("\t\x0B\x0C\x00", 4));
    EXPECT_EQ(g.codes(1, 4, 4), std::string_view("\t\x0B\x0C\x00", 4));
    g.place_cursor(3, 5);
    g.write("\n");
    EXPECT_EQ(g.cursor_row(), 6);
    EXPECT_EQ(g.cursor_column(), 3) << "a line feed keeps the column";
}

TEST(CellGridTest, TheLastCellScrollsTheScreen) {
    CellGrid g;
    g.place_cursor(1, 2);
    g.write("second");
    g.place_cursor(80, 25);
    g.write("z");
    EXPECT_EQ(g.codes(1, 1, 6), "second");
    EXPECT_EQ(g.codes(80, 24, 1), "z");
    EXPECT_EQ(g.codes(1, 25, 80), std::string(80, ' '));
    EXPECT_EQ(g.cursor_row(), 25);
    EXPECT_EQ(g.cursor_column(), 1);
    g.place_cursor(1, 25);
    g.write("\n");
    EXPECT_EQ(g.codes(80, 23, 1), "z");
}

TEST(CellGridTest, ClearUsesTheCurrentColours) {
    CellGrid g;
    g.write("junk");
    g.set_text_colour(1);
    g.set_background(3);
    g.clear();
    EXPECT_EQ(g.codes(1, 1, 4), "    ");
    EXPECT_EQ(g.at(40, 12).bg, 3);
    EXPECT_EQ(g.cursor_column(), 1);
    EXPECT_EQ(g.cursor_row(), 1);
}

}  // namespace
}  // namespace console
