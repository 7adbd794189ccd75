#pragma once

#include "bitmapfont.h"
#include "fontstore.h"

#include <optional>

namespace vesk {

// The .vkf store as a general font: the same size (none for a store without one), Windows-1252
// codes, full advance widths; a defined character becomes a defined glyph, and an undefined one
// that holds bytes keeps them as a glyph that is not defined. Glyph bytes beyond BytesPerChar are
// not part of the font and are dropped.
BitmapFont FromFontStore(const FontStore &store);

// Back to the store, losing nothing; empty when the font holds what a store cannot: a size other
// than 4 x 8, 8 x 8 and 16 x 16, codes above 0xFF, advance widths below the cell width, or codes
// that are not Windows-1252. A font without a size gives a store without one.
std::optional<FontStore> ToFontStore(const BitmapFont &font);

} // namespace vesk
