#pragma once

#include "bitmapfont.h"
#include "textrender.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vesk {

// A text drawn with a font at a scale, as the render command draws it, kept up to date glyph by
// glyph: an edit repaints the pixels it changed wherever its glyph stands in the text, and only
// an edit that moves characters (another advance width, a glyph defined) lays the text out again.
class SampleSheet
{
public:
    // Lays the whole text out and draws it.
    void Draw(const BitmapFont &font, const QString &text, int scale);

    // After PIXELS (glyph coordinates) of the glyph at CODE changed: repaints them and returns
    // the image rectangles painted, empty when the text does not use the glyph. When the change
    // moved characters, the text is drawn again and the one rectangle is the whole image.
    std::span<const QRect> GlyphChanged(const BitmapFont &font, char32_t code, const QRect &pixels);
    // The same for the whole glyphs of several codes.
    std::span<const QRect> GlyphsChanged(const BitmapFont &font, std::span<const char32_t> codes);

    // The text in RGB32, black on white; null when it draws nothing.
    const QImage &Image() const { return m_image; }
    const TextLayout &Layout() const { return m_layout; }
    const QString &Text() const { return m_text; }
    int Scale() const { return m_scale; }

    // The index in Layout().characters of the character drawn at a point of the image.
    std::optional<std::size_t> CharacterAt(QPoint point) const;
    // The font code of a character: the glyph that draws it, or would if it were defined;
    // nothing when the font has no code for it.
    std::optional<char32_t> CodeOf(std::size_t index) const { return m_codes[index]; }

private:
    // The characters whose code is CODE, by index.
    std::span<const std::pair<char32_t, std::size_t>> CharactersOf(char32_t code) const;
    // Whether the characters of CODE still take the boxes they were laid out in.
    bool KeepsItsPlace(const BitmapFont &font, char32_t code) const;
    // Repaints PIXELS of every character of CODE into the touched rectangles.
    void Repaint(const BitmapFont &font, char32_t code, const QRect &pixels);
    std::span<const QRect> DrawAgain(const BitmapFont &font);

    QString m_text;
    int m_scale = 1;
    int m_cellHeight = 0;
    TextLayout m_layout;
    QImage m_image;
    std::vector<std::optional<char32_t>> m_codes; // by character
    std::vector<std::pair<char32_t, std::size_t>> m_byCode; // (code, character), ascending
    std::vector<QRect> m_touched;
};

} // namespace vesk
