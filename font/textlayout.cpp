/*
 * Turns text into boxes measured in font pixels, then into a one-bit image. LayOutText settles
 * each character's glyph, position and width; DrawText walks those boxes, asks CharacterInk about
 * each pixel and enlarges the ink by the scale. Both steps need the same font, since a layout
 * holds codes and positions but no glyph pixels.
 */
#include "textlayout.h"

#include "charmap.h"

#include <algorithm>
#include <new>

namespace vesk {

TextLayout LayOutText(const BitmapFont &font, std::u32string_view text)
{
    TextLayout layout;
    if (!font.HasSize())
        return layout;
    const CharacterMap map(font);
    int x = 0;
    int y = 0;
    // The first line counts up front, so empty text is one cell high and a final line feed adds an
    // empty line.
    layout.height = font.Height();
    for (const char32_t ch : text) {
        if (ch == U'\n') {
            x = 0;
            y += font.Height();
            layout.height += font.Height();
            continue;
        }
        std::optional<char32_t> code = map.CodeOf(ch);
        // Clearing the code here makes the width below and CharacterInk both treat the character
        // as unmapped.
        if (code && !font.IsDefined(*code))
            code.reset();
        const int width = code ? font.Advance(*code) : font.Width();
        layout.characters.push_back({ ch, code, x, y, width });
        x += width;
        layout.width = std::max(layout.width, x);
    }
    return layout;
}

bool CharacterInk(const BitmapFont &font, const PlacedCharacter &placed, int x, int y)
{
    return placed.code ? font.PixelIsSet(*placed.code, x, y)
                       : x == 0 || y == 0 || x == placed.width - 1 || y == font.Height() - 1;
}

bool TextImageFits(std::int64_t width, std::int64_t height, std::int64_t lineBytes)
{
    // The sides are tested first, which keeps DrawText's product within 2^17 * 2^20, far from
    // overflowing 64 bits.
    return width <= 1 << 20 && height <= 1 << 20 && lineBytes * height <= std::int64_t(1) << 30;
}

std::optional<MonoImage> DrawText(const BitmapFont &font, const TextLayout &layout, int scale)
{
    // Text that is empty or only line feeds has width 0.
    if (layout.width == 0 || scale < 1)
        return std::nullopt;
    const std::int64_t width = std::int64_t(layout.width) * scale;
    const std::int64_t height = std::int64_t(layout.height) * scale;
    // Rounds up to whole bytes: 12 pixels take 2.
    const std::int64_t lineBytes = (width + 7) / 8;
    if (!TextImageFits(width, height, lineBytes))
        return std::nullopt;
    MonoImage image;
    image.width = int(width);
    image.height = int(height);
    image.lineBytes = std::size_t(lineBytes);
    try {
        image.bits.assign(std::size_t(lineBytes * height), 0);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    // Boxes never overlap, so on white paper only the ink is drawn.
    for (const PlacedCharacter &placed : layout.characters) {
        for (int y = 0; y < font.Height(); ++y) {
            for (int x = 0; x < placed.width; ++x) {
                if (!CharacterInk(font, placed, x, y))
                    continue;
                const int left = (placed.x + x) * scale;
                const int top = (placed.y + y) * scale;
                for (int row = top; row < top + scale; ++row) {
                    std::uint8_t *line = image.bits.data() + std::size_t(row) * image.lineBytes;
                    // Column 10, for example, sets mask 0x20 in byte 1 and leaves its neighbours
                    // alone.
                    for (int column = left; column < left + scale; ++column)
                        line[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
                }
            }
        }
    }
    return image;
}

} // namespace vesk
