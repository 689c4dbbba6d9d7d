// Code page 437: the glyph of every screen code, and the way back from a typed character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cp437 {

/// The Unicode code point of the glyph that code page 437 shows for `code`.
char32_t to_unicode(std::uint8_t code);

/// The code whose glyph is `ch`, or nothing when code page 437 has no such glyph.
std::optional<std::uint8_t> from_unicode(char32_t ch);

/// Appends the UTF-8 form of `ch` to `out`.
void append_utf8(std::string& out, char32_t ch);

/// Decodes one UTF-8 character from `text` at `pos`, moving `pos` past it; a malformed
/// sequence gives U+FFFD and moves one byte on.
char32_t decode_utf8(const char* text, std::size_t length, std::size_t& pos);

}  // namespace cp437
