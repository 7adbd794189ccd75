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

std::optional<Cell> MouseToCell(int width, int height, double x, double y)
{
    const long px = RoundHalfEven(x);
    const long py = RoundHalfEven(y);
    long cx = 0;
    long cy = 0;
    switch (width) {
    case 4:
        cx = px / 20 - 2;
        cy = py / 20;
        break;
    case 8:
        cx = px / 20;
        cy = py / 20;
        break;
    case 16:
        cx = px / 10;
        cy = py / 10;
        break;
    default:
        return std::nullopt;
    }
    return Cell{ static_cast<int>(std::clamp<long>(cx, 0, width - 1)),
                 static_cast<int>(std::clamp<long>(cy, 0, std::max(height, 1) - 1)) };
}

} // namespace vesk
