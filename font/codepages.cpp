/*
 * Answers questions about single-byte code pages from constant tables that are compiled in from
 * codepagetables.inc. Numbers and CodePageTable both draw on Tables, and CodePageCharacter reads
 * one entry of the page found.
 */
#include "codepages.h"

#include <algorithm>

namespace vesk {

namespace {

// U+FFFF is a noncharacter in Unicode, so the mark can't be mistaken for a real mapping.
constexpr char16_t Unassigned = 0xFFFF;

struct CodePage
{
    int number;
    std::array<char16_t, 256> characters;
};

// Made from the Unicode consortium's tables by tools/codepages.py.
constexpr CodePage Tables[] = {
#include "codepagetables.inc"
};

// Static storage lets CodePages hand out a span over it; the order is that of Tables.
constexpr std::array<int, std::size(Tables)> Numbers = [] {
    std::array<int, std::size(Tables)> out{};
    for (std::size_t i = 0; i < std::size(Tables); ++i)
        out[i] = Tables[i].number;
    return out;
}();

} // namespace

std::span<const int> CodePages() { return Numbers; }

bool IsDosCodePage(int codepage)
{
    return codepage == 437 || codepage == 850 || codepage == 852 || codepage == 866;
}

// The pointer leads into Tables, so it stays valid for the whole run and is not the caller's to
// free.
const std::array<char16_t, 256> *CodePageTable(int codepage)
{
    const auto it = std::find_if(std::begin(Tables), std::end(Tables),
        [&](const CodePage &page) { return page.number == codepage; });
    return it == std::end(Tables) ? nullptr : &it->characters;
}

std::optional<char32_t> CodePageCharacter(int codepage, std::uint8_t code)
{
    const std::array<char16_t, 256> *table = CodePageTable(codepage);
    if (!table || (*table)[code] == Unassigned)
        return std::nullopt;
    return (*table)[code];
}

std::string CodePagesText()
{
    std::string text;
    for (std::size_t i = 0; i < Numbers.size(); ++i) {
        // Three numbers would read "437, 850 and 852": only the last is preceded by " and ".
        if (i > 0)
            text += i + 1 == Numbers.size() ? " and " : ", ";
        text += std::to_string(Numbers[i]);
    }
    return text;
}

} // namespace vesk
