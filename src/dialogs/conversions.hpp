// Text to number and number to text, for go to address and the number view and entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvant {

/// The decimal conversion: leading blanks, tabs and codes 10..13 skipped, one optional sign,
/// then digits up to the first other character, computed modulo 2^32 and read as a signed
/// 32-bit value. A text without digits gives 0.
std::int32_t decimal_value(const char* text);

/// The decimal conversion of a typed address, exact rather than modulo 2^32: the value when
/// it lies in 0..2,147,483,647, otherwise -1 (a negative value, or one too large for the
/// editor's addresses).
std::int32_t address_value(const char* text);

/// The real conversion: the IEEE 754 single-precision bits of `text`, rounded once to nearest
/// (ties to even). "+INF", "-INF", "+NAN" and "-NAN" directly after the sign give the specials.
std::uint32_t real_bits(const char* text);

/// The number view of a single-precision value: fixed notation with six decimals, or "+INF",
/// "-INF", "+NAN", "-NAN". `size` should be at least 64.
void format_real(std::uint32_t bits, char* out, std::size_t size);

}  // namespace morvant
