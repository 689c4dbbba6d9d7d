// Opening files, the title line, and switching files with F9.
#include "pages/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "session.hpp"
#include "support/case_names.hpp"

namespace morvant {
namespace {

using testing::counting_bytes;
// Failure messages name the case instead of dumping its bytes.
using testing::PrintTo;
using testing::Session;

std::string title_of(const Session& s) {
    std::string row = s.codes(1, 1, 80);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

TEST(FilesTest, TitleShowsNameAndLength) {
    Session s("DATA.BIN", std::string(1234, 'x'), true);
    s.run();
    EXPECT_EQ(title_of(s), " File `" + s.path() + "`;   Length:1234");
    EXPECT_EQ(s.cell(1, 1).fg, 1);
    EXPECT_EQ(s.cell(1, 1).bg, 7);
    EXPECT_EQ(s.cell(79, 1).fg, 1) << "the blanking covers 79 columns";
    EXPECT_EQ(s.cell(80, 1).fg, 0) << "column 80 keeps the start-up clear";
}

TEST(FilesTest, FilesThatCannotBeOpenedShowAsLengthMinusOne) {
    testing::TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string read_only = dir.write("read-only.bin", "ABC");
    chmod(read_only.c_str(), 0400);
    const bool root = geteuid() == 0;
    const std::string socket_path = dir.path() + "/sock";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::vector<std::string> names = {dir.path() + "/missing.bin", fifo, dir.path(), "/dev/null",
                                      socket_path};
    if (!root) names.push_back(read_only);  // root may write any file
    for (const auto& name : names) {
        Session s;
        s.editor().file_name.fill(0);
        s.run();
        // Switch to the name with F9, the way a user would meet it.
        s.run("F9 \"" + name + "\" Enter");
        EXPECT_EQ(s.editor().file_length, -1) << name;
        EXPECT_FALSE(s.editor().file_handle.valid()) << name;
        EXPECT_TRUE(title_of(s).ends_with("`;   Length:-1")) << name;
        EXPECT_EQ(s.cell(64, 3).code, 0xDB) << name;
        EXPECT_EQ(s.status_value(), "EOF") << name;
        s.run("F10");
        EXPECT_TRUE(s.editor().finished) << name;
    }
    close(sock);
}

TEST(FilesTest, LongTitleLosesTheMiddleOfTheName) {
    const std::string name = "/" + std::string(30, 'a') + std::string(30, 'b') + "/end-of-it.bin";
    const std::string title = title_text(name.c_str(), 1234567890);
    EXPECT_EQ(title.size(), 79u);
    EXPECT_TRUE(title.starts_with(" File `/aaaa")) << title;
    EXPECT_TRUE(title.ends_with("bb/end-of-it.bin`;   Length:1234567890")) << title;
    EXPECT_NE(title.find("..."), std::string::npos);
    EXPECT_EQ(title_text("short", 5), " File `short`;   Length:5");
    const std::string fits(79 - 20, 'n');
    EXPECT_EQ(title_text(fits.c_str(), 5).size(), 79u);
    EXPECT_EQ(title_text(fits.c_str(), 5).find("..."), std::string::npos);
}

TEST(FilesTest, TitleShowsUtf8NamesAsTheirGlyphs) {
    EXPECT_EQ(title_text("caf\xC3\xA9", 1), " File `caf\x82`;   Length:1");
    EXPECT_EQ(title_text("a\tb", 1), " File `a?b`;   Length:1")
        << "no control code moves the cursor";
}

TEST(FilesTest, F9OpensTheOtherFileAtTheSamePageAndCursor) {
    Session s(counting_bytes(2000));
    const std::string other = s.dir().write("other.bin", std::string(1000, 'Z'));
    s.run("PgDn PgDn PgDn Down Right Right Right F3 F9 | \"" + other + "\" Enter");
    const auto& e = s.editor();
    EXPECT_EQ(title_of(s), " File `" + other + "`;   Length:1000");
    EXPECT_EQ(e.bank_page, 3);
    EXPECT_EQ(e.cursor_row, 1);
    EXPECT_EQ(e.cursor_col, 1);
    EXPECT_EQ(e.edit_mode, EditMode::character);
    EXPECT_EQ(e.page_buffer[0][0], 'Z');
    EXPECT_EQ(e.present[14][8], 0) << "1000 is row 14, column 8 of page 3";
    EXPECT_EQ(e.present[14][7], 1);
    const auto& shot = s.backend().snapshots().at(0);
    EXPECT_EQ(shot.codes(46, 20, 8), "NEW FILE");
    EXPECT_EQ(shot.codes(21, 21, 6), "name: ");
    EXPECT_EQ(shot.at(21, 21).fg, 5);
    EXPECT_EQ(shot.cursor_column(), 27);
    EXPECT_EQ(s.codes(20, 20, 60), std::string(60, ' ')) << "the box is cleared after";
    EXPECT_EQ(e.page_buffer[1][1], 'Z') << "Enter did not reach the key loop";
}

TEST(FilesTest, F9WithAnEmptyNameChangesNothing) {
    for (const char* keys : {"F9 Enter Enter Space Esc", "F9 Esc", "F9 \"x\" Esc"}) {
        Session s("ABC");
        s.run(keys);
        EXPECT_TRUE(s.editor().file_handle.valid()) << keys;
        EXPECT_EQ(title_of(s), " File `" + s.path() + "`;   Length:3") << keys;
        EXPECT_EQ(s.editor().changed, 0) << keys;
    }
}

TEST(FilesTest, F9WithUnsavedEdits) {
    Session s("ABC");
    const std::string other = s.dir().write("other.bin", "XYZ");
    s.run("0 F9 E Enter");
    EXPECT_EQ(s.editor().changed, 1);
    EXPECT_TRUE(title_of(s).ends_with("Length:3"));
    EXPECT_EQ(s.codes(46, 20, 8), "        ") << "no name was asked for";
    s.run("F9 \"" + other + "\" Enter");
    EXPECT_EQ(s.editor().changed, 1) << "kept edits stay";
    s.run("F9 n Enter \"" + other + "\" Enter");
    EXPECT_EQ(s.editor().page_buffer[0][0], 'X');
    EXPECT_EQ(s.editor().changed, 0);
    EXPECT_EQ(s.file(), "ABC");
}

std::string accents(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\u00e9";
    return text;
}

struct GivenUpCase {
    const char* name;
    std::string name_keys;  // typed at "name: "
    int bells;
};

class F9EditsGivenUp : public ::testing::TestWithParam<GivenUpCase> {};

// After n the edits are gone even when no other file is opened: the page shows the file again,
// so no edit stays on the screen that F10 would leave without a question.
TEST_P(F9EditsGivenUp, WithoutASwitchThePageIsLoadedAgain) {
    const auto& c = GetParam();
    Session s(counting_bytes(20));
    s.run("F3 \"xyz\" Left F7 I \"-1\" Enter F9 n Enter " + c.name_keys);
    const auto& e = s.editor();
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(s.backend().bells(), c.bells);
    EXPECT_TRUE(title_of(s).ends_with("Length:20")) << "the same file stays open";
    EXPECT_EQ(e.page_buffer[0][0], 0x00);
    EXPECT_EQ(e.page_buffer[0][3], 0x03) << "the integer's bytes are gone too";
    EXPECT_EQ(s.codes(15, 3, 11), "00 01 02 03");
    EXPECT_EQ(s.codes(64, 3, 3), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(e.edit_mode, EditMode::character);
    EXPECT_EQ(e.cursor_col, 2) << "the cursor stays";
    s.run("F2 F10");
    EXPECT_TRUE(e.finished) << "nothing left to ask about";
    EXPECT_EQ(s.file(), counting_bytes(20));
}

INSTANTIATE_TEST_SUITE_P(
    Names, F9EditsGivenUp,
    ::testing::Values(GivenUpCase{"EmptyName", "Esc", 0},
                      // Fifty letters and twenty of two UTF-8 bytes each: 90 bytes.
                      GivenUpCase{"NameTooLongOnceSpelled",
                                  "\"" + std::string(50, 'a') + accents(20) + "\" Enter", 1}),
    [](const auto& info) { return info.param.name; });

TEST(FilesTest, F9OnTheSameFileTakesTheGrownLength) {
    Session s("ABC");
    s.run("Down F3 x F2 F9 \"" + s.path() + "\" Enter");
    EXPECT_TRUE(title_of(s).ends_with("Length:17"));
    EXPECT_EQ(s.editor().present[0][5], 1);
}

TEST(FilesTest, F9TypedNameIsSpelledInUtf8) {
    Session s("A");
    const std::string other = s.dir().write("caf\xC3\xA9.bin", "Q");
    s.run("F9 \"" + other + "\" Enter");
    EXPECT_EQ(s.editor().page_buffer[0][0], 'Q');
    EXPECT_EQ(std::string(s.editor().file_name.data()), other);
}

TEST(FilesTest, F9NameOfAtMost79Characters) {
    Session s("A");
    s.run("F9 \"" + std::string(79, 'n') + "\" q Enter");
    EXPECT_EQ(s.backend().bells(), 1) << "the 80th character is refused";
    EXPECT_EQ(std::string(s.editor().file_name.data()), std::string(79, 'n'));
    EXPECT_EQ(s.editor().file_length, -1);
}

TEST(FilesTest, F9NameTooLongOnceSpelledIsRefused) {
    Session s("A");
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += "\u00e9";
    s.run("F9 \"" + std::string(50, 'a') + accents + "\" Enter");
    // Fifty letters and twenty code page 437 letters of two UTF-8 bytes each: 90 bytes.
    EXPECT_TRUE(s.editor().file_handle.valid());
    EXPECT_EQ(s.backend().bells(), 1);
}

}  // namespace
}  // namespace morvant
