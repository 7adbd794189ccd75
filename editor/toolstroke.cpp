/*
 * Turns strokes on the pixel grid into cells or row masks and paints them into a packed pixel
 * block. LineCells and RectangleCells only compute positions, which PaintCells writes through Set,
 * where cells outside the block drop out. A fill takes two steps: FillRegion reads the glyph as
 * one 64-bit mask a row, and PaintRegion writes the resulting masks back through Row and SetRow.
 * The functions share no state beyond the block passed to them.
 */
#include "toolstroke.h"

#include "pixeladdress.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vesk {

const char *ToolName(Tool tool)
{
    // The enum value is the index, so the names must stand in the order of Tool's enumerators. An
    // enumerator without a name here would yield a null pointer.
    static constexpr std::array<const char *, ToolCount> Names{ "Pencil", "Line", "Rectangle",
        "Filled Rectangle", "Fill", "Select" };
    return Names[static_cast<std::size_t>(tool)];
}

// Negative sizes become 0, which gives a block that contains no pixel.
PixelBlock::PixelBlock(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_bytes(static_cast<std::size_t>(GlyphByteCount(m_width, m_height)), 0)
{
}

PixelBlock::PixelBlock(int width, int height, std::span<const std::uint8_t> bytes)
    : PixelBlock(width, height)
{
    // Surplus bytes are ignored; bytes not supplied keep the 0 set by the delegated constructor.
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

// Neither Row nor SetRow checks y, unlike Get and Set: the caller keeps it within 0 to Height() -
// 1.
std::uint64_t PixelBlock::Row(int y) const
{
    const int rowBytes = std::min(RowBytes(m_width), 8);
    const std::uint8_t *p = m_bytes.data() + std::size_t(y * RowBytes(m_width));
    std::uint64_t bits = 0;
    // Byte 0 lands in bits 63 to 56, byte 1 in bits 55 to 48. Padding bits come along: in a block
    // 10 wide, bits 53 to 48 are no pixels, so FillRegion masks them off.
    for (int i = 0; i < rowBytes; ++i)
        bits |= std::uint64_t(p[i]) << (56 - 8 * i);
    return bits;
}

void PixelBlock::SetRow(int y, std::uint64_t bits)
{
    const int rowBytes = std::min(RowBytes(m_width), 8);
    std::uint8_t *p = m_bytes.data() + std::size_t(y * RowBytes(m_width));
    for (int i = 0; i < rowBytes; ++i) {
        // The bits past the block's width stay as they are.
        const int valid = std::min(m_width - 8 * i, 8);
        // For width 10 and i = 1, valid is 2: 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0 covers
        // the two leftmost pixels.
        const auto mask = static_cast<std::uint8_t>(0xFF00 >> valid);
        p[i] = static_cast<std::uint8_t>((p[i] & ~mask) | ((bits >> (56 - 8 * i)) & mask));
    }
}

PixelBlock PixelBlock::Copy(int x, int y, int width, int height) const
{
    PixelBlock block(width, height);
    // Get gives paper outside this block, so the rectangle may hang over its edges, with x or y
    // negative too.
    for (int row = 0; row < block.m_height; ++row)
        for (int col = 0; col < block.m_width; ++col)
            block.Set(col, row, Get(x + col, y + row));
    return block;
}

void PixelBlock::Stamp(const PixelBlock &block, int x, int y, int columns)
{
    for (int row = 0; row < block.m_height; ++row) {
        // Only the column limit is tested here; Set drops what falls outside the block.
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
    // A single point leaves early, because run would be 0 and the division below has 2 * run as
    // its divisor.
    if (dx == 0 && dy == 0)
        return { a };
    const bool steep = std::abs(dy) > std::abs(dx);
    // Walk the long axis from the end with the smaller coordinate; the other coordinate is
    // floor(exact + 1/2), in integers.
    Cell from = a;
    Cell to = b;
    // The swap makes run positive. It also means the cells come in ascending order along the long
    // axis, not always from a to b.
    if ((steep ? to.y < from.y : to.x < from.x))
        std::swap(from, to);
    const int run = steep ? to.y - from.y : to.x - from.x; // > 0
    const int rise = steep ? to.x - from.x : to.y - from.y;
    const int base = steep ? from.x : from.y;
    cells.reserve(static_cast<std::size_t>(run) + 1);
    for (int i = 0; i <= run; ++i) {
        // From (0, 0) to (2, 1), i = 1 gives FloorDiv(4, 4) = 1, so the exact half goes to the
        // larger coordinate. With a rise of -1 it is FloorDiv(0, 4) = 0, again the larger.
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
            // The scan visits each cell once, so the corners are not listed twice.
            if (filled || y == top || y == bottom || x == left || x == right)
                cells.push_back({ x, y });
        }
    }
    return cells;
}

namespace {

std::uint64_t Reversed(std::uint64_t x)
{
    // Swapping single bits, then pairs, then nibbles reverses the bits in each byte; the byte swap
    // then reverses the bytes, so bit 0 ends as bit 63.
    x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
    x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return __builtin_bswap64(x);
}

// The runs of `same` holding a bit of `seeds` (a subset of it). The carry of an addition runs
// through a run towards the high bits; the low side is the same walk on the bits reversed.
std::uint64_t RunsOf(std::uint64_t same, std::uint64_t seeds)
{
    // With m = 0110 and s = 0010 the sum is 1000, which differs from m in 1110, and masking leaves
    // the run 0110. With m = 0111 and s = 0101 the mask leaves 0011, so the seeds are put back at
    // the end.
    const auto towardsHigh
        = [](std::uint64_t m, std::uint64_t s) { return (((m + s) ^ m) & m) | s; };
    return towardsHigh(same, seeds) | Reversed(towardsHigh(Reversed(same), Reversed(seeds)));
}

} // namespace

std::vector<std::uint64_t> FillRegion(const PixelBlock &glyph, int columns, Cell start)
{
    const int width = std::min({ columns, glyph.Width(), 64 });
    const int height = glyph.Height();
    std::vector<std::uint64_t> region(static_cast<std::size_t>(height), 0);
    if (start.x < 0 || start.y < 0 || start.x >= width || start.y >= height)
        return region;
    // A row at a time: each row's pixels of the start's colour, and a stack of the rows whose
    // region grew, whose neighbours it may reach.
    const std::uint64_t inside = width == 64 ? ~0ULL : ~(~0ULL >> width);
    const std::uint64_t startBit = 1ULL << (63 - start.x);
    const bool ink = (glyph.Row(start.y) & startBit) != 0;
    std::vector<std::uint64_t> same(region.size());
    // Inverting a row for paper also sets its padding bits and the columns past the limit, so they
    // are masked off here.
    for (int y = 0; y < height; ++y)
        same[std::size_t(y)] = (ink ? glyph.Row(y) : ~glyph.Row(y)) & inside;
    std::vector<int> grown{ start.y };
    region[std::size_t(start.y)] = RunsOf(same[std::size_t(start.y)], startBit);
    while (!grown.empty()) {
        const int y = grown.back();
        grown.pop_back();
        for (const int next : { y - 1, y + 1 }) {
            if (next < 0 || next >= height)
                continue;
            const auto n = std::size_t(next);
            // Pixels of the start's colour directly above or below the region and not yet in it.
            // Each push follows a growth of at least one pixel, so the loop ends.
            const std::uint64_t seeds = region[std::size_t(y)] & same[n] & ~region[n];
            if (seeds == 0)
                continue;
            region[n] |= RunsOf(same[n], seeds);
            // A row can be pushed again when it grows later, as when the fill comes back up the
            // other arm of a U.
            grown.push_back(next);
        }
    }
    return region;
}

void PaintRegion(PixelBlock &glyph, std::span<const std::uint64_t> region, bool ink)
{
    for (int y = 0; y < glyph.Height() && std::size_t(y) < region.size(); ++y) {
        const std::uint64_t r = region[std::size_t(y)];
        if (r != 0)
            glyph.SetRow(y, ink ? glyph.Row(y) | r : glyph.Row(y) & ~r);
    }
}

void PaintCells(PixelBlock &glyph, std::span<const Cell> cells, bool ink, int columns)
{
    for (const Cell c : cells) {
        if (c.x < columns)
            glyph.Set(c.x, c.y, ink);
    }
}

} // namespace vesk
