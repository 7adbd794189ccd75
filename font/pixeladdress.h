#pragma once

#include <cstdint>

namespace vesk {

// Glyph rows are whole bytes, the leftmost pixel in the most significant bit.
constexpr int RowBytes(int width) { return (width + 7) / 8; }

// Bytes of one glyph of a cell: 8, 8 and 32 for 4 x 8, 8 x 8 and 16 x 16.
constexpr int GlyphByteCount(int width, int height) { return RowBytes(width) * height; }

struct PixelAddress
{
    int byteIndex;
    std::uint8_t mask;

    friend constexpr bool operator==(const PixelAddress &, const PixelAddress &) = default;
};

// The one rule that maps glyph pixel (x, y) of a cell `width` pixels wide to its byte and bit.
// Callers keep x and y inside the cell.
constexpr PixelAddress PixelAddressOf(int width, int x, int y)
{
    return PixelAddress{ y * RowBytes(width) + x / 8, static_cast<std::uint8_t>(0x80 >> (x % 8)) };
}

} // namespace vesk
