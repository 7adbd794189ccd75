#include "toolstroke.h"

#include "pixeladdress.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vesk {

const char *ToolName(Tool tool)
{
    static constexpr std::array<const char *, ToolCount> Names{ "Pencil", "Line", "Rectangle",
        "Filled Rectangle", "Fill", "Select" };
    return Names[static_cast<std::size_t>(tool)];
}

PixelBlock::PixelBlock(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_bytes(static_cast<std::size_t>(GlyphByteCount(m_width, m_height)), 0)
{
}

PixelBlock::PixelBlock(int width, int height, std::span<const std::uint8_t> bytes)
    : PixelBlock(width, height)
{
    std::copy_n(bytes.begin(), std::min(bytes.size(), m_bytes.size()), m_bytes.begin());
}

bool PixelBlock::Get(int x, int y) const
{
    if (!Contains(x, y))
        return false;
    const PixelAddress a = PixelAddressOf(m_width, x, y);
    return (m_bytes[static_cast<std::size_t>(a.byteIndex)] & a.mask) != 0;
}

void PixelBlock::Set(int x, int y, bool ink)
{
    if (!Contains(x, y))
        return;
    const PixelAddress a = PixelAddressOf(m_width, x, y);
    std::uint8_t &byte = m_bytes[static_cast<std::size_t>(a.byteIndex)];
    byte = ink ? std::uint8_t(byte | a.mask) : std::uint8_t(byte & ~a.mask);
}

PixelBlock PixelBlock::Copy(int x, int y, int width, int height) const
{
    PixelBlock block(width, height);
    for (int row = 0; row < block.m_height; ++row)
        for (int col = 0; col < block.m_width; ++col)
            block.Set(col, row, Get(x + col, y + row));
    return block;
}

void PixelBlock::Stamp(const PixelBlock &block, int x, int y, int columns)
{
    for (int row = 0; row < block.m_height; ++row) {
        for (int col = 0; col < block.m_width; ++col) {
            if (x + col < columns)
                Set(x + col, y + row, block.Get(col, row));
        }
    }
}

void PixelBlock::Clear(int x, int y, int width, int height, int columns)
{
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < std::min(x + width, columns); ++col)
            Set(col, row, false);
}

namespace {

// floor(n / d) for d > 0.
int FloorDiv(int n, int d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

} // namespace

std::vector<Cell> LineCells(Cell a, Cell b)
{
    std::vector<Cell> cells;
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return { a };
    const bool steep = std::abs(dy) > std::abs(dx);
    // Walk the long axis from the end with the smaller coordinate; the other coordinate is
    // floor(exact + 1/2), in integers.
    Cell from = a;
    Cell to = b;
    if ((steep ? to.y < from.y : to.x < from.x))
        std::swap(from, to);
    const int run = steep ? to.y - from.y : to.x - from.x; // > 0
    const int rise = steep ? to.x - from.x : to.y - from.y;
    const int base = steep ? from.x : from.y;
    cells.reserve(static_cast<std::size_t>(run) + 1);
    for (int i = 0; i <= run; ++i) {
        const int other = base + FloorDiv(2 * i * rise + run, 2 * run);
        cells.push_back(steep ? Cell{ other, from.y + i } : Cell{ from.x + i, other });
    }
    return cells;
}

std::vector<Cell> RectangleCells(Cell a, Cell b, bool filled)
{
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int bottom = std::max(a.y, b.y);
    std::vector<Cell> cells;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (filled || y == top || y == bottom || x == left || x == right)
                cells.push_back({ x, y });
        }
    }
    return cells;
}

std::vector<Cell> FillCells(const PixelBlock &glyph, int columns, Cell start)
{
    const int width = std::min(columns, glyph.Width());
    const int height = glyph.Height();
    std::vector<Cell> cells;
    if (start.x < 0 || start.y < 0 || start.x >= width || start.y >= height)
        return cells;
    const bool colour = glyph.Get(start.x, start.y);
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width * height), 0);
    std::vector<Cell> stack{ start };
    seen[static_cast<std::size_t>(start.y * width + start.x)] = 1;
    while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();
        cells.push_back(c);
        const std::array<Cell, 4> next{ { { c.x - 1, c.y }, { c.x + 1, c.y }, { c.x, c.y - 1 },
            { c.x, c.y + 1 } } };
        for (const Cell n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height)
                continue;
            std::uint8_t &mark = seen[static_cast<std::size_t>(n.y * width + n.x)];
            if (mark || glyph.Get(n.x, n.y) != colour)
                continue;
            mark = 1;
            stack.push_back(n);
        }
    }
    return cells;
}

void PaintCells(PixelBlock &glyph, std::span<const Cell> cells, bool ink, int columns)
{
    for (const Cell c : cells) {
        if (c.x < columns)
            glyph.Set(c.x, c.y, ink);
    }
}

} // namespace vesk
