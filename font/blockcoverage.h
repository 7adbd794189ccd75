#pragma once

#include "bitmapfont.h"

#include <string>
#include <vector>

namespace vesk {

// One Unicode block (ICU's block property) that a font's characters reach, and how much of it
// the font covers.
struct BlockCoverage
{
    int block = 0; // ICU's UBlockCode
    std::string name; // "Latin Extended-A"
    char32_t first = 0;
    char32_t last = 0;
    int assigned = 0; // characters of the block with a Unicode meaning
    int covered = 0; // of those, the ones the font has a glyph for
    char32_t firstCode = 0; // the font's first code whose character lies in the block

    friend bool operator==(const BlockCoverage &, const BlockCoverage &) = default;
};

// The blocks the characters of the font's glyphs fall in, in code order: Unicode code points,
// the characters of Windows-1252 bytes, or those of a glyph-position font's Unicode table.
// Characters outside every block are left out.
std::vector<BlockCoverage> BlockCoverageOf(const BitmapFont &font);

// A block's name as Unicode writes it, from ICU's long name: "Latin_Extended_A" is
// "Latin Extended-A", "Latin_1_Supplement" "Latin-1 Supplement".
std::string BlockDisplayName(int block);

} // namespace vesk
