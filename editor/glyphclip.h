#pragma once

#include "bitmapfont.h"
#include "toolstroke.h"

#include <optional>

#include <cstdint>
#include <vector>

namespace vesk {

// The editor's own clipboard of whole glyphs: one glyph, or a range with every code in its place,
// so that a pasted range lines up as it was.
class GlyphClip
{
public:
    // Copies the glyphs of first..last; an undefined code is a blank glyph that Paste skips.
    void Copy(const BitmapFont &font, char32_t first, char32_t last);
    // Copies the pixels of the grid's selection, which Paste writes at the selection's top left.
    void CopyBlock(PixelBlock block);
    // The selection's pixels copied, rather than whole glyphs.
    const std::optional<PixelBlock> &Block() const { return m_block; }
    // Nothing to paste: a glyph copied from another font is never pasted into this one.
    void Empty() { m_filled = false; }
    bool Filled() const { return m_filled; }

    // The glyphs copied, BytesPerChar bytes each, one after another.
    const std::vector<std::uint8_t> &Bytes() const { return m_bytes; }
    // How many glyphs were copied; at least one place even before a copy.
    std::size_t Count() const { return std::max<std::size_t>(m_defined.size(), 1); }
    bool IsRange() const { return m_defined.size() > 1; }
    // The advance widths of the glyphs copied, as the system clipboard shows them.
    const std::vector<int> &Widths() const { return m_widths; }

    // The codes and bytes a Paste of the range at `at` writes: the defined glyphs copied, as far
    // as maxCode reaches.
    void RangeAt(char32_t at, char32_t maxCode, std::size_t bytesPerGlyph,
        std::vector<char32_t> &codes, std::vector<std::uint8_t> &glyphs) const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<bool> m_defined;
    std::vector<int> m_widths;
    std::optional<PixelBlock> m_block;
    bool m_filled = false;
};

} // namespace vesk
