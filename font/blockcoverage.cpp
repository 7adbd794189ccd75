/*
 * Translates a font's codes to Unicode characters and measures how far those characters fill each
 * ICU block. BlockCoverageOf builds a map from character to font code, groups it by block, then
 * joins each reached block with the totals from BlockRanges. The intermediate maps are keyed by
 * ICU's block number, so the result is sorted by first code point at the end.
 */
#include "blockcoverage.h"

#include "charmap.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace vesk {

namespace {

// Both ends are inclusive. assigned leaves out code points of category U_UNASSIGNED, so it can be
// smaller than last - first + 1.
struct BlockRange
{
    char32_t first = 0;
    char32_t last = 0;
    int assigned = 0;
};

// Every block's range and assigned characters, found once by walking all code points.
const std::map<int, BlockRange> &BlockRanges()
{
    // A local static is initialised once even when threads race to it, so the walk over 1,114,112
    // code points is paid for by the first call alone.
    static const std::map<int, BlockRange> ranges = [] {
        std::map<int, BlockRange> r;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            const int block = ublock_getCode(c);
            if (block == UBLOCK_NO_BLOCK || block == UBLOCK_INVALID_CODE)
                continue;
            // The walk ascends, so try_emplace fixes first at the block's lowest code point, while
            // last is overwritten at each step and ends at the highest.
            auto [it, added] = r.try_emplace(block, BlockRange{ char32_t(c), char32_t(c), 0 });
            it->second.last = char32_t(c);
            if (u_charType(c) != U_UNASSIGNED)
                ++it->second.assigned;
        }
        return r;
    }();
    return ranges;
}

} // namespace

std::string BlockDisplayName(int block)
{
    const char *icu = u_getPropertyValueName(
        UCHAR_BLOCK, block, static_cast<UPropertyNameChoice>(U_LONG_PROPERTY_NAME));
    if (!icu)
        return "Block " + std::to_string(block);
    std::vector<std::string> words;
    std::istringstream in{ std::string(icu) };
    for (std::string w; std::getline(in, w, '_');)
        words.push_back(w);
    std::string name;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string w = words[i];
        // The small words are lowered only after the first position: "Symbols_And_Arrows" gives
        // "Symbols and Arrows".
        if (i > 0 && (w == "And" || w == "For" || w == "Of"))
            w[0] = static_cast<char>(w[0] - 'A' + 'a');
        // A lone letter or digit after a word joins it with a hyphen ("Extended-A", "Latin-1"),
        // except after "Extension" ("CJK Unified Ideographs Extension A").
        const bool joined = i > 0 && w.size() == 1 && words[i - 1] != "Extension";
        if (i > 0)
            name += joined ? "-" : " ";
        name += w;
    }
    return name;
}

std::vector<BlockCoverage> BlockCoverageOf(const BitmapFont &font)
{
    // The characters the font draws, each with the font's first code for it.
    std::map<char32_t, char32_t> characters;
    const CharacterMap map(font);
    for (const char32_t code : font.Codes()) {
        if (!font.IsDefined(code) || !HasCode(code))
            continue;
        switch (font.Meaning()) {
        case CodeMeaning::Unicode:
            // try_emplace leaves an existing entry alone, so a character reached by several codes
            // is counted once, under the code met first.
            characters.try_emplace(code, code);
            break;
        case CodeMeaning::Windows1252:
            if (code <= 0xFF)
                characters.try_emplace(Cp1252ToUnicode(static_cast<std::uint8_t>(code)), code);
            break;
        case CodeMeaning::GlyphIndex:
            if (const auto ch = map.CharacterOf(code))
                characters.try_emplace(*ch, code);
            break;
        }
    }
    std::map<int, int> covered;
    std::map<int, char32_t> reached;
    for (const auto &[ch, code] : characters) {
        const int block = ublock_getCode(static_cast<UChar32>(ch));
        if (block == UBLOCK_NO_BLOCK || block == UBLOCK_INVALID_CODE)
            continue;
        auto [it, added] = reached.try_emplace(block, code);
        // This loop runs in character order, which need not be code order. In Windows-1252, 0x0152
        // (code 0x8C) comes before 0x0160 (code 0x8A) in the same block, and the minimum leaves
        // 0x8A.
        it->second = std::min(it->second, code);
        if (u_charType(static_cast<UChar32>(ch)) != U_UNASSIGNED)
            ++covered[block];
    }
    std::vector<BlockCoverage> blocks;
    const auto &ranges = BlockRanges();
    for (const auto &[block, firstCode] : reached) {
        const BlockRange &r = ranges.at(block);
        // A block reached only through unassigned characters has no entry in covered and is listed
        // with 0.
        blocks.push_back({ block, BlockDisplayName(block), r.first, r.last, r.assigned,
            covered.count(block) ? covered[block] : 0, firstCode });
    }
    std::sort(blocks.begin(), blocks.end(),
        [](const BlockCoverage &a, const BlockCoverage &b) { return a.first < b.first; });
    return blocks;
}

} // namespace vesk
