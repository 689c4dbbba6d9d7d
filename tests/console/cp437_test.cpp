// Code page 437's glyphs and the way back, and UTF-8 in and out.
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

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
