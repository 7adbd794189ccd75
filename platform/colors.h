#pragma once

#include <QRgb>

namespace vesk {

inline constexpr QRgb ColorBlack = 0xFF000000;
inline constexpr QRgb ColorWhite = 0xFFFFFFFF;
inline constexpr QRgb ColorLightGrey = 0xFFC0C0C0;
inline constexpr QRgb ColorGrey = 0xFF808080;
inline constexpr QRgb ColorRed = 0xFFFF0000;
// The baseline on the editing grid.
inline constexpr QRgb ColorBlue = 0xFF0000FF;
// The paper of the picker's selected cells: light blue, apart from every other colour drawn.
inline constexpr QRgb ColorSelection = 0xFF99CCFF;

// Colours passed between windows as plain numbers: 0x000000 black, 0xFFFFFF white.
inline constexpr QRgb FromColorNumber(unsigned number)
{
    return 0xFF000000u | (number & 0xFFFFFFu);
}

} // namespace vesk
