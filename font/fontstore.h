#pragma once

#include "sizepresets.h"

#include <array>
#include <cstdint>

namespace vesk {

using Glyph = std::array<std::uint8_t, MaxBytesPerChar>;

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
