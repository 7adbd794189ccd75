/*
 * Turns pointer positions, page turns and arrow keys into a target cell or code for the picker.
 * The functions keep no state and change nothing; an empty result tells the caller there is
 * nowhere to go.
 */
#include "pickergeometry.h"

#include "keys.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

int IndexAt(double v, int pitch)
{
    // Halves go to the even neighbour; far-off positions saturate before the conversion.
    const long pixel = static_cast<long>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
    // At pitch 19 the closing line, pixel 304, divides to 16 and is clamped to 15; negative
    // positions end at 0.
    return static_cast<int>(std::clamp<long>(pixel / pitch, 0, PickerCells - 1));
}

} // namespace

PickerCell PickerCellAt(double x, double y, int pitch)
{
    return PickerCell{ IndexAt(x, pitch), IndexAt(y, pitch) };
}

std::optional<char32_t> FirstOnAdjacentPage(const BitmapFont &font, char32_t code, int direction)
{
    const auto pageOf = [](char32_t c) { return c - c % PickerPageSize; };
    const char32_t page = pageOf(code);
    std::optional<char32_t> target;
    // Finding the nearest page depends on ascending codes, since going forward returns at the
    // first match.
    for (const char32_t c : font.Codes()) {
        if (!font.IsDefined(c))
            continue;
        const char32_t p = pageOf(c);
        // From page 0x200, codes 0x41, 0x141, 0x142 set the target to 0x41, then 0x141, which
        // 0x142 leaves alone.
        if (direction > 0 && p > page)
            return c;
        // Going back: the first defined code of the nearest lower page.
        if (direction < 0 && p < page && (!target || pageOf(*target) != p))
            target = c;
    }
    return direction < 0 ? target : std::nullopt;
}

std::optional<PickerCell> ArrowTarget(int keyCode, int markX, int markY, bool zeroBlocked)
{
    constexpr int last = PickerCells - 1;
    switch (keyCode) {
    case Vk::Up:
        // Only Up from (0, 1) and Left from (1, 0) could enter the blocked cell, so Down and Right
        // check just the edge.
        if (markY == 0 || (zeroBlocked && markX == 0 && markY == 1))
            return std::nullopt;
        return PickerCell{ markX, markY - 1 };
    case Vk::Down:
        if (markY == last)
            return std::nullopt;
        return PickerCell{ markX, markY + 1 };
    case Vk::Left:
        if (markX == 0 || (zeroBlocked && markX == 1 && markY == 0))
            return std::nullopt;
        return PickerCell{ markX - 1, markY };
    case Vk::Right:
        if (markX == last)
            return std::nullopt;
        return PickerCell{ markX + 1, markY };
    default:
        return std::nullopt;
    }
}

} // namespace vesk
