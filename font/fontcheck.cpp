/*
 * Finds drawing and mapping mistakes in a font in two ways that share the same tests. CheckFont
 * makes one pass over the ASCII characters and one over the codes, then sorts what it found.
 * FontChecker keeps what it learned instead: Reset fills the character map, the groups of equal
 * glyphs and the findings by code, and Update regroups the changed codes before it makes their
 * findings again. Gather then joins the stored lists. An Update before the first Reset does
 * nothing.
 */
#include "fontcheck.h"

#include "charmap.h"
#include "charnames.h"
#include "glyphnames.h"

#include <algorithm>
#include <map>

namespace vesk {

namespace {

// "0x41", "0x1A5": the way every code is shown.
std::string HexCode(char32_t code) { return "0x" + HexByte(static_cast<int>(code)); }

// Whether any pixel from column `from` to the cell's right edge is set; padding bits beyond the
// width are never drawn and do not count.
bool HasInkFrom(const BitmapFont &font, char32_t code, int from)
{
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = from; x < font.Width(); ++x) {
            if (font.PixelIsSet(code, x, y))
                return true;
        }
    }
    return false;
}

// The glyph as it draws: its pixels row by row, with its advance width in front.
std::string DrawnGlyph(const BitmapFont &font, char32_t code)
{
    // The advance is part of the key, so equal pixels with different advances stay apart. A 2 by 2
    // glyph with advance 2 and only its top left pixel set gives the byte 2 followed by "#...".
    std::string key(1, static_cast<char>(font.Advance(code)));
    key.reserve(1 + static_cast<std::size_t>(font.Width() * font.Height()));
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = 0; x < font.Width(); ++x)
            key.push_back(font.PixelIsSet(code, x, y) ? '#' : '.');
    }
    return key;
}

// A character refused here takes no part in the comparison at all: it is neither reported nor
// named as the first glyph of another.
bool LooksAlikeByAccident(char32_t ch)
{
    return (ch >= 0x21 && ch <= 0x7E) || (ch >= 0xA1 && ch <= 0xFF && ch != 0xAD);
}

std::string Named(char32_t ch) { return UnicodeCharName(ch); }

} // namespace

std::vector<Finding> CheckFont(const BitmapFont &font)
{
    std::vector<Finding> findings;
    if (!font.HasSize())
        return findings;
    const CharacterMap map(font);

    if (font.Meaning() == CodeMeaning::GlyphIndex && !font.HasUnicodeTable())
        findings.push_back({ FindingKind::NoUnicodeTable, std::nullopt,
            "console font without a Unicode table: the console can only guess which glyph "
            "draws which character" });

    for (char32_t ch = 0x20; ch <= 0x7E; ++ch) {
        const std::optional<char32_t> code = map.CodeOf(ch);
        // A .vkf file keeps no blank glyph, so its space is never defined: nothing to fix.
        const bool spaceNeverKept = ch == 0x20 && font.Meaning() == CodeMeaning::Windows1252;
        if (spaceNeverKept && (!code || !font.IsDefined(*code)))
            continue;
        // The tests run from no code to no glyph to wrong ink, so a character gets at most one
        // finding here, and *code is read only when it holds a value.
        if (!code)
            findings.push_back({ FindingKind::MissingCharacter, code,
                Named(ch) + " has no glyph in the Unicode table" });
        else if (!font.IsDefined(*code))
            findings.push_back(
                { FindingKind::MissingCharacter, code, Named(ch) + " is not defined" });
        else if (ch == 0x20 && HasInkFrom(font, *code, 0))
            findings.push_back(
                { FindingKind::SpaceNotBlank, code, "the space character is not blank" });
        else if (ch != 0x20 && !HasInkFrom(font, *code, 0))
            findings.push_back({ FindingKind::EmptyCharacter, code, Named(ch) + " is empty" });
    }

    std::map<std::string, char32_t> firstWithGlyph;
    for (const char32_t code : font.Codes()) {
        if (!font.IsDefined(code))
            continue;
        const int advance = font.Advance(code);
        // With a width of 8 and an advance of 6, columns 6 and 7 are searched; an advance equal to
        // the width leaves nothing to search.
        if (advance < font.Width() && HasInkFrom(font, code, advance))
            findings.push_back({ FindingKind::InkOutsideAdvance, code,
                "ink beyond the advance width of " + std::to_string(advance)
                    + (advance == 1 ? " pixel" : " pixels") });

        const std::optional<char32_t> ch = map.CharacterOf(code);
        // Blank glyphs stay out, or all blank ones of one advance would count as copies of each
        // other.
        if (!ch || !LooksAlikeByAccident(*ch) || !HasInkFrom(font, code, 0))
            continue;
        // try_emplace keeps the code already stored under a key, so a third equal glyph is
        // reported against the first one and not the second.
        const auto [it, first] = firstWithGlyph.try_emplace(DrawnGlyph(font, code), code);
        if (first)
            continue;
        const std::optional<char32_t> firstCh = map.CharacterOf(it->second);
        if (firstCh == ch)
            continue; // two glyphs for one character: a table may list it twice on purpose
        findings.push_back({ FindingKind::SameGlyph, code,
            Named(*ch) + " has the same glyph as " + HexCode(it->second) + " (" + Named(*firstCh)
                + ")" });
    }

    // The sort has to be stable: findings of one code keep the order ASCII test, advance, equal
    // glyph, which is also the order FindingsOf builds.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        // Font-wide first (no code sorts before any code), then by code.
        return a.code < b.code;
    });
    return findings;
}

void FontChecker::Reset(const BitmapFont &font)
{
    m_font = &font;
    m_map = std::make_unique<CharacterMap>(font);
    m_fontWide.clear();
    m_asciiOf.clear();
    m_byCode.clear();
    m_groups.clear();
    m_drawnAs.clear();
    m_examined = 0;
    if (font.HasSize()) {
        if (font.Meaning() == CodeMeaning::GlyphIndex && !font.HasUnicodeTable())
            m_fontWide.push_back({ FindingKind::NoUnicodeTable, std::nullopt,
                "console font without a Unicode table: the console can only guess which glyph "
                "draws which character" });
        // A character without a code cannot be helped by a glyph edit, so its finding is settled
        // here; those with a code are judged in FindingsOf, which Update can repeat.
        for (char32_t ch = 0x20; ch <= 0x7E; ++ch) {
            if (const std::optional<char32_t> code = m_map->CodeOf(ch))
                m_asciiOf[*code].push_back(ch);
            else if (ch != 0x20 || font.Meaning() != CodeMeaning::Windows1252)
                m_fontWide.push_back({ FindingKind::MissingCharacter, std::nullopt,
                    Named(ch) + " has no glyph in the Unicode table" });
        }
    }
    // Codes that ASCII characters map to are added to the font's own, so that one the font does
    // not list still gets its finding of an undefined character.
    std::vector<char32_t> codes(font.Codes().begin(), font.Codes().end());
    for (const auto &[code, characters] : m_asciiOf)
        codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // The groups must be complete before the first FindingsOf, which asks for the lowest code of a
    // group. The affected codes go unused here, since every code is examined below.
    std::vector<char32_t> affected;
    for (const char32_t code : codes)
        Regroup(code, affected);
    for (const char32_t code : codes) {
        std::vector<Finding> findings = FindingsOf(code);
        if (!findings.empty())
            m_byCode.emplace(code, std::move(findings));
    }
    m_examined = codes.size();
    Gather();
}

void FontChecker::Update(std::span<const char32_t> codes)
{
    if (!m_font)
        return;
    std::vector<char32_t> affected(codes.begin(), codes.end());
    // With 0x41, 0x42 and 0x43 drawn alike, a change to 0x41 alone also adds 0x42 and 0x43: 0x42
    // loses its finding and 0x43 now names 0x42. All codes are regrouped before any findings are
    // made, as these read the groups.
    for (const char32_t code : codes)
        Regroup(code, affected);
    std::sort(affected.begin(), affected.end());
    affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
    for (const char32_t code : affected) {
        std::vector<Finding> findings = FindingsOf(code);
        // m_byCode holds no empty lists, so a code without findings is taken out.
        if (findings.empty())
            m_byCode.erase(code);
        else
            m_byCode[code] = std::move(findings);
    }
    m_examined = affected.size();
    Gather();
}

void FontChecker::Regroup(char32_t code, std::vector<char32_t> &affected)
{
    const BitmapFont &font = *m_font;
    // The later glyphs of a group name its first, so every member is affected by a change.
    if (const auto was = m_drawnAs.find(code); was != m_drawnAs.end()) {
        // The font already holds the new pixels, so the old group is found through the key
        // remembered in m_drawnAs.
        const auto group = m_groups.find(was->second);
        group->second.erase(code);
        affected.insert(affected.end(), group->second.begin(), group->second.end());
        // No empty group may stay, because FindingsOf takes the first member without a test.
        if (group->second.empty())
            m_groups.erase(group);
        m_drawnAs.erase(was);
    }
    if (!font.HasSize() || !font.IsDefined(code))
        return;
    const std::optional<char32_t> ch = m_map->CharacterOf(code);
    if (!ch || !LooksAlikeByAccident(*ch) || !HasInkFrom(font, code, 0))
        return;
    std::string drawn = DrawnGlyph(font, code);
    std::set<char32_t> &group = m_groups[drawn];
    group.insert(code);
    affected.insert(affected.end(), group.begin(), group.end());
    m_drawnAs.emplace(code, std::move(drawn));
}

std::vector<Finding> FontChecker::FindingsOf(char32_t code)
{
    const BitmapFont &font = *m_font;
    std::vector<Finding> findings;
    if (!font.HasSize())
        return findings;
    const bool defined = font.IsDefined(code);
    if (const auto ascii = m_asciiOf.find(code); ascii != m_asciiOf.end()) {
        for (const char32_t ch : ascii->second) {
            // A .vkf file keeps no blank glyph, so its space is never defined: nothing to fix.
            if (ch == 0x20 && font.Meaning() == CodeMeaning::Windows1252 && !defined)
                continue;
            if (!defined)
                findings.push_back(
                    { FindingKind::MissingCharacter, code, Named(ch) + " is not defined" });
            else if (ch == 0x20 && HasInkFrom(font, code, 0))
                findings.push_back(
                    { FindingKind::SpaceNotBlank, code, "the space character is not blank" });
            else if (ch != 0x20 && !HasInkFrom(font, code, 0))
                findings.push_back({ FindingKind::EmptyCharacter, code, Named(ch) + " is empty" });
        }
    }
    if (!defined)
        return findings;
    const int advance = font.Advance(code);
    if (advance < font.Width() && HasInkFrom(font, code, advance))
        findings.push_back({ FindingKind::InkOutsideAdvance, code,
            "ink beyond the advance width of " + std::to_string(advance)
                + (advance == 1 ? " pixel" : " pixels") });
    if (const auto drawn = m_drawnAs.find(code); drawn != m_drawnAs.end()) {
        // The set is ordered, so its first member is the lowest code, and both codes have a
        // character because Regroup admits no others.
        const char32_t first = *m_groups.at(drawn->second).begin();
        const std::optional<char32_t> ch = m_map->CharacterOf(code);
        const std::optional<char32_t> firstCh = m_map->CharacterOf(first);
        if (first != code && firstCh != ch)
            findings.push_back({ FindingKind::SameGlyph, code,
                Named(*ch) + " has the same glyph as " + HexCode(first) + " (" + Named(*firstCh)
                    + ")" });
    }
    return findings;
}

void FontChecker::Gather()
{
    // Both parts are already in order, m_byCode by ascending code, so no sort is needed to match
    // CheckFont.
    m_findings = m_fontWide;
    for (const auto &[code, findings] : m_byCode)
        m_findings.insert(m_findings.end(), findings.begin(), findings.end());
}

std::string FindingLine(const Finding &finding)
{
    return (finding.code ? HexCode(*finding.code) : std::string("font")) + ": " + finding.message;
}

} // namespace vesk
