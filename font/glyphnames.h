#pragma once

#include "bitmapfont.h"

#include <string>

namespace vesk {

// The Unicode name of a code point in the title case of CharNames ("Latin Small Letter A with
// Grave"). C0 controls and Delete get the Windows-1252 names, which are their Unicode aliases;
// other code points without a name get their kind and number in braces ("{Control U+0085}",
// "{Unassigned U+0378}", "{Private Use Area U+E000}").
std::string UnicodeCharName(char32_t code);

// The name shown for a code of the font, by what its codes mean: Windows-1252 names exactly as
// CharNames (codes above 0xFF have none: "{undefined}"); Unicode names; for glyph positions the
// name of the first character of the glyph's Unicode table entry, else "Glyph 0x1A5".
std::string GlyphName(const BitmapFont &font, char32_t code);

} // namespace vesk
