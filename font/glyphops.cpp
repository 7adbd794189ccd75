#include "glyphops.h"

#include "pixeladdress.h"

#include <array>
#include <cstddef>

namespace vesk {

namespace {

// A row is one 64-bit word, which bounds the cell.
constexpr int MaxSide = 64;

// A row as one word: pixel x in bit 63 - x, so the bytes of a row are its top bytes in order.
using Row = std::uint64_t;
using Rows = std::array<Row, MaxSide>;

bool ShapeIsValid(const GlyphShape &s)
{
    return s.width >= 1 && s.width <= MaxSide && s.height >= 1 && s.height <= MaxSide
        && s.advance >= 1 && s.advance <= s.width;
}

// The bits of the columns below the advance.
Row AdvanceMask(int advance) { return ~Row(0) << (64 - advance); }

Row Pixel(int x) { return Row(1) << (63 - x); }

Row ReverseBits(Row v)
{
    v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
    v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
    v = ((v >> 8) & 0x00FF00FF00FF00FFULL) | ((v & 0x00FF00FF00FF00FFULL) << 8);
    v = ((v >> 16) & 0x0000FFFF0000FFFFULL) | ((v & 0x0000FFFF0000FFFFULL) << 16);
    return (v >> 32) | (v << 32);
}

// The advance columns as a number whose lowest bit is the last column, moved by one with
// wrap-around, and put back in place.
Row RotateField(Row row, int advance, bool towardsLeft)
{
    const int drop = 64 - advance;
    const Row field = row >> drop;
    const Row fieldMask = advance == 64 ? ~Row(0) : (Row(1) << advance) - 1;
    const Row moved = towardsLeft ? ((field << 1) | (field >> (advance - 1)))
                                  : ((field >> 1) | ((field & 1) << (advance - 1)));
    return (moved & fieldMask) << drop;
}

} // namespace

bool CanTransform(GlyphTransform transform, const GlyphShape &shape)
{
    if (!ShapeIsValid(shape))
        return false;
    if (transform == GlyphTransform::RotateClockwise
        || transform == GlyphTransform::RotateAnticlockwise)
        return shape.advance == shape.height;
    return true;
}

bool TransformGlyph(
    std::span<std::uint8_t> bytes, const GlyphShape &shape, GlyphTransform transform)
{
    if (!CanTransform(transform, shape))
        return false;
    const int rowBytes = RowBytes(shape.width);
    const int h = shape.height;
    const int adv = shape.advance;
    if (bytes.size() != std::size_t(rowBytes) * std::size_t(h))
        return false;

    // Only the glyph's rows are ever read or written.
    Rows in;
    for (int y = 0; y < h; ++y) {
        Row r = 0;
        for (int i = 0; i < rowBytes; ++i)
            r |= Row(bytes[std::size_t(y * rowBytes + i)]) << (56 - 8 * i);
        in[std::size_t(y)] = r;
    }

    // Each case fills `out` for the advance columns only; the rest comes from `in` below.
    Rows out;
    switch (transform) {
    case GlyphTransform::Invert:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)] = ~in[std::size_t(y)];
        break;
    case GlyphTransform::FlipHorizontally:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)] = ReverseBits(in[std::size_t(y)] & AdvanceMask(adv)) << (64 - adv);
        break;
    case GlyphTransform::FlipVertically:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)] = in[std::size_t(h - 1 - y)];
        break;
    case GlyphTransform::RotateClockwise:
    case GlyphTransform::RotateAnticlockwise: {
        const bool clockwise = transform == GlyphTransform::RotateClockwise;
        const int n = adv;
        for (int y = 0; y < n; ++y) {
            Row r = 0;
            for (int x = 0; x < n; ++x) {
                // Clockwise, the left column read bottom up becomes the top row.
                const int sx = clockwise ? y : n - 1 - y;
                const int sy = clockwise ? n - 1 - x : x;
                if (in[std::size_t(sy)] & Pixel(sx))
                    r |= Pixel(x);
            }
            out[std::size_t(y)] = r;
        }
        break;
    }
    case GlyphTransform::ShiftUp:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)] = in[std::size_t((y + 1) % h)];
        break;
    case GlyphTransform::ShiftDown:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)] = in[std::size_t((y + h - 1) % h)];
        break;
    case GlyphTransform::ShiftLeft:
    case GlyphTransform::ShiftRight:
        for (int y = 0; y < h; ++y)
            out[std::size_t(y)]
                = RotateField(in[std::size_t(y)], adv, transform == GlyphTransform::ShiftLeft);
        break;
    }

    const Row keep = ~AdvanceMask(adv);
    for (int y = 0; y < h; ++y) {
        const Row r = (in[std::size_t(y)] & keep) | (out[std::size_t(y)] & ~keep);
        for (int i = 0; i < rowBytes; ++i)
            bytes[std::size_t(y * rowBytes + i)] = std::uint8_t(r >> (56 - 8 * i));
    }
    return true;
}

} // namespace vesk
