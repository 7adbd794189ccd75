// TrueType fonts drawn on the em's grid: every pixel of a glyph a square of font units, the
// squares merged into contours, with the em as high as the cell, so that a rasteriser at ppem =
// cell height without hinting lights exactly the font's pixels. The shared sfnt tables are the
// bitmap-only writer's; the glyphs may also come as bitmap strikes, the other sizes as more.
// Reading TrueType is the outline reader's, which draws any outline font at a pixel size.

#include "fontformat.h"
#include "formatlist.h"
#include "outlinefont.h"
#include "sfnt/pixeloutline.h"
#include "sfnt/sfntfonts.h"
#include "sfnt/sfntread.h"
#include "sfnt/sfntstrike.h"
#include "sfnt/sfntwrite.h"

#include <algorithm>
#include <bit>

namespace vesk {

namespace {

constexpr std::string_view TtfName = "TrueType font";

Result<Bytes> WriteTtf(const BitmapFont &font, const WriteOptions &options)
{
    std::vector<const BitmapFont *> fonts{ &font };
    for (const BitmapFont &strike : options.strikes)
        fonts.push_back(&strike);
    const Result<sfnt::GlyphSet> set = sfnt::CollectGlyphs(fonts, TtfName);
    if (!set)
        return set.Error();
    sfnt::Face face = sfnt::FaceFor(*set, font, options, true);
    const int width = font.Width(), height = font.Height(), ascent = font.Ascent();
    const int unit = sfnt::UnitsPerPixel(width, height);
    // .notdef is the outline of an empty cell, as a character without a glyph is drawn here; so
    // the glyf table is never empty, which the sanitizers refuse.
    face.rightEdges[0] = static_cast<std::int16_t>(width * unit);
    face.xMin = std::min(face.xMin, 0);
    face.xMax = std::max(face.xMax, width * unit);
    face.yMin = std::min(face.yMin, face.descender);
    face.yMax = std::max(face.yMax, face.ascender);

    const sfnt::SizedFont &own = set->sizes[0];
    const std::size_t n = set->codes.size();
    std::vector<std::uint32_t> offsets(n + 1);
    // Room for all the glyphs at once, so that the table is never copied as it grows: a glyph
    // has at most four points for each vertical edge of its ink (a corner each end, each corner
    // cut in two at most), each point five bytes at most. Pages never written cost nothing.
    std::size_t room = 16 + 21 * 4 * static_cast<std::size_t>(height); // .notdef's box
    for (const sfnt::SizedGlyph &g : own.glyphs) {
        std::size_t edges = 0;
        for (int y = g.y0; y < g.y1 && g.present; ++y) {
            const std::uint64_t row = sfnt::RowBits(g, width, y);
            edges += static_cast<std::size_t>(std::popcount(row ^ (row >> 1)) + (row & 1));
        }
        room += 16 + 21 * edges;
    }
    sfnt::Bytes glyf;
    glyf.reserve(room);
    sfnt::Outline outline;
    std::vector<std::uint64_t> rows(static_cast<std::size_t>(height));
    int maxPoints = 0, maxContours = 0;
    for (std::size_t id = 0; id < n; ++id) {
        offsets[id] = static_cast<std::uint32_t>(glyf.size());
        const sfnt::SizedGlyph &g = own.glyphs[id];
        std::fill(rows.begin(), rows.end(), 0);
        if (id == 0) {
            const std::uint64_t full = ~std::uint64_t{ 0 } << (64 - width);
            const std::uint64_t sides = full & ~(full << 1 & full >> 1);
            for (std::size_t y = 0; y < rows.size(); ++y)
                rows[y] = y == 0 || y + 1 == rows.size() ? full : sides;
        } else if (!g.present || g.Blank()) {
            // A blank glyph, and one only other sizes have, is an empty entry: advance alone.
            continue;
        }
        for (int y = g.y0; y < g.y1; ++y)
            rows[static_cast<std::size_t>(y)] = sfnt::RowBits(g, width, y);
        sfnt::TraceOutline(rows, width, unit, ascent, outline);
        sfnt::AppendGlyph(outline, glyf);
        maxPoints = std::max(maxPoints, static_cast<int>(outline.points.size()));
        maxContours = std::max(maxContours, static_cast<int>(outline.ends.size()));
        glyf.resize((glyf.size() + 3) & ~std::size_t{ 3 }, 0);
    }
    offsets[n] = static_cast<std::uint32_t>(glyf.size());
    // Short offsets count 16-bit words.
    const bool longOffsets = glyf.size() > 0x1FFFE;
    sfnt::Writer loca;
    loca.Reserve((n + 1) * (longOffsets ? 4 : 2));
    for (const std::uint32_t offset : offsets) {
        if (longOffsets)
            loca.U32(offset);
        else
            loca.U16(offset / 2);
    }

    std::vector<sfnt::Table> tables;
    if (options.bitmaps || !options.strikes.empty()) {
        sfnt::StrikeTables strikes = sfnt::WriteStrikes(*set);
        tables.push_back({ { 'E', 'B', 'D', 'T' }, std::move(strikes.ebdt) });
        tables.push_back({ { 'E', 'B', 'L', 'C' }, std::move(strikes.eblc) });
    }
    tables.push_back({ { 'O', 'S', '/', '2' }, sfnt::Os2Table(face) });
    tables.push_back({ { 'c', 'm', 'a', 'p' }, sfnt::CmapTable(face) });
    tables.push_back({ { 'g', 'l', 'y', 'f' }, std::move(glyf) });
    tables.push_back({ { 'h', 'e', 'a', 'd' }, sfnt::HeadTable(face, longOffsets ? 1 : 0) });
    tables.push_back({ { 'h', 'h', 'e', 'a' }, sfnt::HheaTable(face) });
    tables.push_back({ { 'h', 'm', 't', 'x' }, sfnt::HmtxTable(face) });
    tables.push_back({ { 'l', 'o', 'c', 'a' }, loca.Take() });
    tables.push_back({ { 'm', 'a', 'x', 'p' }, sfnt::MaxpTable10(face, maxPoints, maxContours) });
    tables.push_back({ { 'n', 'a', 'm', 'e' }, sfnt::NameTable(face) });
    tables.push_back({ { 'p', 'o', 's', 't' }, sfnt::PostTable3(face) });
    return sfnt::Assemble(std::move(tables));
}

void TtfStrikeChecks(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
{
    sfnt::CheckStrikes(font, options, *FindFormat("ttf"), check);
    if (check.refusal || options.strikes.empty())
        return;
    check.notes.push_back("the other sizes are bitmap strikes, which FreeType draws at their own "
                          "sizes; the outlines are this font's alone");
}

} // namespace

namespace {

// TrueType outlines: an sfnt with a glyf table. Read as any outline font, at a pixel size.
bool RecogniseTrueType(ByteView bytes)
{
    std::string why;
    const std::optional<sfnt::Tables> tables = sfnt::ReadDirectory(bytes, why);
    return tables && tables->Find("glyf").has_value();
}

} // namespace

FontFormat TtfFontFormat()
{
    return FontFormat{
        .id = "ttf",
        .name = TtfName,
        .extensions = { "ttf" },
        .recognise = RecogniseTrueType,
        .read = ReadOutlineFont,
        .write = WriteTtf,
        .holds = sfnt::Holds(),
        .moreChecks = sfnt::CheckPositions,
        .optionChecks = TtfStrikeChecks,
        .survey = SurveyOutlineFont,
        .surveyFace = SurveyOutlineFace,
        .takesStrikes = true,
    };
}

} // namespace vesk
