#pragma once

// The plain C array's options at work: which glyphs go out, how a glyph's pixels become bytes in
// each layout, and what an export will take in flash, for the writer, the reader and the export
// dialog alike.
#include "cexportoptions.h"
#include "fontformat.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr std::array<CByteLayout, 4> CByteLayouts{ CByteLayout::RowsMsb,
    CByteLayout::RowsLsb, CByteLayout::ColumnsMsb, CByteLayout::ColumnsLsb };

// "rows-msb", "rows-lsb", "columns-msb", "columns-lsb".
std::string_view LayoutName(CByteLayout layout);
std::optional<CByteLayout> LayoutByName(std::string_view name);
inline bool IsColumns(CByteLayout layout)
{
    return layout == CByteLayout::ColumnsMsb || layout == CByteLayout::ColumnsLsb;
}

// "0x20-0x7E,65,0xA0-0xFF": codes and spans of codes, hexadecimal with 0x or decimal. Nothing,
// with *problem saying why, when the text is not such a list.
std::optional<std::vector<CodeSpan>> ParseCodeRanges(std::string_view text, std::string *problem);

// The glyphs an export writes.
struct CExportSelection
{
    // Defined codes up to LastPositionCode, ascending: every one from the first to the last
    // without a subset (the writer fills gaps with blank glyphs), else those asked for.
    std::vector<char32_t> codes;
    // Characters of the text and codes of the ranges that have no glyph, ascending.
    std::u32string missingText;
    std::size_t missingCodes = 0;
};
CExportSelection SelectCExportCodes(const BitmapFont &font, const CExportOptions &options);

// The font cut down to the glyphs a subset asks for, with the options saying just their codes,
// so that checks count what is written; notes tell what was asked for but has no glyph. Nothing
// without a subset or when none of it has a glyph.
std::optional<BitmapFont> NarrowForCExport(
    const BitmapFont &font, WriteOptions &options, std::vector<std::string> &notes);

// Part of a cell, from its top left corner.
struct CellBox
{
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CellBox &, const CellBox &) = default;
};

// The smallest box holding every set pixel of a glyph (its bytes as the font keeps them); an
// empty box for a blank glyph.
CellBox InkBox(std::span<const std::uint8_t> glyph, int cellWidth, int cellHeight);

// Bytes a box of pixels takes in the layout: rows of ceil(width / 8) bytes, or columns of
// ceil(height / 8).
std::size_t LayoutBytes(CByteLayout layout, int width, int height);

// The box of the glyph (rows-msb bytes of a cell `cellWidth` wide) as bytes in the layout, into
// `out` of LayoutBytes. Bits outside the cell width are written only by rows-msb of a whole cell,
// which copies the glyph's bytes as they are.
void EncodeInLayout(std::span<const std::uint8_t> glyph, int cellWidth, int cellHeight, CellBox box,
    CByteLayout layout, std::uint8_t *out);
// The other way: bytes of a box in the layout drawn into a cell's rows-msb bytes (zeroed first).
void DecodeFromLayout(std::span<const std::uint8_t> bytes, CellBox box, int cellWidth,
    int cellHeight, CByteLayout layout, std::span<std::uint8_t> glyph);

// A glyph's bytes as the file lists them: a line a row or column, `indent` first, each byte as
// 0xNN and a comma, then the row or column drawn in a comment ('#' set, '.' clear; a column
// drawn top to bottom).
void AppendGlyphLines(std::string &text, std::span<const std::uint8_t> bytes, CellBox box,
    CByteLayout layout, std::string_view indent);
// The same into `out`, which has room for GlyphLinesSize; returns the end of what was written.
std::size_t GlyphLinesSize(CellBox box, CByteLayout layout, std::string_view indent);
char *WriteGlyphLines(char *out, std::span<const std::uint8_t> bytes, CellBox box,
    CByteLayout layout, std::string_view indent);

// What an export puts in flash, before it is written.
struct CExportSize
{
    std::size_t glyphs = 0;
    std::size_t glyphBytes = 0; // the array of glyphs
    std::size_t tableBytes = 0; // codes, widths, offsets and starts
};
CExportSize MeasureCExport(const BitmapFont &font, const CExportOptions &options);

// The first glyph written, as the file lists its bytes; empty when there is none.
std::string FirstGlyphText(const BitmapFont &font, const CExportOptions &options);

// The glyphs of an export in the order written and what tables go with them.
struct CExportLayout
{
    // Without a subset every code from the first glyph to the last, gaps included (they are
    // written blank); with one, the codes asked for that have a glyph.
    std::vector<char32_t> codes;
    bool oneRun = true; // codes[n] is codes[0] + n: no table of codes
    bool widths = false; // a proportional font: a table of advances
    // For each code, its glyph's place in the font (BitmapFont::GlyphAt), NoGlyph for a gap.
    std::vector<std::size_t> glyphs;
    static constexpr std::size_t NoGlyph = ~std::size_t(0);
};
CExportLayout LayOutCExport(const BitmapFont &font, const CExportOptions &options);

} // namespace vesk
