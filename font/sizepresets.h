#pragma once

#include "pixeladdress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk {

// The first release's fonts: 256 Windows-1252 codes of at most 32 bytes each.
inline constexpr int CharCount = 256;
inline constexpr int MaxBytesPerChar = 32;

struct SizePreset
{
    std::uint8_t width;
    std::uint8_t height;
    std::uint8_t bytesPerChar;
    std::string_view statusText;
};

// Index 0, 1, 2: the three sizes of New, in the order of its menu, and the only sizes a .vkf
// file may declare.
inline constexpr std::array<SizePreset, 3> SizePresets{ {
    { 4, 8, 8, "Size: 4 x 8" },
    { 8, 8, 8, "Size: 8 x 8" },
    { 16, 16, 32, "Size: 16 x 16" },
} };

// The preset that matches a header, if any.
std::optional<int> PresetIndexOf(
    std::uint8_t width, std::uint8_t height, std::uint8_t bytesPerChar);

// Status text for a font width ("Size: 8 x 8"), empty for a width that is no preset.
std::string_view SizeStatusText(std::uint8_t width);

// The addressing rule for the three sizes; empty for a width that is none of 4, 8 and 16.
// Callers keep x and y inside the glyph.
constexpr std::optional<PixelAddress> AddressOf(int width, int x, int y)
{
    if (width != 4 && width != 8 && width != 16)
        return std::nullopt;
    return PixelAddressOf(width, x, y);
}

} // namespace vesk
