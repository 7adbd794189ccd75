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
    // The pixels unpacked once: 1 ink, 0 paper, 2 reached.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = glyph.Get(x, y) ? 1 : 0;
    const std::uint8_t colour = pixels[std::size_t(start.y * width + start.x)];
    std::vector<int> stack{ start.y * width + start.x };
    pixels[std::size_t(stack.back())] = 2;
    cells.reserve(pixels.size());
    const auto visit = [&](int at) {
        if (pixels[std::size_t(at)] == colour) {
            pixels[std::size_t(at)] = 2;
            stack.push_back(at);
        }
    };
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % width;
        const int y = at / width;
        cells.push_back({ x, y });
        if (x > 0)
            visit(at - 1);
        if (x + 1 < width)
            visit(at + 1);
        if (y > 0)
            visit(at - width);
        if (y + 1 < height)
            visit(at + width);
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
