#pragma once

// Bitmap strikes of 1-bit glyphs (`EBLC` and `EBDT`): one strike a size, each indexing the glyph
// ids its size has, at ppem = the size's cell height.

#include "sfntfonts.h"
#include "sfntwrite.h"

namespace vesk::sfnt {

struct StrikeTables
{
    Bytes eblc, ebdt;
};

// The sizes of the set as strikes, smallest first.
StrikeTables WriteStrikes(const GlyphSet &set);

} // namespace vesk::sfnt
