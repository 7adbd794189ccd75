/*
 * Draws a text with a bitmap font and keeps the image current as glyphs change. Draw lays the text
 * out and builds an index from code to characters, sorted so that CharactersOf can search it. A
 * change first asks KeepsItsPlace whether the old boxes still hold: if so, Repaint touches just
 * the changed pixels of each character, otherwise DrawAgain starts over. Draw must come before the
 * change calls, which rely on its layout, scale and image.
 */
#include "samplesheet.h"

#include "charmap.h"

#include <algorithm>

namespace vesk {

void SampleSheet::Draw(const BitmapFont &font, const QString &text, int scale)
{
    m_text = text;
    m_scale = scale;
    m_cellHeight = font.Height();
    m_layout = LayOutText(font, text);
    m_codes.clear();
    m_byCode.clear();
    m_codes.reserve(m_layout.characters.size());
    // The map is made only for characters without a glyph: a font with a large Unicode table
    // takes a while to turn it around.
    std::optional<CharacterMap> map;
    for (std::size_t i = 0; i < m_layout.characters.size(); ++i) {
        const PlacedCharacter &placed = m_layout.characters[i];
        std::optional<char32_t> code = placed.code;
        if (!code) {
            if (!map)
                map.emplace(font);
            // A character without a glyph still gets its code here, so that defining the glyph
            // later finds the characters waiting for it.
            code = map->CodeOf(placed.character);
        }
        m_codes.push_back(code);
        if (code)
            m_byCode.emplace_back(*code, i);
    }
    // Sorted by code and then by index; CharactersOf needs the characters of one code side by
    // side.
    std::sort(m_byCode.begin(), m_byCode.end());
    m_image = RenderLayout(font, m_layout, scale, QImage::Format_RGB32);
}

std::span<const std::pair<char32_t, std::size_t>> SampleSheet::CharactersOf(char32_t code) const
{
    // Index 0 is the lowest partner a code can have, so the search lands on its first character.
    // With (65, 0), (65, 4), (66, 1), code 65 gives the first two pairs.
    const auto first = std::lower_bound(
        m_byCode.begin(), m_byCode.end(), std::pair<char32_t, std::size_t>(code, 0));
    auto last = first;
    while (last != m_byCode.end() && last->first == code)
        ++last;
    return { first, last };
}

bool SampleSheet::KeepsItsPlace(const BitmapFont &font, char32_t code) const
{
    const auto characters = CharactersOf(code);
    // A code the text does not use moves nothing, and Repaint then finds nothing to paint.
    if (characters.empty())
        return true;
    // All characters of a code were placed alike; the first tells for them all.
    const PlacedCharacter &placed = m_layout.characters[characters.front().second];
    const bool defined = font.IsDefined(code);
    // An undefined character was placed without a code and must still have the font's width; a
    // defined one must still have its own advance.
    return placed.code.has_value() == defined
        && placed.width == (defined ? font.Advance(code) : font.Width())
        && font.Height() == m_cellHeight;
}

void SampleSheet::Repaint(const BitmapFont &font, char32_t code, const QRect &pixels)
{
    const int s = m_scale;
    for (const auto &[ignored, index] : CharactersOf(code)) {
        const PlacedCharacter &placed = m_layout.characters[index];
        // The change is in glyph coordinates and may reach past the character's box, so it is
        // clipped to it.
        const QRect area = pixels & QRect(0, 0, placed.width, font.Height());
        if (area.isEmpty())
            continue;
        DrawCharacterPixels(m_image, font, placed, s, area);
        // From glyph to image coordinates: a character at x 16 with a change from column 3 gives
        // (16 + 3) * 2 = 38 at scale 2.
        m_touched.emplace_back((placed.x + area.x()) * s, (placed.y + area.y()) * s,
            area.width() * s, area.height() * s);
    }
}

std::span<const QRect> SampleSheet::DrawAgain(const BitmapFont &font)
{
    Draw(font, m_text, m_scale);
    m_touched.assign(1, m_image.rect());
    return m_touched;
}

std::span<const QRect> SampleSheet::GlyphChanged(
    const BitmapFont &font, char32_t code, const QRect &pixels)
{
    m_touched.clear();
    if (!KeepsItsPlace(font, code))
        return DrawAgain(font);
    Repaint(font, code, pixels);
    // The span points into m_touched and holds until the next change call refills it.
    return m_touched;
}

std::span<const QRect> SampleSheet::GlyphsChanged(
    const BitmapFont &font, std::span<const char32_t> codes)
{
    m_touched.clear();
    // Every code is tested before the first is painted, since one moved character makes the old
    // layout useless for the rest.
    if (!std::all_of(
            codes.begin(), codes.end(), [&](char32_t code) { return KeepsItsPlace(font, code); }))
        return DrawAgain(font);
    const QRect whole(0, 0, font.Width(), font.Height());
    for (const char32_t code : codes)
        Repaint(font, code, whole);
    return m_touched;
}

std::optional<std::size_t> SampleSheet::CharacterAt(QPoint point) const
{
    if (!m_image.rect().contains(point))
        return std::nullopt;
    // Inside the image the coordinates are not negative, so the division rounds down: at scale 3,
    // points 0 to 2 belong to pixel 0.
    const int x = point.x() / m_scale;
    const int y = point.y() / m_scale;
    for (std::size_t i = 0; i < m_layout.characters.size(); ++i) {
        const PlacedCharacter &p = m_layout.characters[i];
        if (y >= p.y && y < p.y + m_cellHeight && x >= p.x && x < p.x + p.width)
            return i;
    }
    return std::nullopt;
}

} // namespace vesk
