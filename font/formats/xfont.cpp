/*
 * Turns a bitmap font into the layout a BDF or PCF writer puts down, and reads a character set
 * from font properties. LayOut drives the work: PlaceCell fixes the cell around the origin, a pass
 * over the defined glyphs gathers spacing, average width and whether they are still as read, and
 * PropertiesToWrite and the font name use those results. Values read from a file survive where
 * they still describe the font; otherwise computed ones replace them.
 */
#include "xfont.h"

#include "fontinfo.h"
#include "textlines.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vesk::xfont {

namespace {

constexpr int DefaultResolution = 72;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsInteger(std::string_view s)
{
    int v[1];
    return TextLines::Integers(s, v) == 1;
}

// The properties the written font carries: those read, in their order, where each one that
// describes the glyphs or the cell follows the font as it is now; then those the tools need that
// the font did not have.
Result<std::vector<FontProperty>> PropertiesToWrite(const BitmapFont &font, bool sameCell,
    bool asRead, int ascent, int descent, const int size[3], std::string_view spacing,
    long long averageWidth, std::string_view formatName)
{
    // The value is in written form, so a string carries its quotes; the loop below tells strings
    // from numbers by that first character.
    struct Computed
    {
        std::string_view name;
        std::string value;
        bool always; // also replaces a value read for a cell of the same size
    };
    std::string_view registry = "\"ISO10646\"", encoding = "\"1\"";
    if (font.Meaning() == CodeMeaning::Windows1252) {
        registry = "\"microsoft\"";
        encoding = "\"cp1252\"";
    } else if (font.Meaning() == CodeMeaning::GlyphIndex) {
        registry = "\"FontSpecific\"";
        encoding = "\"0\"";
    }
    const auto &read = font.Source().properties;
    // The character set read stays while it still says what the codes mean.
    const bool keepCharset
        = FindProperty(read, "CHARSET_REGISTRY") && MeaningOf(read) == font.Meaning();
    const std::vector<Computed> computed{
        { "FONT_ASCENT", std::to_string(ascent), false },
        { "FONT_DESCENT", std::to_string(descent), false },
        { "PIXEL_SIZE", std::to_string(font.Height()), false },
        { "POINT_SIZE", std::to_string(size[0] * 10), false },
        { "RESOLUTION_X", std::to_string(size[1]), false },
        { "RESOLUTION_Y", std::to_string(size[2]), false },
        { "SPACING", Quoted(spacing), true },
        { "AVERAGE_WIDTH", std::to_string(averageWidth), true },
        { "CHARSET_REGISTRY", std::string(registry), !keepCharset },
        { "CHARSET_ENCODING", std::string(encoding), !keepCharset },
    };
    std::vector<FontProperty> out;
    std::vector<bool> present(computed.size());
    for (const FontProperty &p : read) {
        if (const auto problem = PropertyProblem(p))
            return FormatError::In(FormatErrorKind::CannotWrite, std::string(formatName), *problem);
        const auto it = std::find_if(
            computed.begin(), computed.end(), [&](const Computed &c) { return c.name == p.name; });
        if (it == computed.end()) {
            out.push_back(p);
            continue;
        }
        present[static_cast<std::size_t>(it - computed.begin())] = true;
        const bool numeric = it->value.front() != '"';
        // A value read must pass three tests: its row is not marked always, or the glyphs are as
        // read; the cell is the same, except for the character set, which does not depend on it;
        // and a number parses as one integer. With one glyph edited in an unchanged cell,
        // FONT_ASCENT keeps the value read while SPACING is computed anew.
        const bool keep = (!it->always || asRead) && (sameCell || it->name.starts_with("CHARSET"))
            && (!numeric || IsInteger(p.value));
        out.push_back({ p.name, keep ? p.value : it->value });
    }
    // With glyphs and cell as read nothing is added, so the font gets back just the properties it
    // came with.
    for (std::size_t i = 0; i < computed.size() && !asRead; ++i) {
        if (!present[i])
            out.push_back({ std::string(computed[i].name), computed[i].value });
    }
    return out;
}

} // namespace

const FontProperty *FindProperty(const std::vector<FontProperty> &properties, std::string_view name)
{
    for (const FontProperty &p : properties) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

CodeMeaning MeaningOf(const std::vector<FontProperty> &properties)
{
    const FontProperty *registry = FindProperty(properties, "CHARSET_REGISTRY");
    const FontProperty *encoding = FindProperty(properties, "CHARSET_ENCODING");
    if (!registry)
        return CodeMeaning::Unicode;
    const std::string r = Unquoted(registry->value);
    const std::string e = encoding ? Unquoted(encoding->value) : std::string();
    // A missing encoding counts as empty: ISO10646 needs none, but ISO8859 and microsoft without
    // one fall through to GlyphIndex.
    if (EqualNoCase(r, "ISO10646") || (EqualNoCase(r, "ISO8859") && e == "1"))
        return CodeMeaning::Unicode;
    if (EqualNoCase(r, "microsoft") && EqualNoCase(e, "cp1252"))
        return CodeMeaning::Windows1252;
    return CodeMeaning::GlyphIndex;
}

Placement PlaceCell(const BitmapFont &font)
{
    const int width = font.Width();
    const int height = font.Height();
    const SourceInfo &source = font.Source();
    Placement p;
    // The baseline must match too: a height of 16 with yOffset -4 expects an ascent of 12. The
    // clamp covers an offset that puts the origin outside the cell: +3 would give 19 and becomes
    // 16.
    p.sameCell = source.bdf && source.bdf->width == width && source.bdf->height == height
        && font.Ascent() == std::clamp(height + source.bdf->yOffset, 0, height);
    p.xOffset = p.sameCell ? source.bdf->xOffset : 0;
    p.yOffset = p.sameCell ? source.bdf->yOffset : -font.Descent();
    p.size[0] = height;
    p.size[1] = p.size[2] = DefaultResolution;
    // Point size and resolutions are taken together or not at all; otherwise the height counts as
    // points at 72 dpi, where a point is a pixel. ScalableWidth divides by size[0] and size[1], so
    // a zero read from the file must not get through.
    if (p.sameCell && source.bdf->pointSize > 0 && source.bdf->xResolution > 0
        && source.bdf->yResolution > 0) {
        p.size[0] = source.bdf->pointSize;
        p.size[1] = source.bdf->xResolution;
        p.size[2] = source.bdf->yResolution;
    }
    return p;
}

Result<Layout> LayOut(const BitmapFont &font, std::string_view formatName)
{
    const int width = font.Width();
    const int height = font.Height();
    Layout out;
    out.cell = PlaceCell(font);
    const Placement &cell = out.cell;
    out.glyphs.reserve(font.GlyphCount());
    long long advanceSum = 0;
    bool allFull = true, allEqual = true;
    // Every glyph as read: the spacing and average width read still describe them.
    bool asRead = cell.sameCell;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined)
            continue;
        const GlyphInfo *info = font.InfoOf(g.code);
        const bool glyphAsRead = info && info->box && font.MetricsAsRead(*info, g);
        asRead = asRead && glyphAsRead;
        allFull = allFull && g.advance == width;
        allEqual = allEqual
            && (out.glyphs.empty() || g.advance == font.GlyphAt(out.glyphs[0].index).advance);
        // Widths count from the origin, not from the cell's left edge: an advance of 8 with
        // xOffset -1 adds 7.
        advanceSum += g.advance + cell.xOffset;
        out.glyphs.push_back({ i, info, glyphAsRead });
    }
    const std::string_view spacing = allFull && cell.xOffset == 0 ? "C" : allEqual ? "M" : "P";
    const auto count = static_cast<long long>(out.glyphs.size());
    // Tenths of a pixel, rounded to the nearest by adding half the divisor: advances 5, 6 and 6 at
    // offset 0 sum to 17, and (340 + 3) / 6 gives 57. Without defined glyphs the cell width is
    // used, which avoids dividing by zero.
    const long long averageWidth
        = count == 0 ? 10LL * width : (advanceSum * 20 + count) / (2 * count);
    auto properties = PropertiesToWrite(font, cell.sameCell, asRead, height + cell.yOffset,
        -cell.yOffset, cell.size, spacing, averageWidth, formatName);
    if (!properties)
        return properties.Error();
    out.properties = std::move(*properties);
    if (IsOneLine(font.Source().fontName)) {
        out.fontName = font.Source().fontName;
    } else {
        const std::string_view charset = font.Meaning() == CodeMeaning::Unicode ? "ISO10646-1"
            : font.Meaning() == CodeMeaning::Windows1252                        ? "microsoft-cp1252"
                                                                                : "FontSpecific-0";
        // A Unicode font 8 wide and 16 high, with full advances, offset 0 and no size read,
        // becomes -misc-untitled-medium-r-normal--16-160-72-72-C-80-ISO10646-1.
        out.fontName = "-misc-untitled-medium-r-normal--" + std::to_string(height) + '-'
            + std::to_string(cell.size[0] * 10) + '-' + std::to_string(cell.size[1]) + '-'
            + std::to_string(cell.size[2]) + '-' + std::string(spacing) + '-'
            + std::to_string(averageWidth) + '-' + std::string(charset);
    }
    return out;
}

long long ScalableWidth(long long deviceWidth, const int size[3])
{
    const long long scale = static_cast<long long>(size[0]) * size[1];
    // The width in thousandths of the point size, rounded to the nearest with halves away from
    // zero: 8 pixels at 16 points and 72 dpi give 576000 / 1152 = 500. The half added takes the
    // sign of s because integer division truncates towards zero.
    const long long s = deviceWidth * 72000;
    return (s >= 0 ? 2 * s + scale : 2 * s - scale) / (2 * scale);
}

bool IsGlyphName(std::string_view name)
{
    return !name.empty() && name.size() <= 64
        && std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
}

char *PutGlyphName(char *p, CodeMeaning meaning, char32_t code)
{
    if (meaning != CodeMeaning::Unicode) {
        std::memcpy(p, "char", 4);
        return std::to_chars(p + 4, p + 16, std::uint32_t(code)).ptr;
    }
    int digits = 4;
    // At least four hex digits, more as the code needs: 0x1F600 takes five. Testing digits < 8
    // first keeps the shift below 32, the width of the code, where it would be undefined.
    while (digits < 8 && code >> (4 * digits) != 0)
        ++digits;
    if (code > 0xFFFF) {
        *p++ = 'u';
    } else {
        std::memcpy(p, "uni", 3);
        p += 3;
    }
    for (int i = digits - 1; i >= 0; --i)
        *p++ = HexDigits[code >> (4 * i) & 15];
    return p;
}

bool IsOneLine(std::string_view s)
{
    // The length 3 is given because a plain literal would end at its null and leave that character
    // unchecked.
    return !s.empty() && s.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos
        && TextLines::Trim(s) == s;
}

} // namespace vesk::xfont
