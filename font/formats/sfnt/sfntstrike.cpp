#include "sfntstrike.h"

#include <algorithm>
#include <numeric>

namespace vesk::sfnt {

namespace {

// Bits appended most significant first, whole bytes going out as they fill.
class BitSink
{
public:
    explicit BitSink(Bytes &out)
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
    Bytes &m_out;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
};

// The part of the glyph from (x0, y0), w x h, rows one after another (bit-aligned) or each on
// bytes of its own (byte-aligned); pixels right of the cell are clear.
void PackImage(
    Bytes &out, const SizedGlyph &g, int width, int x0, int y0, int w, int h, bool byteAligned)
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

std::size_t CroppedSize(const SizedGlyph &g, bool byteAligned)
{
    const std::size_t w = static_cast<std::size_t>(g.x1 - g.x0);
    const std::size_t h = static_cast<std::size_t>(g.y1 - g.y0);
    return 5 + (byteAligned ? (w + 7) / 8 * h : (w * h + 7) / 8);
}

// Splits the glyphs the size has into runs of one advance and writes each the smallest way:
// whole images of one size without metrics (format 5), or each glyph cut to its ink,
// byte-aligned (format 1) or bit-aligned (format 2), the byte-aligned one on a tie as it is the
// quicker to draw.
std::vector<Subtable> PlanSubtables(const std::vector<SizedGlyph> &glyphs, int height)
{
    std::vector<Subtable> out;
    for (std::size_t first = 0; first < glyphs.size();) {
        if (!glyphs[first].present) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < glyphs.size() && glyphs[end].present
            && glyphs[end].advance == glyphs[first].advance)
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

// One strike's index (its subtable array, then the subtables) and its bitmapSize record but for
// the offset of the index, its images appended to `ebdt`.
struct Strike
{
    Bytes index;
    Bytes record; // from numberOfIndexSubTables on
};

Strike WriteStrike(const SizedFont &size, Writer &ebdt)
{
    const int width = size.width, height = size.height, ascent = size.ascent;
    const std::vector<SizedGlyph> &glyphs = size.glyphs;
    const std::vector<Subtable> subtables = PlanSubtables(glyphs, height);
    Writer index; // the subtable array, then the subtables
    Writer tables;
    const std::size_t arraySize = 8 * subtables.size();
    Bytes image;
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
            const SizedGlyph &g = glyphs[i];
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

    Writer record;
    record.U32(static_cast<std::uint32_t>(arraySize + tables.Size()));
    record.U32(static_cast<std::uint32_t>(subtables.size()));
    record.U32(0); // colorRef
    const auto lineMetrics = [&](bool horizontal) {
        record.S8(horizontal ? ascent : height / 2);
        record.S8(horizontal ? ascent - height : -(height - height / 2));
        record.U8(widthMax);
        record.S8(horizontal ? 1 : 0); // caret slope: upright
        record.S8(horizontal ? 0 : 1);
        record.S8(0);
        record.S8(minOriginSB);
        record.S8(minAdvanceSB);
        record.S8(maxBeforeBL);
        record.S8(minAfterBL);
        record.U16(0);
    };
    lineMetrics(true);
    lineMetrics(false);
    std::size_t lastId = glyphs.size() - 1;
    while (lastId > 0 && !glyphs[lastId].present)
        --lastId;
    record.U16(0);
    record.U16(static_cast<unsigned>(lastId));
    record.U8(height);
    record.U8(height);
    record.U8(1); // bitDepth
    record.S8(1); // horizontal metrics
    index.Append(tables.Take());
    return { index.Take(), record.Take() };
}

} // namespace

StrikeTables WriteStrikes(const GlyphSet &set)
{
    std::vector<std::size_t> order(set.sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{ 0 });
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return set.sizes[a].height < set.sizes[b].height; });
    Writer ebdt;
    ebdt.U32(0x00020000);
    std::vector<Strike> strikes;
    for (const std::size_t s : order)
        strikes.push_back(WriteStrike(set.sizes[s], ebdt));

    Writer eblc;
    eblc.U32(0x00020000);
    eblc.U32(static_cast<std::uint32_t>(strikes.size()));
    std::size_t at = 8 + 48 * strikes.size();
    for (const Strike &s : strikes) {
        eblc.U32(static_cast<std::uint32_t>(at));
        eblc.Append(s.record);
        at += s.index.size();
    }
    for (const Strike &s : strikes)
        eblc.Append(s.index);
    return { eblc.Take(), ebdt.Take() };
}

} // namespace vesk::sfnt
