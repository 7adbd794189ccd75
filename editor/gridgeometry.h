#pragma once

#include <optional>

namespace vesk {

// Geometry of the enlarged editing grid and the preview, by font width. Kept apart from the
// window so the mapping can be checked and benchmarked without widgets.

inline constexpr int EditArea = 160;

struct GridSquare
{
    int x; // corner
    int y;
    int extent; // the square covers corner .. corner + extent, both included
};

struct PreviewPixel
{
    int x;
    int y;
};

// Distance between grid lines: 20 for widths 4 and 8, 10 for 16; 0 for any other width.
constexpr int GridPitch(int width)
{
    return width == 4 || width == 8 ? 20 : width == 16 ? 10 : 0;
}

constexpr std::optional<GridSquare> SquareOf(int width, int x, int y)
{
    switch (width) {
    case 4:
        return GridSquare{ 20 * x + 41, 20 * y + 1, 18 };
    case 8:
        return GridSquare{ 20 * x + 1, 20 * y + 1, 18 };
    case 16:
        return GridSquare{ 10 * x + 1, 10 * y + 1, 8 };
    default:
        return std::nullopt;
    }
}

constexpr std::optional<PreviewPixel> PreviewPixelOf(int width, int x, int y)
{
    switch (width) {
    case 4:
        return PreviewPixel{ x + 12, y + 11 };
    case 8:
        return PreviewPixel{ x + 10, y + 11 };
    case 16:
        return PreviewPixel{ x + 6, y + 7 };
    default:
        return std::nullopt;
    }
}

struct Cell
{
    int x;
    int y;
};

// The glyph cell under a position of the grid's drawing area, clamped into the glyph; positions
// outside the grid map to the nearest edge cell. Empty for a width that is none of 4, 8 and 16.
std::optional<Cell> MouseToCell(int width, int height, double x, double y);

} // namespace vesk
