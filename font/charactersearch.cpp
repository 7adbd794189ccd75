/*
 * Finds a font's glyphs by code number, by the character itself or by words of their names. The
 * constructor packs the upper-cased names into one string beside parallel lists of codes and end
 * offsets, and the lookups only read these. Find puts the answer of CodeOf first and fills up with
 * NameMatches, which ranks names through WordTier. Queries go through the same Upper as the names,
 * because the comparison itself is byte for byte.
 */
#include "charactersearch.h"

#include "glyphnames.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace vesk {

namespace {

// std::toupper is undefined for negative values other than EOF, which UTF-8 bytes above 0x7F would
// be where char is signed; hence the cast.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole text must be digits of the base: "12G" in base 16 stops from_chars before the end and
// gives nothing.
std::optional<char32_t> ParseNumber(std::string_view digits, int base)
{
    // Eight digits reach at most FFFFFFFF or 99999999, which both fit 32 bits. Leading zeros count
    // towards the eight.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error]
        = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return char32_t(value);
}

// The one code point of a UTF-8 text, if it holds exactly one.
std::optional<char32_t> OneCharacter(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto b = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits give the length: 0xC4 >> 5 is 6, so two bytes. A continuation byte
    // in first place matches no case and yields 0.
    const std::size_t n = b < 0x80 ? 1
        : (b >> 5) == 6            ? 2
        : (b >> 4) == 14           ? 3
        : (b >> 3) == 30           ? 4
                                   : 0;
    if (n == 0 || text.size() != n)
        return std::nullopt;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(text[i]);
        if ((t >> 6) != 2)
            return std::nullopt;
        // Each continuation byte adds six bits. For "ą", bytes C4 85, c starts as 4 and becomes (4
        // << 6) | 5 = 0x105.
        c = (c << 6) | (t & 0x3F);
    }
    return c;
}

// Looks only at the character before `at`, so it tells where a word starts; WordTier tests the end
// by itself.
bool IsWordEdge(std::string_view name, std::size_t at)
{
    // Names run words together with spaces and hyphens.
    return at == 0 || at >= name.size() || name[at - 1] == ' ' || name[at - 1] == '-';
}

// 0 when the word is a whole word of the name, 1 when it begins one, 2 when it is elsewhere in
// it; 3 when it is not in the name.
int WordTier(std::string_view name, std::string_view word)
{
    int best = 3;
    // Every occurrence is tried until a whole word turns up: "A" in "LATIN SMALL LETTER A" is
    // first met inside LATIN (tier 2), and the last letter then brings the tier to 0.
    for (std::size_t at = name.find(word); at != std::string_view::npos;
         at = name.find(word, at + 1)) {
        const bool starts = IsWordEdge(name, at);
        const std::size_t end = at + word.size();
        const bool ends = end == name.size() || name[end] == ' ' || name[end] == '-';
        const int tier = starts ? (ends ? 0 : 1) : 2;
        best = std::min(best, tier);
        if (best == 0)
            break;
    }
    return best;
}

} // namespace

// The returned view points into `buffer`, so it holds only until the buffer is changed or reused.
// A name that doesn't fit makes ICU report a failure, which comes back as empty.
std::string_view UnicodeNameOf(char32_t code, std::string &buffer)
{
    buffer.resize(128);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, buffer.data(),
        static_cast<int32_t>(buffer.size()), &status);
    if (U_FAILURE(status) || n <= 0)
        return {};
    return std::string_view(buffer.data(), static_cast<std::size_t>(n));
}

CharacterSearch::CharacterSearch(const BitmapFont &font)
    : m_map(font)
{
    const auto codes = font.Codes();
    // m_codes and m_ends grow in step, one entry per defined glyph; NameOf and NameMatches rely on
    // equal indexes.
    m_codes.reserve(codes.size());
    m_ends.reserve(codes.size());
    m_names.reserve(codes.size() * 24);
    std::string buffer;
    for (const char32_t code : codes) {
        if (!font.IsDefined(code))
            continue;
        std::string_view name;
        std::string other;
        if (font.Meaning() == CodeMeaning::Unicode && HasCode(code))
            name = UnicodeNameOf(code, buffer);
        // Codes with another meaning, and code points ICU has no name for, such as controls, take
        // GlyphName instead. `other` lives outside this block because `name` views it below.
        if (name.empty()) {
            other = GlyphName(font, code);
            name = other;
        }
        const std::size_t start = m_names.size();
        m_names.append(name);
        // A glyph's own name (a BDF's "aogonek") is searched too.
        if (const std::string_view own = font.GlyphNameOf(code); !own.empty() && own != name) {
            // The space gives the glyph's own name a word edge, so a match at its start isn't
            // ranked as an inner one.
            m_names.push_back(' ');
            m_names.append(own);
        }
        std::transform(m_names.begin() + std::ptrdiff_t(start), m_names.end(),
            m_names.begin() + std::ptrdiff_t(start), Upper);
        m_codes.push_back(code);
        m_ends.push_back(static_cast<std::uint32_t>(m_names.size()));
    }
}

std::string_view CharacterSearch::NameOf(char32_t code) const
{
    // The binary search needs m_codes ascending, an order it takes over from font.Codes().
    const auto it = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    if (it == m_codes.end() || *it != code)
        return {};
    const auto i = static_cast<std::size_t>(it - m_codes.begin());
    // Names touch without a separator, so each starts where the one before ends: with ends 20 and
    // 43, the second is the 23 characters from 20.
    const std::uint32_t start = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_names).substr(start, m_ends[i] - start);
}

std::optional<char32_t> CharacterSearch::CodeOf(std::string_view query, char32_t maxCode) const
{
    return QueryCode(query, m_map, maxCode);
}

std::optional<char32_t> QueryCode(std::string_view query, const CharacterMap &map, char32_t maxCode)
{
    // A query of a lone space becomes empty here and so names no code.
    while (!query.empty() && IsSpace(query.front()))
        query.remove_prefix(1);
    while (!query.empty() && IsSpace(query.back()))
        query.remove_suffix(1);
    std::optional<char32_t> code;
    // The size test asks for at least one digit after the prefix. A prefixed text that fails to
    // parse also fails OneCharacter, being longer than one character.
    if (query.size() > 2 && query[0] == '0' && (query[1] == 'x' || query[1] == 'X'))
        code = ParseNumber(query.substr(2), 16);
    else if (query.size() > 2 && (query[0] == 'U' || query[0] == 'u') && query[1] == '+')
        code = ParseNumber(query.substr(2), 16);
    else if (!query.empty()
        && std::all_of(query.begin(), query.end(), [](char c) { return c >= '0' && c <= '9'; }))
        code = ParseNumber(query, 10);
    // A single character stands for itself, through what the font's codes mean; a single digit
    // is read as a number above.
    if (!code) {
        if (const auto ch = OneCharacter(query))
            code = map.CodeOf(*ch);
    }
    // The limit holds for codes that came through the map as well as for typed numbers.
    if (code && *code > maxCode)
        return std::nullopt;
    return code;
}

std::vector<char32_t> CharacterSearch::NameMatches(std::string_view query, std::size_t limit) const
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : query) {
        if (IsSpace(c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word.push_back(Upper(c));
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    std::array<std::vector<char32_t>, 3> tiers;
    // Without words each name would keep tier 0 and count as a perfect match.
    if (words.empty() || limit == 0)
        return {};
    // The longest word rules out most names at once.
    std::sort(words.begin(), words.end(),
        [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    const std::string_view names(m_names);
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < m_codes.size(); ++i) {
        const std::string_view name = names.substr(start, m_ends[i] - start);
        start = m_ends[i];
        int tier = 0;
        for (const std::string &w : words) {
            // A name is as good as its worst word: for "small ogo", SMALL is a whole word (0) but
            // OGO only begins OGONEK (1), so the name lands in tier 1.
            tier = std::max(tier, WordTier(name, w));
            if (tier == 3)
                break;
        }
        // The best tier is full once it holds `limit`; the worse ones are not needed then.
        if (tier < 3 && tiers[std::size_t(tier)].size() < limit)
            tiers[std::size_t(tier)].push_back(m_codes[i]);
    }
    std::vector<char32_t> found;
    for (const auto &t : tiers)
        for (const char32_t code : t)
            if (found.size() < limit)
                found.push_back(code);
    return found;
}

std::vector<char32_t> CharacterSearch::Find(
    std::string_view query, char32_t maxCode, std::size_t limit) const
{
    std::vector<char32_t> found;
    const std::optional<char32_t> code = CodeOf(query, maxCode);
    if (code)
        found.push_back(*code);
    // Asking for `limit` matches is enough even if one repeats the direct code, as that code
    // already takes a place.
    for (const char32_t match : NameMatches(query, limit)) {
        if (found.size() >= limit)
            break;
        // An empty optional equals no character, so without a direct code all the matches pass.
        if (match != code)
            found.push_back(match);
    }
    return found;
}

} // namespace vesk
