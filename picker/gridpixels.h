#pragma once

#include "bitmapfont.h"
#include "pickergeometry.h"

namespace vesk {

class Surface;

// Pixel writers for the picker's grid. They write whole runs of pixels straight into the
// surface's image, because the full redraw is 65,536 glyph pixels and more, and a grid of lines
// that pixel-by-pixel plotting makes many times slower than a fill; nothing is repainted.

// A white grid-sized surface with the 17 vertical and 17 horizontal light grey grid lines, each
// line ending one pixel before the far edge, exactly as drawing them as lines does.
void WriteEmptyGrid(Surface &surface, const PickerLayout &layout);

// The glyph of a code, black on white paper (the selection's paper when selected), with its
// top-left pixel at (left, top): the columns of its advance width from its bytes, those beyond it
// paper. Draws nothing for a glyph that would not fit.
void WriteThumbnail(Surface &surface, const BitmapFont &font, char32_t code, int left, int top,
    bool selected = false);

} // namespace vesk
