// The one check of UTF-8: where a character starts and how long it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace kx {

// The length (1 to 4) of the valid UTF-8 character at the start of `s`, its code point in `cp`;
// 0 when the bytes there are no character: a stray continuation byte, a lead byte without all
// its continuations, an overlong form, a surrogate, or a code above U+10FFFF. Empty `s`: 0.
inline std::size_t utf8Sequence(std::string_view s, char32_t& cp) {
    if (s.empty()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char c = p[0];
    if (c < 0x80) return cp = c, 1;
    std::size_t n;
    char32_t lowest, value;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, lowest = 0x80, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, lowest = 0x800, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, lowest = 0x10000, value = c & 0x07;
    else
        return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    cp = value;
    return n;
}

// The same without the code point.
inline std::size_t utf8Length(std::string_view s) {
    char32_t cp;
    return utf8Sequence(s, cp);
}

} // namespace kx
