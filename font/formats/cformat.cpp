// C source holding a plain byte array, one row of bytes per glyph, each glyph drawn in comments:
//   #define FONT_WIDTH 8 / FONT_HEIGHT 8 / FONT_FIRST 0x20
//   const unsigned char font[95][8] = { { 0x18, /* ...##... */ ... }, ... };
// Read back from the numbers alone; an array without the defines is read as 8 pixels wide.
#include "csource.h"
#include "formatlist.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace vesk {

namespace {

constexpr std::string_view Place = "C source";

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Writing --------------------------------------------------------------------------------------

Result<Bytes> WriteC(const BitmapFont &font, const WriteOptions &options)
{
    const std::string name = CSymbol(options);
    if (name.empty())
        return NotASymbol(Place, options);
    const auto codes = PositionCodes(font);
    const char32_t first = codes.empty() ? 0 : codes.front();
    const std::size_t count = codes.empty() ? 0 : codes.back() - first + 1;
    const int bpc = font.BytesPerChar();
    const int rowBytes = font.RowBytes();
    const std::string prefix = Upper(name);
    std::string t;
    t.reserve(
        count * static_cast<std::size_t>(font.Height() * (rowBytes * 6 + font.Width() + 16) + 32));
    t += "/* " + std::to_string(font.Width()) + " x " + std::to_string(font.Height())
        + " font: glyph n is code " + prefix + "_FIRST + n, rows from the top, "
        + std::to_string(rowBytes) + (rowBytes == 1 ? " byte" : " bytes")
        + " a row, the leftmost pixel in the most significant bit. */\n";
    t += "#define " + prefix + "_WIDTH " + std::to_string(font.Width()) + "\n";
    t += "#define " + prefix + "_HEIGHT " + std::to_string(font.Height()) + "\n";
    t += "#define " + prefix + "_FIRST " + CHex(first, first > 0xFF ? 4 : 2) + "\n\n";
    t += "const unsigned char " + name + "[" + std::to_string(count) + "][" + std::to_string(bpc)
        + "] = {\n";
    static const std::vector<std::uint8_t> blank(MaxGlyphBytes, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t code = first + static_cast<char32_t>(i);
        const auto bytes = font.IsDefined(code)
            ? font.GlyphBytes(code)
            : std::span<const std::uint8_t>(blank).first(static_cast<std::size_t>(bpc));
        t += "    { /* " + CodeLabel(code) + " */\n";
        for (int y = 0; y < font.Height(); ++y) {
            t += "        ";
            for (int b = 0; b < rowBytes; ++b)
                t += CHex(bytes[static_cast<std::size_t>(y * rowBytes + b)], 2) + ", ";
            t += "/* " + RowPicture(font, bytes, y) + " */\n";
        }
        t += "    },\n";
    }
    t += "};\n";
    return Bytes(t.begin(), t.end());
}

void CheckC(const BitmapFont &font, WriteCheck &check)
{
    const auto codes = PositionCodes(font);
    if (codes.empty()) {
        // C has no empty arrays.
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, std::string(Place),
            "there is no glyph to write at codes 0 to 0xFFFF");
        return;
    }
    CheckGaps(font, codes.front(), codes.back(), check);
}

// Reading --------------------------------------------------------------------------------------

struct Token
{
    enum Kind { End, Word, Number, Punct } kind = End;
    std::string_view text;
    std::uint64_t line = 1;
};

// C tokens with comments skipped; of the preprocessor lines, the defines of the names asked for
// are kept (a file may hold millions of others).
class CLexer
{
public:
    explicit CLexer(ByteView bytes, std::vector<std::string> wanted = {})
        : m_text(reinterpret_cast<const char *>(bytes.data()), bytes.size())
        , m_wanted(std::move(wanted))
    {
    }

    std::optional<FormatError> Next(Token &token)
    {
        while (true) {
            if (auto error = SkipBlanks())
                return error;
            if (m_pos >= m_text.size()) {
                token = { Token::End, {}, m_line };
                return std::nullopt;
            }
            if (m_text[m_pos] == '#' && m_lineStart) {
                ReadDirective();
                continue;
            }
            break;
        }
        m_lineStart = false;
        const std::size_t start = m_pos;
        const char c = m_text[m_pos];
        const auto isWord
            = [](char ch) { return ch == '_' || std::isalnum(static_cast<unsigned char>(ch)); };
        if (isWord(c)) {
            while (m_pos < m_text.size() && isWord(m_text[m_pos]))
                ++m_pos;
            const auto kind
                = std::isdigit(static_cast<unsigned char>(c)) ? Token::Number : Token::Word;
            token = { kind, m_text.substr(start, m_pos - start), m_line };
        } else {
            ++m_pos;
            token = { Token::Punct, m_text.substr(start, 1), m_line };
        }
        return std::nullopt;
    }

    const std::map<std::string, std::string_view, std::less<>> &Defines() const
    {
        return m_defines;
    }
    std::uint64_t Line() const { return m_line; }
    std::size_t Position() const { return m_pos; }

private:
    std::optional<FormatError> SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                m_lineStart = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                const std::uint64_t line = m_line;
                const std::size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos)
                    return FormatError::AtLine(FormatErrorKind::Truncated, std::string(Place), line,
                        "the comment is not closed");
                for (std::size_t i = m_pos; i < end; ++i)
                    m_line += m_text[i] == '\n';
                m_pos = end + 2;
            } else if (m_text.substr(m_pos, 2) == "//") {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    // "#define NAME value" is kept; other directives are skipped. Continued lines are not read.
    void ReadDirective()
    {
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view line = m_text.substr(m_pos + 1, end - m_pos - 1);
        m_pos = end;
        std::string_view words[3];
        std::size_t n = 0;
        for (std::size_t i = 0; i < line.size() && n < 3;) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
                ++j;
            if (j > i)
                words[n++] = line.substr(i, j - i);
            i = j;
        }
        if (n == 3 && words[0] == "define"
            && std::find(m_wanted.begin(), m_wanted.end(), words[1]) != m_wanted.end())
            m_defines[std::string(words[1])] = words[2];
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::uint64_t m_line = 1;
    bool m_lineStart = true;
    std::vector<std::string> m_wanted;
    std::map<std::string, std::string_view, std::less<>> m_defines;
};

// A C integer constant: decimal, 0x hexadecimal or 0 octal, with u and l suffixes.
std::optional<std::uint64_t> CNumber(std::string_view text)
{
    while (!text.empty()
        && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.remove_suffix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

Result<BitmapFont> ReadC(ByteView bytes, const ReadOptions &)
{
    CLexer lexer(bytes);
    Token tok;
    const auto next = [&]() { return lexer.Next(tok); };
    const auto error = [&](FormatErrorKind kind, std::string detail) {
        return FormatError::AtLine(kind, std::string(Place), tok.line, std::move(detail));
    };
    const auto expected = [&](std::string what) {
        return error(tok.kind == Token::End ? FormatErrorKind::Truncated : FormatErrorKind::BadData,
            what + " expected" + (tok.kind == Token::End ? ", the file ends" : ""));
    };
    const auto isPunct = [&](char c) { return tok.kind == Token::Punct && tok.text[0] == c; };

    // Words up to the array's name: type and qualifiers.
    std::string_view name;
    if (auto e = next())
        return *e;
    while (true) {
        if (tok.kind != Token::Word)
            return expected("an array of unsigned char");
        name = tok.text;
        if (auto e = next())
            return *e;
        if (isPunct('['))
            break;
    }
    // [count][bytes]
    std::optional<std::uint64_t> count;
    if (auto e = next())
        return *e;
    if (tok.kind == Token::Number) {
        count = CNumber(tok.text);
        if (!count)
            return error(FormatErrorKind::BadData, "the glyph count is not a number");
        if (auto e = next())
            return *e;
    }
    if (!isPunct(']'))
        return expected("']'");
    if (auto e = next())
        return *e;
    if (!isPunct('['))
        return expected("a second dimension, the bytes of a glyph");
    if (auto e = next())
        return *e;
    const auto perGlyph = tok.kind == Token::Number ? CNumber(tok.text) : std::nullopt;
    if (!perGlyph || *perGlyph == 0 || *perGlyph > static_cast<std::uint64_t>(MaxGlyphBytes))
        return error(FormatErrorKind::BadHeader,
            "the bytes of a glyph must be 1 to " + std::to_string(MaxGlyphBytes));
    if (auto e = next())
        return *e;
    if (!isPunct(']'))
        return expected("']'");
    // Attributes such as PROGMEM, then the initialiser.
    do {
        if (auto e = next())
            return *e;
    } while (tok.kind == Token::Word);
    if (!isPunct('='))
        return expected("'='");
    if (auto e = next())
        return *e;
    if (!isPunct('{'))
        return expected("'{'");

    // The size and first code from NAME_WIDTH, NAME_HEIGHT and NAME_FIRST, the last of each
    // defined before the array, read in a second pass now that the name is known.
    const std::string prefix = Upper(name);
    CLexer defines(bytes, { prefix + "_WIDTH", prefix + "_HEIGHT", prefix + "_FIRST" });
    for (Token skipped; defines.Position() < lexer.Position();) {
        if (defines.Next(skipped) || skipped.kind == Token::End)
            break;
    }
    const auto define = [&](const char *suffix) -> std::optional<std::uint64_t> {
        const auto it = defines.Defines().find(prefix + suffix);
        if (it == defines.Defines().end())
            return std::nullopt;
        return CNumber(it->second).value_or(std::uint64_t(1) << 40);
    };
    const std::uint64_t width = define("_WIDTH").value_or(8);
    const std::uint64_t rowBytes = (width + 7) / 8;
    const std::uint64_t height
        = define("_HEIGHT").value_or(*perGlyph / std::max<std::uint64_t>(rowBytes, 1));
    const std::uint64_t first = define("_FIRST").value_or(0);
    if (width < 1 || width > MaxCellSize || height < 1 || height > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, std::string(Place),
            prefix + "_WIDTH and " + prefix + "_HEIGHT do not give a cell within 1 x 1 to 64 x 64");
    if (rowBytes * height != *perGlyph)
        return FormatError::In(FormatErrorKind::BadHeader, std::string(Place),
            std::to_string(*perGlyph) + " bytes a glyph are not a " + std::to_string(width) + " x "
                + std::to_string(height) + " cell");
    if (first > LastPositionCode)
        return FormatError::In(
            FormatErrorKind::Unsupported, std::string(Place), prefix + "_FIRST is beyond 0xFFFF");

    BitmapFont font(static_cast<int>(width), static_cast<int>(height), CodeMeaning::GlyphIndex);
    GlyphLoader loader(font);
    std::vector<std::uint8_t> glyph(static_cast<std::size_t>(*perGlyph));
    std::uint64_t glyphs = 0;
    while (true) {
        if (auto e = next())
            return *e;
        if (isPunct('}'))
            break;
        if (!isPunct('{'))
            return expected("'{' or '}'");
        if (first + glyphs > LastPositionCode)
            return error(FormatErrorKind::Unsupported, "glyphs beyond code 0xFFFF");
        for (std::uint64_t i = 0; i < *perGlyph; ++i) {
            if (auto e = next())
                return *e;
            if (tok.kind != Token::Number)
                return expected(
                    "byte " + std::to_string(i + 1) + " of " + std::to_string(*perGlyph));
            const auto value = CNumber(tok.text);
            if (!value || *value > 0xFF)
                return error(FormatErrorKind::BadData, "a byte is a number from 0 to 255");
            glyph[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
            if (auto e = next())
                return *e;
            if (isPunct('}') && i + 1 == *perGlyph)
                break;
            if (isPunct('}'))
                return error(FormatErrorKind::BadData,
                    "glyph " + GroupedNumber(glyphs + 1) + " has " + std::to_string(i + 1)
                        + " bytes, not " + std::to_string(*perGlyph));
            if (!isPunct(','))
                return expected(i + 1 == *perGlyph ? "'}'" : "','");
        }
        if (!isPunct('}')) {
            if (auto e = next())
                return *e;
            if (!isPunct('}'))
                return expected("'}'");
        }
        loader.Add(static_cast<char32_t>(first + glyphs), glyph, static_cast<int>(width), true);
        ++glyphs;
        if (auto e = next())
            return *e;
        if (isPunct('}'))
            break;
        if (!isPunct(','))
            return expected("',' or '}'");
    }
    if (auto e = next())
        return *e;
    if (!isPunct(';'))
        return expected("';'");
    if (count && *count != glyphs)
        return error(FormatErrorKind::BadData,
            "the array holds " + GroupedNumber(glyphs) + " glyphs, not " + GroupedNumber(*count));
    if (glyphs == 0)
        return error(FormatErrorKind::BadData, "the array holds no glyph");
    loader.Finish();
    return font;
}

} // namespace

FontFormat CFontFormat()
{
    return FontFormat{
        .id = "c",
        .name = "C source, byte array",
        .extensions = { "c", "h" },
        .recognise = nullptr, // known by its extension
        .read = ReadC,
        .write = WriteC,
        .holds = PositionHolds,
        .moreChecks = CheckC,
    };
}

} // namespace vesk
