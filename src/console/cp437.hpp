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

/// Writes the UTF-8 form of `ch` (at most four bytes) at `out`; gives how many bytes.
std::size_t encode_utf8(char32_t ch, char* out);

/// Appends the UTF-8 form of `ch` to `out`.
void append_utf8(std::string& out, char32_t ch);

/// What the bytes at the start of some UTF-8 text hold.
struct Utf8Step {
    enum class Kind {
        kCharacter,   ///< one character, `ch`, of `length` bytes
        kIncomplete,  ///< the start of a character that the bytes end before
        kMalformed,   ///< `length` bytes (1 or more) that are no character
    };
    Kind kind = Kind::kMalformed;
    char32_t ch = 0;
    std::size_t length = 0;
};

/// Decodes the character that `bytes` (of which there are `length`, 1 or more) begin with,
/// strictly: an overlong form, a surrogate or a code point beyond U+10FFFF is malformed, and
/// so is a sequence broken by a byte that cannot follow; the bytes before that byte are taken
/// as one malformed piece.
Utf8Step decode_utf8_step(const unsigned char* bytes, std::size_t length);

/// Decodes one UTF-8 character from `text` at `pos`, moving `pos` past it; a malformed
/// piece, or a character cut off by the end of the text, gives U+FFFD and is passed over.
char32_t decode_utf8(const char* text, std::size_t length, std::size_t& pos);

}  // namespace cp437
