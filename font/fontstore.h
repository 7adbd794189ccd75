#pragma once

#include "pixeladdress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr int CharCount = 256;
inline constexpr int MaxBytesPerChar = 32;

using Glyph = std::array<std::uint8_t, MaxBytesPerChar>;

struct SizePreset
{
    std::uint8_t width;
    std::uint8_t height;
    std::uint8_t bytesPerChar;
    std::string_view statusText;
};

// Index 0, 1, 2: the three sizes a font can have, in the order of the New menu.
inline constexpr std::array<SizePreset, 3> SizePresets{ {
    { 4, 8, 8, "Size: 4 x 8" },
    { 8, 8, 8, "Size: 8 x 8" },
    { 16, 16, 32, "Size: 16 x 16" },
} };

// The preset that matches a header, if any: the only sizes a file may declare.
std::optional<int> PresetIndexOf(
    std::uint8_t width, std::uint8_t height, std::uint8_t bytesPerChar);

// Status text for a font width ("Size: 8 x 8"), empty for a width that is no preset.
std::string_view SizeStatusText(std::uint8_t width);

// The general addressing rule for the three sizes; empty for a width that is none of 4, 8 and
// 16. Callers keep x and y inside the glyph.
constexpr std::optional<PixelAddress> AddressOf(int width, int x, int y)
{
    if (width != 4 && width != 8 && width != 16)
        return std::nullopt;
    return PixelAddressOf(width, x, y);
}

// The font being edited: glyph bytes, which characters belong to the font, and the size.
// Plain data, so a file can be read into a separate store and adopted only when it succeeds.
struct FontStore
{
    std::array<Glyph, CharCount> FontData{};
    std::array<bool, CharCount> CharDefined{};
    std::uint8_t FontWidth = 0;
    std::uint8_t FontHeight = 0;
    std::uint8_t BytesPerChar = 0;

    // Undefines every character and zeroes every glyph byte; the size stays.
    void ResetFont();
    void ApplyPreset(int index);

    bool PixelIsSet(std::uint8_t code, int x, int y) const;
    // Sets or clears one pixel; returns whether the byte changed.
    bool WritePixel(std::uint8_t code, int x, int y, bool set);
    // Whole-glyph edits: all 32 bytes, whatever the size.
    void ClearGlyph(std::uint8_t code) { FontData[code].fill(0); }
    void SetGlyph(std::uint8_t code, const Glyph &glyph) { FontData[code] = glyph; }
    // True when no byte of the glyph's BytesPerChar bytes is non-zero.
    bool GlyphIsBlank(std::uint8_t code) const;

    friend bool operator==(const FontStore &, const FontStore &) = default;
};

} // namespace vesk
