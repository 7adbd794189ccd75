#pragma once

#include <cstdint>
#include <span>

namespace vesk {

enum class GlyphTransform {
    Invert,
    FlipHorizontally,
    FlipVertically,
    RotateClockwise,
    RotateAnticlockwise,
    ShiftUp,
    ShiftDown,
    ShiftLeft,
    ShiftRight,
};

// One glyph's layout: a cell of width x height pixels (1 to 64 each way), rows of
// ceil(width / 8) bytes with the leftmost pixel in the most significant bit, and the advance
// width (1 to width) that the transforms work within.
struct GlyphShape
{
    int width;
    int height;
    int advance;
};

// Whether the transform applies to a glyph of this shape. A rotation needs the glyph square
// within its advance (advance == height), since it turns the advance x height block in place.
bool CanTransform(GlyphTransform transform, const GlyphShape &shape);

// Transforms the glyph's bytes in place. Only columns below the advance change: the columns from
// the advance to the cell width and the padding bits beyond the width in a row's last byte keep
// exactly the values they had. Shifts wrap around. Returns false, leaving the bytes untouched,
// when CanTransform refuses or the bytes are not one glyph of the shape.
bool TransformGlyph(
    std::span<std::uint8_t> bytes, const GlyphShape &shape, GlyphTransform transform);

} // namespace vesk
