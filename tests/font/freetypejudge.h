#pragma once

// FreeType as a judge of glyphs, for the tests that hold a font against FreeType's own drawing.
#include <ft2build.h>
#include FT_FREETYPE_H

// The glyph slot holds a 1-bit bitmap, or none at all (a blank glyph).
inline bool IsMonoBitmap(FT_GlyphSlot slot)
{
    return slot->format == FT_GLYPH_FORMAT_BITMAP
        && (slot->bitmap.rows == 0 || slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO);
}

// Calls ink(x, y) for each set pixel of the slot's 1-bit bitmap, placed by bitmap_left and
// bitmap_top: x to the right of the glyph origin, y down from the baseline (the row just above
// it is -1, the row just below it 0), so that in a cell of ascent A the pixel is in row A + y.
template <class Ink> void ForEachInk(FT_GlyphSlot slot, Ink &&ink)
{
    const FT_Bitmap &map = slot->bitmap;
    for (unsigned row = 0; row < map.rows; ++row) {
        const unsigned char *bits = map.buffer + std::ptrdiff_t(row) * map.pitch;
        for (unsigned col = 0; col < map.width; ++col) {
            if (bits[col / 8] & (0x80 >> (col % 8)))
                ink(slot->bitmap_left + int(col), int(row) - slot->bitmap_top);
        }
    }
}
