#pragma once

// A bitmap glyph as TrueType outlines: every pixel a square of the em's grid, the squares of a
// glyph merged into contours that neither overlap nor touch, ink on the right of each (outer
// contours clockwise, holes counter-clockwise), with a point only where the contour turns.

#include "sfntwrite.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::sfnt {

struct Point
{
    int x, y;
    friend bool operator==(const Point &, const Point &) = default;
};

// A glyph's contours: their points one after another, and where each ends.
struct Outline
{
    std::vector<Point> points;
    std::vector<std::uint16_t> ends; // the index of each contour's last point
};

// Where only the corners of two pixels meet, each square's corner is cut by this many font
// units, so that no two contours (nor one contour with itself) share a point.
inline constexpr int CornerCut = 1;

// The pixels as contours in font units, replacing `out`: `rows` from the top, the leftmost
// pixel in the top bit, `width` (at most 64) of each row used; a pixel is `unit` square (at
// least 4), the top of row r at y = (ascent - r) * unit, its left edge at x = column * unit.
void TraceOutline(
    std::span<const std::uint64_t> rows, int width, int unit, int ascent, Outline &out);

// The outline as a simple `glyf` glyph without instructions, appended to `glyf`; nothing when
// it has no contour.
void AppendGlyph(const Outline &outline, Bytes &glyf);

} // namespace vesk::sfnt
