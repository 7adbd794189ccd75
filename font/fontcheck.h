#pragma once

#include "bitmapfont.h"
#include "charmap.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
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

// The check of a font kept up to date while its glyphs change, for a view that shows it after
// every stroke: only the glyphs that changed, and those that drew the same as them, are looked
// at again. Its findings are always exactly CheckFont's.
class FontChecker
{
public:
    // Checks the whole font. The checker keeps a reference to it: call Reset again when it is
    // destroyed, replaced, or its size, meaning of codes or Unicode table changes.
    void Reset(const BitmapFont &font);
    // The glyphs of `codes` changed (pixels, advance width, defined or not) in the font last
    // given to Reset.
    void Update(std::span<const char32_t> codes);
    const std::vector<Finding> &Findings() const { return m_findings; }
    // How many glyphs the last Reset or Update looked at.
    std::size_t GlyphsExamined() const { return m_examined; }

private:
    // The findings about one code, in the order CheckFont gives them.
    std::vector<Finding> FindingsOf(char32_t code);
    // Takes the code out of the glyphs compared for SameGlyph or puts it back as it now draws,
    // adding the codes whose findings that may change.
    void Regroup(char32_t code, std::vector<char32_t> &affected);
    void Gather();

    const BitmapFont *m_font = nullptr;
    std::unique_ptr<CharacterMap> m_map;
    // Findings without a code: they depend on the meaning of the codes and the table alone.
    std::vector<Finding> m_fontWide;
    // The printable ASCII characters each code draws, in ascending order.
    std::map<char32_t, std::vector<char32_t>> m_asciiOf;
    std::map<char32_t, std::vector<Finding>> m_byCode;
    // Glyphs that may look alike by accident, by how they draw, in ascending code order.
    std::map<std::string, std::set<char32_t>> m_groups;
    std::unordered_map<char32_t, std::string> m_drawnAs;
    std::vector<Finding> m_findings;
    std::size_t m_examined = 0;
};

// "0x41: message", or "font: message" for a finding without a code.
std::string FindingLine(const Finding &finding);

} // namespace vesk
