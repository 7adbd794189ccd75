#pragma once

#include <cstdint>
#include <optional>

namespace vesk {

// Geometry of the picker's 16 x 16 grid of character cells, kept apart from the window so the
// mapping and the navigation rules can be checked without widgets.

inline constexpr int PickerPitch = 19;
inline constexpr int PickerCells = 16;
// 16 cells and the closing grid line.
inline constexpr int PickerGridSize = PickerPitch * PickerCells + 1;
inline constexpr int PickerStatusHeight = 40;

struct PickerCell
{
    int x; // column, 0..15
    int y; // row, 0..15

    friend bool operator==(const PickerCell &, const PickerCell &) = default;
};

constexpr std::uint8_t CodeOfCell(int x, int y)
{
    return static_cast<std::uint8_t>(PickerCells * y + x);
}

constexpr PickerCell CellOfCode(std::uint8_t code)
{
    return PickerCell{ code % PickerCells, code / PickerCells };
}

// Top-left pixel of a glyph thumbnail inside its cell, by font width; empty for a width that is
// none of 4, 8 and 16.
constexpr std::optional<PickerCell> ThumbnailOrigin(int width)
{
    switch (width) {
    case 4:
        return PickerCell{ 8, 6 };
    case 8:
        return PickerCell{ 6, 6 };
    case 16:
        return PickerCell{ 2, 2 };
    default:
        return std::nullopt;
    }
}

// The cell under a position of the grid surface, taken to the nearest pixel; the closing grid
// line (and anything beyond) counts as the last cell.
PickerCell PickerCellAt(double x, double y);

// Where an arrow key (a virtual-key code) moves the highlight from (markX, markY); empty when
// the move is refused or the key is no arrow. Cell (0, 0) can never be reached.
std::optional<PickerCell> ArrowTarget(int keyCode, int markX, int markY);

} // namespace vesk
