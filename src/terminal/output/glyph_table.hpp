// How each code page 437 code goes out to a terminal: the bytes sent for it, and how it shows
// there, which the screen writer weighs its updates by.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

/// One code's glyph, as sent and as shown.
struct Glyph {
    std::array<char, 4> bytes{};  ///< what is sent for it
    std::uint8_t length = 0;
    bool blank = false;      ///< shows no text colour
    bool line = false;       ///< drawn from the line-drawing set
    bool reversed = false;   ///< drawn in reverse video
    bool solid = false;      ///< fills its whole cell with the text colour
    std::uint32_t look = 0;  ///< equal for codes that show the same glyph
    /// line and reversed together, as what must be in force for the glyph's bytes alone
    std::uint8_t mode = 0;
    static constexpr std::uint8_t kLineDrawing = 1;
    static constexpr std::uint8_t kReversed = 2;

    std::string_view text() const { return {bytes.data(), length}; }
};

/// The glyph of every code, by code.
using GlyphTable = std::array<Glyph, 256>;

/// The glyphs as UTF-8 when `utf8`; otherwise in their narrow forms, the box glyphs from the
/// terminal's line-drawing set where it has one (`line_drawing_set`) and `line_drawing` (acsc:
/// the byte of each VT100 letter, 0 where none) names the glyph, or else as ASCII look-alikes.
GlyphTable glyph_table(bool utf8, const std::array<char, 128>& line_drawing, bool line_drawing_set);

}  // namespace console
