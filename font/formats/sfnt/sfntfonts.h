#pragma once

// The fonts an sfnt file is written from, laid out by glyph id: the bitmap-only writer and the
// outline writer give the same glyphs the same ids, name the face the same way and check a
// write of several sizes the same way.

#include "bitmapfont.h"
#include "fontformat.h"
#include "sfntwrite.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vesk::sfnt {

// Glyph positions of a console font without a Unicode table go to the private use area.
inline constexpr char32_t PositionBase = 0xF000;
inline constexpr char32_t LastPosition = 0xF8FF - PositionBase;
// The property a version is kept in, as no X11 property holds one.
inline constexpr std::string_view VersionProperty = "FONT_VERSION";

// One glyph of one size as the tables store it.
struct SizedGlyph
{
    std::span<const std::uint8_t> bytes; // the font's rows; empty for .notdef
    int advance = 0;
    // The ink's box in the cell, x0 <= x < x1 and y0 <= y < y1 from the top; empty when blank.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool present = false; // the size has this glyph
    bool Blank() const { return x1 <= x0; }
};

// One font of the file: its cell and its glyphs by glyph id.
struct SizedFont
{
    int width = 0, height = 0, ascent = 0;
    std::vector<SizedGlyph> glyphs;
};

// The fonts' glyphs by glyph id: .notdef (every size has it, blank and as wide as the cell),
// then the union of their characters in Unicode order.
struct GlyphSet
{
    std::vector<char32_t> codes; // by glyph id; codes[0] is not mapped
    std::vector<SizedFont> sizes; // in the order the fonts were given
};

// Row y of the glyph with its leftmost pixel in the top bit, pixels right of the cell clear.
std::uint64_t RowBits(const SizedGlyph &g, int width, int y);

// The glyphs of the fonts (the first is the font written, the others more sizes of it); a
// refusal when they need more glyph ids than an sfnt has.
Result<GlyphSet> CollectGlyphs(std::span<const BitmapFont *const> fonts, std::string_view format);

// The shared tables' description of the face: the em is the first font's cell height times
// UnitsPerPixel, the names come from its properties (else
// the file's name), the metrics of each glyph from the first size that has it. With
// `boxesOfFirst`, glyphs the first font lacks count as blank (an outline font draws the first
// font alone).
Face FaceFor(const GlyphSet &set, const BitmapFont &font, const WriteOptions &options,
    bool boxesOfFirst = false);

// Font units a pixel of the first font takes in FaceFor's em: a power of two making the em at
// least 1,024 units, and smaller where a cell far wider than high would pass 16,384.
int UnitsPerPixel(int width, int height);

// The fonts WriteOptions::strikes adds: each another size of the font, none of the font's height
// or of another's, whose codes mean what the font's do. Its refusal or what each would lose.
void CheckStrikes(const BitmapFont &font, const WriteOptions &options, const FontFormat &format,
    WriteCheck &check);

// Console positions without a table: their characters and the positions past the private use
// area.
void CheckPositions(const BitmapFont &font, WriteCheck &check);

// What an sfnt holds, bitmap-only or TrueType: any size, Unicode codes (a console font's table
// gives them), advances, and of the properties the names and what its own tables say.
FormatHolds Holds();

} // namespace vesk::sfnt
