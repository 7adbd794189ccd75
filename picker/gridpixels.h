#pragma once

#include "fontstore.h"

#include <cstdint>

namespace vesk {

class Surface;

// Pixel writers for the picker's grid. They write whole runs of pixels straight into the
// surface's image, because the full redraw is 65,536 glyph pixels and a grid of lines that
// pixel-by-pixel plotting makes many times slower than a fill; nothing is repainted.

// A white grid-sized surface with the 17 vertical and 17 horizontal light grey grid lines, each
// line ending one pixel before the far edge, exactly as drawing them as lines does.
void WriteEmptyGrid(Surface &surface);

// The whole glyph of a character, black and white, with its top-left pixel at (left, top).
// Draws nothing for a width that is none of 4, 8 and 16 or a glyph that would not fit.
void WriteThumbnail(Surface &surface, const FontStore &font, std::uint8_t code, int left, int top);

} // namespace vesk
