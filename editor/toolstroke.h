#pragma once

#include "gridgeometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The Tools menu: what a press, drag and release on the grid does.
enum class Tool { Pencil, Line, Rectangle, FilledRectangle, Fill, Select };
inline constexpr int ToolCount = static_cast<int>(Tool::Select) + 1;

// The tool's name as the menu, the status strip and the undo step show it.
const char *ToolName(Tool tool);

// A block of pixels packed as a glyph of its size: rows of ceil(width / 8) bytes, the leftmost
// pixel in the most significant bit. A glyph of the font is one, as is a selection's content.
class PixelBlock
{
public:
    PixelBlock() = default;
    PixelBlock(int width, int height);
    // The bytes of a glyph; shorter bytes (an undefined glyph) are paper.
    PixelBlock(int width, int height, std::span<const std::uint8_t> bytes);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    bool Get(int x, int y) const;
    // Outside the block, nothing happens.
    void Set(int x, int y, bool ink);
    // Row y's pixels, pixel x in bit 63 - x; only for blocks at most 64 pixels wide.
    std::uint64_t Row(int y) const;
    // Writes row y's pixels from bits laid out as Row gives them.
    void SetRow(int y, std::uint64_t bits);
    const std::vector<std::uint8_t> &Bytes() const { return m_bytes; }
    std::span<std::uint8_t> Data() { return m_bytes; }

    // The pixels of the rectangle at (x, y); those outside this block are paper.
    PixelBlock Copy(int x, int y, int width, int height) const;
    // Writes the block's pixels with their top left at (x, y), within the first `columns`
    // columns of this block.
    void Stamp(const PixelBlock &block, int x, int y, int columns);
    // Paper over the rectangle, within the first `columns` columns.
    void Clear(int x, int y, int width, int height, int columns);

    friend bool operator==(const PixelBlock &, const PixelBlock &) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_bytes;
};

// The pixels of the line from a to b, both ends included: one pixel per column at the row
// nearest the exact line (per row at the nearest column when it is steeper than 45 degrees),
// halves rounded down the screen (right), so a line drawn either way covers the same pixels.
std::vector<Cell> LineCells(Cell a, Cell b);
// The outline, or the whole box, with a and b as opposite corners, both included.
std::vector<Cell> RectangleCells(Cell a, Cell b, bool filled);
// The 4-connected region of pixels of the colour of `start`, within the first `columns` columns,
// one mask a row laid out as PixelBlock::Row gives them; all empty when start is outside. The
// glyph is at most 64 pixels wide.
std::vector<std::uint64_t> FillRegion(const PixelBlock &glyph, int columns, Cell start);
// Sets the region's pixels to ink or paper.
void PaintRegion(PixelBlock &glyph, std::span<const std::uint64_t> region, bool ink);

// Sets the cells to ink or paper, skipping those at or beyond `columns` or outside the block.
void PaintCells(PixelBlock &glyph, std::span<const Cell> cells, bool ink, int columns);

} // namespace vesk
