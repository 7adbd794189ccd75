#pragma once

#include "bitmapfont.h"

#include <algorithm>
#include <optional>

namespace vesk {

// Geometry of the picker's 16 x 16 grid of character cells, kept apart from the window so the
// mapping and the navigation rules can be checked without widgets.

inline constexpr int PickerPitch = 19;
inline constexpr int PickerCells = 16;
inline constexpr int PickerPageSize = PickerCells * PickerCells;
inline constexpr int PickerStatusHeight = 40;
// Inside a cell, from its grid line: the selection ring one pixel in, the paper under a glyph
// or cross two pixels in.
inline constexpr int PickerRingInset = 1;
inline constexpr int PickerPaperInset = 2;

struct PickerCell
{
    int x; // column, 0..15
    int y; // row, 0..15

    friend bool operator==(const PickerCell &, const PickerCell &) = default;
};

// The cells for a glyph cell: 19 pixels apart up to 16 x 16 glyphs, wider for larger ones so
// that a glyph and its highlight ring always fit; the glyph is centred in the cell's inside.
struct PickerLayout
{
    int pitch = PickerPitch;
    int originX = 2; // top-left glyph pixel inside a cell
    int originY = 2;

    // The cells and the closing grid line.
    constexpr int GridSize() const { return pitch * PickerCells + 1; }
    constexpr int CellLeft(int column) const { return pitch * column; }
    constexpr int CellTop(int row) const { return pitch * row; }
};

constexpr PickerLayout PickerLayoutOf(int width, int height)
{
    PickerLayout p;
    const int side = width > height ? width : height;
    p.pitch = side + 3 > PickerPitch ? side + 3 : PickerPitch;
    const int inside = p.pitch - 3;
    p.originX = 2 + (inside - width) / 2;
    p.originY = 2 + (inside - height) / 2;
    return p;
}

// Contiguous codes from where a selection started to where it was extended, in either order,
// both included.
struct CodeRange
{
    char32_t anchor;
    char32_t end;

    constexpr char32_t First() const { return std::min(anchor, end); }
    constexpr char32_t Last() const { return std::max(anchor, end); }
    constexpr bool Contains(char32_t code) const { return code >= First() && code <= Last(); }

    friend bool operator==(const CodeRange &, const CodeRange &) = default;
};

// The position of a code within its page of 256, and back.
constexpr int OffsetOfCell(int x, int y) { return PickerCells * y + x; }

constexpr PickerCell CellOfOffset(int offset)
{
    return PickerCell{ offset % PickerCells, offset / PickerCells };
}

// The first defined code of the nearest page of 256 after (direction 1) or before (-1) the
// page that holds `code`; empty when there is none.
std::optional<char32_t> FirstOnAdjacentPage(const BitmapFont &font, char32_t code, int direction);

// The cell under a position of the grid surface, taken to the nearest pixel; the closing grid
// line (and anything beyond) counts as the last cell.
PickerCell PickerCellAt(double x, double y, int pitch = PickerPitch);

// Where an arrow key (a virtual-key code) moves the highlight from (markX, markY); empty when
// the move is refused or the key is no arrow. With zeroBlocked, cell (0, 0) can never be
// reached.
std::optional<PickerCell> ArrowTarget(int keyCode, int markX, int markY, bool zeroBlocked = true);

} // namespace vesk
