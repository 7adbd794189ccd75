// X11 Bitmap Distribution Format 2.1, as libXfont's reader (bdftopcf) and FontForge take it.
#include "fontinfo.h"
#include "formatlist.h"
#include "textlines.h"
#include "xfont.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

namespace {

constexpr int NoAdvance = INT_MIN;

FormatError At(const TextLines &lines, FormatErrorKind kind, std::string detail)
{
    return FormatError::AtLine(kind, "BDF", lines.Number(), std::move(detail));
}

FormatError Expected(const TextLines &lines, std::string_view what)
{
    const bool end = lines.Line().empty();
    return At(lines, end ? FormatErrorKind::Truncated : FormatErrorKind::BadData,
        std::string(what) + " expected" + (end ? ", the file ends" : ""));
}

std::string Hex(char32_t code)
{
    std::array<char, 12> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::uint32_t(code), 16);
    std::string digits(buf.data(), r.ptr);
    for (char &c : digits)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "0x" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + digits;
}

// A glyph as its box holds it, before the cell is known.
struct BoxGlyph
{
    char32_t code;
    int advance; // DWIDTH, or NoAdvance
    int width, height, x, y; // BBX
    std::uint32_t firstRow; // into the rows of all glyphs, bits from the most significant
    std::uint64_t line; // of its ENCODING
};

struct Extent
{
    int left = 0, right = -1, bottom = 0, top = -1; // inclusive; empty when right < left

    bool Empty() const { return right < left; }
    void Add(int l, int r, int b, int t)
    {
        if (Empty()) {
            *this = { l, r, b, t };
            return;
        }
        left = std::min(left, l);
        right = std::max(right, r);
        bottom = std::min(bottom, b);
        top = std::max(top, t);
    }
};

// One row of hexadecimal digits, left aligned, as the top `width` bits of the result; digits
// beyond the box are checked and dropped, missing ones read as 0.
// The value of each hexadecimal digit, 16 for any other byte: one look-up a digit, a bitmap's
// rows being most of a BDF's text.
constexpr std::array<std::uint8_t, 256> HexValues = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(16);
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[std::size_t(c)] = t[std::size_t(c - 'A' + 'a')] = static_cast<std::uint8_t>(c - 'A' + 10);
    return t;
}();

// The first 16 digits' value `v`, left aligned, cut to the box's `width`.
std::uint64_t RowBits(std::uint64_t v, std::size_t digits, int width)
{
    v <<= 4 * (16 - std::min<std::size_t>(digits, 16));
    return width == 0 ? 0 : width >= 64 ? v : v & ~(~std::uint64_t{ 0 } >> width);
}

bool ParseRow(std::string_view text, int width, std::uint64_t &row)
{
    std::uint64_t v = 0;
    int taken = 0;
    for (const char c : text) {
        const std::uint8_t d = HexValues[static_cast<unsigned char>(c)];
        if (d == 16)
            return false;
        if (taken < 16) {
            v = (v << 4) | d;
            ++taken;
        }
    }
    if (taken == 0)
        return false;
    row = RowBits(v, std::size_t(taken), width);
    return true;
}

// A row as tools write it, digits alone up to the end of the line, taken in one pass over its
// bytes; anything else (blanks, a blank line, a bad digit, the end) is left to the general path.
bool TakePlainRow(TextLines &lines, int width, std::uint64_t &row)
{
    const std::string_view ahead = lines.Ahead();
    std::uint64_t v = 0;
    std::size_t i = 0;
    for (; i < ahead.size(); ++i) {
        const std::uint8_t d = HexValues[static_cast<unsigned char>(ahead[i])];
        if (d == 16)
            break;
        if (i < 16)
            v = (v << 4) | d;
    }
    std::size_t end = i;
    if (end < ahead.size() && ahead[end] == '\r')
        ++end;
    if (i == 0 || end == ahead.size() || ahead[end] != '\n')
        return false;
    row = RowBits(v, i, width);
    lines.Took(end + 1);
    return true;
}

struct Header
{
    bool haveBox = false;
    int box[4] = {};
    int size[3] = {};
    int defaultAdvance = NoAdvance;
    std::string fontName;
    std::vector<FontProperty> properties;
    int chars = -1;
};

std::optional<FormatError> ReadProperties(TextLines &lines, Header &h)
{
    int count[1] = {};
    if (TextLines::Integers(lines.Rest(), count) != 1 || count[0] < 0)
        return At(lines, FormatErrorKind::BadHeader, "STARTPROPERTIES needs a count");
    while (true) {
        if (!lines.Next("COMMENT"))
            return Expected(lines, "ENDPROPERTIES");
        if (lines.Keyword() == "ENDPROPERTIES")
            break;
        if (lines.Rest().empty())
            return At(lines, FormatErrorKind::BadHeader,
                "property " + std::string(lines.Keyword()) + " has no value");
        const std::string_view value = lines.Rest();
        if (value.front() == '"' && (value.size() < 2 || value.back() != '"'))
            return At(lines, FormatErrorKind::BadHeader,
                "the value of " + std::string(lines.Keyword()) + " lacks its closing quote");
        FontProperty property{ std::string(lines.Keyword()), std::string(value) };
        if (const auto problem = PropertyProblem(property))
            return At(lines, FormatErrorKind::BadHeader, *problem);
        h.properties.push_back(std::move(property));
    }
    if (h.properties.size() != static_cast<std::size_t>(count[0]))
        return At(lines, FormatErrorKind::BadHeader,
            "STARTPROPERTIES says " + GroupedNumber(std::size_t(count[0])) + ", found "
                + GroupedNumber(h.properties.size()));
    return std::nullopt;
}

std::optional<FormatError> ReadHeader(TextLines &lines, Header &h)
{
    if (!lines.Next("COMMENT") || lines.Keyword() != "STARTFONT")
        return Expected(lines, "STARTFONT");
    if (!lines.Rest().starts_with("2."))
        return At(lines, FormatErrorKind::Unsupported,
            "version " + std::string(lines.Rest()) + " is not 2.1");
    while (true) {
        if (!lines.Next("COMMENT"))
            return Expected(lines, "CHARS");
        const std::string_view key = lines.Keyword();
        if (key == "FONT") {
            h.fontName = std::string(lines.Rest());
        } else if (key == "SIZE") {
            if (TextLines::Integers(lines.Rest(), h.size) != 3 || h.size[0] <= 0 || h.size[1] <= 0
                || h.size[2] <= 0)
                return At(lines, FormatErrorKind::BadHeader, "SIZE needs three numbers above 0");
        } else if (key == "FONTBOUNDINGBOX") {
            if (TextLines::Integers(lines.Rest(), h.box) != 4 || h.box[0] <= 0 || h.box[1] <= 0)
                return At(lines, FormatErrorKind::BadHeader,
                    "FONTBOUNDINGBOX needs a width and a height above 0 and two offsets");
            h.haveBox = true;
        } else if (key == "STARTPROPERTIES") {
            if (auto error = ReadProperties(lines, h))
                return error;
        } else if (key == "DWIDTH") {
            int d[2] = {};
            if (TextLines::Integers(lines.Rest(), d) != 2)
                return At(lines, FormatErrorKind::BadHeader, "DWIDTH needs two numbers");
            h.defaultAdvance = d[0];
        } else if (key == "CONTENTVERSION" || key == "METRICSSET" || key == "SWIDTH"
            || key == "SWIDTH1" || key == "DWIDTH1" || key == "VVECTOR") {
            // Vertical metrics and versions: nothing a horizontal bitmap cell keeps.
        } else if (key == "CHARS") {
            int n[1] = {};
            if (TextLines::Integers(lines.Rest(), n) != 1 || n[0] < 0)
                return At(lines, FormatErrorKind::BadHeader, "CHARS needs a count");
            if (!h.haveBox)
                return At(
                    lines, FormatErrorKind::BadHeader, "FONTBOUNDINGBOX expected before CHARS");
            h.chars = n[0];
            return std::nullopt;
        } else {
            return At(lines, FormatErrorKind::BadHeader,
                "unknown keyword " + std::string(key.substr(0, 40)));
        }
    }
}

Result<BitmapFont> ReadBdf(ByteView bytes, const ReadOptions &)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        bytes = bytes.subspan(3); // a byte order mark some editors put first
    TextLines lines(bytes);
    std::vector<std::string> comments;
    lines.KeepSkipped(&comments);
    Header h;
    if (auto error = ReadHeader(lines, h))
        return *error;

    std::vector<BoxGlyph> glyphs;
    std::vector<std::uint64_t> rows;
    // Room for the glyphs CHARS promises, as far as the text can hold them (a glyph takes at
    // least its five keywords), so that the lists are never grown, which would take twice the
    // room for a moment.
    constexpr std::size_t LeastGlyphText = 40;
    glyphs.reserve(std::min(static_cast<std::size_t>(h.chars), bytes.size() / LeastGlyphText));
    // Rows as the cell's height gives them, within a share of the text: most of a BDF is rows.
    rows.reserve(
        std::min(glyphs.capacity() * static_cast<std::size_t>(std::min(h.box[1], MaxCellSize)),
            bytes.size() / 16));
    Extent ink;
    ink.Add(h.box[2], h.box[2] + h.box[0] - 1, h.box[3], h.box[3] + h.box[1] - 1);
    // Every glyph takes a whole cell, and the cell is at least the bounding box: a font that
    // would take too much is refused as soon as its glyphs show it.
    const std::size_t leastGlyphBytes = static_cast<std::size_t>(
        GlyphByteCount(std::min(h.box[0], MaxCellSize), std::min(h.box[1], MaxCellSize)));
    const auto tooLarge = [&](std::size_t count, int width, int height) {
        return FormatError::In(FormatErrorKind::Unsupported, "BDF",
            GroupedNumber(count) + " glyphs of " + std::to_string(width) + " x "
                + std::to_string(height) + " pixels take more than the "
                + GroupedNumber(MaxGlyphStorage) + " bytes a font may take");
    };
    int count = 0;
    char32_t withoutCode = 0;
    std::vector<BitmapFont::CodedInfo> infos;
    infos.reserve(glyphs.capacity());
    while (true) {
        if (!lines.Next("COMMENT"))
            return Expected(lines, "ENDFONT");
        if (lines.Keyword() == "ENDFONT")
            break;
        if (lines.Keyword() != "STARTCHAR")
            return Expected(lines, "STARTCHAR or ENDFONT");
        if (count == h.chars)
            return At(lines, FormatErrorKind::BadData,
                "more glyphs than the " + GroupedNumber(std::size_t(h.chars)) + " CHARS says");
        ++count;
        const std::string_view name = lines.Rest();

        if (!lines.Next("COMMENT") || lines.Keyword() != "ENCODING")
            return Expected(lines, "ENCODING");
        int enc[2] = {};
        if (TextLines::Integers(lines.Rest(), enc) < 1)
            return At(lines, FormatErrorKind::BadData, "ENCODING needs a number");
        if (enc[0] < -1 || enc[0] > static_cast<int>(MaxCode))
            return At(lines, FormatErrorKind::BadData,
                "ENCODING " + std::to_string(enc[0]) + " is not a code from 0 to 0x10FFFF");
        if (enc[0] < 0 && withoutCode == MaxWithoutCode)
            return At(lines, FormatErrorKind::Unsupported,
                "more than " + GroupedNumber(MaxWithoutCode) + " glyphs without a code");
        // Glyphs without a code are kept after every code point, in the order read.
        const char32_t code
            = enc[0] < 0 ? FirstWithoutCode + withoutCode++ : static_cast<char32_t>(enc[0]);

        BoxGlyph g{ code, h.defaultAdvance, 0, 0, 0, 0, static_cast<std::uint32_t>(rows.size()),
            lines.Number() };
        // What the writer repeats while the glyph stays as read; kept beside the glyphs, in
        // their order.
        GlyphInfo info;
        info.name = name;
        bool haveBox = false;
        while (true) {
            if (!lines.Next("COMMENT"))
                return Expected(lines, "BITMAP");
            const std::string_view key = lines.Keyword();
            if (key == "BITMAP")
                break;
            if (key == "DWIDTH") {
                int d[2] = {};
                if (TextLines::Integers(lines.Rest(), d) != 2)
                    return At(lines, FormatErrorKind::BadData, "DWIDTH needs two numbers");
                g.advance = d[0];
                info.deviceWidth = std::array<std::int32_t, 2>{ d[0], d[1] };
            } else if (key == "SWIDTH") {
                int w[2] = {};
                if (TextLines::Integers(lines.Rest(), w) != 2)
                    return At(lines, FormatErrorKind::BadData, "SWIDTH needs two numbers");
                info.scalableWidth = std::array<std::int32_t, 2>{ w[0], w[1] };
            } else if (key == "BBX") {
                int b[4] = {};
                if (TextLines::Integers(lines.Rest(), b) != 4 || b[0] < 0 || b[1] < 0)
                    return At(lines, FormatErrorKind::BadData,
                        "BBX needs a width, a height and two offsets");
                if (b[0] > MaxCellSize || b[1] > MaxCellSize)
                    return At(lines, FormatErrorKind::Unsupported,
                        "a glyph box of " + std::to_string(b[0]) + " x " + std::to_string(b[1])
                            + " is larger than 64 x 64");
                g.width = b[0];
                g.height = b[1];
                g.x = b[2];
                g.y = b[3];
                haveBox = true;
            } else if (key == "SWIDTH1" || key == "DWIDTH1" || key == "VVECTOR"
                || key == "ATTRIBUTES") {
                // Scalable and vertical metrics: recomputed when written.
            } else {
                return Expected(lines, "BITMAP");
            }
        }
        if (!haveBox)
            return At(lines, FormatErrorKind::BadData, "BBX expected before BITMAP");

        int inkTop = -1, inkBottom = -1;
        std::uint64_t inkColumns = 0;
        for (int r = 0; r < g.height; ++r) {
            std::uint64_t row = 0;
            if (!TakePlainRow(lines, g.width, row)) {
                if (!lines.Next() || lines.Keyword() == "ENDCHAR")
                    return Expected(lines,
                        "bitmap row " + std::to_string(r + 1) + " of " + std::to_string(g.height));
                if (!lines.Rest().empty() || !ParseRow(lines.Keyword(), g.width, row))
                    return At(
                        lines, FormatErrorKind::BadData, "a bitmap row is hexadecimal digits");
            }
            rows.push_back(row);
            if (row != 0) {
                inkTop = inkTop < 0 ? r : inkTop;
                inkBottom = r;
                inkColumns |= row;
            }
        }
        if (!lines.Next("COMMENT") || lines.Keyword() != "ENDCHAR")
            return Expected(lines, "ENDCHAR");
        if (inkTop >= 0) {
            const int first = std::countl_zero(inkColumns);
            const int last = 63 - std::countr_zero(inkColumns);
            ink.Add(g.x + first, g.x + last, g.y + g.height - 1 - inkBottom,
                g.y + g.height - 1 - inkTop);
        }
        if ((glyphs.size() + 1) * leastGlyphBytes > MaxGlyphStorage)
            return tooLarge(glyphs.size() + 1, h.box[0], h.box[1]);
        glyphs.push_back(g);
        // A box beyond what a glyph's box holds is not repeated: the writer makes its own.
        const auto fits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
        if (fits(g.x) && fits(g.y))
            info.box
                = GlyphBox{ static_cast<std::int16_t>(g.width), static_cast<std::int16_t>(g.height),
                      static_cast<std::int16_t>(g.x), static_cast<std::int16_t>(g.y) };
        infos.push_back({ code, std::move(info) });
    }
    if (count != h.chars)
        return At(lines, FormatErrorKind::Truncated,
            "CHARS says " + GroupedNumber(std::size_t(h.chars)) + " glyphs, found "
                + GroupedNumber(std::size_t(count)));

    // A code twice is refused at its second glyph. Codes in ascending order, as tools write
    // them, hold none.
    const bool ascending
        = std::adjacent_find(glyphs.begin(), glyphs.end(),
              [](const BoxGlyph &a, const BoxGlyph &b) { return a.code >= b.code; })
        == glyphs.end();
    const BoxGlyph *twice = nullptr;
    if (!ascending) {
        std::vector<std::size_t> order(glyphs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return glyphs[a].code != glyphs[b].code ? glyphs[a].code < glyphs[b].code : a < b;
        });
        for (std::size_t k = 1; k < order.size(); ++k) {
            const BoxGlyph &g = glyphs[order[k]];
            if (g.code == glyphs[order[k - 1]].code && (!twice || g.line < twice->line))
                twice = &g;
        }
    }
    if (twice)
        return FormatError::AtLine(FormatErrorKind::BadData, "BDF", twice->line,
            "a second glyph for code " + Hex(twice->code));

    // The cell is the font's bounding box, grown to any ink that lies outside it.
    const int width = ink.right - ink.left + 1;
    const int height = ink.top - ink.bottom + 1;
    if (!BitmapFont::IsValidSize(width, height))
        return FormatError::In(FormatErrorKind::Unsupported, "BDF",
            "a cell of " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels is larger than 64 x 64");

    if (glyphs.size() * static_cast<std::size_t>(GlyphByteCount(width, height)) > MaxGlyphStorage)
        return tooLarge(glyphs.size(), width, height);

    BitmapFont font(width, height, xfont::MeaningOf(h.properties));
    SourceInfo &source = font.Source();
    {
        GlyphLoader loader(font, glyphs.size());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(font.BytesPerChar()));
        const int rowBytes = font.RowBytes();
        for (const BoxGlyph &g : glyphs) {
            std::fill(bytes.begin(), bytes.end(), 0);
            const int shift = g.x - ink.left;
            for (int r = 0; r < g.height; ++r) {
                std::uint64_t row = rows[g.firstRow + static_cast<std::size_t>(r)];
                if (row == 0)
                    continue;
                // Ink lies inside the cell, so a shift never drops a set bit.
                row = shift >= 0 ? row >> shift : row << -shift;
                const int y = ink.top - (g.y + g.height - 1 - r);
                for (int b = 0; b < rowBytes; ++b)
                    bytes[static_cast<std::size_t>(y * rowBytes + b)]
                        = static_cast<std::uint8_t>(row >> (56 - 8 * b));
            }
            const int advance = g.advance == NoAdvance ? width : g.advance - ink.left;
            loader.Add(g.code, bytes, advance, true);
        }
        loader.AddInfos(std::move(infos));
    }
    font.StampReadMetrics();
    // The baseline lies where the glyph origin's row boundary falls in the cell.
    font.SetAscent(ink.top + 1);
    source.comments = std::move(comments);
    source.fontName = std::move(h.fontName);
    source.properties = std::move(h.properties);
    source.bdf = BdfSource{ width, height, ink.left, ink.bottom, h.size[0], h.size[1], h.size[2] };
    return font;
}

// Writing ----------------------------------------------------------------------------------------

// The file's bytes as they are made, kept in the vector the writer returns.
class Text
{
public:
    explicit Text(std::size_t reserve) { m_out.reserve(reserve); }
    Text &operator<<(std::string_view s)
    {
        m_out.insert(m_out.end(), s.begin(), s.end());
        return *this;
    }
    Text &operator<<(char c)
    {
        m_out.push_back(static_cast<std::uint8_t>(c));
        return *this;
    }
    Text &operator<<(long long n)
    {
        std::array<char, 24> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
        return *this << std::string_view(buf.data(), r.ptr);
    }
    Text &operator<<(int n) { return *this << static_cast<long long>(n); }
    Bytes &Out() { return m_out; }

private:
    Bytes m_out;
};

// A property value as it is written: an integer as it is, anything else as a string in quotes,
// so that no value read without them, or given in an edit, can end the line early.
std::string WrittenValue(std::string_view value)
{
    std::string_view digits = value;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    if (!digits.empty()
        && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(value);
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return Quoted(quoted ? Unquoted(value) : value);
}

// The lines of a glyph whose metrics are as read, from SWIDTH to ENDCHAR: the read box holds
// every pixel of it, since the pixels are as read. `computed` gives the SWIDTH and DWIDTH lines
// of a glyph that lacked them. `top` is the cell's top row above the baseline.
void PutReadGlyph(Bytes &out, const GlyphInfo &info, const BitmapFont::GlyphView &g,
    std::string_view computed, int width, int rowBytes, int xOffset, int top)
{
    const GlyphBox box = *info.box;
    const int boxBytes = (box.width + 7) / 8;
    const std::size_t used = out.size();
    out.resize(used + computed.size() + 96 + std::size_t(box.height * (boxBytes * 2 + 1)));
    char *const start = reinterpret_cast<char *>(out.data() + used);
    char *p = start;
    const auto put = [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    const auto number = [&p](std::int32_t v) {
        *p++ = ' ';
        p = std::to_chars(p, p + 12, v).ptr;
    };
    const auto pair = [&](std::string_view key, const std::array<std::int32_t, 2> &v) {
        put(key);
        number(v[0]);
        number(v[1]);
        *p++ = '\n';
    };
    const std::size_t dwidthAt = computed.find("DWIDTH");
    const std::size_t bbxAt = computed.find("BBX");
    if (info.scalableWidth)
        pair("SWIDTH", *info.scalableWidth);
    else
        put(computed.substr(0, dwidthAt));
    if (info.deviceWidth)
        pair("DWIDTH", *info.deviceWidth);
    else
        put(computed.substr(dwidthAt, bbxAt - dwidthAt));
    put("BBX");
    for (const std::int32_t v : { box.width, box.height, box.x, box.y })
        number(v);
    put("\nBITMAP\n");
    // Each row of the cell as the top bits of a word, moved to where the box starts.
    const int shift = box.x - xOffset;
    const std::uint64_t inCell
        = width >= 64 ? ~std::uint64_t{ 0 } : ~(~std::uint64_t{ 0 } >> width);
    const std::uint64_t inBox
        = box.width >= 64 ? ~std::uint64_t{ 0 } : ~(~std::uint64_t{ 0 } >> box.width);
    for (int r = 0; r < box.height; ++r) {
        const int cellRow = top - (box.y + box.height - 1 - r);
        std::uint64_t bits = 0;
        if (cellRow >= 0 && (cellRow + 1) * rowBytes <= static_cast<int>(g.bytes.size())) {
            for (int b = 0; b < rowBytes; ++b)
                bits |= std::uint64_t{ g.bytes[std::size_t(cellRow * rowBytes + b)] }
                    << (56 - 8 * b);
            bits &= inCell;
            bits = shift >= 64 || shift <= -64 ? 0 : shift >= 0 ? bits << shift : bits >> -shift;
            bits &= inBox;
        }
        for (int b = 0; b < boxBytes; ++b) {
            const auto byte = static_cast<std::uint8_t>(bits >> (56 - 8 * b));
            *p++ = HexDigits[byte >> 4];
            *p++ = HexDigits[byte & 15];
        }
        *p++ = '\n';
    }
    put("ENDCHAR\n");
    out.resize(used + static_cast<std::size_t>(p - start));
}

Result<Bytes> WriteBdf(const BitmapFont &font, const WriteOptions &)
{
    const int width = font.Width();
    const int height = font.Height();
    const SourceInfo &source = font.Source();
    const auto layout = xfont::LayOut(font, "BDF");
    if (!layout)
        return layout.Error();
    const bool sameCell = layout->cell.sameCell;
    const int xOffset = layout->cell.xOffset;
    const int yOffset = layout->cell.yOffset;
    const int *size = layout->cell.size;
    const auto &glyphs = layout->glyphs;
    const auto count = static_cast<long long>(glyphs.size());

    // The file's size, near enough: a glyph's lines and its rows, as many as its box has.
    const int rowBytes = font.RowBytes();
    std::size_t textSize = 4096;
    for (const xfont::Layout::Glyph &w : glyphs) {
        const GlyphBox box = w.asRead ? *w.info->box : GlyphBox{};
        textSize += 110
            + (w.asRead ? std::size_t(box.height) * std::size_t((box.width + 7) / 8 * 2 + 1)
                        : std::size_t(height * (rowBytes * 2 + 1)));
    }

    Text t(textSize);
    t << "STARTFONT 2.1\n";
    for (const std::string &comment : source.comments) {
        if (comment.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
            return FormatError::In(
                FormatErrorKind::CannotWrite, "BDF", "a comment holds a line break");
        t << "COMMENT " << comment << '\n';
    }
    t << "FONT " << layout->fontName;
    t << "\nSIZE " << size[0] << ' ' << size[1] << ' ' << size[2] << "\nFONTBOUNDINGBOX " << width
      << ' ' << height << ' ' << xOffset << ' ' << yOffset << "\nSTARTPROPERTIES "
      << static_cast<long long>(layout->properties.size()) << '\n';
    for (const FontProperty &p : layout->properties)
        t << p.name << ' ' << WrittenValue(p.value) << '\n';
    t << "ENDPROPERTIES\nCHARS " << count << '\n';

    // The lines between ENCODING and BITMAP depend on the advance alone.
    std::array<std::string, MaxCellSize + 1> metrics;
    const std::string box = "BBX " + std::to_string(width) + ' ' + std::to_string(height) + ' '
        + std::to_string(xOffset) + ' ' + std::to_string(yOffset) + "\nBITMAP\n";
    // The last byte of a row keeps only the bits inside the cell.
    const auto lastMask = static_cast<std::uint8_t>(0xFF << (7 - (width - 1) % 8));
    for (const xfont::Layout::Glyph &w : glyphs) {
        const BitmapFont::GlyphView g = font.GlyphAt(w.index);
        std::string &m = metrics[static_cast<std::size_t>(g.advance)];
        if (m.empty()) {
            const long long d = g.advance + xOffset;
            m = "SWIDTH " + std::to_string(xfont::ScalableWidth(d, size)) + " 0\nDWIDTH "
                + std::to_string(d) + " 0\n" + box;
        }
        // Straight into the buffer: this loop is most of the time of a large font's save.
        Bytes &out = t.Out();
        const std::size_t used = out.size();
        out.resize(used + 64 + m.size() + static_cast<std::size_t>(height * (rowBytes * 2 + 1)));
        char *const start = reinterpret_cast<char *>(out.data() + used);
        char *p = start;
        const auto put = [&p](std::string_view s) {
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        };
        put("STARTCHAR ");
        const std::string_view name = w.info ? std::string_view(w.info->name) : std::string_view();
        if (xfont::IsGlyphName(name))
            put(name);
        else
            p = xfont::PutGlyphName(p, font.Meaning(), g.code);
        put("\nENCODING ");
        if (HasCode(g.code))
            p = std::to_chars(p, p + 12, static_cast<std::uint32_t>(g.code)).ptr;
        else
            put("-1");
        *p++ = '\n';
        if (sameCell && w.asRead) {
            // As read: its metrics lines, and its box cut from the cell.
            out.resize(used + static_cast<std::size_t>(p - start));
            PutReadGlyph(out, *w.info, g, m, width, rowBytes, xOffset, yOffset + height - 1);
            continue;
        }
        put(m);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t *row = g.bytes.data() + y * rowBytes;
            for (int b = 0; b < rowBytes - 1; ++b) {
                *p++ = HexDigits[row[b] >> 4];
                *p++ = HexDigits[row[b] & 15];
            }
            const std::uint8_t last = row[rowBytes - 1] & lastMask;
            *p++ = HexDigits[last >> 4];
            *p++ = HexDigits[last & 15];
            *p++ = '\n';
        }
        put("ENDCHAR\n");
        out.resize(used + static_cast<std::size_t>(p - start));
    }
    t << "ENDFONT\n";
    return std::move(t.Out());
}

bool RecogniseBdf(ByteView bytes)
{
    std::string_view text(
        reinterpret_cast<const char *>(bytes.data()), std::min<std::size_t>(bytes.size(), 64));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && (TextLines::IsSpace(text.front()) || text.front() == '\n'))
        text.remove_prefix(1);
    return text.starts_with("STARTFONT") && text.size() > 9 && TextLines::IsSpace(text[9]);
}

} // namespace

FontFormat BdfFontFormat()
{
    return FontFormat{
        .id = "bdf",
        .name = "X11 BDF font",
        .extensions = { "bdf" },
        .recognise = RecogniseBdf,
        .read = ReadBdf,
        .write = WriteBdf,
        .holds = { .sizeFits = nullptr,
            .sizes = "",
            .lastCode = MaxCode,
            .advanceWidths = true,
            .unicodeTable = false,
            .codesByUnicodeTable = true,
            .withoutCode = true,
            .names = true,
            .meaning = std::nullopt },
    };
}

} // namespace vesk
