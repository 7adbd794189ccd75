#pragma once

#include "bitmapfont.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// What the font check can find. Each kind is a mistake that shows only once the font is used.
enum class FindingKind {
    NoUnicodeTable, // a console font the console cannot map characters through
    // A printable ASCII character without a defined glyph; the space of a Windows-1252 font is
    // left alone, because the .vkf format writes no blank glyph and so never keeps it defined.
    MissingCharacter,
    EmptyCharacter, // a printable ASCII character other than space whose glyph has no ink
    SpaceNotBlank,
    SameGlyph, // see CheckFont
    InkOutsideAdvance, // ink right of the advance width, which text drawing never shows
};

struct Finding
{
    FindingKind kind;
    // The glyph the finding is about; empty when it is about the whole font, or about a
    // character that has no code in the font at all.
    std::optional<char32_t> code;
    std::string message; // one line for the user, without the code

    friend bool operator==(const Finding &, const Finding &) = default;
};

// Everything the check finds, font-wide findings first, then by code.
//
// Identical glyphs are reported only where that looks accidental: two defined glyphs with ink,
// the same pixels and the same advance width, that stand for two different characters of
// printable ASCII or Latin-1 (U+0021 to U+007E, U+00A1 to U+00FF; the soft hyphen, which fonts
// draw as the hyphen, excepted). Letters of other scripts that share a Latin shape (Greek Alpha,
// Cyrillic A) are meant to look alike and are left alone. The later code is reported, naming the
// first.
std::vector<Finding> CheckFont(const BitmapFont &font);

// "0x41: message", or "font: message" for a finding without a code.
std::string FindingLine(const Finding &finding);

} // namespace vesk
