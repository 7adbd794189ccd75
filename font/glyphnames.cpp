/*
 * Finds the text shown for a character or glyph and checks names given to glyphs. GlyphName tries
 * the glyph's own name, then goes by what the font's codes mean, and hands Unicode code points to
 * UnicodeCharName. That asks ICU for the name and puts it through TitleCase; a code point ICU has
 * no name for gets its kind and number from UnnamedText. The functions share no state.
 */
#include "glyphnames.h"

#include "charnames.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace vesk {

namespace {

// "LATIN SMALL LETTER A WITH GRAVE" -> "Latin Small Letter A with Grave": every word and every
// part after a hyphen capitalised, "of" and "with" lower-case after the first word, and a part
// holding a digit ("4E00", "9") left as it is.
std::string TitleCase(const std::string &upper)
{
    std::string out;
    out.reserve(upper.size());
    std::size_t i = 0;
    bool firstWord = true;
    while (i < upper.size()) {
        const std::size_t wordEnd = std::min(upper.find(' ', i), upper.size());
        const std::string word = upper.substr(i, wordEnd - i);
        if (!firstWord && (word == "OF" || word == "WITH")) {
            for (const char c : word)
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            std::size_t p = 0;
            while (p <= word.size()) {
                const std::size_t partEnd = std::min(word.find('-', p), word.size());
                bool digit = false;
                // The whole part is searched for a digit before a letter is written, so the E in
                // 4E00 stays a capital: IDEOGRAPH-4E00 becomes Ideograph-4E00.
                for (std::size_t k = p; k < partEnd; ++k)
                    digit = digit || std::isdigit(static_cast<unsigned char>(word[k]));
                for (std::size_t k = p; k < partEnd; ++k) {
                    const auto c = static_cast<unsigned char>(word[k]);
                    out += static_cast<char>(digit || k == p ? c : std::tolower(c));
                }
                if (partEnd < word.size())
                    out += '-';
                p = partEnd + 1;
            }
        }
        firstWord = false;
        if (wordEnd < upper.size())
            out += ' ';
        i = wordEnd + 1;
    }
    return out;
}

std::string CodePointText(char32_t code)
{
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(code));
    return text.data();
}

// "<private use area-E000>" -> "{Private Use Area U+E000}".
std::string UnnamedText(char32_t code)
{
    std::array<char, 128> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_charName(static_cast<UChar32>(code), U_EXTENDED_CHAR_NAME, buffer.data(),
        static_cast<int32_t>(buffer.size()), &status);
    std::string kind = "Code Point";
    if (U_SUCCESS(status) && n > 2 && buffer[0] == '<') {
        std::string text(buffer.data(), static_cast<std::size_t>(n));
        // The last hyphen parts the kind from the number: in "<control-0085>" it is at 8, so
        // substr(1, 7) takes "control". CodePointText writes the number again in its own form.
        const std::size_t dash = text.rfind('-');
        if (dash != std::string::npos && dash > 1) {
            kind = text.substr(1, dash - 1);
            // TitleCase copies a part's first letter as it stands and expects capitals, so the
            // kind is raised first.
            for (char &c : kind)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            kind = TitleCase(kind);
        }
    }
    return "{" + kind + " " + CodePointText(code) + "}";
}

} // namespace

std::string UnicodeCharName(char32_t code)
{
    if (code > MaxCode)
        return "{Code Point " + CodePointText(code) + "}";
    if (code < 0x20 || code == 0x7F)
        return std::string(CharNames(static_cast<std::uint8_t>(code)));
    std::array<char, 128> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, buffer.data(),
        static_cast<int32_t>(buffer.size()), &status);
    // A name longer than the buffer is a failure status too, so n is within the buffer when the
    // name is used.
    if (U_FAILURE(status) || n <= 0)
        return UnnamedText(code);
    return TitleCase(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

std::string GlyphName(const BitmapFont &font, char32_t code)
{
    if (const std::string_view own = font.GlyphNameOf(code); !own.empty())
        return std::string(own);
    // Must come before the switch, which would take the value for a character code.
    if (!HasCode(code) && font.HasGlyph(code))
        return "{Unnamed glyph}";
    switch (font.Meaning()) {
    case CodeMeaning::Windows1252:
        // The cast below keeps the low eight bits, so without this test 0x141 would be named as
        // 0x41.
        if (code > 0xFF)
            return "{undefined}";
        return std::string(CharNames(static_cast<std::uint8_t>(code)));
    case CodeMeaning::Unicode:
        return UnicodeCharName(code);
    case CodeMeaning::GlyphIndex:
        break;
    }
    // Entries without points are passed over; the first that has some gives the name.
    for (const UnicodeEntry &entry : font.UnicodeEntriesOf(code)) {
        if (!entry.points.empty())
            return UnicodeCharName(entry.points.front());
    }
    return "Glyph 0x" + HexByte(static_cast<int>(code));
}

std::optional<std::string> GlyphNameProblem(std::string_view name)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-';
    };
    // Characters are checked before length, so a name failing both is told about its characters.
    // Past this test bytes and characters are the same, as only ASCII gets through.
    if (!std::all_of(name.begin(), name.end(), allowed))
        return "A glyph name holds only letters, digits, '.', '_' and '-'.";
    if (name.size() > MaxGlyphNameLength)
        return "A glyph name holds at most " + std::to_string(MaxGlyphNameLength) + " characters.";
    return std::nullopt;
}

} // namespace vesk
