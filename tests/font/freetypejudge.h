#pragma once

// FreeType as the judge of the fonts we write: a glyph it loaded held against the glyph of the
// font it came from. For the tests that link FreeType.
#include "bitmapfont.h"
#include "fontformat.h"
#include "toolrun.h"

#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

inline QString Describe(const ToolRun &r)
{
    return QString("exit %1, stderr: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err));
}

inline vesk::Result<vesk::BitmapFont> ReadPath(const QString &path)
{
    auto bytes = vesk::ReadFileBytes(path.toStdString());
    if (!bytes)
        return bytes.Error();
    return vesk::DecodeFont(*bytes, path.toStdString());
}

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

struct SlotVerdict
{
    bool advanceDiffers = false;
    bool glyphDiffers = false;
    QString fault; // the first difference, empty when none
};

// The glyph FreeType loaded into `slot` against glyph `code` of the font: its advance, and its
// ink placed by bitmap_left and bitmap_top from the origin on the baseline, the font's ascent
// below the cell's top. With `clipAtAdvance` the font's ink right of the advance is not looked
// for, as in formats that keep a glyph as wide as its advance.
inline SlotVerdict CompareSlot(
    FT_GlyphSlot slot, const vesk::BitmapFont &font, char32_t code, bool clipAtAdvance = false)
{
    SlotVerdict v;
    const int advance = font.Advance(code);
    if (slot->advance.x != advance * 64) {
        v.advanceDiffers = true;
        v.fault = QString(" advances %1/64, not %2").arg(slot->advance.x).arg(advance);
    }
    if (!IsMonoBitmap(slot)) {
        v.glyphDiffers = true;
        v.fault = " is not a 1-bit bitmap";
        return v;
    }
    const int width = font.Width(), height = font.Height(), ascent = font.Ascent();
    std::vector<std::uint8_t> cell(std::size_t(width * height), 0);
    bool outside = false;
    ForEachInk(slot, [&](int x, int dy) {
        const int y = ascent + dy;
        if (x < 0 || y < 0 || x >= width || y >= height)
            outside = true;
        else
            cell[std::size_t(y * width + x)] = 1;
    });
    bool same = !outside;
    for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width && same; ++x) {
            const bool expected = font.PixelIsSet(code, x, y) && (!clipAtAdvance || x < advance);
            same = bool(cell[std::size_t(y * width + x)]) == expected;
        }
    }
    if (!same) {
        v.glyphDiffers = true;
        v.fault = " is drawn differently";
    }
    return v;
}
