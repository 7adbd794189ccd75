/*
 * Reads and changes glyph bits in fixed arrays of bytes; AddressOf turns a pixel position and the
 * font width into a byte index and a mask, which both pixel methods use.
 */
#include "fontstore.h"

namespace vesk {

void FontStore::ResetFont()
{
    for (Glyph &g : FontData)
        g.fill(0);
    CharDefined.fill(false);
}

void FontStore::ApplyPreset(int index)
{
    const SizePreset &p = SizePresets.at(static_cast<std::size_t>(index));
    FontWidth = p.width;
    FontHeight = p.height;
    BytesPerChar = p.bytesPerChar;
}

bool FontStore::PixelIsSet(std::uint8_t code, int x, int y) const
{
    const auto a = AddressOf(FontWidth, x, y);
    // A position without an address, or one past the glyph's array, reads as unset.
    if (!a || a->byteIndex >= MaxBytesPerChar)
        return false;
    return (FontData[code][a->byteIndex] & a->mask) != 0;
}

bool FontStore::WritePixel(std::uint8_t code, int x, int y, bool set)
{
    const auto a = AddressOf(FontWidth, x, y);
    if (!a || a->byteIndex >= MaxBytesPerChar)
        return false;
    std::uint8_t &b = FontData[code][a->byteIndex];
    const std::uint8_t next = set ? (b | a->mask) : (b & static_cast<std::uint8_t>(~a->mask));
    // Setting mask 0x80 in a byte of 0xC0 gives 0xC0 again, so the call reports no change.
    if (next == b)
        return false;
    b = next;
    return true;
}

bool FontStore::GlyphIsBlank(std::uint8_t code) const
{
    const int n = BytesPerChar <= MaxBytesPerChar ? BytesPerChar : MaxBytesPerChar;
    for (int i = 0; i < n; ++i) {
        if (FontData[code][i] != 0)
            return false;
    }
    return true;
}

} // namespace vesk
