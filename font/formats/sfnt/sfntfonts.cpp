/*
 * Bitmap fonts go in as one font plus further sizes of it and come out as a glyph table indexed by
 * glyph id, then as the face description built on that table. CollectGlyphs comes first: it fixes
 * the ids, and FaceFor reads its cells, advances and ink boxes. Both need the same font in first
 * place, since the em comes from that font and every other size is scaled to it. The checks run on
 * the fonts alone and report as refusals or losses what the collecting step would drop or could
 * not combine.
 */
#include "sfntfonts.h"

#include "charmap.h"
#include "fontinfo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace vesk::sfnt {

namespace {

// The Unicode of each code, by what the codes mean.
char32_t UnicodeOf(CodeMeaning meaning, char32_t code)
{
    // Position 0x41 becomes U+F041. CollectGlyphs drops positions above LastPosition (0x8FF)
    // before calling, so the sum stays within U+F8FF. The 0xFF test keeps the 8-bit cast from
    // folding larger codes onto smaller ones.
    switch (meaning) {
    case CodeMeaning::Windows1252:
        return code <= 0xFF ? Cp1252ToUnicode(static_cast<std::uint8_t>(code)) : code;
    case CodeMeaning::GlyphIndex:
        return PositionBase + code;
    case CodeMeaning::Unicode:
        break;
    }
    return code;
}

void FindInk(SizedGlyph &g, int width, int height)
{
    // The box starts inside out so that the first inked row sets every side. In a cell 8 wide, a
    // row 00110000 has 2 leading zeros and 60 trailing ones in its 64-bit word, giving x0 = 2 and
    // x1 = 4, one past the last inked pixel.
    g.x0 = width;
    g.y0 = height;
    g.x1 = g.y1 = 0;
    for (int y = 0; y < height && !g.bytes.empty(); ++y) {
        const std::uint64_t row = RowBits(g, width, y);
        // Blank rows are passed over so that y0 and y1 enclose inked rows only.
        if (!row)
            continue;
        g.x0 = std::min(g.x0, std::countl_zero(row));
        g.x1 = std::max(g.x1, 64 - std::countr_zero(row));
        g.y0 = std::min(g.y0, y);
        g.y1 = y + 1;
    }
    if (g.x1 == 0)
        g.x0 = g.y0 = 0;
}

// A console font with a Unicode table is written by its code points, as Unicode.
CodeMeaning WrittenMeaning(const BitmapFont &font)
{
    // CheckStrikes compares these meanings, so a console font with a table can share a file with a
    // Unicode font.
    return font.Meaning() == CodeMeaning::GlyphIndex && font.HasUnicodeTable()
        ? CodeMeaning::Unicode
        : font.Meaning();
}

std::string StemOf(const std::string &fileStem) { return fileStem.empty() ? "Font" : fileStem; }

} // namespace

std::uint64_t RowBits(const SizedGlyph &g, int width, int y)
{
    if (g.bytes.empty())
        return 0;
    const int rowBytes = RowBytes(width);
    const std::uint8_t *p = g.bytes.data() + static_cast<std::size_t>(y * rowBytes);
    std::uint64_t row = 0;
    // The first byte lands in bits 63 to 56, the next in 55 to 48, and so on; a width of at most
    // 64 keeps the shift from going negative.
    for (int b = 0; b < rowBytes; ++b)
        row |= std::uint64_t{ p[b] } << (56 - 8 * b);
    // Clears padding bits, which would otherwise count as ink: at width 12 the top 12 bits stay.
    // The width must be at least 1, as a shift by 64 is undefined.
    return row & (~std::uint64_t{ 0 } << (64 - width));
}

Result<GlyphSet> CollectGlyphs(std::span<const BitmapFont *const> fonts, std::string_view format)
{
    struct Entry
    {
        char32_t unicode;
        std::uint32_t font;
        std::uint32_t glyph; // index in the font
    };
    // Filled font by font in glyph order. The stable sort keeps that order among equal characters,
    // and the choice of the first of two duplicates depends on it.
    std::vector<Entry> entries;
    for (std::uint32_t f = 0; f < fonts.size(); ++f) {
        const BitmapFont &font = *fonts[f];
        entries.reserve(entries.size() + font.GlyphCount());
        for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
            const BitmapFont::GlyphView g = font.GlyphAt(i);
            if (!g.defined || !HasCode(g.code)
                || (font.Meaning() == CodeMeaning::GlyphIndex && g.code > LastPosition))
                continue;
            entries.push_back(
                { UnicodeOf(font.Meaning(), g.code), f, static_cast<std::uint32_t>(i) });
        }
    }
    // Windows-1252 codes become Unicode out of order: ids follow the Unicode order, so that
    // the character map keeps long runs.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.unicode < b.unicode; });
    GlyphSet set;
    // Id 0 is .notdef, so a character's index in codes is its glyph id.
    set.codes.push_back(0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].unicode != entries[i - 1].unicode)
            set.codes.push_back(entries[i].unicode);
    }
    // The count includes .notdef, which leaves room for 65,534 characters, and every id fits in 16
    // bits.
    if (set.codes.size() > 0xFFFF)
        return FormatError::In(FormatErrorKind::CannotWrite, std::string(format),
            "it holds at most 65,535 glyphs, not " + GroupedNumber(set.codes.size()));
    set.sizes.resize(fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        SizedFont &size = set.sizes[f];
        size.width = fonts[f]->Width();
        size.height = fonts[f]->Height();
        size.ascent = fonts[f]->Ascent();
        size.glyphs.resize(set.codes.size());
        // .notdef: blank and as wide as the cell, which a reader takes the cell's width from.
        size.glyphs[0].advance = size.width;
        size.glyphs[0].present = true;
    }
    // Repeats the test that filled codes, so the ids agree with it: characters 0x41, 0x41, 0x42
    // get ids 1, 1, 2. A size without a character keeps an entry with present false.
    std::size_t id = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (i == 0 || e.unicode != entries[i - 1].unicode)
            ++id;
        SizedGlyph &g = set.sizes[e.font].glyphs[id];
        if (g.present)
            continue; // two codes of one font meaning the same character: the first keeps it
        const BitmapFont::GlyphView view = fonts[e.font]->GlyphAt(e.glyph);
        // The bytes are a view of the font's rows, so the fonts must outlive the set.
        g.bytes = view.bytes;
        g.advance = view.advance;
        g.present = true;
        FindInk(g, set.sizes[e.font].width, set.sizes[e.font].height);
    }
    return set;
}

int UnitsPerPixel(int width, int height)
{
    // An 8 x 16 cell gets 64 units a pixel, an em of 1,024. A 64 x 1 cell reaches 1,024 in the
    // first loop and is halved to 256, since 64 * 256 = 16,384. The height must be at least 1 for
    // the first loop to end.
    int unit = 1;
    while (height * unit < 1024)
        unit *= 2;
    // Coordinates and advances are 16-bit.
    while (unit > 1 && std::max(width, height) * unit > 16384)
        unit /= 2;
    return unit;
}

Face FaceFor(
    const GlyphSet &set, const BitmapFont &font, const WriteOptions &options, bool boxesOfFirst)
{
    const int height = font.Height(), ascent = font.Ascent();
    const int unit = UnitsPerPixel(font.Width(), height);
    Face face;
    face.unitsPerEm = height * unit;
    // With height 16, ascent 12 and unit 64 this gives 768 and -256, which together span the em.
    face.ascender = ascent * unit;
    face.descender = (ascent - height) * unit;
    int lowest = height;
    for (const SizedFont &s : set.sizes)
        lowest = std::min(lowest, s.height);
    face.lowestPpem = lowest;
    const std::size_t n = set.codes.size();
    face.advances.resize(n);
    face.leftBearings.resize(n);
    face.rightEdges.resize(n);
    face.cmap.reserve(n - 1);
    bool inked = false, same = true;
    for (std::size_t id = 0; id < n; ++id) {
        if (id > 0)
            face.cmap.emplace_back(set.codes[id], static_cast<std::uint16_t>(id));
        // The first size that has the glyph, in its own pixels scaled to the em.
        const SizedFont *size = &set.sizes[0];
        for (const SizedFont &s : set.sizes) {
            if (s.glyphs[id].present) {
                size = &s;
                break;
            }
        }
        const SizedGlyph &g = size->glyphs[id];
        // A size 32 pixels high in an em of 1,024 has scale 32, so its advance of 16 becomes 512,
        // the same as 8 pixels of a 16-pixel font. The cap at 16,384 keeps a very wide cell of
        // another size within 16 bits.
        const double scale = double(face.unitsPerEm) / size->height;
        const auto units
            = [scale](int pixels) { return int(std::min(std::lround(pixels * scale), 16384L)); };
        face.advances[id] = static_cast<std::uint16_t>(units(g.advance));
        // .notdef is as wide as the cell, which the characters need not be.
        same = same && (id < 2 || face.advances[id] == face.advances[1]);
        // The advance is already set, so a skipped glyph keeps its width but adds nothing to the
        // face's box.
        if (g.Blank() || (boxesOfFirst && size != &set.sizes[0]))
            continue;
        face.leftBearings[id] = static_cast<std::int16_t>(units(g.x0));
        face.rightEdges[id] = static_cast<std::int16_t>(units(g.x1));
        const int xMin = units(g.x0), xMax = units(g.x1);
        // Rows count down from the cell's top and font units up from the baseline, so y0 gives the
        // upper edge and y1 the lower.
        const int yMax = units(size->ascent - g.y0), yMin = units(size->ascent - g.y1);
        // The first inked glyph sets the box outright; otherwise the initial values would be
        // merged into it.
        face.xMin = inked ? std::min(face.xMin, xMin) : xMin;
        face.xMax = inked ? std::max(face.xMax, xMax) : xMax;
        face.yMin = inked ? std::min(face.yMin, yMin) : yMin;
        face.yMax = inked ? std::max(face.yMax, yMax) : yMax;
        inked = true;
    }
    face.monospaced = same;
    face.family = Unquoted(PropertyText(font, FamilyProperty));
    if (face.family.empty())
        face.family = StemOf(options.fileStem);
    face.style = Unquoted(PropertyText(font, StyleProperty));
    if (face.style.empty() || face.style == "Medium")
        face.style = "Regular";
    face.version = Unquoted(PropertyText(font, VersionProperty));
    if (face.version.empty())
        face.version = "1.0";
    face.copyright = Unquoted(PropertyText(font, CopyrightProperty));
    return face;
}

void CheckStrikes(const BitmapFont &font, const WriteOptions &options, const FontFormat &format,
    WriteCheck &check)
{
    const std::string name(format.name);
    // Starts with the font's own height, so a strike as high as the font is refused too.
    std::vector<int> heights{ font.Height() };
    for (const BitmapFont &strike : options.strikes) {
        const std::string which = "the size of " + std::to_string(strike.Height()) + " pixels";
        if (std::find(heights.begin(), heights.end(), strike.Height()) != heights.end()) {
            check.refusal = FormatError::In(FormatErrorKind::CannotWrite, name,
                "it holds one font of each height, and two are " + std::to_string(strike.Height())
                    + " pixels high");
            return;
        }
        heights.push_back(strike.Height());
        if (WrittenMeaning(strike) != WrittenMeaning(font)) {
            check.refusal = FormatError::In(FormatErrorKind::CannotWrite, name,
                "its sizes are one family whose codes mean the same, but the font's codes are "
                    + std::string(MeaningText(WrittenMeaning(font))) + " and those of " + which
                    + " are " + std::string(MeaningText(WrittenMeaning(strike))));
            return;
        }
        // Each strike must pass the format's checks by itself; its losses are added with its
        // height in front, to tell the sizes apart.
        const WriteCheck own = CheckWrite(strike, format);
        if (own.refusal) {
            check.refusal = FormatError::In(
                FormatErrorKind::CannotWrite, name, which + ": " + own.refusal->Message());
            return;
        }
        for (const Loss &loss : own.losses)
            check.losses.push_back({ loss.kind, loss.count, which + ": " + loss.text });
    }
}

void CheckPositions(const BitmapFont &font, WriteCheck &check)
{
    if (font.Meaning() != CodeMeaning::GlyphIndex)
        return;
    check.losses.push_back({ Loss::Kind::Meaning, 0,
        "what the codes mean: glyph positions without a Unicode table have no characters, so "
        "position N is written as the private use character U+F000 + N" });
    // Counts what CollectGlyphs leaves out for its position alone: undefined glyphs and those
    // without a code are not written anyway.
    std::size_t beyond = 0;
    for (const char32_t code : font.Codes())
        beyond += code > LastPosition && HasCode(code) && font.IsDefined(code);
    if (beyond > 0)
        check.losses.push_back({ Loss::Kind::Codes, beyond,
            Counted(beyond, "glyph", "glyphs") + " above position " + HexCode(LastPosition)
                + ", beyond the private use area" });
}

FormatHolds Holds()
{
    // The names, and the properties that describe what the sfnt's own tables hold: the
    // baseline, the size, the widths and the character set.
    static constexpr std::array<std::string_view, 11> kept{ FamilyProperty, StyleProperty,
        CopyrightProperty, VersionProperty, "FONT_ASCENT", "FONT_DESCENT", "PIXEL_SIZE", "SPACING",
        "AVERAGE_WIDTH", "CHARSET_REGISTRY", "CHARSET_ENCODING" };
    // The Unicode table itself is not kept, but its code points become the codes written, hence
    // false for one and true for the other.
    return { .sizeFits = nullptr,
        .sizes = {},
        .lastCode = MaxCode,
        .advanceWidths = true,
        .halfWidthsAsCells = false,
        .unicodeTable = false,
        .codesByUnicodeTable = true,
        .meaning = std::nullopt,
        .keptProperties = kept };
}

} // namespace vesk::sfnt
