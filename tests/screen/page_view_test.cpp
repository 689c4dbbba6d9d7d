// The page view and its hex conversions.
#include "screen/page_view.hpp"

#include <gtest/gtest.h>

#include "support/session.hpp"

namespace morvant {
namespace {

using testing::counting_bytes;
using testing::Session;

TEST(HexTest, DigitsAndSixDigitForms) {
    const char* digits = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) EXPECT_EQ(hex_digit(v), digits[v]);
    struct Case {
        std::int32_t value;
        const char* text;
        int index;
    };
    // A first digit at position 0 leaves the index at 0, which then counts as none found.
    for (const Case& c :
         {Case{0, "000000", 5}, Case{0x0A, "00000A", 5}, Case{0xAB, "0000AB", 4},
          Case{0xFFFFFF, "FFFFFF", 1}, Case{0x1000, "001000", 2}, Case{0x1000000, "G00000", 5}}) {
        console::Text buffer;
        buffer.fill('x');
        EXPECT_EQ(to_hex6(buffer, c.value), c.index) << c.value;
        EXPECT_EQ(std::string(buffer.data(), 6), c.text) << c.value;
        for (std::size_t i = 6; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0);
    }
    for (int byte : {0, 5, 10, 0xAB, 0xFF}) {
        console::Text buffer;
        const int index = two_digit_form(buffer, static_cast<std::uint8_t>(byte));
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", byte);
        EXPECT_EQ(std::string(&buffer[static_cast<std::size_t>(index)], 2), expected);
    }
}

TEST(PageViewTest, EveryKindOfCell) {
    std::string content = counting_bytes(256);
    content.resize(200);
    Session s(content);
    s.run();
    for (int k = 0; k < 16; ++k) {
        // Row 0 holds the bytes 0..15: 7..13 as G..M on cyan, the others as their glyphs.
        const auto& cell = s.cell(64 + k, 3);
        const bool control = k >= 7 && k <= 13;
        EXPECT_EQ(cell.code, control ? k + 64 : k) << k;
        EXPECT_EQ(cell.bg, control ? 3 : 7) << k;
        EXPECT_EQ(cell.fg, 0) << k;
    }
    EXPECT_EQ(s.codes(15, 3, 47), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(s.cell(15, 3).fg, 0);
    // 200 = row 12, column 8: the end of the file.
    EXPECT_EQ(s.codes(15 + 3 * 7, 15, 5), "C7 00");
    EXPECT_EQ(s.cell(64 + 8, 15).code, 0xDB);
    EXPECT_EQ(s.cell(64 + 8, 15).fg, 5);
    EXPECT_EQ(s.cell(64 + 8, 15).bg, 7);
    EXPECT_EQ(s.cell(64 + 7, 15).code, 0xC7);
    EXPECT_EQ(s.cell(1, 3).code, 0xB3);
    EXPECT_EQ(s.cell(1, 3).fg, 6);
    EXPECT_EQ(s.cell(14, 3).code, ' ') << "the separators are never written";
    for (int r = 0; r < 16; ++r) {
        char label[8];
        std::snprintf(label, sizeof label, "%06X0", r);
        EXPECT_EQ(s.codes(6, 3 + r, 7), label);
    }
}

TEST(PageViewTest, ZeroByteIsNotAnAbsentCell) {
    Session s(std::string("\0", 1));
    s.run();
    EXPECT_EQ(s.cell(64, 3).code, 0);
    EXPECT_EQ(s.cell(64, 3).fg, 0);
    EXPECT_EQ(s.status_value(), "0");
    EXPECT_EQ(s.cell(65, 3).code, 0xDB);
}

}  // namespace
}  // namespace morvant
