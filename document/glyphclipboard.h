#pragma once

#include <QImage>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Glyphs in the forms other programs take from the system clipboard and give to it: text art
// and images at one pixel a pixel. `glyphs` holds whole glyphs of a width x height cell one after
// the other, rows of ceil(width / 8) bytes, leftmost pixel in the most significant bit; several
// glyphs lie side by side. Only the cell is shown: padding bits beyond the width never are.

// `shown`, when given, holds how many columns of each glyph to show (its advance width, from 1 to
// the cell's width); a narrow glyph takes no more room than it draws in. Without it, every glyph
// shows the whole cell.

// Text art: '#' for ink, '.' for paper, one line a row, each ending in a newline.
QString TextArtOf(
    std::span<const std::uint8_t> glyphs, int width, int height, std::span<const int> shown = {});

// Black ink on white; a null image when there is no whole glyph.
QImage ImageOf(
    std::span<const std::uint8_t> glyphs, int width, int height, std::span<const int> shown = {});

// Whether text reads as text art: lines of printable characters where '#', 'X', '@' and '*' are
// ink and anything else is paper. Text with control characters (tabs too), with more than one
// kind of paper besides the space (prose), or with no ink and no '.' is not art.
bool IsTextArt(QStringView text);

// The glyph that text art makes of `glyph`: every pixel of the cell from the art, read from the
// top left, paper where the art is shorter or narrower, the rest of the art cropped. Padding bits
// keep their value. Empty when the text is no art or `glyph` is not one glyph of the cell.
std::optional<std::vector<std::uint8_t>> GlyphFromTextArt(
    QStringView text, std::span<const std::uint8_t> glyph, int width, int height);

// The same from an image of any format: a pixel is ink when it is darker than mid grey once laid
// over white, so transparent pixels are paper. Empty for a null image or a wrong `glyph`.
std::optional<std::vector<std::uint8_t>> GlyphFromImage(
    const QImage &image, std::span<const std::uint8_t> glyph, int width, int height);

} // namespace vesk
