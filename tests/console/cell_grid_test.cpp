// The cell grid's write rules: wrap, scroll, the four codes acted on, and clearing.
#include "console/cell_grid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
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

// write() draws a run of codes in one pass; the screen it leaves is the one put() leaves code by
// code, wherever the run starts and ends: inside a row, at its last column, over several rows,
// over the screen's last cell, with codes acted on inside it.
TEST(CellGridTest, WriteLeavesWhatPutLeavesCodeByCode) {
    struct Case {
        int column;
        int row;
        std::string text;
    };
    const std::string long_run(200, 'w');
    const Case cases[] = {
        {1, 1, "abc"},
        {78, 3, "abc"},
        {79, 3, "ab"},
        {80, 3, "a"},
        {75, 10, long_run},
        {70, 24, long_run},
        {80, 25, "xy"},
        {77, 25, "ab\rcd\nef\bgh\aij"},
        {1, 25, std::string(80, 'q') + "\n" + std::string(85, 'r')},
        {60, 7, std::string("\x00\x01\t\x1b\xff", 5) + long_run},
    };
    for (const Case& c : cases) {
        CellGrid written;
        CellGrid put_one_by_one;
        for (CellGrid* g : {&written, &put_one_by_one}) {
            g->set_text_colour(3);
            g->set_background(1);
            g->place_cursor(1, 1);
            g->write("top line");
            g->place_cursor(c.column, c.row);
        }
        const int bells = written.write(c.text);
        int put_bells = 0;
        for (char ch : c.text)
            put_bells += put_one_by_one.put(static_cast<std::uint8_t>(ch)) ? 1 : 0;
        EXPECT_EQ(bells, put_bells) << c.column << "," << c.row;
        EXPECT_TRUE(written == put_one_by_one) << "from " << c.column << "," << c.row;
    }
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

    // A new grid is the screen a clear in the first colours leaves.
    CellGrid fresh;
    CellGrid cleared;
    cleared.write("junk");
    cleared.clear();
    EXPECT_TRUE(fresh == cleared);
}

// The doubling copies reach every cell, at lengths that are and are not powers of two.
template <std::size_t N>
void expect_filled() {
    std::array<Cell, N> cells{};
    for (Cell& cell : cells) cell = Cell{'x', 1, 2};
    const Cell blank{' ', 7, 4};
    fill_cells(cells, blank);
    for (std::size_t i = 0; i < N; ++i) ASSERT_EQ(cells[i], blank) << "cell " << i << " of " << N;
}

TEST(CellGridTest, FillCellsSetsEveryCell) {
    expect_filled<1>();
    expect_filled<2>();
    expect_filled<3>();
    expect_filled<5>();
    expect_filled<64>();
    expect_filled<kCells>();
}

}  // namespace
}  // namespace console
