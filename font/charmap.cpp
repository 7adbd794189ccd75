/*
 * Translates between font codes and Unicode characters in both directions. The Windows-1252
 * functions share the High table, and CharacterMap chooses its rule from the font's Meaning on
 * each call. For a glyph-position font with a Unicode table, the constructor turns the table
 * around once for CodeOf, while CharacterOf reads the font's entries directly. The font is held by
 * reference and must outlive the map.
 */
#include "charmap.h"

#include <array>

namespace vesk {

namespace {

// 0x80..0x9F, the only range where Windows-1252 differs from Latin-1.
constexpr std::array<char32_t, 32> High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

} // namespace

char32_t Cp1252ToUnicode(std::uint8_t code)
{
    return code >= 0x80 && code <= 0x9F ? High[code - 0x80] : char32_t(code);
}

std::optional<std::uint8_t> UnicodeToCp1252(char32_t ch)
{
    // Characters 0x80 to 0x9F must go through the table too: 0x81 is found there at index 1 and
    // gives byte 0x81, but 0x80 isn't in it and gives nothing.
    if (ch <= 0xFF && (ch < 0x80 || ch > 0x9F))
        return static_cast<std::uint8_t>(ch);
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == ch)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

CharacterMap::CharacterMap(const BitmapFont &font)
    : m_font(font)
{
    // When this is false the hash map stays empty and unused, and a glyph position is taken as the
    // character of the same number.
    m_byTable = font.Meaning() == CodeMeaning::GlyphIndex && font.HasUnicodeTable();
    if (!m_byTable)
        return;
    const auto codes = font.UnicodeTableCodes();
    for (std::size_t row = 0; row < codes.size(); ++row) {
        font.ForEachUnicodeEntry(row, [&](const UnicodeEntryView &entry) {
            // A sequence draws several characters as one: it is no glyph for a lone character.
            // The first glyph to claim a character keeps it, as the console's table does.
            if (entry.points.size() == 1 && !entry.sequence)
                m_codeOfCharacter.try_emplace(entry.points[0], codes[row]);
        });
    }
}

std::optional<char32_t> CharacterMap::CodeOf(char32_t ch) const
{
    switch (m_font.Meaning()) {
    case CodeMeaning::Windows1252:
        if (const auto byte = UnicodeToCp1252(ch))
            return *byte;
        return std::nullopt;
    case CodeMeaning::Unicode:
        return ch;
    case CodeMeaning::GlyphIndex:
        if (!m_byTable)
            return ch;
        if (const auto it = m_codeOfCharacter.find(ch); it != m_codeOfCharacter.end())
            return it->second;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<char32_t> CharacterMap::CharacterOf(char32_t code) const
{
    switch (m_font.Meaning()) {
    case CodeMeaning::Windows1252:
        if (code <= 0xFF)
            return Cp1252ToUnicode(static_cast<std::uint8_t>(code));
        return std::nullopt;
    case CodeMeaning::Unicode:
        return code;
    case CodeMeaning::GlyphIndex:
        if (!m_byTable)
            return code;
        // This need not undo CodeOf: if two glyphs list the same character, both codes give it
        // here, while CodeOf returns just the first glyph's code.
        for (const UnicodeEntry &entry : m_font.UnicodeEntriesOf(code)) {
            if (entry.points.size() == 1 && !entry.sequence)
                return entry.points[0];
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vesk
