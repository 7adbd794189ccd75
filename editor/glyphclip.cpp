/*
 * Holds copied glyphs as one run of equally sized byte slots, with a parallel flag for whether
 * each code was defined. Copy or CopyBlock replaces the contents, and RangeAt maps the slots to
 * new codes.
 */
#include "glyphclip.h"

#include <algorithm>

namespace vesk {

// Needs first <= last, since the slot count is an unsigned difference.
void GlyphClip::Copy(const BitmapFont &font, char32_t first, char32_t last)
{
    const auto n = std::size_t(font.BytesPerChar());
    m_block.reset();
    m_bytes.assign((last - first + 1) * n, 0);
    m_defined.clear();
    m_widths.clear();
    for (char32_t code = first; code <= last; ++code) {
        const bool defined = font.IsDefined(code);
        m_widths.push_back(defined ? font.Advance(code) : font.Width());
        const std::span<const std::uint8_t> glyph = font.GlyphBytes(code);
        if (defined)
            std::copy_n(glyph.begin(), std::min(n, glyph.size()),
                m_bytes.begin() + std::ptrdiff_t((code - first) * n));
        m_defined.push_back(defined);
    }
    m_filled = true;
}

void GlyphClip::CopyBlock(PixelBlock block)
{
    // The bytes and width are read before the block is moved from.
    m_bytes = block.Bytes();
    m_defined.assign(1, true);
    m_widths.assign(1, block.Width());
    m_block = std::move(block);
    m_filled = true;
}

void GlyphClip::RangeAt(char32_t at, char32_t maxCode, std::size_t bytesPerGlyph,
    std::vector<char32_t> &codes, std::vector<std::uint8_t> &glyphs) const
{
    for (std::size_t i = 0; i < m_defined.size(); ++i) {
        const char32_t code = at + char32_t(i);
        if (code > maxCode)
            break;
        // A gap still uses up its code: 0x41..0x43 without 0x42, pasted at 0x61, gives 0x61 and
        // 0x63.
        if (!m_defined[i])
            continue;
        codes.push_back(code);
        const auto glyph = m_bytes.begin() + std::ptrdiff_t(i * bytesPerGlyph);
        glyphs.insert(glyphs.end(), glyph, glyph + std::ptrdiff_t(bytesPerGlyph));
    }
}

} // namespace vesk
