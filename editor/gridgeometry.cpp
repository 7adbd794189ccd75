#include "gridgeometry.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Nearest integer, halves to the even neighbour; far-off positions saturate.
long RoundHalfEven(double v)
{
    const double r = std::nearbyint(std::clamp(v, -1.0e9, 1.0e9));
    return static_cast<long>(r);
}

} // namespace

std::optional<Cell> MouseToCell(const GridLayout &grid, int columns, double x, double y)
{
    if (!grid.HasGrid())
        return std::nullopt;
    // Division towards zero, then the clamp: every point of a band maps to the edge column.
    const long cx = (RoundHalfEven(x) - grid.left) / grid.pitch;
    const long cy = (RoundHalfEven(y) - grid.top) / grid.pitch;
    const int lastColumn = std::clamp(columns, 1, grid.width) - 1;
    return Cell{ static_cast<int>(std::clamp<long>(cx, 0, lastColumn)),
        static_cast<int>(std::clamp<long>(cy, 0, grid.height - 1)) };
}

} // namespace vesk
