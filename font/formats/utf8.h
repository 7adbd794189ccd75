#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

struct Utf8Point
{
    char32_t point = 0;
    std::size_t length = 0; // bytes taken; 0 when the bytes are no valid UTF-8
};

// The first character of the bytes in strict UTF-8 (shortest form, at most U+10FFFF), so that
// encoding it again gives the same bytes. Surrogate points pass: fonts may list them.
Utf8Point DecodeUtf8(std::span<const std::uint8_t> bytes);
void AppendUtf8(std::vector<std::uint8_t> &out, char32_t point);

} // namespace vesk
