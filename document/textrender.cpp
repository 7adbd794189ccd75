#include "textrender.h"

#include "charmap.h"

namespace vesk {

namespace {

// Sets the bits of columns [x0, x1) in rows [y0, y1) of a one-bit image to `ink`.
void FillBox(QImage &image, int x0, int y0, int x1, int y1, bool ink)
{
    for (int y = y0; y < y1; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = x0; x < x1; ++x) {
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
    TextLayout layout;
    if (!font.HasSize())
        return layout;
    const CharacterMap map(font);
    int x = 0;
    int y = 0;
    layout.height = font.Height();
    for (const char32_t ch : text.toUcs4()) {
        if (ch == U'\n') {
            x = 0;
            y += font.Height();
            layout.height += font.Height();
            continue;
        }
        std::optional<char32_t> code = map.CodeOf(ch);
        if (code && !font.IsDefined(*code))
            code.reset();
        const int width = code ? font.Advance(*code) : font.Width();
        layout.characters.push_back({ ch, code, x, y, width });
        x += width;
        layout.width = std::max(layout.width, x);
    }
    return layout;
}

QImage RenderText(const BitmapFont &font, const QString &text, int scale)
{
    const TextLayout layout = LayOutText(font, text);
    if (layout.width == 0 || scale < 1)
        return {};
    const qint64 width = qint64(layout.width) * scale;
    const qint64 height = qint64(layout.height) * scale;
    // QImage refuses sizes whose bytes overflow an int; say so with a null image.
    if (width > 1 << 20 || height > 1 << 20 || (width + 7) / 8 * height > (qint64(1) << 30))
        return {};
    QImage image(int(width), int(height), QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    for (const PlacedCharacter &placed : layout.characters)
        DrawCharacter(image, font, placed, scale);
    return image;
}

void DrawCharacter(QImage &image, const BitmapFont &font, const PlacedCharacter &placed, int scale)
{
    const int left = placed.x * scale;
    const int top = placed.y * scale;
    FillBox(image, left, top, left + placed.width * scale, top + font.Height() * scale, false);
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = 0; x < placed.width; ++x) {
            const bool ink = placed.code
                ? font.PixelIsSet(*placed.code, x, y)
                : x == 0 || y == 0 || x == placed.width - 1 || y == font.Height() - 1;
            if (ink)
                FillBox(image, left + x * scale, top + y * scale, left + (x + 1) * scale,
                    top + (y + 1) * scale, true);
        }
    }
}

} // namespace vesk
