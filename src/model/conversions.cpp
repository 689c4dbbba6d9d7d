// The hex text, the decimal and real conversions and the text of a real.
#include "model/conversions.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace morvant {

namespace {

constexpr int kHexDigits = 6;

bool is_leading_space(char ch) {
    return ch == ' ' || ch == '\t' || (ch >= 10 && ch <= 13);
}
bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}
// The value of a hex digit, or -1 for any other character.
int hex_value(char ch) {
    if (is_digit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Decimal text is read the same whatever the user's locale.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Skips the leading blanks and the optional sign; gives where the digits begin.
const char* number_start(const char* text, bool& negative) {
    while (is_leading_space(*text)) ++text;
    negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    return text;
}

}  // namespace

char hex_digit(int value) {
    if (value < 10) return static_cast<char>('0' + value);
    return static_cast<char>(static_cast<unsigned char>(value - 10 + 'A'));
}

int to_hex6(sys::Text& buffer, std::int32_t value) {
    buffer.fill(0);
    for (int i = 0; i < kHexDigits; ++i) {
        buffer[static_cast<std::size_t>(i)] =
            hex_digit((value >> (4 * (kHexDigits - 1 - i))) & 0xF);
    }
    int index = kHexDigits - 1;
    for (int i = kHexDigits - 2; i >= 1; --i) {
        if (buffer[static_cast<std::size_t>(i)] != '0') index = i;
    }
    return index;
}

// Drawn for every byte of every page shown: the digits are put in place directly, the buffer
// left as to_hex6 leaves it.
int two_digit_form(sys::Text& buffer, std::uint8_t byte) {
    buffer.fill(0);
    buffer[0] = buffer[1] = buffer[2] = buffer[3] = '0';
    buffer[4] = hex_digit(byte >> 4);
    buffer[5] = hex_digit(byte & 0xF);
    return kHexDigits - 2;
}

std::int32_t address_value(const char* text) {
    bool negative = false;
    text = number_start(text, negative);
    std::int64_t value = 0;
    for (; is_digit(*text); ++text) {
        value = value * 10 + (*text - '0');
        // Leading zeros aside, the digits that follow can only make it larger.
        if (value > INT32_MAX) return -1;
    }
    if (negative && value != 0) return -1;
    return static_cast<std::int32_t>(value);
}

std::int32_t typed_address(const char* text) {
    bool negative = false;
    const char* digits = number_start(text, negative);
    if (digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X')) return address_value(text);
    std::int64_t value = 0;
    for (digits += 2; hex_value(*digits) >= 0; ++digits) {
        value = value * 16 + hex_value(*digits);
        // As for the decimal form: nothing wraps, a value too large is no address.
        if (value > INT32_MAX) return -1;
    }
    if (negative && value != 0) return -1;
    return static_cast<std::int32_t>(value);
}

std::int32_t decimal_value(const char* text) {
    bool negative = false;
    text = number_start(text, negative);
    std::uint32_t value = 0;
    for (; is_digit(*text); ++text) value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::uint32_t real_bits(const char* text) {
    while (is_leading_space(*text)) ++text;
    const bool has_sign = *text == '+' || *text == '-';
    const bool negative = *text == '-';
    if (has_sign) ++text;
    const std::uint32_t sign = negative ? 0x80000000u : 0u;
    if (has_sign && std::strncmp(text, "INF", 3) == 0) return sign | 0x7F800000u;
    if (has_sign && std::strncmp(text, "NAN", 3) == 0) return sign | 0x7FC00000u;

    // Only the part that fits the grammar goes to the library's correctly rounded conversion
    // straight to single precision: rounding to double first would round twice.
    std::string number = negative ? "-" : "";
    bool digits = false;
    bool point = false;
    for (; is_digit(*text) || (*text == '.' && !point); ++text) {
        if (*text == '.') {
            point = true;
        } else {
            digits = true;
        }
        number.push_back(*text);
    }
    if (!digits) return 0;
    if (*text == 'E' || *text == 'e') {
        const char* exponent = text + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (is_digit(*exponent)) {
            number.push_back('e');
            // The exponent's sign, if any. An explicit length: GCC 12 sees the two-pointer form
            // as a copy that may overlap itself (a false -Wrestrict).
            number.append(text + 1, static_cast<std::size_t>(exponent - (text + 1)));
            // Leading zeros carry nothing and only lengthen the text.
            while (*exponent == '0' && is_digit(exponent[1])) ++exponent;
            for (; is_digit(*exponent); ++exponent) number.push_back(*exponent);
        }
    }
    const float value = strtof_l(number.c_str(), nullptr, c_locale());
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void format_real(std::uint32_t bits, char* out, std::size_t size) {
    const bool negative = (bits & 0x80000000u) != 0;
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        const bool nan = (bits & 0x007FFFFFu) != 0;
        std::snprintf(out, size, "%c%s", negative ? '-' : '+', nan ? "NAN" : "INF");
        return;
    }
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    std::snprintf(out, size, "%f", static_cast<double>(value));
}

}  // namespace morvant
