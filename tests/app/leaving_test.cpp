// F10: leaving at once on a cleared screen, or after the save prompt's answer.
#include "app/leaving.hpp"

#include <gtest/gtest.h>

#include "support/session.hpp"

namespace morvant {
namespace {

using testing::Session;

TEST(LeavingTest, F10WithoutEditsLeavesAtOnceOnAClearedScreen) {
    Session s("AB");
    EXPECT_EQ(s.run("F10"), 0);
    EXPECT_TRUE(s.editor().finished);
    EXPECT_FALSE(s.editor().file_handle.valid());
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(s.codes(1, row, 80), std::string(80, ' ')) << row;
        EXPECT_EQ(s.cell(1, row).fg, 7);
        EXPECT_EQ(s.cell(80, row).bg, 0);
    }
    EXPECT_EQ(s.grid().cursor_column(), 1);
    EXPECT_EQ(s.grid().cursor_row(), 1);
}

TEST(LeavingTest, F10WithEditsAsks) {
    struct Case {
        const char* answer;
        bool left;
        const char* file;
    };
    for (const Case& c :
         {Case{"n Enter", true, "AB"},
          Case{"y Enter", true,
               "\x0F"
               "B"},
          Case{"E Enter", false, "AB"}, Case{"Enter", false, "AB"}, Case{"7 Enter", false, "AB"}}) {
        Session s("AB");
        s.run(std::string("F3 #15 F10 ") + c.answer);
        EXPECT_EQ(s.editor().finished, c.left) << c.answer;
        EXPECT_EQ(s.file(), c.file) << c.answer;
        if (!c.left) {
            EXPECT_EQ(s.editor().edit_mode, EditMode::kCharacter) << c.answer;
            EXPECT_EQ(s.editor().cursor_col, 1) << c.answer;
            EXPECT_EQ(s.editor().changed, 1) << c.answer;
            s.run("F10 n Enter");
            EXPECT_TRUE(s.editor().finished) << "a later F10 asks again";
        }
    }
}

}  // namespace
}  // namespace morvant
