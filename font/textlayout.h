#pragma once

// A text laid out in a font and drawn in black on white, with the standard library alone: the
// render command draws with it, and the sample window lays out its text with it too.

#include "bitmapfont.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// One character of a laid-out text and the box it takes, in font pixels.
struct PlacedCharacter
{
    char32_t character;
    std::optional<char32_t> code; // the glyph that draws it; empty: the empty box
    int x;
    int y;
    int width; // the glyph's advance width, or the cell width for the box
};

struct TextLayout
{
    std::vector<PlacedCharacter> characters;
    int width = 0; // of the longest line
    int height = 0; // lines times the cell height
};

// Where each character of TEXT goes: a line feed starts a new line one cell lower, every other
// character follows the previous one by its advance width. A character maps to a glyph through
// the font's meaning of codes (CharacterMap); one without a defined glyph takes a cell-wide box.
TextLayout LayOutText(const BitmapFont &font, std::u32string_view text);

// Whether the pixel (x, y) of a placed character's box is ink: the glyph's pixel, or for a
// character without a glyph the outline of the box.
bool CharacterInk(const BitmapFont &font, const PlacedCharacter &placed, int x, int y);

// Whether an image of WIDTH x HEIGHT pixels, LINEBYTES to a row, is one the program makes:
// beyond this a sample is far too large to read, and the bytes would overflow what image
// libraries count in an int.
bool TextImageFits(std::int64_t width, std::int64_t height, std::int64_t lineBytes);

// A one-bit image, rows of whole bytes, the leftmost pixel in the high bit; a set bit is ink.
struct MonoImage
{
    int width = 0;
    int height = 0;
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> bits;

    bool Ink(int x, int y) const
    {
        return bits[std::size_t(y) * lineBytes + std::size_t(x) / 8] & (0x80 >> (x % 8));
    }
};

// The laid-out text with each font pixel a SCALE x SCALE square; nothing when the text draws
// nothing or the image would be too large (TextImageFits) or cannot be had.
std::optional<MonoImage> DrawText(const BitmapFont &font, const TextLayout &layout, int scale);

// The image as a PNG file: a one-bit image of a white and a black palette entry at 100 dots an
// inch, as render has always written; nothing, with libpng's reason in ERROR, when it fails.
std::optional<std::vector<std::uint8_t>> EncodeMonoPng(const MonoImage &image, std::string &error);

} // namespace vesk
