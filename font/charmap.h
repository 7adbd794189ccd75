#pragma once

#include "bitmapfont.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace vesk {

// The Unicode character of a Windows-1252 byte. The five bytes that code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
char32_t Cp1252ToUnicode(std::uint8_t code);
// The Windows-1252 byte of a character, if the code page has one.
std::optional<std::uint8_t> UnicodeToCp1252(char32_t ch);

// Which glyph of a font draws a character, by what the font's codes mean: Windows-1252 bytes,
// Unicode code points, or glyph positions through the font's Unicode table. A glyph-position
// font without a table is read as the console reads it: position N draws character N.
// Built once per font (the table is turned around), so keep it only while the font is unchanged.
class CharacterMap
{
public:
    explicit CharacterMap(const BitmapFont &font);

    // The font code that draws the character, whether or not the font defines a glyph there;
    // nothing when the character has no code in the font.
    std::optional<char32_t> CodeOf(char32_t ch) const;
    // The character a code stands for: for a table, its first single-point entry.
    std::optional<char32_t> CharacterOf(char32_t code) const;

private:
    const BitmapFont &m_font;
    bool m_byTable = false;
    std::unordered_map<char32_t, char32_t> m_codeOfCharacter;
};

} // namespace vesk
