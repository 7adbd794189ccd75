#pragma once

// The choices a plain C array export offers embedded developers: the byte layout their display
// driver wants, only the characters the firmware uses, and glyphs cut to their ink.
#include <string>
#include <vector>

namespace vesk {

enum class CByteLayout {
    RowsMsb, // rows from the top, the leftmost pixel in the most significant bit
    RowsLsb, // the same, the leftmost pixel in the least significant bit
    ColumnsMsb, // columns from the left in pages of 8 rows, the topmost in the top bit
    ColumnsLsb, // the same, the topmost pixel of a page in the least significant bit
};

struct CodeSpan
{
    char32_t first = 0;
    char32_t last = 0;

    friend bool operator==(const CodeSpan &, const CodeSpan &) = default;
};

struct CExportOptions
{
    CByteLayout layout = CByteLayout::RowsMsb;
    // Only these characters (as the font's codes mean them) and codes; both empty: every code
    // from the first glyph to the last.
    std::u32string text{};
    std::vector<CodeSpan> ranges{};
    // Each glyph cut to its ink box, found through tables of offsets and starts.
    bool trim = false;

    bool Subset() const { return !text.empty() || !ranges.empty(); }
    // Any choice beyond the array the export has always written.
    bool Extended() const { return layout != CByteLayout::RowsMsb || Subset() || trim; }
    friend bool operator==(const CExportOptions &, const CExportOptions &) = default;
};

} // namespace vesk
