#pragma once

#include <array>
#include <optional>

namespace vesk {

// Geometry of the enlarged editing grid and the preview, by cell size. Kept apart from the
// window so the mapping can be checked and benchmarked without widgets.

inline constexpr int EditArea = 160;
inline constexpr int PreviewWidth = 28;
inline constexpr int PreviewHeight = 29;

// The grid for a cell: squares `pitch` pixels apart, the glyph area centred in a drawing area of
// at least 160 x 160, grey bands on the unused sides. 4 x 8 and 8 x 8 get pitch 20, 16 x 16 pitch
// 10, as every other size gets 160 / its larger side kept between 10 and 20.
struct GridLayout
{
    int pitch = 0; // 0: no font, no grid
    int areaWidth = EditArea;
    int areaHeight = EditArea;
    int left = 0; // where the glyph's first column of squares starts
    int top = 0;
    int width = 0; // glyph cells
    int height = 0;

    constexpr bool HasGrid() const { return pitch != 0; }
    constexpr int GlyphRight() const { return left + pitch * width; }
    constexpr int GlyphBottom() const { return top + pitch * height; }
};

constexpr int SizeRulePitch(int width, int height)
{
    const int side = width > height ? width : height;
    const int pitch = side < 1 ? 20 : EditArea / side;
    return pitch < 10 ? 10 : pitch > 20 ? 20 : pitch;
}

// The pitches View > Zoom In and Zoom Out step through.
inline constexpr std::array<int, 15> ZoomPitches{ 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48,
    64 };

// The next zoom step above (direction 1) or below (-1) a pitch, which need not be a step itself;
// nothing past the ends.
constexpr std::optional<int> ZoomStep(int pitch, int direction)
{
    if (direction > 0) {
        for (const int p : ZoomPitches) {
            if (p > pitch)
                return p;
        }
    } else {
        for (auto it = ZoomPitches.rbegin(); it != ZoomPitches.rend(); ++it) {
            if (*it < pitch)
                return *it;
        }
    }
    return std::nullopt;
}

// The same grid at another pitch (0: the size rule's); the area stays at least 160 x 160.
constexpr GridLayout GridLayoutOf(int width, int height, int pitch = 0)
{
    if (width < 1 || height < 1)
        return {};
    GridLayout g;
    g.pitch = pitch > 1 ? pitch : SizeRulePitch(width, height);
    g.width = width;
    g.height = height;
    g.areaWidth = g.pitch * width > EditArea ? g.pitch * width : EditArea;
    g.areaHeight = g.pitch * height > EditArea ? g.pitch * height : EditArea;
    g.left = (g.areaWidth - g.pitch * width) / 2;
    g.top = (g.areaHeight - g.pitch * height) / 2;
    return g;
}

struct GridSquare
{
    int x; // corner
    int y;
    int extent; // the square covers corner .. corner + extent, both included
};

constexpr GridSquare SquareOf(const GridLayout &g, int x, int y)
{
    return GridSquare{ g.left + g.pitch * x + 1, g.top + g.pitch * y + 1, g.pitch - 2 };
}

// The preview: the glyph at actual size, centred in an area of at least 28 x 29.
struct PreviewLayout
{
    int areaWidth = PreviewWidth;
    int areaHeight = PreviewHeight;
    int left = 0;
    int top = 0;
};

constexpr PreviewLayout PreviewLayoutOf(int width, int height)
{
    PreviewLayout p;
    p.areaWidth = width + 4 > PreviewWidth ? width + 4 : PreviewWidth;
    p.areaHeight = height + 4 > PreviewHeight ? height + 4 : PreviewHeight;
    p.left = (p.areaWidth - width + 1) / 2;
    p.top = (p.areaHeight - height + 1) / 2;
    return p;
}

struct Cell
{
    int x;
    int y;
};

// The glyph cell under a position of the grid's drawing area, clamped into the glyph's first
// `columns` columns and its rows; positions outside the grid map to the nearest edge cell.
// Empty when there is no grid.
std::optional<Cell> MouseToCell(const GridLayout &grid, int columns, double x, double y);

} // namespace vesk
