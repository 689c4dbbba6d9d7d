// The cell grid's write rules, word and answer entry, and the code page 437 table.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "console/cp437.hpp"
#include "console/scripted_backend.hpp"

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

struct WordCase {
    const char* name;
    const char* keys;
    const char* word;
    const char* echo;  // columns 10.. of row 5 afterwards
    int bells;
    int left_over;  // keys not taken by the entry
};

class ReadWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ReadWord, TakesOneWord) {
    const auto& c = GetParam();
    ScriptedBackend backend;
    backend.add(c.keys);
    Console console(backend);
    console.set_text_colour(5);
    console.place_cursor(10, 5);
    Text word{};
    console.read_word(word);
    EXPECT_EQ(std::string(word.data()), c.word);
    EXPECT_EQ(console.grid().codes(10, 5, static_cast<int>(std::strlen(c.echo))), c.echo);
    EXPECT_EQ(console.grid().at(10, 5).fg, 5);
    EXPECT_EQ(backend.bells(), c.bells);
    int left = 0;
    while (backend.read_key() != kEndOfInput) ++left;
    EXPECT_EQ(left, c.left_over);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWord,
    ::testing::Values(WordCase{"Simple", "\"abc\" Enter", "abc", "abc", 0, 0},
                      WordCase{"LeadingBlanksSkipped", "Space Tab Enter Enter \"ab\" Space x", "ab",
                               "ab ", 0, 1},
                      WordCase{"EndsAtTab", "\"ab\" Tab", "ab", "ab", 0, 0},
                      WordCase{"Backspace", "\"abc\" Bksp Bksp d Enter", "ad", "ad ", 0, 0},
                      WordCase{"BackspaceOnEmpty", "Bksp a Enter", "a", "a", 0, 0},
                      WordCase{"EscapeCancels", "\"abc\" Esc x", "", "abc", 0, 1},
                      WordCase{"ExtendedKeysIgnored", "a Left F10 b Enter", "ab", "ab", 0, 0},
                      WordCase{"ForeignRefused", "a Foreign b Enter", "ab", "ab", 1, 0},
                      WordCase{"EndKeyConsumed", "a Enter Enter", "a", "a", 0, 1}),
    [](const auto& info) { return info.param.name; });

TEST(ReadWordTest, AtMost79Characters) {
    ScriptedBackend backend;
    backend.add("\"" + std::string(79, 'w') + "\" x y Enter");
    Console console(backend);
    Text word{};
    console.read_word(word);
    EXPECT_EQ(std::string(word.data()), std::string(79, 'w'));
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(word[79], 0);
}

TEST(ReadWordTest, LongWordEchoStaysLeftOfTheFrame) {
    ScriptedBackend backend;
    std::string word_text;
    for (int i = 0; i < 60; ++i) word_text.push_back(static_cast<char>('A' + i % 26));
    backend.add("\"" + word_text + "\" | Bksp | Enter");
    Console console(backend);
    console.place_cursor(80, 21);
    console.write_text("\xB3");
    console.place_cursor(1, 22);
    console.write_text("next row");
    console.place_cursor(30, 21);
    Text word{};
    console.read_word(word);
    EXPECT_EQ(std::string(word.data()), word_text.substr(0, 59));
    const auto& shots = backend.snapshots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].codes(30, 21, 50), word_text.substr(10)) << "the last 50 characters show";
    EXPECT_EQ(shots[1].codes(30, 21, 50), word_text.substr(9, 50));
    for (const auto& shot : shots) {
        EXPECT_EQ(shot.codes(80, 21, 1), "\xB3");
        EXPECT_EQ(shot.codes(1, 22, 8), "next row");
    }
    ScriptedBackend short_backend;
    short_backend.add("\"abc\" Bksp Bksp | Enter");
    Console short_console(short_backend);
    short_console.place_cursor(30, 21);
    Text short_word{};
    short_console.read_word(short_word);
    const auto& shot = short_backend.snapshots().at(0);
    EXPECT_EQ(shot.codes(30, 21, 3), "a  ");
    EXPECT_EQ(shot.cursor_column(), 31);
}

TEST(ReadWordTest, EndOfInputThrows) {
    ScriptedBackend backend;
    backend.add("\"ab\"");
    Console console(backend);
    Text word{};
    EXPECT_THROW(console.read_word(word), InputClosed);
}

TEST(ReadAnswerTest, FirstCharacterOfTheLine) {
    struct Case {
        const char* keys;
        int answer;
    };
    for (const Case& c :
         {Case{"y Enter", 'y'}, Case{"Enter", '\n'}, Case{"\"no\" Enter", 'n'},
          Case{"a Bksp E Enter", 'E'}, Case{"y Esc", '\n'}, Case{"F2 Up n Enter", 'n'}}) {
        ScriptedBackend backend;
        backend.add(c.keys);
        Console console(backend);
        EXPECT_EQ(console.read_answer(), c.answer) << c.keys;
    }
    ScriptedBackend backend;
    backend.add("\"" + std::string(40, 'a') + "\" Enter");
    Console console(backend);
    console.place_cursor(25, 24);
    EXPECT_EQ(console.read_answer(), 'a');
    EXPECT_EQ(backend.bells(), 4) << "the echo stops at column 60";
    EXPECT_EQ(console.grid().codes(61, 24, 1), " ");
}

TEST(ConsoleTest, ExtendedKeysArriveAsZeroThenScanCode) {
    ScriptedBackend backend;
    backend.add("F10 a PgDn");
    Console console(backend);
    EXPECT_EQ(console.read_key(), 0);
    EXPECT_EQ(console.read_key(), 0x44);
    EXPECT_EQ(console.read_key(), 'a');
    EXPECT_EQ(console.read_key(), 0);
    EXPECT_EQ(console.read_key(), 0x51);
    EXPECT_THROW(console.read_key(), InputClosed);
}

TEST(ConsoleTest, WriteFormatConversions) {
    ScriptedBackend backend;
    Console console(backend);
    console.place_cursor(1, 1);
    console.write_format("%i|%ld|%f|%s|%c", -32768, 2147483647L, 1.5, "t", 'c');
    EXPECT_EQ(console.grid().codes(1, 1, 30), "-32768|2147483647|1.500000|t|c");
}

TEST(Cp437Test, EveryGlyphMapsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        const auto back = cp437::from_unicode(cp437::to_unicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(cp437::to_unicode(0xDB), U'\u2588');
    EXPECT_EQ(cp437::to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437::to_unicode(0x01), U'\u263A');
    EXPECT_EQ(cp437::from_unicode(U'\u20AC'), std::nullopt) << "the euro sign has no code";
    EXPECT_EQ(cp437::from_unicode(U' '), 0x20);
}

TEST(Cp437Test, Utf8RoundTripAndMalformedInput) {
    for (char32_t ch : {U'a', U'\u00E9', U'\u2588', U'\U0001F600'}) {
        std::string text;
        cp437::append_utf8(text, ch);
        std::size_t pos = 0;
        EXPECT_EQ(cp437::decode_utf8(text.data(), text.size(), pos), ch);
        EXPECT_EQ(pos, text.size());
    }
    for (std::string bad : {std::string("\xC3"), std::string("\xE2\x96"), std::string("\xFF"),
                            std::string("\xC3(")}) {
        std::size_t pos = 0;
        EXPECT_EQ(cp437::decode_utf8(bad.data(), bad.size(), pos), U'\uFFFD');
        EXPECT_EQ(pos, 1u);
    }
}

}  // namespace
}  // namespace console
