#pragma once

#include "bitmapfont.h"
#include "charmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Go to Character: the characters a query names. A query is a code ("0x105", "U+0105", "261"),
// the character itself ("ą"), or words of a name ("a ogonek"): every word must occur in the
// name, in any case. The names of the font's glyphs are fetched once, when the search is made,
// so that each keystroke only compares text.
class CharacterSearch
{
public:
    explicit CharacterSearch(const BitmapFont &font);

    // The code the query names directly, by number or as the character itself, within the codes
    // the font's meaning allows (maxCode); defined or not.
    std::optional<char32_t> CodeOf(std::string_view query, char32_t maxCode) const;
    // The font's glyphs whose names hold every word of the query, best first: names where each
    // word is a whole word, then where each begins a word, then the rest; in code order within
    // each. At most `limit`.
    std::vector<char32_t> NameMatches(std::string_view query, std::size_t limit) const;
    // Both: the code named directly first, then the name matches without it.
    std::vector<char32_t> Find(std::string_view query, char32_t maxCode, std::size_t limit) const;

    // The name searched for a glyph of the font, in upper case; empty for none.
    std::string_view NameOf(char32_t code) const;
    std::size_t NameCount() const { return m_codes.size(); }

private:
    CharacterMap m_map;
    std::vector<char32_t> m_codes; // ascending
    std::string m_names; // every name, upper case, one after another
    std::vector<std::uint32_t> m_ends; // where each name ends in m_names
};

// The code of `font` that a query names directly: a number ("0x105", "U+0105", "261") or the
// character itself, through what the font's codes mean; nothing past maxCode.
std::optional<char32_t> QueryCode(
    std::string_view query, const CharacterMap &map, char32_t maxCode);

// The Unicode name of a code point as ICU gives it ("LATIN SMALL LETTER A WITH OGONEK"), written
// into `buffer`; empty for a code point without one.
std::string_view UnicodeNameOf(char32_t code, std::string &buffer);

} // namespace vesk
