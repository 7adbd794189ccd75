#pragma once

#include "fontstore.h"

#include <QRgb>

#include <array>
#include <cstdint>

namespace vesk {

class Surface;

// The eight pixel colours of one glyph byte, leftmost pixel first: black for a set bit.
const std::array<QRgb, 8> &PixelsOfByte(std::uint8_t bits);

// Writes the whole glyph of a character, black and white, with its top-left pixel at
// (left, top), straight into the surface's image a glyph row at a time. Draws nothing for a
// width that is none of 4, 8 and 16 or a glyph that would not fit; nothing is repainted.
void WriteThumbnail(Surface &surface, const FontStore &font, std::uint8_t code, int left, int top);

} // namespace vesk
