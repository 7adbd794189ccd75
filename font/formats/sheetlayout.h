#pragma once

// What the formats that lay glyphs out by position (raw ROMs, PNG sheets, C arrays) share: a
// glyph's place is its code, so every code from the first to the last is written, and codes
// without a glyph come back as blank glyphs.
#include "fontformat.h"

namespace vesk {

// The highest code these formats write: beyond it a font is no longer a table of positions.
inline constexpr char32_t LastPositionCode = 0xFFFF;

// What they hold: any cell, positions up to LastPositionCode, full widths, no table.
inline constexpr FormatHolds PositionHolds{ .sizeFits = nullptr,
    .sizes = "",
    .lastCode = LastPositionCode,
    .advanceWidths = false,
    .unicodeTable = false,
    .meaning = CodeMeaning::GlyphIndex };

// The defined codes from `first` to LastPositionCode, for the writers.
inline std::vector<char32_t> PositionCodes(const BitmapFont &font)
{
    std::vector<char32_t> codes;
    for (const char32_t code : font.Codes()) {
        if (code > LastPositionCode)
            break;
        if (font.IsDefined(code))
            codes.push_back(code);
    }
    return codes;
}

// Reports the codes from `first` to `last` (the span a writer lays out) that have no glyph: they
// read back as blank glyphs.
inline void CheckGaps(const BitmapFont &font, char32_t first, char32_t last, WriteCheck &check)
{
    std::size_t defined = 0;
    for (const char32_t code : PositionCodes(font))
        defined += code >= first && code <= last;
    const std::size_t gaps = last - first + 1 - defined;
    if (gaps > 0)
        check.losses.push_back({ Loss::Kind::Codes, gaps,
            GroupedNumber(gaps) + (gaps == 1 ? " code" : " codes")
                + " without a glyph (they read back as blank glyphs)" });
}

} // namespace vesk
