#pragma once

// What the two X11 formats share. A PCF is what bdftopcf makes of a BDF, so both writers lay the
// font out the same way: the cell around the glyph origin, the properties, the font's name and
// each glyph's metrics, as the BDF writer has always written them.

#include "fontformat.h"

#include <string>
#include <string_view>
#include <vector>

namespace vesk::xfont {

// What the codes stand for, by the font's character set: Unicode for ISO 10646 and for
// ISO 8859-1 (whose codes are the first 256 code points), and for a font that names none, as
// most fonts made today are Unicode; Windows-1252 for microsoft-cp1252; any other set keeps its
// codes as positions of its own.
CodeMeaning MeaningOf(const std::vector<FontProperty> &properties);

// The first property of that name, or null.
const FontProperty *FindProperty(
    const std::vector<FontProperty> &properties, std::string_view name);

// Where the cell lies around the glyph origin when written.
struct Placement
{
    // The cell as read: the same size, and the baseline where it was.
    bool sameCell = false;
    int xOffset = 0; // the cell's lower left corner from the origin
    int yOffset = 0;
    int size[3] = {}; // point size and resolutions (the BDF SIZE line)
};
Placement PlaceCell(const BitmapFont &font);

// The font as a writer of either format puts it down.
struct Layout
{
    Placement cell;
    std::string fontName; // the font's own one-line name, or an XLFD name made for it
    std::vector<FontProperty> properties;
    struct Glyph
    {
        std::size_t index; // in the font
        const GlyphInfo *info; // null when the glyph has none
        bool asRead; // its pixels and advance are as read, with a box
    };
    std::vector<Glyph> glyphs; // the defined ones, by code
};
// `formatName` is the place of a refusal ("BDF").
Result<Layout> LayOut(const BitmapFont &font, std::string_view formatName);

// The SWIDTH of a glyph that lacks one, from its DWIDTH and the font's size.
long long ScalableWidth(long long deviceWidth, const int size[3]);

// A name a glyph can be written under in both formats: one word of printable ASCII.
bool IsGlyphName(std::string_view name);
// Writes the name a glyph without one gets ("uni0041", "u1F600", "char65") at p; returns the end
// (at most 16 characters).
char *PutGlyphName(char *p, CodeMeaning meaning, char32_t code);

// A string that can stand on a line of its own: not empty, no line break, no blanks around it.
bool IsOneLine(std::string_view s);

} // namespace vesk::xfont
