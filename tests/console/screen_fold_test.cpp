// The fold of the 25 rows onto smaller and larger terminals.
#include "console/screen_fold.hpp"

#include <gtest/gtest.h>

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

TEST(ScreenFold, TwentyFourLinesShowEveryRowButTheOneLeftOut) {
    for (int line = 0; line < 23; ++line) {
        EXPECT_EQ(row_on_line(Fold::kFolded, line, 24), line + 1);
        EXPECT_EQ(row_on_line(Fold::kFolded, line, 25), line + 1);
    }
    EXPECT_EQ(row_on_line(Fold::kFolded, 23, 24), 25);
    EXPECT_EQ(row_on_line(Fold::kFolded, 23, 25), 24);
    EXPECT_EQ(row_on_line(Fold::kFolded, 24, 25), 0);
    EXPECT_EQ(line_of_row(Fold::kFolded, 25, 24), 23);
    EXPECT_EQ(line_of_row(Fold::kFolded, 24, 24), -1);
    EXPECT_EQ(line_of_row(Fold::kFolded, 24, 25), 23);
    EXPECT_EQ(line_of_row(Fold::kFolded, 25, 25), -1);
    // A row further up: the rows below it move up one line.
    EXPECT_EQ(row_on_line(Fold::kFolded, 9, 10), 11);
    EXPECT_EQ(line_of_row(Fold::kFolded, 11, 10), 9);
    EXPECT_EQ(line_of_row(Fold::kFolded, 9, 10), 8);
    EXPECT_EQ(line_of_row(Fold::kWhole, 25, 25), 24);
    EXPECT_EQ(row_on_line(Fold::kWhole, 25, 24), 0);  // lines below the screen show nothing
}

TEST(ScreenFold, NoticeNamesBothSizes) {
    EXPECT_EQ(too_small_notice(60, 20, true), "needs 80 \u00d7 24, this terminal is 60 \u00d7 20");
    EXPECT_EQ(too_small_notice(79, 24, false), "needs 80 x 24, this terminal is 79 x 24");
}

}  // namespace
}  // namespace console
