/*
 * Turns text into a black-on-white image in which each font pixel becomes a square of scale by
 * scale image pixels. The text is laid out into placed characters first; RenderLayout then sizes
 * an image from the layout, fills it with paper and draws the characters in order.
 * DrawCharacterPixels does the drawing and can also repaint just part of a character in an
 * existing image.
 */
#include "textrender.h"

#include <algorithm>

namespace vesk {

namespace {

// Paints columns [x0, x1) of rows [y0, y1) in ink or paper: the bits of a one-bit image (1 is
// ink), or the pixels of a 32-bit one.
void FillBox(QImage &image, int x0, int y0, int x1, int y1, bool ink)
{
    if (image.depth() == 32) {
        const QRgb colour = ink ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = y0; y < y1; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)) + x0, x1 - x0, colour);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = x0; x < x1; ++x) {
            // The leftmost pixel is the highest bit: x = 10 gives byte 1 and mask 0x20.
            const uchar mask = static_cast<uchar>(0x80 >> (x % 8));
            if (ink)
                line[x / 8] |= mask;
            else
                line[x / 8] &= static_cast<uchar>(~mask);
        }
    }
}

} // namespace

TextLayout LayOutText(const BitmapFont &font, const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    return LayOutText(font, std::u32string(characters.begin(), characters.end()));
}

QImage RenderText(const BitmapFont &font, const QString &text, int scale)
{
    return RenderLayout(font, LayOutText(font, text), scale);
}

QImage RenderLayout(
    const BitmapFont &font, const TextLayout &layout, int scale, QImage::Format format)
{
    const bool mono = format != QImage::Format_RGB32;
    if (layout.width == 0 || scale < 1)
        return {};
    // Widened before multiplying, so that a large scale cannot overflow int before the size is
    // checked.
    const qint64 width = qint64(layout.width) * scale;
    const qint64 height = qint64(layout.height) * scale;
    const qint64 lineBytes = mono ? (width + 7) / 8 : width * 4;
    if (!TextImageFits(width, height, lineBytes))
        return {};
    QImage image(int(width), int(height), mono ? QImage::Format_Mono : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (mono) {
        // Index 0 is paper, so filling with 0 starts the image white.
        image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        image.fill(0);
    } else {
        image.fill(qRgb(255, 255, 255));
    }
    for (const PlacedCharacter &placed : layout.characters)
        DrawCharacter(image, font, placed, scale);
    return image;
}

void DrawCharacter(QImage &image, const BitmapFont &font, const PlacedCharacter &placed, int scale)
{
    DrawCharacterPixels(image, font, placed, scale, QRect(0, 0, placed.width, font.Height()));
}

void DrawCharacterPixels(QImage &image, const BitmapFont &font, const PlacedCharacter &placed,
    int scale, const QRect &pixels)
{
    // The rectangle is in font pixels from the character's own corner, cut here to its cell.
    const QRect area = pixels & QRect(0, 0, placed.width, font.Height());
    if (area.isEmpty())
        return;
    const int left = placed.x * scale;
    const int top = placed.y * scale;
    // Paper goes first, so that ink from an earlier drawing does not stay. QRect's right and
    // bottom are inclusive, hence the + 1: with left 10 and scale 3, columns 2 to 4 fill 16 up to,
    // not including, 25.
    FillBox(image, left + area.left() * scale, top + area.top() * scale,
        left + (area.right() + 1) * scale, top + (area.bottom() + 1) * scale, false);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (CharacterInk(font, placed, x, y))
                FillBox(image, left + x * scale, top + y * scale, left + (x + 1) * scale,
                    top + (y + 1) * scale, true);
        }
    }
}

} // namespace vesk
