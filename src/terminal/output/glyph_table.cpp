// The glyph table: the Unicode glyph of each code as UTF-8, or the narrow glyph a terminal
// without UTF-8 can show, from its line-drawing set or in reverse video.
#include "terminal/output/glyph_table.hpp"

#include "console/cp437.hpp"
#include "terminal/output/narrow_glyphs.hpp"

namespace console {
namespace {

// What a terminal without the line-drawing set shows for each letter of it.
char line_fallback(char letter) {
    switch (letter) {
        case 'q':
            return '-';
        case 'x':
            return '|';
        default:
            return '+';
    }
}

Glyph utf8_glyph(std::uint8_t code) {
    Glyph glyph;
    const char32_t ch = cp437::to_unicode(code);
    glyph.length = static_cast<std::uint8_t>(cp437::encode_utf8(ch, glyph.bytes.data()));
    glyph.blank = ch == U' ' || ch == U'\u00A0';
    glyph.solid = ch == U'\u2588';
    glyph.look = static_cast<std::uint32_t>(ch);
    return glyph;
}

Glyph narrow_form(std::uint8_t code, const std::array<char, 128>& line_drawing,
                  bool line_drawing_set) {
    Glyph glyph;
    const NarrowGlyph narrow = narrow_glyph(code);
    char shown = narrow.ch;
    switch (narrow.kind) {
        case NarrowKind::kAscii:
            glyph.blank = shown == ' ';
            break;
        case NarrowKind::kLineDrawing: {
            const char drawn = line_drawing[static_cast<unsigned char>(shown) & 0x7F];
            if (drawn != 0 && line_drawing_set) {
                glyph.line = true;
                shown = drawn;
            } else {
                shown = line_fallback(shown);
            }
            break;
        }
        case NarrowKind::kSolid:
        case NarrowKind::kPlaceholder:
            glyph.reversed = true;
            break;
    }
    glyph.bytes[0] = shown;
    glyph.length = 1;
    glyph.look = static_cast<std::uint32_t>(static_cast<unsigned char>(shown)) |
                 (glyph.line ? 0x100U : 0U) | (glyph.reversed ? 0x200U : 0U);
    return glyph;
}

}  // namespace

GlyphTable glyph_table(bool utf8, const std::array<char, 128>& line_drawing,
                       bool line_drawing_set) {
    GlyphTable glyphs;
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        Glyph& glyph = glyphs[static_cast<std::size_t>(code)];
        glyph = utf8 ? utf8_glyph(byte) : narrow_form(byte, line_drawing, line_drawing_set);
        glyph.mode = static_cast<std::uint8_t>((glyph.line ? Glyph::kLineDrawing : 0) |
                                               (glyph.reversed ? Glyph::kReversed : 0));
    }
    return glyphs;
}

}  // namespace console
