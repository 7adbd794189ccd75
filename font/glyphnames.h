#pragma once

#include "bitmapfont.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// The Unicode name of a code point in the title case of CharNames ("Latin Small Letter A with
// Grave"). C0 controls and Delete get the Windows-1252 names, which are their Unicode aliases;
// other code points without a name get their kind and number in braces ("{Control U+0085}",
// "{Unassigned U+0378}", "{Private Use Area U+E000}").
std::string UnicodeCharName(char32_t code);

// The name shown for a code of the font: the glyph's own name when it has one (BDF names it),
// else by what its codes mean: Windows-1252 names exactly as CharNames (codes above 0xFF have
// none: "{undefined}"); Unicode names; for glyph positions the name of the first character of the
// glyph's Unicode table entry, else "Glyph 0x1A5". A glyph without a code and without a name is
// "{Unnamed glyph}".
std::string GlyphName(const BitmapFont &font, char32_t code);

// The longest name a glyph takes: what a BDF reader keeps of a STARTCHAR name.
inline constexpr std::size_t MaxGlyphNameLength = 64;

// Why a glyph cannot be given the name, or nothing: a name holds letters, digits, '.', '_' and
// '-' (ASCII, as BDF and PostScript name glyphs), at most MaxGlyphNameLength of them. An empty
// name is fine: the glyph is named by its code again.
std::optional<std::string> GlyphNameProblem(std::string_view name);

} // namespace vesk
