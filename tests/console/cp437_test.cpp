// Code page 437's glyphs and the way back, and UTF-8 in and out.
#include "console/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {
namespace {

TEST(Cp437Test, EveryGlyphMapsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        const auto back = from_unicode(to_unicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(to_unicode(0xDB), U'\u2588');
    EXPECT_EQ(to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(to_unicode(0x01), U'\u263A');
    EXPECT_EQ(from_unicode(U'\u20AC'), std::nullopt) << "the euro sign has no code";
    EXPECT_EQ(from_unicode(U' '), 0x20);
}

// Where the C library's IBM437 gives a control character (the codes 0 to 31 and 127), the PC
// screen shows a glyph: a blank for 0, then these.
constexpr std::u32string_view kControlGlyphs =
    U"\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B"
    U"\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F"
    U"\u2194\u25B2\u25BC";
constexpr char32_t kHouse = U'\u2302';

TEST(Cp437Test, GlyphsAreTheCLibrarysIbm437WhereItGivesOne) {
    const iconv_t ibm437 = iconv_open("UTF-32LE", "IBM437");
    // iconv_open fails with (iconv_t) -1, which only a cast can name.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ASSERT_NE(ibm437, reinterpret_cast<iconv_t>(-1)) << "the C library has no IBM437";
    for (int code = 0; code < 256; ++code) {
        char in = static_cast<char>(code);
        char* in_at = &in;
        std::size_t in_left = 1;
        unsigned char out[4] = {};
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(ibm437, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
            << code;
        const char32_t theirs = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                                static_cast<char32_t>(out[2]) << 16 |
                                static_cast<char32_t>(out[3]) << 24;
        const char32_t ours = to_unicode(static_cast<std::uint8_t>(code));
        if (code == 0) {
            EXPECT_EQ(theirs, U'\0');
            EXPECT_EQ(ours, U' ');
        } else if (code < 0x20) {
            EXPECT_EQ(theirs, static_cast<char32_t>(code));
            EXPECT_EQ(ours, kControlGlyphs[static_cast<std::size_t>(code - 1)]) << code;
        } else if (code == 0x7F) {
            EXPECT_EQ(theirs, U'\x7F');
            EXPECT_EQ(ours, kHouse);
        } else {
            EXPECT_EQ(ours, theirs) << "code " << code;
        }
    }
    iconv_close(ibm437);
}

TEST(Cp437Test, Utf8RoundTripAndMalformedInput) {
    for (char32_t ch : {U'a', U'\u00E9', U'\u2588', U'\U0001F600'}) {
        std::string text;
        append_utf8(text, ch);
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(text.data(), text.size(), pos), ch);
        EXPECT_EQ(pos, text.size());
    }
    struct Bad {
        std::string bytes;
        std::size_t passed;  // the bytes that the U+FFFD stands for
    };
    for (const Bad& bad : {Bad{"\xC3", 1}, Bad{"\xE2\x96", 2}, Bad{"\xFF", 1}, Bad{"\xC3(", 1},
                           Bad{"\xC0\x80", 1}, Bad{"\xE0\x80\x80", 1}, Bad{"\xED\xA0\x80", 1},
                           Bad{"\xF4\x90\x80\x80", 1}, Bad{"\xE2\x96x", 2}}) {
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(bad.bytes.data(), bad.bytes.size(), pos), U'\uFFFD') << bad.bytes;
        EXPECT_EQ(pos, bad.passed) << bad.bytes;
    }
}

}  // namespace
}  // namespace cp437
