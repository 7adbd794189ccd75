// OpenType bitmap-only fonts: one strike of 1-bit glyphs in `EBLC`/`EBDT`, at ppem = cell height,
// with the shared sfnt tables around it.

#include "charmap.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formatlist.h"
#include "sfnt/sfntread.h"
#include "sfnt/sfntwrite.h"

#include <algorithm>
#include <bit>
#include <map>

namespace vesk {

namespace {

// Glyph positions of a console font without a Unicode table go to the private use area here.
constexpr char32_t PositionBase = 0xF000;
constexpr char32_t LastPosition = 0xF8FF - PositionBase;
// The property a version is kept in, as no X11 property holds one.
constexpr std::string_view VersionProperty = "FONT_VERSION";

// One glyph as the strike stores it.
struct Glyph
{
    char32_t code; // Unicode
    std::span<const std::uint8_t> bytes; // the font's rows; empty for .notdef
    int advance;
    // The ink's box in the cell, x0 <= x < x1 and y0 <= y < y1 from the top; empty when blank.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Blank() const { return x1 <= x0; }
};

// Row y of the glyph with its leftmost pixel in the top bit, pixels right of the cell clear.
std::uint64_t RowBits(const Glyph &g, int width, int y)
{
    if (g.bytes.empty())
        return 0;
    const int rowBytes = RowBytes(width);
    const std::uint8_t *p = g.bytes.data() + static_cast<std::size_t>(y * rowBytes);
    std::uint64_t row = 0;
    for (int b = 0; b < rowBytes; ++b)
        row |= std::uint64_t{ p[b] } << (56 - 8 * b);
    return row & (~std::uint64_t{ 0 } << (64 - width));
}

void FindInk(Glyph &g, int width, int height)
{
    g.x0 = width;
    g.y0 = height;
    g.x1 = g.y1 = 0;
    for (int y = 0; y < height && !g.bytes.empty(); ++y) {
        const std::uint64_t row = RowBits(g, width, y);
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

// Bits appended most significant first, whole bytes going out as they fill.
class BitSink
{
public:
    explicit BitSink(sfnt::Bytes &out)
        : m_out(out)
    {
    }
    // The top n bits of v.
    void Put(std::uint64_t v, int n)
    {
        while (n > 0) {
            const int take = std::min(n, 56);
            m_acc |= (v & (~std::uint64_t{ 0 } << (64 - take))) >> m_bits;
            m_bits += take;
            while (m_bits >= 8) {
                m_out.push_back(static_cast<std::uint8_t>(m_acc >> 56));
                m_acc <<= 8;
                m_bits -= 8;
            }
            v <<= take;
            n -= take;
        }
    }
    void Flush()
    {
        if (m_bits) {
            m_out.push_back(static_cast<std::uint8_t>(m_acc >> 56));
            m_acc = 0;
            m_bits = 0;
        }
    }

private:
    sfnt::Bytes &m_out;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
};

// The part of the glyph from (x0, y0), w x h, rows one after another (bit-aligned) or each on
// bytes of its own (byte-aligned); pixels right of the cell are clear.
void PackImage(
    sfnt::Bytes &out, const Glyph &g, int width, int x0, int y0, int w, int h, bool byteAligned)
{
    BitSink bits(out);
    for (int y = y0; y < y0 + h; ++y) {
        bits.Put(RowBits(g, width, y) << x0, w);
        if (byteAligned)
            bits.Flush();
    }
    bits.Flush();
}

// A run of glyph ids written by one index subtable.
struct Subtable
{
    std::size_t first, last; // glyph ids
    int imageFormat; // 1 and 2: each glyph cut to its ink with small metrics; 5: whole images
    int imageWidth = 0; // format 5
};

std::size_t CroppedSize(const Glyph &g, bool byteAligned)
{
    const std::size_t w = static_cast<std::size_t>(g.x1 - g.x0);
    const std::size_t h = static_cast<std::size_t>(g.y1 - g.y0);
    return 5 + (byteAligned ? (w + 7) / 8 * h : (w * h + 7) / 8);
}

// Splits the glyphs into runs of one advance and writes each the smallest way: whole images
// of one size without metrics (format 5), or each glyph cut to its ink, byte-aligned (format 1)
// or bit-aligned (format 2), the byte-aligned one on a tie as it is the quicker to draw.
std::vector<Subtable> PlanSubtables(const std::vector<Glyph> &glyphs, int height)
{
    std::vector<Subtable> out;
    for (std::size_t first = 0; first < glyphs.size();) {
        std::size_t end = first + 1;
        while (end < glyphs.size() && glyphs[end].advance == glyphs[first].advance)
            ++end;
        int imageWidth = glyphs[first].advance;
        std::size_t byteSize = 0, bitSize = 0;
        for (std::size_t i = first; i < end; ++i) {
            imageWidth = std::max(imageWidth, glyphs[i].x1);
            byteSize += CroppedSize(glyphs[i], true);
            bitSize += CroppedSize(glyphs[i], false);
        }
        const std::size_t n = end - first;
        const std::size_t wholeSize = n
            * ((static_cast<std::size_t>(imageWidth) * static_cast<std::size_t>(height) + 7) / 8);
        // Cut glyphs also take a 16-bit offset each in the index.
        byteSize += 2 * n;
        bitSize += 2 * n;
        if (wholeSize < std::min(byteSize, bitSize)) {
            out.push_back({ first, end - 1, 5, imageWidth });
        } else {
            const bool byteAligned = byteSize <= bitSize;
            // 16-bit offsets reach 64 KiB of images: a longer run takes several subtables.
            std::size_t start = first, size = 0;
            for (std::size_t i = first; i < end; ++i) {
                const std::size_t s = CroppedSize(glyphs[i], byteAligned);
                if (size + s > 0xFFFF) {
                    out.push_back({ start, i - 1, byteAligned ? 1 : 2 });
                    start = i;
                    size = 0;
                }
                size += s;
            }
            out.push_back({ start, end - 1, byteAligned ? 1 : 2 });
        }
        first = end;
    }
    return out;
}

std::string StemOf(const std::string &fileStem) { return fileStem.empty() ? "Font" : fileStem; }

struct Strike
{
    sfnt::Bytes eblc, ebdt;
};

Strike WriteStrike(const std::vector<Glyph> &glyphs, int width, int height, int ascent)
{
    const std::vector<Subtable> subtables = PlanSubtables(glyphs, height);
    sfnt::Writer ebdt;
    ebdt.U32(0x00020000);
    sfnt::Writer index; // the subtable array, then the subtables
    sfnt::Writer tables;
    const std::size_t arraySize = 8 * subtables.size();
    sfnt::Bytes image;
    int widthMax = 0, minOriginSB = 0, minAdvanceSB = 0x7F, maxBeforeBL = 0, minAfterBL = 0;
    bool first = true;
    const auto metricsOf = [&](int advance, int bearingX, int bearingY, int w, int h) {
        widthMax = std::max({ widthMax, advance, w });
        if (w == 0 || h == 0)
            return;
        if (first) {
            minOriginSB = bearingX;
            maxBeforeBL = bearingY;
            minAfterBL = bearingY - h;
            first = false;
        }
        minOriginSB = std::min(minOriginSB, bearingX);
        minAdvanceSB = std::min(minAdvanceSB, advance - bearingX - w);
        maxBeforeBL = std::max(maxBeforeBL, bearingY);
        minAfterBL = std::min(minAfterBL, bearingY - h);
    };
    for (const Subtable &s : subtables) {
        index.U16(static_cast<unsigned>(s.first));
        index.U16(static_cast<unsigned>(s.last));
        index.U32(static_cast<std::uint32_t>(arraySize + tables.Size()));
        const std::size_t dataStart = ebdt.Size();
        if (s.imageFormat == 5) {
            tables.U16(2);
            tables.U16(5);
            tables.U32(static_cast<std::uint32_t>(dataStart));
            tables.U32(static_cast<std::uint32_t>((s.imageWidth * height + 7) / 8));
            const int advance = glyphs[s.first].advance;
            // bigGlyphMetrics
            tables.U8(height);
            tables.U8(s.imageWidth);
            tables.S8(0);
            tables.S8(ascent);
            tables.U8(advance);
            tables.S8(-s.imageWidth / 2);
            tables.S8(0);
            tables.U8(height);
            metricsOf(advance, 0, ascent, s.imageWidth, height);
            for (std::size_t i = s.first; i <= s.last; ++i) {
                image.clear();
                PackImage(image, glyphs[i], width, 0, 0, s.imageWidth, height, false);
                ebdt.Append(image);
            }
            continue;
        }
        const bool byteAligned = s.imageFormat == 1;
        tables.U16(3);
        tables.U16(static_cast<unsigned>(s.imageFormat));
        tables.U32(static_cast<std::uint32_t>(dataStart));
        for (std::size_t i = s.first; i <= s.last; ++i) {
            const Glyph &g = glyphs[i];
            tables.U16(static_cast<unsigned>(ebdt.Size() - dataStart));
            const int w = g.x1 - g.x0, h = g.y1 - g.y0;
            // smallGlyphMetrics; a blank glyph is all metrics, with no image
            ebdt.U8(h);
            ebdt.U8(w);
            ebdt.S8(g.x0);
            ebdt.S8(g.Blank() ? 0 : ascent - g.y0);
            ebdt.U8(g.advance);
            metricsOf(g.advance, g.x0, ascent - g.y0, w, h);
            image.clear();
            PackImage(image, g, width, g.x0, g.y0, w, h, byteAligned);
            ebdt.Append(image);
        }
        tables.U16(static_cast<unsigned>(ebdt.Size() - dataStart));
        if ((s.last - s.first) % 2 == 1)
            tables.U16(0); // each subtable on a 4-byte boundary
    }
    if (first)
        minAdvanceSB = 0;

    sfnt::Writer eblc;
    eblc.U32(0x00020000);
    eblc.U32(1);
    const std::size_t arrayOffset = 8 + 48;
    eblc.U32(static_cast<std::uint32_t>(arrayOffset));
    eblc.U32(static_cast<std::uint32_t>(arraySize + tables.Size()));
    eblc.U32(static_cast<std::uint32_t>(subtables.size()));
    eblc.U32(0); // colorRef
    const auto lineMetrics = [&](bool horizontal) {
        eblc.S8(horizontal ? ascent : height / 2);
        eblc.S8(horizontal ? ascent - height : -(height - height / 2));
        eblc.U8(widthMax);
        eblc.S8(horizontal ? 1 : 0); // caret slope: upright
        eblc.S8(horizontal ? 0 : 1);
        eblc.S8(0);
        eblc.S8(minOriginSB);
        eblc.S8(minAdvanceSB);
        eblc.S8(maxBeforeBL);
        eblc.S8(minAfterBL);
        eblc.U16(0);
    };
    lineMetrics(true);
    lineMetrics(false);
    eblc.U16(0);
    eblc.U16(static_cast<unsigned>(glyphs.size() - 1));
    eblc.U8(height);
    eblc.U8(height);
    eblc.U8(1); // bitDepth
    eblc.S8(1); // horizontal metrics
    eblc.Append(index.Take());
    eblc.Append(tables.Take());
    return { eblc.Take(), ebdt.Take() };
}

// The Unicode of each code, by what the codes mean.
char32_t UnicodeOf(const BitmapFont &font, char32_t code)
{
    switch (font.Meaning()) {
    case CodeMeaning::Windows1252:
        return code <= 0xFF ? Cp1252ToUnicode(static_cast<std::uint8_t>(code)) : code;
    case CodeMeaning::GlyphIndex:
        return PositionBase + code;
    case CodeMeaning::Unicode:
        break;
    }
    return code;
}

Result<Bytes> WriteOtb(const BitmapFont &font, const WriteOptions &options)
{
    const int width = font.Width(), height = font.Height(), ascent = font.Ascent();
    std::vector<Glyph> glyphs;
    glyphs.reserve(font.GlyphCount() + 1);
    // .notdef: blank and as wide as the cell, which a reader takes the cell's width from.
    glyphs.push_back({ 0, {}, width });
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined || !HasCode(g.code)
            || (font.Meaning() == CodeMeaning::GlyphIndex && g.code > LastPosition))
            continue;
        glyphs.push_back({ UnicodeOf(font, g.code), g.bytes, g.advance });
    }
    if (glyphs.size() > 0xFFFF)
        return FormatError::In(FormatErrorKind::CannotWrite, "OpenType bitmap font",
            "it holds at most 65,535 glyphs, not " + GroupedNumber(glyphs.size()));
    // Windows-1252 codes become Unicode out of order: ids follow the Unicode order, so that
    // the character map keeps long runs.
    std::sort(glyphs.begin() + 1, glyphs.end(),
        [](const Glyph &a, const Glyph &b) { return a.code < b.code; });
    for (Glyph &g : glyphs)
        FindInk(g, width, height);

    sfnt::Face face;
    int unit = 1; // font units per pixel: a power of two making the em at least 1024
    while (height * unit < 1024)
        unit *= 2;
    face.unitsPerEm = height * unit;
    face.ascender = ascent * unit;
    face.descender = (ascent - height) * unit;
    face.lowestPpem = height;
    face.advances.reserve(glyphs.size());
    bool inked = false, same = true;
    for (std::size_t id = 0; id < glyphs.size(); ++id) {
        const Glyph &g = glyphs[id];
        face.advances.push_back(static_cast<std::uint16_t>(g.advance * unit));
        same = same && g.advance == glyphs[0].advance;
        if (id > 0)
            face.cmap.emplace_back(g.code, static_cast<std::uint16_t>(id));
        if (g.Blank())
            continue;
        const int xMin = g.x0 * unit, xMax = g.x1 * unit;
        const int yMax = (ascent - g.y0) * unit, yMin = (ascent - g.y1) * unit;
        face.xMin = inked ? std::min(face.xMin, xMin) : xMin;
        face.xMax = inked ? std::max(face.xMax, xMax) : xMax;
        face.yMin = inked ? std::min(face.yMin, yMin) : yMin;
        face.yMax = inked ? std::max(face.yMax, yMax) : yMax;
        inked = true;
    }
    face.leftBearings.resize(glyphs.size());
    face.rightEdges.resize(glyphs.size());
    for (std::size_t id = 0; id < glyphs.size(); ++id) {
        face.leftBearings[id] = static_cast<std::int16_t>(glyphs[id].x0 * unit);
        face.rightEdges[id] = static_cast<std::int16_t>(glyphs[id].x1 * unit);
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

    Strike strike = WriteStrike(glyphs, width, height, ascent);
    std::vector<sfnt::Table> tables;
    tables.push_back({ { 'E', 'B', 'D', 'T' }, std::move(strike.ebdt) });
    tables.push_back({ { 'E', 'B', 'L', 'C' }, std::move(strike.eblc) });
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
    int ascender = 0, descender = 0;
};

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
    return tables && (tables->Find("EBLC") || tables->Find("bloc")) && !tables->Find("glyf")
        && !tables->Find("CFF ");
}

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
        const unsigned k = glyph - first;
        switch (indexFormat) {
        case 1:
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
            sfnt::Reader metrics = sub;
            if (indexFormat == 5)
                sub.Skip(8);
            const std::uint32_t count = sub.U32();
            bool found = false;
            for (std::uint32_t i = 0; i < count + (indexFormat == 4) && sub.Ok(); ++i) {
                const unsigned id = sub.U16();
                const std::uint32_t at = indexFormat == 4 ? sub.U16() : size * i;
                if (found) {
                    end = at;
                    break;
                }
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
        if (!sub.Ok() || start >= end || end > ebdt.size() || dataOffset > ebdt.size() - end) {
            if (!sub.Ok() || end > ebdt.size())
                why = "a glyph's image lies beyond the end of its table";
            return false;
        }
        sfnt::View data = ebdt.subspan(dataOffset + start, end - start);
        sfnt::Reader img(data);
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
            out.height = static_cast<int>(img.U8());
            out.width = static_cast<int>(img.U8());
            out.bearingX = img.S8();
            out.bearingY = img.S8();
            out.advance = static_cast<int>(img.U8());
            out.byteAligned = imageFormat == 1;
            break;
        case 5:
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
        const std::size_t need = out.byteAligned
            ? static_cast<std::size_t>((out.width + 7) / 8 * out.height)
            : static_cast<std::size_t>((out.width * out.height + 7) / 8);
        if (!img.Ok() || !sub.Ok() || data.size() - img.At() < need) {
            why = "a glyph's image is cut short";
            return false;
        }
        out.bits = data.subspan(img.At(), need);
        return true;
    }
    return false;
}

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
    for (std::uint32_t i = 0; i < count && r.Ok() && i < 256; ++i) {
        StrikeRecord s;
        s.arrayOffset = r.U32();
        r.U32();
        s.subtables = r.U32();
        r.U32();
        s.hori.ascender = r.S8();
        s.hori.descender = r.S8();
        r.Skip(10 + 12);
        s.startGlyph = r.U16();
        s.endGlyph = r.U16();
        r.U8();
        s.ppem = static_cast<int>(r.U8());
        s.bitDepth = static_cast<int>(r.U8());
        r.S8();
        if (s.bitDepth == 1)
            strikes.push_back(s);
    }
    if (!r.Ok())
        return Bad("its strike list is cut short");
    if (strikes.empty())
        return Bad("it has no strike of 1 bit per pixel");
    std::sort(strikes.begin(), strikes.end(),
        [](const StrikeRecord &a, const StrikeRecord &b) { return a.ppem < b.ppem; });
    return strikes;
}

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
        if (survey.faces.empty() || survey.faces.back().size != s.ppem)
            survey.faces.push_back({ s.ppem, 0, std::to_string(s.ppem) + " pixels" });
    }
    return survey;
}

Result<BitmapFont> ReadOtb(ByteView bytes, const ReadOptions &options)
{
    std::string why;
    const std::optional<sfnt::Tables> tables = sfnt::ReadDirectory(bytes, why);
    if (!tables)
        return Bad(why);
    std::optional<sfnt::View> eblc = tables->Find("EBLC");
    std::optional<sfnt::View> ebdt = tables->Find("EBDT");
    if (!eblc) {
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

    int ascent = strike->hori.ascender, descent = -strike->hori.descender;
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
        why.clear();
    }
    for (const auto &[code, id] : *cmap) {
        if (id < strike->startGlyph || id > strike->endGlyph || images.contains(id))
            continue;
        Image im;
        why.clear();
        if (FindImage(*eblc, *ebdt, *strike, id, im, why)) {
            width = std::max({ width, im.advance, im.bearingX + im.width });
            images[id] = im;
        } else {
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
            std::fill(cell.begin(), cell.end(), 0);
            for (int y = 0; y < im.height; ++y) {
                const int cy = ascent - im.bearingY + y;
                for (int x = 0; x < im.width; ++x) {
                    const int cx = im.bearingX + x;
                    if (cx < 0 || cx >= width || cy < 0 || cy >= height || !ImagePixel(im, x, y))
                        continue;
                    const PixelAddress a = PixelAddressOf(width, cx, cy);
                    cell[static_cast<std::size_t>(a.byteIndex)] |= a.mask;
                }
            }
            loader.Add(code, cell, std::max(1, im.advance), true);
        }
    }
    font.SetAscent(ascent);
    if (const auto name = tables->Find("name")) {
        const sfnt::Names names = sfnt::ReadNames(*name);
        const auto set = [&](std::string_view property, const std::string &value) {
            if (!value.empty())
                SetPropertyText(font, property, value);
        };
        set(FamilyProperty, names.family);
        set(StyleProperty, names.style);
        set(VersionProperty, names.version);
        set(CopyrightProperty, names.copyright);
    }
    return font;
}

void MoreOtbChecks(const BitmapFont &font, WriteCheck &check)
{
    if (font.Meaning() != CodeMeaning::GlyphIndex)
        return;
    check.losses.push_back({ Loss::Kind::Meaning, 0,
        "what the codes mean: glyph positions without a Unicode table have no characters, so "
        "position N is written as the private use character U+F000 + N" });
    std::size_t beyond = 0;
    for (const char32_t code : font.Codes())
        beyond += code > LastPosition && HasCode(code) && font.IsDefined(code);
    if (beyond > 0)
        check.losses.push_back({ Loss::Kind::Codes, beyond,
            Counted(beyond, "glyph", "glyphs") + " above position " + HexCode(LastPosition)
                + ", beyond the private use area" });
}

} // namespace

FontFormat OtbFontFormat()
{
    return FontFormat{
        .id = "otb",
        .name = "OpenType bitmap font",
        .extensions = { "otb" },
        .recognise = RecogniseOtb,
        .read = ReadOtb,
        .write = WriteOtb,
        .holds = { .sizeFits = nullptr,
            .sizes = {},
            .lastCode = MaxCode,
            .advanceWidths = true,
            .halfWidthsAsCells = false,
            .unicodeTable = false,
            .codesByUnicodeTable = true,
            .meaning = std::nullopt },
        .moreChecks = MoreOtbChecks,
        .survey = SurveyOtb,
    };
}

} // namespace vesk
