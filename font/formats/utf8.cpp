/*
 * Converts between UTF-8 bytes and code points, one character at a time: decoding reports the
 * bytes taken so that a caller can step through a text, and encoding appends to the caller's
 * buffer.
 */
#include "utf8.h"

namespace vesk {

Utf8Point DecodeUtf8(std::span<const std::uint8_t> b)
{
    if (b.empty())
        return {};
    const std::uint8_t lead = b[0];
    if (lead < 0x80)
        return { lead, 1 };
    std::size_t length;
    char32_t point;
    // The smallest point that needs this many bytes; a lower result was written in too long a
    // form.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07u;
        least = 0x10000;
    } else {
        return {};
    }
    if (b.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((b[i] & 0xC0) != 0x80)
            return {};
        point = point << 6 | (b[i] & 0x3Fu);
    }
    // C0 80 would decode to 0, below the 0x80 a two-byte form starts at, and F4 90 80 80 to
    // 0x110000, past the last code point: both come back with length 0.
    if (point < least || point > 0x10FFFF)
        return {};
    return { point, length };
}

void AppendUtf8(std::vector<std::uint8_t> &out, char32_t p)
{
    if (p < 0x80) {
        out.push_back(static_cast<std::uint8_t>(p));
    } else if (p < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | p >> 6));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p & 0x3F)));
    } else if (p < 0x10000) {
        // Six bits go in each trailing byte: U+20AC becomes E2 82 AC.
        out.push_back(static_cast<std::uint8_t>(0xE0 | p >> 12));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | p >> 18));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p >> 12 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (p & 0x3F)));
    }
}

} // namespace vesk
