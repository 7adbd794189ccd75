// OpenType bitmap-only fonts: strikes of 1-bit glyphs in `EBLC`/`EBDT`, the font's at ppem = its
// cell height and one more for each other size written with it, with the shared sfnt tables
// around them.

#include "fontformat.h"
#include "fontinfo.h"
#include "formatlist.h"
#include "sfnt/sfntfonts.h"
#include "sfnt/sfntread.h"
#include "sfnt/sfntstrike.h"
#include "sfnt/sfntwrite.h"

#include <algorithm>
#include <map>

namespace vesk {

namespace {

// Collects the glyphs of the font and its extra strikes into one set first, because all tables
// must agree on the same glyph ids. A set that cannot be built ends the write with its error.
Result<Bytes> WriteOtb(const BitmapFont &font, const WriteOptions &options)
{
    // The font itself goes first and the additional sizes follow. The pointers refer to the
    // caller's objects, which outlive this call.
    std::vector<const BitmapFont *> fonts{ &font };
    for (const BitmapFont &strike : options.strikes)
        fonts.push_back(&strike);
    const Result<sfnt::GlyphSet> set = sfnt::CollectGlyphs(fonts, "OpenType bitmap font");
    if (!set)
        return set.Error();
    const sfnt::Face face = sfnt::FaceFor(*set, font, options);
    sfnt::StrikeTables strikes = sfnt::WriteStrikes(*set);
    std::vector<sfnt::Table> tables;
    // The tables are listed in ascending tag order, capitals before small letters, which is the
    // order an sfnt directory needs.
    tables.push_back({ { 'E', 'B', 'D', 'T' }, std::move(strikes.ebdt) });
    tables.push_back({ { 'E', 'B', 'L', 'C' }, std::move(strikes.eblc) });
    tables.push_back({ { 'O', 'S', '/', '2' }, sfnt::Os2Table(face) });
    tables.push_back({ { 'c', 'm', 'a', 'p' }, sfnt::CmapTable(face) });
    tables.push_back({ { 'h', 'e', 'a', 'd' }, sfnt::HeadTable(face) });
    tables.push_back({ { 'h', 'h', 'e', 'a' }, sfnt::HheaTable(face) });
    tables.push_back({ { 'h', 'm', 't', 'x' }, sfnt::HmtxTable(face) });
    tables.push_back({ { 'm', 'a', 'x', 'p' }, sfnt::MaxpTable05(face) });
    tables.push_back({ { 'n', 'a', 'm', 'e' }, sfnt::NameTable(face) });
    tables.push_back({ { 'p', 'o', 's', 't' }, sfnt::PostTable3(face) });
    return sfnt::Assemble(std::move(tables));
}

// Reading ---------------------------------------------------------------------------------------

struct LineMetrics
{
    // Pixels from the baseline as the file stores them, so a descender below it is negative.
    int ascender = 0, descender = 0;
};

// One size of the font. The offset counts from the start of EBLC, and startGlyph and endGlyph both
// belong to the range.
struct StrikeRecord
{
    std::uint32_t arrayOffset = 0;
    std::uint32_t subtables = 0;
    LineMetrics hori;
    unsigned startGlyph = 0, endGlyph = 0;
    int ppem = 0;
    int bitDepth = 0;
};

// A glyph image as stored: its metrics and where its bits lie.
struct Image
{
    int width = 0, height = 0, bearingX = 0, bearingY = 0, advance = 0;
    // A view into the file's bytes, not a copy, so an Image must not outlive them.
    sfnt::View bits;
    bool byteAligned = false;
};

FormatError Bad(const std::string &why)
{
    return FormatError::In(FormatErrorKind::BadData, "OpenType bitmap font", why);
}

bool RecogniseOtb(ByteView bytes)
{
    std::string why;
    const auto tables = sfnt::ReadDirectory(bytes, why);
    // Either pair of names will do, the OpenType one or Apple's "bloc". Outlines in "glyf" or "CFF
    // " rule the file out, since bitmaps are then only an addition to them.
    return tables && (tables->Find("EBLC") || tables->Find("bloc")) && !tables->Find("glyf")
        && !tables->Find("CFF ");
}

// Sizes 12, 14 and 16 give "12, 14 and 16"; a single size stands alone.
std::string SizesText(const std::vector<StrikeRecord> &strikes)
{
    std::string text;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        if (i > 0)
            text += i + 1 == strikes.size() ? " and " : ", ";
        text += std::to_string(strikes[i].ppem);
    }
    return text;
}

// Reads one glyph's image through the index subtables; false when the strike has none for it.
bool FindImage(sfnt::View eblc, sfnt::View ebdt, const StrikeRecord &strike, unsigned glyph,
    Image &out, std::string &why)
{
    // Each entry here is 8 bytes: first glyph, last glyph and the offset of the subtable, counted
    // from the start of this array and not of EBLC. The first range that holds the glyph decides
    // the result. On false, an empty why means there is simply no image, while a filled one names
    // damage or a format not handled, and ReadOtb treats the two differently.
    sfnt::Reader array(eblc, strike.arrayOffset);
    for (std::uint32_t s = 0; s < strike.subtables && array.Ok(); ++s) {
        const unsigned first = array.U16();
        const unsigned last = array.U16();
        const std::uint32_t offset = array.U32();
        if (glyph < first || glyph > last)
            continue;
        sfnt::Reader sub(eblc, strike.arrayOffset + offset);
        const unsigned indexFormat = sub.U16();
        const unsigned imageFormat = sub.U16();
        const std::uint32_t dataOffset = sub.U32();
        std::uint32_t start = 0, end = 0;
        bool bigInIndex = false;
        // The glyph's place within the subtable's range, used as an index by the dense formats 1,
        // 2 and 3.
        const unsigned k = glyph - first;
        switch (indexFormat) {
        case 1:
            // Offsets are stored one after another and a glyph ends where the next begins, so two
            // neighbouring entries give its range. Format 3 does the same with 16-bit offsets.
            sub.Skip(4 * k);
            start = sub.U32();
            end = sub.U32();
            break;
        case 3:
            sub.Skip(2 * k);
            start = sub.U16();
            end = sub.U16();
            break;
        case 2: {
            // All images have one size, so no offsets are stored: with 20 bytes each, the glyph at
            // k = 3 occupies 60 to 80. The shared metrics come next, where sub is left standing.
            const std::uint32_t size = sub.U32();
            start = size * k;
            end = start + size;
            bigInIndex = true;
            break;
        }
        case 4:
        case 5: {
            // Sparse ids: a list of glyph ids, with offsets (4) or one size (5).
            std::uint32_t size = indexFormat == 5 ? sub.U32() : 0;
            // Remembers where the shared metrics lie, because the search below moves sub past them
            // through the id list.
            sfnt::Reader metrics = sub;
            if (indexFormat == 5)
                sub.Skip(8);
            const std::uint32_t count = sub.U32();
            bool found = false;
            // Format 4 stores one pair more than count, whose offset ends the last glyph, hence
            // the extra round.
            for (std::uint32_t i = 0; i < count + (indexFormat == 4) && sub.Ok(); ++i) {
                const unsigned id = sub.U16();
                const std::uint32_t at = indexFormat == 4 ? sub.U16() : size * i;
                // Format 4 states each offset. Format 5 stores none, so the position in the list
                // times the size gives it.
                if (found) {
                    end = at;
                    break;
                }
                // The closing pair of format 4 is no glyph, so its id must not match even if it
                // happens to equal the one sought.
                if (id == glyph && i < count) {
                    start = at;
                    found = true;
                    if (indexFormat == 5) {
                        end = at + size;
                        break;
                    }
                }
            }
            if (!found)
                return false;
            if (indexFormat == 5) {
                sub = metrics;
                bigInIndex = true;
            }
            break;
        }
        default:
            why = "its index format " + std::to_string(indexFormat)
                + " is not one this program reads";
            return false;
        }
        // The end is checked against the table before it is subtracted, so the unsigned difference
        // cannot wrap. An empty range is no damage: it is how the dense formats mark a glyph
        // without an image, and why stays as it was.
        if (!sub.Ok() || start >= end || end > ebdt.size() || dataOffset > ebdt.size() - end) {
            if (!sub.Ok() || end > ebdt.size())
                why = "a glyph's image lies beyond the end of its table";
            return false;
        }
        sfnt::View data = ebdt.subspan(dataOffset + start, end - start);
        sfnt::Reader img(data);
        // Reads the 8-byte metrics, whose last three bytes serve vertical text and are skipped.
        // They stand either before the image or in the index, so the reader is passed in.
        const auto readBig = [](sfnt::Reader &r, Image &im) {
            im.height = static_cast<int>(r.U8());
            im.width = static_cast<int>(r.U8());
            im.bearingX = r.S8();
            im.bearingY = r.S8();
            im.advance = static_cast<int>(r.U8());
            r.Skip(3);
        };
        switch (imageFormat) {
        case 1:
        case 2:
            // The 5-byte metrics of formats 1 and 2 stand directly before the bits. The two
            // formats differ only in whether each row starts on a new byte.
            out.height = static_cast<int>(img.U8());
            out.width = static_cast<int>(img.U8());
            out.bearingX = img.S8();
            out.bearingY = img.S8();
            out.advance = static_cast<int>(img.U8());
            out.byteAligned = imageFormat == 1;
            break;
        case 5:
            // Format 5 images are bare bits, so their metrics must come from index format 2 or 5,
            // which leave sub standing on them.
            if (!bigInIndex) {
                why = "an image of format 5 without metrics in its index";
                return false;
            }
            readBig(sub, out);
            out.byteAligned = false;
            break;
        case 6:
        case 7:
            readBig(img, out);
            out.byteAligned = imageFormat == 6;
            break;
        default:
            why = "its image format " + std::to_string(imageFormat)
                + " (composite or compressed glyphs) is not one this program reads";
            return false;
        }
        // A 10 x 3 image takes 2 * 3 = 6 bytes with rows padded to bytes, and (30 + 7) / 8 = 4
        // with the rows run together.
        const std::size_t need = out.byteAligned
            ? static_cast<std::size_t>((out.width + 7) / 8 * out.height)
            : static_cast<std::size_t>((out.width * out.height + 7) / 8);
        // The reader's state is tested first: only while it is good does At() lie within the data
        // and the subtraction hold.
        if (!img.Ok() || !sub.Ok() || data.size() - img.At() < need) {
            why = "a glyph's image is cut short";
            return false;
        }
        out.bits = data.subspan(img.At(), need);
        return true;
    }
    return false;
}

// Expects x and y inside the image. In a 10-wide image, x = 9 and y = 1 is bit 25 with padded
// rows, so byte 3 and mask 0x40, and bit 19 without padding, so byte 2 and mask 0x10.
bool ImagePixel(const Image &im, int x, int y)
{
    const std::size_t bit = im.byteAligned
        ? static_cast<std::size_t>(y * ((im.width + 7) / 8) * 8 + x)
        : static_cast<std::size_t>(y * im.width + x);
    return im.bits[bit / 8] & (0x80 >> (bit % 8));
}

// The strikes of 1 bit per pixel, smallest first.
Result<std::vector<StrikeRecord>> ReadStrikes(const sfnt::Tables &tables)
{
    std::optional<sfnt::View> eblc = tables.Find("EBLC");
    if (!eblc)
        eblc = tables.Find("bloc");
    if (!eblc)
        return Bad("it has no bitmap strike (EBLC and EBDT tables)");
    sfnt::Reader r(*eblc);
    r.U32();
    const std::uint32_t count = r.U32();
    std::vector<StrikeRecord> strikes;
    // The count comes from the file, so the loop also stops at the end of the table and after 256
    // records.
    for (std::uint32_t i = 0; i < count && r.Ok() && i < 256; ++i) {
        StrikeRecord s;
        s.arrayOffset = r.U32();
        r.U32();
        s.subtables = r.U32();
        r.U32();
        s.hori.ascender = r.S8();
        s.hori.descender = r.S8();
        // Passes over the remaining 10 bytes of the horizontal line metrics and the 12 of the
        // vertical ones.
        r.Skip(10 + 12);
        s.startGlyph = r.U16();
        s.endGlyph = r.U16();
        // The horizontal ppem is passed over; the vertical one, read next, identifies the strike.
        r.U8();
        s.ppem = static_cast<int>(r.U8());
        s.bitDepth = static_cast<int>(r.U8());
        r.S8();
        // Strikes with grey levels are dropped here, so a file holding only those gives an error
        // and not an empty list.
        if (s.bitDepth == 1)
            strikes.push_back(s);
    }
    // A record cut off midway was filled with zeros, so the whole list is refused, even if the
    // earlier records were complete.
    if (!r.Ok())
        return Bad("its strike list is cut short");
    if (strikes.empty())
        return Bad("it has no strike of 1 bit per pixel");
    // SizesText lists the sizes in this order, and SurveyOtb relies on equal sizes being
    // neighbours.
    std::sort(strikes.begin(), strikes.end(),
        [](const StrikeRecord &a, const StrikeRecord &b) { return a.ppem < b.ppem; });
    return strikes;
}

// Lists the sizes a user can choose from; each is a value that ReadOtb accepts as options.size. A
// file that cannot be read gives an empty survey, and the reason is left for ReadOtb to report.
FileSurvey SurveyOtb(ByteView bytes)
{
    FileSurvey survey;
    std::string why;
    const std::optional<sfnt::Tables> tables = sfnt::ReadDirectory(bytes, why);
    if (!tables)
        return survey;
    const Result<std::vector<StrikeRecord>> strikes = ReadStrikes(*tables);
    if (!strikes)
        return survey;
    for (const StrikeRecord &s : *strikes) {
        // Comparing with the last entry is enough to drop repeated sizes, because the strikes come
        // sorted.
        if (survey.faces.empty() || survey.faces.back().size != s.ppem)
            survey.faces.push_back({ s.ppem, 0, std::to_string(s.ppem) + " pixels" });
    }
    return survey;
}

// Works in two passes over the character map. The first finds each glyph's image and the widest
// extent, since the font's cell width must be known before the font is created; the second draws
// the images into cells of that size.
Result<BitmapFont> ReadOtb(ByteView bytes, const ReadOptions &options)
{
    std::string why;
    const std::optional<sfnt::Tables> tables = sfnt::ReadDirectory(bytes, why);
    if (!tables)
        return Bad(why);
    std::optional<sfnt::View> eblc = tables->Find("EBLC");
    std::optional<sfnt::View> ebdt = tables->Find("EBDT");
    if (!eblc) {
        // The two tables are taken as a pair, so an OpenType index is not combined with Apple's
        // image table.
        eblc = tables->Find("bloc");
        ebdt = tables->Find("bdat");
    }
    const std::optional<sfnt::View> cmapTable = tables->Find("cmap");
    if (!eblc || !ebdt)
        return Bad("it has no bitmap strike (EBLC and EBDT tables)");
    if (!cmapTable)
        return Bad("it has no character map (cmap table)");
    const Result<std::vector<StrikeRecord>> read = ReadStrikes(*tables);
    if (!read)
        return read.Error();
    const std::vector<StrikeRecord> &strikes = *read;
    // A single strike needs no choice. With several and no size given, the pointer stays null and
    // the error further down lists the sizes. It points into the result held in read, which must
    // stay alive.
    const StrikeRecord *strike = strikes.size() == 1 ? &strikes[0] : nullptr;
    if (options.size > 0) {
        strike = nullptr;
        for (const StrikeRecord &s : strikes) {
            if (s.ppem == options.size)
                strike = &s;
        }
        if (!strike)
            return FormatError::In(FormatErrorKind::Unsupported, "OpenType bitmap font",
                "it has no strike of " + std::to_string(options.size) + " pixels; its sizes are "
                    + SizesText(strikes));
    }
    if (!strike)
        return FormatError::In(FormatErrorKind::Unsupported, "OpenType bitmap font",
            "it holds strikes of " + SizesText(strikes)
                + " pixels; choose one of these sizes (--size N)");

    const auto cmap = sfnt::ReadCmap(*cmapTable, why);
    if (!cmap)
        return Bad(why);

    // The file counts the descender upwards, so its sign is turned: 12 and -4 give an ascent of
    // 12, a descent of 4 and a cell 16 high.
    int ascent = strike->hori.ascender, descent = -strike->hori.descender;
    // Line metrics that make no usable cell are replaced by the ppem, with the baseline at the
    // bottom edge. The ppem may itself be out of range, so the height is checked again below.
    if (ascent < 0 || descent < 0 || ascent + descent < 1 || ascent + descent > MaxCellSize) {
        ascent = strike->ppem;
        descent = 0;
    }
    const int height = ascent + descent;
    if (height < 1 || height > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, "OpenType bitmap font",
            "its strike of " + std::to_string(strike->ppem) + " pixels is larger than 64 x 64");

    // Each mapped glyph's image, once per glyph id.
    std::map<unsigned, std::optional<Image>> images;
    int width = 1;
    // .notdef is as wide as the cell in what we write, so that a font none of whose glyphs
    // spans the cell keeps its width.
    if (strike->startGlyph == 0) {
        Image notdef;
        if (FindImage(*eblc, *ebdt, *strike, 0, notdef, why))
            width = std::max(width, notdef.advance);
        // Trouble with glyph 0 is not fatal, since it only helps to set the width; its message
        // must not leak into a later error.
        why.clear();
    }
    for (const auto &[code, id] : *cmap) {
        // Several codes may share a glyph id, and the lookup through the index is done only for
        // the first of them.
        if (id < strike->startGlyph || id > strike->endGlyph || images.contains(id))
            continue;
        Image im;
        why.clear();
        if (FindImage(*eblc, *ebdt, *strike, id, im, why)) {
            // Ink may reach beyond the advance: a bearing of 1 and a width of 9 need 10 columns
            // even if the advance is 8.
            width = std::max({ width, im.advance, im.bearingX + im.width });
            images[id] = im;
        } else {
            // A reason means the file is damaged or uses a format not handled, and the read stops.
            // Without one the glyph merely has no image, which is remembered as an empty entry so
            // that its codes stay undefined.
            if (!why.empty())
                return Bad(why);
            images[id] = std::nullopt;
        }
    }
    if (width > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, "OpenType bitmap font",
            "its glyphs are " + std::to_string(width) + " pixels wide, more than 64");

    BitmapFont font(width, height, CodeMeaning::Unicode);
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(font.BytesPerChar()));
    {
        GlyphLoader loader(font, cmap->size());
        for (const auto &[code, id] : *cmap) {
            const auto found = images.find(id);
            if (found == images.end() || !found->second)
                continue;
            const Image &im = *found->second;
            // The cell buffer is shared by all glyphs, so the ink of the previous one has to go
            // first.
            std::fill(cell.begin(), cell.end(), 0);
            for (int y = 0; y < im.height; ++y) {
                // The vertical bearing is the height of the image's top edge above the baseline:
                // with an ascent of 12 and a bearing of 9, the image starts in row 3.
                const int cy = ascent - im.bearingY + y;
                for (int x = 0; x < im.width; ++x) {
                    const int cx = im.bearingX + x;
                    // Ink outside the cell is cut off. The width covers each image to the right,
                    // but a negative bearing can reach past the left edge and a tall image past
                    // the top or bottom.
                    if (cx < 0 || cx >= width || cy < 0 || cy >= height || !ImagePixel(im, x, y))
                        continue;
                    const PixelAddress a = PixelAddressOf(width, cx, cy);
                    cell[static_cast<std::size_t>(a.byteIndex)] |= a.mask;
                }
            }
            // A stored advance of 0 is raised to 1.
            loader.Add(code, cell, std::max(1, im.advance), true);
        }
    }
    font.SetAscent(ascent);
    if (const auto name = tables->Find("name")) {
        const sfnt::Names names = sfnt::ReadNames(*name);
        // Names absent from the file come back empty and set no property, so the font does not
        // gain blank entries.
        const auto set = [&](std::string_view property, const std::string &value) {
            if (!value.empty())
                SetPropertyText(font, property, value);
        };
        set(FamilyProperty, names.family);
        set(StyleProperty, names.style);
        set(sfnt::VersionProperty, names.version);
        set(CopyrightProperty, names.copyright);
    }
    return font;
}

void OtbStrikeChecks(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
{
    // The lookup is dereferenced unchecked, so the id here must stay the same as the one in
    // OtbFontFormat.
    sfnt::CheckStrikes(font, options, *FindFormat("otb"), check);
}

} // namespace

FontFormat OtbFontFormat()
{
    // Single fonts go through CheckPositions, while OtbStrikeChecks also sees the write options
    // and so the extra strikes that takesStrikes allows.
    return FontFormat{
        .id = "otb",
        .name = "OpenType bitmap font",
        .extensions = { "otb" },
        .recognise = RecogniseOtb,
        .read = ReadOtb,
        .write = WriteOtb,
        .holds = sfnt::Holds(),
        .moreChecks = sfnt::CheckPositions,
        .optionChecks = OtbStrikeChecks,
        .survey = SurveyOtb,
        .takesStrikes = true,
    };
}

} // namespace vesk
