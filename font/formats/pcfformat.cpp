// X11 Portable Compiled Format: the binary form bdftopcf makes of a BDF, which the X server and
// FreeType load. A PCF reads as the BDF pcf2bdf prints for it would, and is written as bdftopcf
// writes the BDF we would write.

#include "fontinfo.h"
#include "formatlist.h"
#include "textlines.h"
#include "xfont.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vesk {

namespace {

// The tables, by their bit in the table of contents.
enum Table : std::uint32_t {
    // The values are what the file's table of contents stores, one bit to a table. The bit's
    // number is also the table's slot in a TableList: Bitmaps is 8, so it lies in slot 3.
    Properties = 1 << 0,
    Accelerators = 1 << 1,
    Metrics = 1 << 2,
    Bitmaps = 1 << 3,
    InkMetrics = 1 << 4,
    Encodings = 1 << 5,
    ScalableWidths = 1 << 6,
    GlyphNames = 1 << 7,
    BdfAccelerators = 1 << 8,
};
// ReadToc skips a type whose bit number reaches this, and TableList has this many slots, so a
// table added to the enum needs the count raised with it.
constexpr int TableCount = 9;

// A table's format word: its layout in the high bits, how it stores numbers and bitmaps below.
constexpr std::uint32_t LayoutMask = 0xFFFFFF00;
constexpr std::uint32_t PlainLayout = 0;
// The same number as WithInkBounds: what a layout means depends on the kind of table it stands in,
// so a reader compares it with the layouts of its own table.
constexpr std::uint32_t CompressedMetrics = 0x100; // metrics tables
constexpr std::uint32_t WithInkBounds = 0x100; // accelerator tables
// The two low bits serve twice: as the exponent of the padding, and as the index of the bitmap
// table's size that holds for that padding.
constexpr std::uint32_t GlyphPadMask = 3; // rows padded to 1 << n bytes
constexpr std::uint32_t MsbByteFirst = 1 << 2;
constexpr std::uint32_t MsbBitFirst = 1 << 3;
constexpr std::uint32_t ScanUnitShift = 4; // bitmaps stored in units of 1 << n bytes

// An encoding without a glyph.
constexpr unsigned NoGlyph = 0xFFFF;
constexpr std::size_t MaxCodes = 0x10000;

// An octal escape ends at the first character that is no octal digit, so this is the byte 1 and
// then three letters. The checks and the writer count on exactly four bytes.
constexpr std::string_view Magic = "\1fcp";

const char *TableName(std::uint32_t table)
{
    switch (table) {
    case Properties:
        return "properties";
    case Accelerators:
        return "accelerators";
    case Metrics:
        return "metrics";
    case Bitmaps:
        return "bitmaps";
    case InkMetrics:
        return "ink metrics";
    case Encodings:
        return "encodings";
    case ScalableWidths:
        return "scalable widths";
    case GlyphNames:
        return "glyph names";
    case BdfAccelerators:
        return "BDF accelerators";
    }
    return "unknown";
}

FormatError Bad(FormatErrorKind kind, std::string detail)
{
    return FormatError::In(kind, "PCF", std::move(detail));
}

FormatError BadTable(std::uint32_t table, FormatErrorKind kind, std::string detail)
{
    return FormatError::In(
        kind, std::string("PCF ") + TableName(table) + " table", std::move(detail));
}

FormatError CutShort(std::uint32_t table)
{
    return BadTable(table, FormatErrorKind::Truncated, "cut short");
}

// Input from one table in the byte order its format word gives; the first read past the table's
// end makes it bad for good and reads 0.
class Cursor
{
public:
    // Keeps a view and copies nothing, so the file's bytes must outlive the cursor and whatever
    // Take returns.
    explicit Cursor(ByteView bytes)
        : m_bytes(bytes)
    {
    }
    // The format word, always least significant byte first; it sets the order of what follows.
    std::uint32_t Format()
    {
        // The order flag is inside this word, so the word itself cannot depend on it. A word that
        // cannot be read comes back as 0, which passes for PlainLayout with the least significant
        // byte first; the cursor is then bad, and it is Ok or Left that tell so.
        const std::uint32_t format = Lsb32();
        m_msb = (format & MsbByteFirst) != 0;
        return format;
    }
    // The table of contents' numbers, least significant byte first whatever the tables say.
    std::uint32_t Lsb32()
    {
        if (!Need(4))
            return 0;
        const std::uint8_t *p = m_bytes.data() + m_at;
        m_at += 4;
        return std::uint32_t{ p[0] } | std::uint32_t{ p[1] } << 8 | std::uint32_t{ p[2] } << 16
            | std::uint32_t{ p[3] } << 24;
    }
    std::uint32_t U32()
    {
        if (!Need(4))
            return 0;
        const std::uint8_t *p = m_bytes.data() + m_at;
        m_at += 4;
        return m_msb ? std::uint32_t{ p[0] } << 24 | std::uint32_t{ p[1] } << 16
                | std::uint32_t{ p[2] } << 8 | p[3]
                     : std::uint32_t{ p[3] } << 24 | std::uint32_t{ p[2] } << 16
                | std::uint32_t{ p[1] } << 8 | p[0];
    }
    // Counts and sizes are read through this, so one with its top bit set turns negative and the
    // readers refuse it: 0xFFFFFFFF becomes -1.
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    unsigned U16()
    {
        if (!Need(2))
            return 0;
        const std::uint8_t *p = m_bytes.data() + m_at;
        m_at += 2;
        return m_msb ? unsigned{ p[0] } << 8 | p[1] : unsigned{ p[1] } << 8 | p[0];
    }
    // The cast to 16 bits brings back the sign before widening: 0xFFFE becomes -2, not 65,534.
    int S16() { return static_cast<std::int16_t>(U16()); }
    unsigned U8()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_at++];
    }
    // All or nothing: when fewer than n bytes are left it returns an empty view and the cursor
    // turns bad. An empty view from a good cursor means that n was 0, so callers ask Ok to tell
    // the two apart.
    ByteView Take(std::size_t n)
    {
        if (!Need(n))
            return {};
        const ByteView out = m_bytes.subspan(m_at, n);
        m_at += n;
        return out;
    }
    void Skip(std::size_t n)
    {
        if (Need(n))
            m_at += n;
    }
    // Is 0 once a read has failed, so a count compared with it is refused after a failure unless
    // the count is 0 itself.
    std::size_t Left() const { return m_ok ? m_bytes.size() - m_at : 0; }
    bool Ok() const { return m_ok; }

private:
    // The position never passes the end, so the subtraction cannot wrap, while adding n to the
    // position could for a huge n. A failure sticks: a later, smaller read fails too even if it
    // would fit, which lets a reader check Ok once after a run of reads.
    bool Need(std::size_t n)
    {
        if (!m_ok || m_bytes.size() - m_at < n)
            m_ok = false;
        return m_ok;
    }
    ByteView m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
    // Least significant byte first until Format has been called, so Format must come before the
    // first U32 or U16 of a table.
    bool m_msb = false;
};

// A glyph's box and advance as PCF keeps them, from the glyph origin: x to the right, ascent up
// and descent down from the baseline.
struct Metric
{
    // The right edge is exclusive, and descent is positive below the baseline. A box that begins 1
    // pixel right of the origin, is 5 wide, rises 7 above the baseline and reaches 2 below it has
    // left 1, right 6, ascent 7, descent 2, and so a height of 9. The width is the advance, not
    // the box's.
    int left = 0, right = 0, width = 0, ascent = 0, descent = 0;

    int BoxWidth() const { return right - left; }
    int BoxHeight() const { return ascent + descent; }
    // In the order the file stores them, which PutMetric relies on; ReadMetric lists the fields in
    // the same order.
    std::array<int, 5> Values() const { return { left, right, width, ascent, descent }; }
    friend bool operator==(const Metric &, const Metric &) = default;
};

// Compressed numbers are one byte with 0x80 added, so they reach from -128 to 127: the byte 0x7E
// is -2. It makes no check of its own. ReadMetricsTable compares the count with the bytes left
// beforehand, and ReadAccelerators asks Ok afterwards.
Metric ReadMetric(Cursor &in, bool compressed)
{
    Metric m;
    if (compressed) {
        for (int *v : { &m.left, &m.right, &m.width, &m.ascent, &m.descent })
            *v = static_cast<int>(in.U8()) - 0x80;
    } else {
        for (int *v : { &m.left, &m.right, &m.width, &m.ascent, &m.descent })
            *v = in.S16();
        // Not kept, but it must be read: it is the last two of a plain metric's 12 bytes, and
        // without it the next metric would start too early.
        in.U16(); // attributes
    }
    return m;
}

struct TableEntry
{
    // Kept apart from the bytes because a listed table may have a size of 0: an empty view does
    // not mean that the table is missing.
    bool present = false;
    ByteView bytes;
};
using TableList = std::array<TableEntry, TableCount>;

TableEntry &EntryOf(TableList &tables, std::uint32_t table)
{
    // The argument must be one known bit: 8 has three zeros below its bit and gives slot 3, but 0
    // would give 32, beyond the array. ReadToc checks the types it reads from the file; the other
    // callers pass enumerators.
    return tables[static_cast<std::size_t>(std::countr_zero(table))];
}

// The table of contents; of a table listed twice, the first.
std::optional<FormatError> ReadToc(ByteView bytes, TableList &tables)
{
    if (bytes.size() < 4 || std::memcmp(bytes.data(), Magic.data(), 4) != 0)
        return Bad(FormatErrorKind::BadHeader, "not a PCF font");
    if (bytes.size() < 8)
        return Bad(FormatErrorKind::Truncated, "its table of contents is cut short");
    Cursor in(bytes);
    in.Skip(4);
    const std::uint32_t count = in.Lsb32();
    // The header takes 8 bytes and each entry 16, so a file of 40 bytes holds at most two entries.
    // Dividing what the file holds, rather than multiplying the count, cannot overflow, and it
    // makes sure that the reads in the loop below succeed.
    if (count > (bytes.size() - 8) / 16)
        return Bad(FormatErrorKind::Truncated,
            "its table of contents of " + GroupedNumber(count) + " tables is cut short");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t type = in.Lsb32();
        in.Lsb32(); // the format, repeated at the table's start
        const std::uint32_t size = in.Lsb32();
        const std::uint32_t offset = in.Lsb32();
        // The test for a single bit comes first, since it also turns away 0, which has no bit to
        // find a slot by.
        if (!std::has_single_bit(type) || std::countr_zero(type) >= TableCount)
            continue; // a table of a kind no reader knows: skipped, as X skips it
        TableEntry &entry = EntryOf(tables, type);
        if (entry.present)
            continue;
        // An offset at the very end is refused too, even for an empty table. The subtraction below
        // is then at least 1. A first entry that fails here fails the file, even if the same table
        // is listed again later.
        if (offset >= bytes.size())
            return BadTable(type, FormatErrorKind::Truncated, "it lies beyond the end of the file");
        // bdftopcf gives the accelerators more room than they take, past the end of the file:
        // a table's reads are checked against what the file holds.
        entry = { true, bytes.subspan(offset, std::min<std::size_t>(size, bytes.size() - offset)) };
    }
    return std::nullopt;
}

// One property as stored: the name, and a string or a number.
struct StoredProperty
{
    std::string name;
    // Decides which of the two values counts: the text when true, the number when false; the other
    // keeps its default.
    bool isString = false;
    std::string text;
    std::int32_t number = 0;
};

// The strings of a table, taken by offset. Each runs to its NUL or the end of them. Strings may
// share bytes, but what is taken in all may not run far past what the table holds, so that a
// small file whose names all start at one long string cannot ask for gigabytes.
class Strings
{
public:
    // The budget is the size of the strings plus 1,048,576 bytes. A table of 100 bytes of strings
    // may hand out 1,048,676 in all, which strings that share nothing cannot reach.
    explicit Strings(ByteView bytes)
        : m_bytes(bytes)
        , m_budget(bytes.size() + SharedBytes)
    {
    }
    // Nothing for an offset outside them; `overdrawn` when the budget is spent.
    std::optional<std::string_view> At(std::int32_t offset)
    {
        // The sign is tested before the cast, which would turn a negative offset into a huge one.
        // The view returned points into the table, so callers copy it to keep it.
        if (offset < 0 || static_cast<std::size_t>(offset) >= m_bytes.size())
            return std::nullopt;
        const auto *begin = reinterpret_cast<const char *>(m_bytes.data()) + offset;
        const std::size_t left = m_bytes.size() - static_cast<std::size_t>(offset);
        // The search stops at the end of the strings, so a last string without its NUL ends there
        // instead of running into whatever follows.
        const void *nul = std::memchr(begin, 0, left);
        const std::size_t size
            = nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - begin) : left;
        // The string is still returned when it goes over the budget, so the caller has to ask
        // Overdrawn after taking it. The flag stays set, and the subtraction stops at 0 because
        // wrapping below it would leave a huge new budget. A string of exactly what is left still
        // passes.
        m_overdrawn = m_overdrawn || size > m_budget;
        m_budget -= std::min(size, m_budget);
        return std::string_view(begin, size);
    }
    bool Overdrawn() const { return m_overdrawn; }

private:
    static constexpr std::size_t SharedBytes = 1 << 20;
    ByteView m_bytes;
    std::size_t m_budget;
    bool m_overdrawn = false;
};

// Fonts have a few dozen properties.
constexpr std::size_t MostProperties = 0x10000;

std::optional<FormatError> ReadProperties(ByteView table, std::vector<StoredProperty> &out)
{
    Cursor in(table);
    if ((in.Format() & LayoutMask) != PlainLayout)
        return BadTable(Properties, FormatErrorKind::Unsupported, "its layout is not one X reads");
    const std::int32_t count = in.S32();
    // Each takes nine bytes: a count beyond the table is refused before anything is kept.
    if (count < 0 || static_cast<std::size_t>(count) > in.Left() / 9)
        return CutShort(Properties);
    if (static_cast<std::size_t>(count) > MostProperties)
        return BadTable(Properties, FormatErrorKind::Unsupported,
            GroupedNumber(static_cast<std::size_t>(count)) + " properties, more than the "
                + GroupedNumber(MostProperties) + " a font may have");
    // The records come before the strings they point at, so they are held here until the string
    // block has been found behind them.
    struct Raw
    {
        std::int32_t name;
        bool isString;
        std::int32_t value;
    };
    std::vector<Raw> raw(static_cast<std::size_t>(count));
    for (Raw &r : raw) {
        r.name = in.S32();
        r.isString = in.U8() != 0;
        r.value = in.S32();
    }
    // The records are padded to a multiple of four. Nine bytes each leave the same remainder as
    // one byte each, so the count alone gives the padding: three properties take 27 bytes and need
    // 1 more. The outer remainder turns a padding of 4 into 0.
    in.Skip((4 - static_cast<std::size_t>(count) % 4) % 4);
    const std::int32_t stringSize = in.S32();
    // A negative size would become a huge one in the cast. It is taken as 0 here and refused just
    // below, where one Ok covers all the reads from the records on.
    Strings strings(in.Take(static_cast<std::size_t>(std::max(stringSize, 0))));
    if (!in.Ok() || stringSize < 0)
        return CutShort(Properties);
    out.reserve(raw.size());
    for (const Raw &r : raw) {
        StoredProperty p;
        const auto name = strings.At(r.name);
        if (!name)
            return BadTable(Properties, FormatErrorKind::BadData,
                "a property's name lies beyond the table's strings");
        p.name = *name;
        p.isString = r.isString;
        if (r.isString) {
            const auto text = strings.At(r.value);
            if (!text)
                return BadTable(Properties, FormatErrorKind::BadData,
                    "the value of " + p.name.substr(0, 40) + " lies beyond the table's strings");
            p.text = *text;
        } else {
            p.number = r.value;
        }
        // Asked after both strings of the property, so what goes past the budget is at most one
        // name and one value before reading stops.
        if (strings.Overdrawn())
            return BadTable(Properties, FormatErrorKind::BadData,
                "its properties share their strings far beyond what the table holds");
        out.push_back(std::move(p));
    }
    return std::nullopt;
}

struct AcceleratorTable
{
    int fontAscent = 0, fontDescent = 0;
    Metric minBounds, maxBounds;
};

// Serves both accelerator tables. ReadPcf calls it for one and then the other with the same `out`,
// so the fields of the second replace those of the first.
std::optional<FormatError> ReadAccelerators(
    std::uint32_t table, ByteView bytes, AcceleratorTable &out)
{
    Cursor in(bytes);
    const std::uint32_t layout = in.Format() & LayoutMask;
    if (layout != PlainLayout && layout != WithInkBounds)
        return BadTable(table, FormatErrorKind::Unsupported, "its layout is not one X reads");
    in.Skip(8); // flags that follow from the metrics
    out.fontAscent = in.S32();
    out.fontDescent = in.S32();
    in.S32(); // the greatest overlap
    // The bounds are plain metrics of 12 bytes here, even in a font whose metrics table is
    // compressed.
    out.minBounds = ReadMetric(in, false);
    out.maxBounds = ReadMetric(in, false);
    if (layout == WithInkBounds) {
        // The ink bounds are read and dropped, so that a table that says it has them but ends
        // early is still found to be cut short.
        ReadMetric(in, false);
        ReadMetric(in, false);
    }
    if (!in.Ok())
        return CutShort(table);
    return std::nullopt;
}

// Glyphs a font may hold: every code of two bytes, and as many without a code.
constexpr std::size_t MostGlyphs = MaxCodes + MaxWithoutCode;

std::optional<FormatError> ReadMetricsTable(
    std::uint32_t table, ByteView bytes, std::vector<Metric> &out)
{
    Cursor in(bytes);
    const std::uint32_t layout = in.Format() & LayoutMask;
    if (layout != PlainLayout && layout != CompressedMetrics)
        return BadTable(table, FormatErrorKind::Unsupported, "its layout is not one X reads");
    const bool compressed = layout == CompressedMetrics;
    // The compressed layout counts glyphs in two bytes and the plain one in four. The wider type
    // holds both, and a negative plain count as well, so that one test refuses it.
    const std::int64_t count = compressed ? std::int64_t{ in.U16() } : std::int64_t{ in.S32() };
    // Five single bytes, or six numbers of two bytes with the attributes. The count is held
    // against this before the vector grows, so a false count cannot ask for memory the file has no
    // data for.
    const std::size_t each = compressed ? 5 : 12;
    if (count < 0 || static_cast<std::uint64_t>(count) > in.Left() / each)
        return CutShort(table);
    if (static_cast<std::uint64_t>(count) > MostGlyphs)
        return BadTable(table, FormatErrorKind::Unsupported,
            GroupedNumber(static_cast<std::uint64_t>(count)) + " glyphs: a font holds at most "
                + GroupedNumber(MaxCodes) + " with codes and " + GroupedNumber(MaxWithoutCode)
                + " without");
    out.resize(static_cast<std::size_t>(count));
    for (Metric &m : out)
        m = ReadMetric(in, compressed);
    return std::nullopt;
}

// Each byte with its bits in the other order.
constexpr std::array<std::uint8_t, 256> Reversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        // Bit i goes to bit 7 - i: 0x01 becomes 0x80, and 0xD0 becomes 0x0B.
        for (int i = 0; i < 8; ++i)
            r |= (b >> i & 1u) << (7 - i);
        t[b] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// The glyph images, each from its offset into `data` in rows padded to `pad` bytes, the bits
// most significant first.
struct BitmapTable
{
    std::vector<std::uint32_t> offsets;
    int pad = 1;
    // Views the file's bytes, or `converted` once that is filled. A copy of the struct would go on
    // viewing the first one's `converted`, so it is passed by reference.
    ByteView data;
    Bytes converted; // the stored bits put in that order, when they were not
};

std::optional<FormatError> ReadBitmaps(ByteView bytes, std::size_t glyphs, BitmapTable &out)
{
    Cursor in(bytes);
    const std::uint32_t format = in.Format();
    if ((format & LayoutMask) != PlainLayout)
        return BadTable(Bitmaps, FormatErrorKind::Unsupported, "its layout is not one X reads");
    const std::int32_t count = in.S32();
    if (!in.Ok())
        return CutShort(Bitmaps);
    // The count is stored again in this table. It must match the metrics, because a glyph's number
    // is its index in both.
    if (count < 0 || static_cast<std::size_t>(count) != glyphs)
        return BadTable(Bitmaps, FormatErrorKind::BadData,
            "it holds " + std::to_string(count) + " glyphs, the metrics " + GroupedNumber(glyphs));
    if (glyphs > in.Left() / 4)
        return CutShort(Bitmaps);
    out.offsets.resize(glyphs);
    for (std::uint32_t &offset : out.offsets)
        offset = in.U32();
    std::array<std::uint32_t, 4> sizes{};
    // The table gives four sizes, one for each padding the rows could have. All four are read to
    // get past them, and the one for the padding in use says how many bytes of data follow.
    for (std::uint32_t &size : sizes)
        size = in.U32();
    const std::uint32_t padIndex = format & GlyphPadMask;
    // The index 0 to 3 gives a padding of 1, 2, 4 or 8 bytes.
    out.pad = 1 << padIndex;
    out.data = in.Take(sizes[padIndex]);
    if (!in.Ok())
        return CutShort(Bitmaps);
    const int unit = 1 << ((format >> ScanUnitShift) & 3);
    const bool msbBit = format & MsbBitFirst;
    // The flag that orders the table's numbers also orders the bytes within a scan unit.
    const bool msbByte = format & MsbByteFirst;
    // As X does: bits reversed in each byte when the least significant comes first, and the
    // bytes of each scan unit reversed when the two orders differ.
    const bool swap = msbBit != msbByte && unit > 1;
    if (swap && unit > 4)
        return BadTable(Bitmaps, FormatErrorKind::Unsupported,
            "its scan unit of " + std::to_string(unit) + " bytes is not one X reads");
    // The bits are already in the order wanted, so the data stays a view of the file and nothing
    // is copied.
    if (msbBit && !swap)
        return std::nullopt;
    out.converted.assign(out.data.begin(), out.data.end());
    if (!msbBit) {
        for (std::uint8_t &b : out.converted)
            b = Reversed[b];
    }
    // With the least significant bit first, the most significant byte first and a unit of 4, the
    // bytes 01 02 03 04 become 80 40 C0 20 by the step above and 20 C0 40 80 by this one. Bytes
    // after the last whole unit stay where they are: of 10 bytes, 8 are moved and 2 are not.
    if (swap) {
        const std::size_t whole = out.converted.size() / std::size_t(unit) * std::size_t(unit);
        for (std::size_t i = 0; i < whole; i += std::size_t(unit))
            std::reverse(out.converted.begin() + std::ptrdiff_t(i),
                out.converted.begin() + std::ptrdiff_t(i) + unit);
    }
    // Done last, when `converted` no longer changes, so that the view stays valid.
    out.data = out.converted;
    return std::nullopt;
}

// Bytes of one row of a box `bits` wide, padded to `pad` bytes.
std::size_t PaddedRow(int bits, int pad)
{
    // Rounds up to whole units of padding: with a padding of 4, 9 bits take 4 bytes, 33 bits take
    // 8 and 0 bits take none. The width must not be negative, which ReadPcf checks before it calls
    // this.
    return (static_cast<std::size_t>(bits) + 8 * std::size_t(pad) - 1) / (8 * std::size_t(pad))
        * std::size_t(pad);
}

struct EncodingTable
{
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    // A character code, not the number of a glyph.
    unsigned defaultChar = NoGlyph;
    // A code's place is its row less the first, times the number of columns, plus its column less
    // the first. With columns 0x20 to 0x7E in row 0, the code 0x41 is entry 33.
    std::vector<std::uint16_t> glyphs; // by code from the first, row after row
};

std::optional<FormatError> ReadEncodings(ByteView bytes, std::size_t glyphs, EncodingTable &out)
{
    Cursor in(bytes);
    if ((in.Format() & LayoutMask) != PlainLayout)
        return BadTable(Encodings, FormatErrorKind::Unsupported, "its layout is not one X reads");
    out.firstColumn = in.S16();
    out.lastColumn = in.S16();
    out.firstRow = in.S16();
    out.lastRow = in.S16();
    out.defaultChar = in.U16();
    if (!in.Ok())
        return CutShort(Encodings);
    // The limits are read as signed numbers and must all be bytes in rising order before they are
    // multiplied. The count below is then at least 1 and at most 256 x 256 = 65,536.
    const auto inByte = [](int v) { return v >= 0 && v <= 0xFF; };
    if (!inByte(out.firstColumn) || !inByte(out.lastColumn) || !inByte(out.firstRow)
        || !inByte(out.lastRow) || out.firstColumn > out.lastColumn || out.firstRow > out.lastRow)
        return BadTable(Encodings, FormatErrorKind::BadData,
            "its columns " + std::to_string(out.firstColumn) + " to "
                + std::to_string(out.lastColumn) + " and rows " + std::to_string(out.firstRow)
                + " to " + std::to_string(out.lastRow) + " are not ranges of bytes");
    const std::size_t count = std::size_t(out.lastColumn - out.firstColumn + 1)
        * std::size_t(out.lastRow - out.firstRow + 1);
    if (count > in.Left() / 2)
        return CutShort(Encodings);
    out.glyphs.resize(count);
    for (std::uint16_t &g : out.glyphs) {
        g = static_cast<std::uint16_t>(in.U16());
        // Refused here so that ReadPcf can use these numbers as indexes into the metrics and names
        // without checking them again.
        if (g != NoGlyph && g >= glyphs)
            return BadTable(Encodings, FormatErrorKind::BadData,
                "a code names glyph " + std::to_string(g) + " of " + GroupedNumber(glyphs));
    }
    return std::nullopt;
}

// One width for each glyph in the order of the metrics, so the count must be the same. A table
// that is not in the file leaves the vector empty in ReadPcf, which is how the glyphs end up
// without a scalable width.
std::optional<FormatError> ReadScalableWidths(
    ByteView bytes, std::size_t glyphs, std::vector<std::int32_t> &out)
{
    Cursor in(bytes);
    if ((in.Format() & LayoutMask) != PlainLayout)
        return BadTable(
            ScalableWidths, FormatErrorKind::Unsupported, "its layout is not one X reads");
    const std::int32_t count = in.S32();
    if (!in.Ok())
        return CutShort(ScalableWidths);
    if (count < 0 || static_cast<std::size_t>(count) != glyphs)
        return BadTable(ScalableWidths, FormatErrorKind::BadData,
            "it holds " + std::to_string(count) + " glyphs, the metrics " + GroupedNumber(glyphs));
    if (glyphs > in.Left() / 4)
        return CutShort(ScalableWidths);
    out.resize(glyphs);
    for (std::int32_t &w : out)
        w = in.S32();
    return std::nullopt;
}

std::optional<FormatError> ReadGlyphNames(
    ByteView bytes, std::size_t glyphs, std::vector<std::string> &out)
{
    Cursor in(bytes);
    if ((in.Format() & LayoutMask) != PlainLayout)
        return BadTable(GlyphNames, FormatErrorKind::Unsupported, "its layout is not one X reads");
    const std::int32_t count = in.S32();
    if (!in.Ok())
        return CutShort(GlyphNames);
    if (count < 0 || static_cast<std::size_t>(count) != glyphs)
        return BadTable(GlyphNames, FormatErrorKind::BadData,
            "it holds " + std::to_string(count) + " glyphs, the metrics " + GroupedNumber(glyphs));
    if (glyphs > in.Left() / 4)
        return CutShort(GlyphNames);
    // The offsets come before the size of the strings, so they wait here until the strings can be
    // taken.
    std::vector<std::int32_t> offsets(glyphs);
    for (std::int32_t &offset : offsets)
        offset = in.S32();
    const std::int32_t stringSize = in.S32();
    Strings strings(in.Take(static_cast<std::size_t>(std::max(stringSize, 0))));
    if (!in.Ok() || stringSize < 0)
        return CutShort(GlyphNames);
    out.resize(glyphs);
    for (std::size_t i = 0; i < glyphs; ++i) {
        const auto name = strings.At(offsets[i]);
        if (!name)
            return BadTable(GlyphNames, FormatErrorKind::BadData,
                "the name of glyph " + std::to_string(i) + " lies beyond the table's strings");
        // Asked before the name is copied, so the string that breaks the budget is not stored.
        if (strings.Overdrawn())
            return BadTable(GlyphNames, FormatErrorKind::BadData,
                "its names share their strings far beyond what the table holds");
        out[i] = *name;
    }
    return std::nullopt;
}

// The properties as pcf2bdf prints them: FONT is the font's name, not a property; RESOLUTION
// gives way to RESOLUTION_X and RESOLUTION_Y; DEFAULT_CHAR, FONT_DESCENT and FONT_ASCENT come
// from the encodings and accelerators when no property says them.
struct PropertyReading
{
    std::vector<FontProperty> properties;
    std::string fontName;
    // The three numbers of the BDF SIZE line; each is 0 when no property gives it.
    int pointSize = 0, xResolution = 0, yResolution = 0;
};

Result<PropertyReading> TakeProperties(const std::vector<StoredProperty> &stored,
    const AcceleratorTable &accelerators, unsigned defaultChar)
{
    // The first property of a name decides: when that one is a string the answer is null, even if
    // a number of the same name follows. The pointer leads into `stored`, which is not changed
    // here.
    const auto number = [&](std::string_view name) -> const StoredProperty * {
        for (const StoredProperty &p : stored) {
            if (p.name == name)
                return p.isString ? nullptr : &p;
        }
        return nullptr;
    };
    PropertyReading out;
    // Both are needed, since RESOLUTION is dropped in their favour: with one alone it stays.
    const bool resolutions = number("RESOLUTION_X") && number("RESOLUTION_Y");
    const auto add = [&](std::string name, std::string value) -> std::optional<FormatError> {
        FontProperty property{ std::move(name), std::move(value) };
        if (const auto problem = PropertyProblem(property))
            return BadTable(Properties, FormatErrorKind::BadData, *problem);
        out.properties.push_back(std::move(property));
        return std::nullopt;
    };
    out.properties.reserve(stored.size() + 3);
    for (const StoredProperty &p : stored) {
        if (p.name == "FONT") {
            // The first FONT that is a string and not blank gives the name. Others are passed
            // over, and none of them becomes a property.
            if (p.isString && out.fontName.empty())
                out.fontName = std::string(TextLines::Trim(p.text));
            continue;
        }
        if (p.name == "RESOLUTION" && resolutions)
            continue;
        // Strings get quotes and numbers stay bare. WritePcf tells them apart by this: "12" in
        // quotes is written back as a string, 12 without them as a number.
        if (auto error = add(p.name, p.isString ? Quoted(p.text) : std::to_string(p.number)))
            return *error;
    }
    if (!number("DEFAULT_CHAR") && defaultChar != NoGlyph)
        (void)add("DEFAULT_CHAR", std::to_string(defaultChar));
    if (!number("FONT_DESCENT"))
        (void)add("FONT_DESCENT", std::to_string(accelerators.fontDescent));
    if (!number("FONT_ASCENT"))
        (void)add("FONT_ASCENT", std::to_string(accelerators.fontAscent));
    // What pcf2bdf puts on the SIZE line.
    const StoredProperty *points = number("POINT_SIZE");
    // POINT_SIZE counts tenths of a point: 120 gives 12. WritePcf multiplies by 10 again.
    out.pointSize = points ? points->number / 10 : 0;
    if (resolutions) {
        out.xResolution = number("RESOLUTION_X")->number;
        out.yResolution = number("RESOLUTION_Y")->number;
    } else {
        const StoredProperty *resolution = number("RESOLUTION");
        // Divides as a floating-point number, so the fraction is kept until the end, and then cuts
        // it off: 138 gives 1.38 x 72.27 = 99.73, and so 99.
        out.xResolution = out.yResolution
            = resolution ? static_cast<int>(resolution->number / 100.0 * 72.27) : 0;
    }
    return out;
}

// The cell: every glyph's box together, as FONTBOUNDINGBOX; x from `left` to `right`, y from
// `bottom` to `top` (exclusive), from the glyph origin.
struct Cell
{
    int left = 0, right = 0, bottom = 0, top = 0;
};

Cell CellOf(const std::vector<Metric> &metrics, const AcceleratorTable &accelerators)
{
    Cell c;
    if (metrics.empty()) {
        // No glyph: the bounds the accelerators give, which is where we put the cell.
        c = { accelerators.minBounds.left, accelerators.maxBounds.right,
            -accelerators.maxBounds.descent, accelerators.maxBounds.ascent };
    } else {
        // Starts from the first glyph rather than from zeros, which would pull the origin into the
        // cell of a font whose glyphs all lie away from it. Descent changes sign because the
        // cell's y points up: a descent of 3 is a bottom of -3.
        c = { metrics[0].left, metrics[0].right, -metrics[0].descent, metrics[0].ascent };
        for (const Metric &m : metrics) {
            c.left = std::min(c.left, m.left);
            c.right = std::max(c.right, m.right);
            c.bottom = std::min(c.bottom, -m.descent);
            c.top = std::max(c.top, m.ascent);
        }
    }
    // Glyphs all without ink and of no size still need a cell of a pixel.
    c.right = std::max(c.right, c.left + 1);
    c.top = std::max(c.top, c.bottom + 1);
    return c;
}

Result<BitmapFont> ReadPcf(ByteView bytes, const ReadOptions &)
{
    TableList tables;
    if (auto error = ReadToc(bytes, tables))
        return *error;
    // Checked before any table is read, so that the code below can use these entries without
    // asking whether they are there.
    for (const std::uint32_t needed : { Metrics, Bitmaps, Encodings }) {
        if (!EntryOf(tables, needed).present)
            return Bad(
                FormatErrorKind::BadData, std::string("it has no ") + TableName(needed) + " table");
    }
    if (!EntryOf(tables, Accelerators).present && !EntryOf(tables, BdfAccelerators).present)
        return Bad(FormatErrorKind::BadData, "it has no accelerators table");

    std::vector<StoredProperty> stored;
    if (EntryOf(tables, Properties).present) {
        if (auto error = ReadProperties(EntryOf(tables, Properties).bytes, stored))
            return *error;
    }
    // Those of the encoded glyphs alone, when there are both.
    AcceleratorTable accelerators;
    // The order matters: the second table overwrites the first, so the bounds of the encoded
    // glyphs win when the file has both.
    for (const std::uint32_t table : { Accelerators, BdfAccelerators }) {
        if (!EntryOf(tables, table).present)
            continue;
        if (auto error = ReadAccelerators(table, EntryOf(tables, table).bytes, accelerators))
            return *error;
    }
    std::vector<Metric> metrics;
    // Read before the other glyph tables, because its count is the one they are held against.
    if (auto error = ReadMetricsTable(Metrics, EntryOf(tables, Metrics).bytes, metrics))
        return *error;
    const std::size_t glyphCount = metrics.size();
    if (EntryOf(tables, InkMetrics).present) {
        // The ink's boxes follow from the bitmaps; the table is only checked.
        std::vector<Metric> ink;
        if (auto error = ReadMetricsTable(InkMetrics, EntryOf(tables, InkMetrics).bytes, ink))
            return *error;
        if (ink.size() != glyphCount)
            return BadTable(InkMetrics, FormatErrorKind::BadData,
                "it holds " + GroupedNumber(ink.size()) + " glyphs, the metrics "
                    + GroupedNumber(glyphCount));
    }
    BitmapTable bitmaps;
    if (auto error = ReadBitmaps(EntryOf(tables, Bitmaps).bytes, glyphCount, bitmaps))
        return *error;
    EncodingTable encodings;
    if (auto error = ReadEncodings(EntryOf(tables, Encodings).bytes, glyphCount, encodings))
        return *error;
    std::vector<std::int32_t> scalableWidths;
    if (EntryOf(tables, ScalableWidths).present) {
        if (auto error
            = ReadScalableWidths(EntryOf(tables, ScalableWidths).bytes, glyphCount, scalableWidths))
            return *error;
    }
    std::vector<std::string> names;
    if (EntryOf(tables, GlyphNames).present) {
        if (auto error = ReadGlyphNames(EntryOf(tables, GlyphNames).bytes, glyphCount, names))
            return *error;
    }

    // Every glyph is kept: those no code names, after the coded ones, as glyphs without a code.
    std::vector<bool> coded(glyphCount);
    std::size_t codes = 0;
    // Codes are counted apart from glyphs, since two codes may name the same glyph and it is then
    // drawn for each of them. Of 100 glyphs, 95 codes with two on one glyph cover 94: 6 are left
    // without a code, and the font gets 95 + 6 = 101.
    for (const std::uint16_t g : encodings.glyphs) {
        if (g != NoGlyph) {
            coded[g] = true;
            ++codes;
        }
    }
    const std::size_t withoutCode
        = glyphCount - static_cast<std::size_t>(std::count(coded.begin(), coded.end(), true));
    if (withoutCode > MaxWithoutCode)
        return Bad(FormatErrorKind::Unsupported,
            "more than " + GroupedNumber(MaxWithoutCode) + " glyphs without a code");
    // Checks here what the drawing below takes for granted: a box that is not negative, one no
    // larger than a cell, so that a row fits in 64 bits, and rows that lie wholly in the data. It
    // covers glyphs without a code too, since they are drawn as well.
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const Metric &m = metrics[i];
        const int w = m.BoxWidth(), h = m.BoxHeight();
        if (w < 0 || h < 0)
            return BadTable(Metrics, FormatErrorKind::BadData,
                "glyph " + std::to_string(i) + " has a box of " + std::to_string(w) + " x "
                    + std::to_string(h));
        if (w > MaxCellSize || h > MaxCellSize)
            return BadTable(Metrics, FormatErrorKind::Unsupported,
                "a glyph box of " + std::to_string(w) + " x " + std::to_string(h)
                    + " is larger than 64 x 64");
        const std::size_t rows = PaddedRow(w, bitmaps.pad) * std::size_t(h);
        // The offset is tested first, so that the subtraction after it cannot wrap.
        if (bitmaps.offsets[i] > bitmaps.data.size()
            || rows > bitmaps.data.size() - bitmaps.offsets[i])
            return BadTable(Bitmaps, FormatErrorKind::BadData,
                "the bitmap of glyph " + std::to_string(i) + " lies beyond the table's end");
    }

    const Cell cell = CellOf(metrics, accelerators);
    const int width = cell.right - cell.left;
    const int height = cell.top - cell.bottom;
    // Boxes that each fit may still span too much together: one from 0 to 60 and one from 10 to 70
    // need a cell 70 wide.
    if (!BitmapFont::IsValidSize(width, height))
        return Bad(FormatErrorKind::Unsupported,
            "a cell of " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels is larger than 64 x 64");
    const std::size_t total = codes + withoutCode;
    // Refused before the font is made, from the number of glyphs it will get: one drawn for
    // several codes counts once for each.
    if (total * static_cast<std::size_t>(GlyphByteCount(width, height)) > MaxGlyphStorage)
        return Bad(FormatErrorKind::Unsupported,
            GroupedNumber(total) + " glyphs of " + std::to_string(width) + " x "
                + std::to_string(height) + " pixels take more than the "
                + GroupedNumber(MaxGlyphStorage) + " bytes a font may take");

    Result<PropertyReading> taken = TakeProperties(stored, accelerators, encodings.defaultChar);
    if (!taken)
        return taken.Error();
    BitmapFont font(width, height, xfont::MeaningOf(taken->properties));
    {
        GlyphLoader loader(font, total);
        std::vector<BitmapFont::CodedInfo> infos;
        infos.reserve(total);
        // One buffer for all the glyphs. It is cleared for each of them, since rows without ink
        // and rows outside the box are skipped and would otherwise show the glyph before.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(font.BytesPerChar()));
        const int rowBytes = font.RowBytes();
        const auto add = [&](char32_t code, std::size_t g) {
            const Metric &m = metrics[g];
            const int w = m.BoxWidth();
            const std::size_t stride = PaddedRow(w, bitmaps.pad);
            const std::uint8_t *bits = bitmaps.data.data() + bitmaps.offsets[g];
            // Never negative, because the cell's left edge is the least of all the glyphs'. For a
            // box with any width it is also below 64, since the box ends within the cell.
            const int shift = m.left - cell.left;
            // Keeps the w leftmost bits and so drops whatever the padding holds: 5 gives a top
            // byte of 0xF8. A width of 0 is set apart because shifting a 64-bit number by 64 is
            // undefined.
            const std::uint64_t inBox = w == 0 ? 0 : ~std::uint64_t{ 0 } << (64 - w);
            std::fill(image.begin(), image.end(), 0);
            for (int r = 0; w > 0 && r < m.BoxHeight(); ++r, bits += stride) {
                std::uint64_t row = 0;
                for (int b = 0; b < (w + 7) / 8; ++b)
                    row |= std::uint64_t{ bits[b] } << (56 - 8 * b);
                // The row's first pixel is the top bit, so a shift to the right moves the box to
                // its place in the cell: with the cell's left edge at -1 and the box's at 1, a top
                // byte of 0xF8 becomes 0x3E.
                row = (row & inBox) >> shift;
                if (row == 0)
                    continue;
                // Rows count down from the cell's top: with a top of 12 and an ascent of 7 the box
                // begins in row 5.
                std::uint8_t *out = image.data() + (cell.top - m.ascent + r) * rowBytes;
                for (int b = 0; b < rowBytes; ++b)
                    out[b] = static_cast<std::uint8_t>(row >> (56 - 8 * b));
            }
            // The font measures the advance from the cell's left edge, PCF from the glyph origin:
            // a width of 8 with the cell at -1 is an advance of 9. WritePcf adds the offset to get
            // back to 8.
            loader.Add(code, image, m.width - cell.left, true);
            // The box and widths as the file gave them are kept beside the drawn cell, which does
            // not show them any more; WritePcf uses them for a glyph that is still as read.
            GlyphInfo info;
            if (!names.empty())
                info.name = names[g];
            info.box
                = GlyphBox{ static_cast<std::int16_t>(w), static_cast<std::int16_t>(m.BoxHeight()),
                      static_cast<std::int16_t>(m.left), static_cast<std::int16_t>(-m.descent) };
            if (!scalableWidths.empty())
                info.scalableWidth = std::array<std::int32_t, 2>{ scalableWidths[g], 0 };
            info.deviceWidth = std::array<std::int32_t, 2>{ m.width, 0 };
            infos.push_back({ code, std::move(info) });
        };
        const std::size_t columns = std::size_t(encodings.lastColumn - encodings.firstColumn + 1);
        for (std::size_t i = 0; i < encodings.glyphs.size(); ++i) {
            if (encodings.glyphs[i] == NoGlyph)
                continue;
            // The entries run row after row, so the codes rise as i does. With columns 0x20 to
            // 0xFF, 224 of them, and a first row of 0, entry 230 is row 1 and column 0x26: the
            // code 0x0126.
            const auto row = static_cast<char32_t>(std::size_t(encodings.firstRow) + i / columns);
            const auto column
                = static_cast<char32_t>(std::size_t(encodings.firstColumn) + i % columns);
            add(row << 8 | column, encodings.glyphs[i]);
        }
        // Glyphs without a code are numbered from here in the order of the file. The limit checked
        // above keeps them to MaxWithoutCode.
        char32_t next = FirstWithoutCode;
        for (std::size_t g = 0; g < glyphCount; ++g) {
            if (!coded[g])
                add(next++, g);
        }
        loader.AddInfos(std::move(infos));
    }
    font.StampReadMetrics();
    // The baseline lies where the cell puts it. A FONT_ASCENT that says something else stays among
    // the properties.
    font.SetAscent(cell.top);
    SourceInfo &source = font.Source();
    source.fontName = std::move(taken->fontName);
    source.properties = std::move(taken->properties);
    source.bdf = BdfSource{ width, height, cell.left, cell.bottom, taken->pointSize,
        taken->xResolution, taken->yResolution };
    return font;
}

// Writing ----------------------------------------------------------------------------------------

// As bdftopcf writes on the machines it runs on: numbers and bits most significant first, rows
// padded to 4 bytes, bitmaps read a byte at a time.
constexpr std::uint32_t WrittenBits = MsbByteFirst | MsbBitFirst | 2;
// Must agree with the 2 in WrittenBits: rows padded to 1 << 2 bytes.
constexpr int WrittenPad = 4;

// One table: its format word, then numbers most significant byte first.
class TableOut
{
public:
    explicit TableOut(std::uint32_t format)
    {
        // Least significant byte first although the other numbers are not: a reader needs this
        // word to learn their order.
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<std::uint8_t>(format >> (8 * i)));
    }
    void U32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    void S32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U16(unsigned v)
    {
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
        m_out.push_back(static_cast<std::uint8_t>(v));
    }
    void U8(unsigned v) { m_out.push_back(static_cast<std::uint8_t>(v)); }
    void Append(ByteView bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
    void Append(std::string_view text) { m_out.insert(m_out.end(), text.begin(), text.end()); }
    // Counts from the start of the table, format word included.
    void Pad()
    {
        while (m_out.size() % 4 != 0)
            m_out.push_back(0);
    }
    // Compressed, the values must lie from -128 to 127, which WritePcf makes sure of before it
    // chooses that layout: -2 becomes the byte 0x7E. Plain, a negative value is cut to its low 16
    // bits: -2 is 0xFFFE.
    void PutMetric(const Metric &m, bool compressed)
    {
        for (const int v : m.Values()) {
            if (compressed)
                U8(static_cast<unsigned>(v + 0x80));
            else
                U16(static_cast<unsigned>(v) & 0xFFFF);
        }
        if (!compressed)
            U16(0); // attributes
    }
    Bytes Take()
    {
        // Makes each table's size a multiple of four, so that the one after it starts at such an
        // offset too. The bytes are moved out, so this is the last call on a table.
        Pad();
        return std::move(m_out);
    }

private:
    Bytes m_out;
};

constexpr bool Fits16(long long v) { return v >= INT16_MIN && v <= INT16_MAX; }

bool Fits16(const Metric &m)
{
    const auto values = m.Values();
    return std::all_of(values.begin(), values.end(), [](int v) { return Fits16(v); });
}

// A whole number as a PCF property holds one, or nothing for any other value.
std::optional<std::int32_t> PropertyNumber(std::string_view value)
{
    // from_chars takes a minus sign but no plus sign.
    if (value.starts_with('+'))
        value.remove_prefix(1);
    long long v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number must run to the end of the value, so 12pt and a 12 in quotes are not numbers and
    // are stored as strings. The wider type lets a number beyond 32 bits be seen and refused
    // instead of cut.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || v < INT32_MIN
        || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The first property of the name is a whole number, as written.
bool PropertyHolds(const std::vector<FontProperty> &properties, std::string_view name)
{
    // Goes by the first property of the name, as TakeProperties does when it reads, so both drop
    // RESOLUTION in the same cases.
    const FontProperty *p = xfont::FindProperty(properties, name);
    return p && PropertyNumber(p->value);
}

// A glyph as written: where it lies, its box, the box of its ink, and its scalable width.
struct OutGlyph
{
    char32_t code;
    // May be null: the glyph then gets a made name.
    const GlyphInfo *info;
    Metric box;
    Metric ink;
    std::int32_t scalableWidth;
    std::uint32_t offset; // of its rows in the bitmaps
};

// The bounds and flags of an accelerator table, over the glyphs given.
TableOut Accelerate(std::span<const OutGlyph> glyphs, bool withInk, int fontAscent, int fontDescent,
    const Metric &cellBox)
{
    // Without glyphs the bounds are the cell's own box, which is what CellOf builds the cell from
    // when it reads a font that has none.
    Metric least = glyphs.empty() ? cellBox : glyphs[0].box;
    Metric most = least;
    Metric inkLeast = glyphs.empty() ? cellBox : glyphs[0].ink;
    Metric inkMost = inkLeast;
    // Starts at the least number, so that the first glyph sets it even when its value is negative,
    // as it is for a glyph that ends short of its advance.
    int maxOverlap = glyphs.empty() ? 0 : INT_MIN;
    bool constant = true, inkInside = true;
    // Each number is taken by itself, so the bounds need not be the box of any one glyph.
    const auto bounds = [](Metric &lo, Metric &hi, const Metric &m) {
        lo = { std::min(lo.left, m.left), std::min(lo.right, m.right), std::min(lo.width, m.width),
            std::min(lo.ascent, m.ascent), std::min(lo.descent, m.descent) };
        hi = { std::max(hi.left, m.left), std::max(hi.right, m.right), std::max(hi.width, m.width),
            std::max(hi.ascent, m.ascent), std::max(hi.descent, m.descent) };
    };
    for (const OutGlyph &g : glyphs) {
        bounds(least, most, g.box);
        bounds(inkLeast, inkMost, g.ink);
        // How far the box reaches past the advance: a right edge of 9 with an advance of 8 gives
        // 1.
        maxOverlap = std::max(maxOverlap, g.box.right - g.box.width);
        constant = constant && g.box == glyphs[0].box;
        const Metric &i = g.ink;
        inkInside = inkInside && i.left >= 0 && i.right <= i.width && i.ascent <= fontAscent
            && -i.ascent <= fontDescent && i.descent <= fontDescent && -i.descent <= fontAscent;
    }
    TableOut t(WrittenBits | (withInk ? WithInkBounds : PlainLayout));
    // The furthest any box reaches past its advance is held against the least left edge. With 0
    // and 0 no two neighbours can touch each other's pixels; with 1 and 0 they may. The eight
    // bytes from here on are those ReadAccelerators skips.
    t.U8(maxOverlap <= least.left); // no overlap
    t.U8(constant); // constant metrics
    // Every glyph has the same box, and that box is exactly the advance wide and the font's ascent
    // and descent high.
    t.U8(constant && least.left == 0 && least.right == least.width && least.ascent == fontAscent
        && least.descent == fontDescent); // terminal font
    t.U8(least.width == most.width); // constant width
    t.U8(inkInside);
    t.U8(withInk); // ink metrics
    t.U8(0); // left to right
    t.U8(0);
    t.S32(fontAscent);
    t.S32(fontDescent);
    t.S32(maxOverlap);
    t.PutMetric(least, false);
    t.PutMetric(most, false);
    if (withInk) {
        t.PutMetric(inkLeast, false);
        t.PutMetric(inkMost, false);
    }
    return t;
}

Result<Bytes> WritePcf(const BitmapFont &font, const WriteOptions &)
{
    const auto layout = xfont::LayOut(font, "PCF");
    if (!layout)
        return layout.Error();
    const int width = font.Width();
    const int height = font.Height();
    // The offsets give the cell's lower left corner from the glyph origin. A cell of 8 x 16 at -1,
    // -3 has a box from -1 to 7, an ascent of 13 and a descent of 3.
    const xfont::Placement &cell = layout->cell;
    // The cell's box, where a glyph without metrics of its own lies.
    const Metric cellBox{ cell.xOffset, cell.xOffset + width, width, cell.yOffset + height,
        -cell.yOffset };
    if (!Fits16(cellBox) || !Fits16(cell.xOffset + MaxCellSize))
        return Bad(FormatErrorKind::CannotWrite, "the cell lies beyond 16-bit metrics");

    std::vector<OutGlyph> glyphs;
    // Room for those written alone: a font may hold a million codes beyond two bytes.
    const std::size_t written = static_cast<std::size_t>(
        std::count_if(layout->glyphs.begin(), layout->glyphs.end(), [&](const auto &w) {
            const char32_t code = font.GlyphAt(w.index).code;
            return code <= 0xFFFF || !HasCode(code);
        }));
    glyphs.reserve(written);
    // Counts the glyphs with a code, which the encodings and the second accelerators take to be
    // the first ones in `glyphs`. The layout must therefore list them before those without a code.
    std::size_t coded = 0;
    Bytes bitmaps;
    bitmaps.reserve(written * PaddedRow(width, WrittenPad) * std::size_t(height));
    // The bytes the bitmaps would take with each of the four paddings; the table gives them all.
    std::array<std::uint32_t, 4> bitmapSizes{};
    const int rowBytes = font.RowBytes();
    // The cell's columns at the top of a 64-bit row. The width must be at least 1, since a shift
    // by 64 is undefined.
    const std::uint64_t inCell = ~std::uint64_t{ 0 } << (64 - width);
    for (const xfont::Layout::Glyph &w : layout->glyphs) {
        const BitmapFont::GlyphView g = font.GlyphAt(w.index);
        if (HasCode(g.code)) {
            // Two bytes of code, and glyph 0xFFFF is no glyph to the encodings.
            if (g.code > 0xFFFF || coded == NoGlyph)
                continue;
            ++coded;
        }
        // Starts as the whole cell with the glyph's own advance, and stays so unless the box it
        // was read with still holds.
        OutGlyph out{ g.code, w.info, cellBox, {}, 0, 0 };
        out.box.width = g.advance + cell.xOffset;
        long long scalable = xfont::ScalableWidth(out.box.width, cell.size);
        // The kept box counts from the old cell's origin, so it holds only while the cell is the
        // same and the glyph is as read. The box is used without a test, so `asRead` must imply
        // that the glyph has one.
        if (cell.sameCell && w.asRead) {
            // As read: its box, and the widths it came with.
            const GlyphBox b = *w.info->box;
            const Metric read{ b.x, b.x + b.width, out.box.width, b.y + b.height, -b.y };
            // A box larger than a cell is passed over for the cell's own: the shifts and masks
            // below work on 64 columns.
            const auto inCellSize = [](int v) { return v >= 0 && v <= MaxCellSize; };
            if (Fits16(read) && inCellSize(b.width) && inCellSize(b.height))
                out.box = read;
            if (w.info->deviceWidth && Fits16((*w.info->deviceWidth)[0]))
                out.box.width = (*w.info->deviceWidth)[0];
            if (w.info->scalableWidth)
                scalable = (*w.info->scalableWidth)[0];
        }
        out.scalableWidth = static_cast<std::int32_t>(std::clamp<long long>(scalable,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        // The box's rows cut from the cell, and where the ink lies in them.
        const int boxWidth = out.box.BoxWidth(), boxHeight = out.box.BoxHeight();
        const std::size_t stride = PaddedRow(boxWidth, WrittenPad);
        // Taken before the bitmaps grow, so it is where this glyph's rows start. The new bytes are
        // zero, which is why rows without ink can be skipped below.
        out.offset = static_cast<std::uint32_t>(bitmaps.size());
        bitmaps.resize(bitmaps.size() + stride * std::size_t(boxHeight), 0);
        // The columns from the cell's left edge to the box's. A box at 1 in a cell at -1 gives 2,
        // and the row moves 2 to the left so that its first box column becomes the top bit; a
        // negative value moves it to the right.
        const int shift = out.box.left - cell.xOffset;
        const std::uint64_t inBox = boxWidth == 0 ? 0 : ~std::uint64_t{ 0 } << (64 - boxWidth);
        std::uint64_t inkColumns = 0;
        int inkTop = -1, inkBottom = -1;
        for (int r = 0; r < boxHeight; ++r) {
            // The cell's row that holds row r of the box. With a cell top of 13 and an ascent of
            // 7, the box's first row is row 6 of the cell.
            const int y = cell.yOffset + height - out.box.ascent + r;
            // Rows of the box outside the cell stay blank. So do all of them when the box lies 64
            // columns or more away, where the shift below would be undefined.
            if (y < 0 || y >= height || shift >= 64 || shift <= -64)
                continue;
            std::uint64_t bits = 0;
            for (int b = 0; b < rowBytes; ++b)
                bits |= std::uint64_t{ g.bytes[std::size_t(y * rowBytes + b)] } << (56 - 8 * b);
            bits &= inCell;
            bits = (shift >= 0 ? bits << shift : bits >> -shift) & inBox;
            if (bits == 0)
                continue;
            std::uint8_t *row = bitmaps.data() + out.offset + std::size_t(r) * stride;
            for (int b = 0; b < (boxWidth + 7) / 8; ++b)
                row[b] = static_cast<std::uint8_t>(bits >> (56 - 8 * b));
            // Collects the columns with ink in any row, while the first and last rows with ink are
            // noted beside it.
            inkColumns |= bits;
            inkTop = inkTop < 0 ? r : inkTop;
            inkBottom = r;
        }
        // A glyph without ink gets an empty box at the origin and keeps its advance.
        out.ink = { 0, 0, out.box.width, 0, 0 };
        // Zeros before and after the collected columns give the edges. For a box at 1 with an
        // ascent of 7 and ink in its columns 2 to 4 and rows 1 to 6, there are 2 zeros before and
        // 59 after: left 3, right 1 + 64 - 59 = 6, ascent 6 and descent 0.
        if (inkTop >= 0)
            out.ink = { out.box.left + std::countl_zero(inkColumns),
                out.box.left + 64 - std::countr_zero(inkColumns), out.box.width,
                out.box.ascent - inkTop, inkBottom + 1 - out.box.ascent };
        // A box of 7 x 9 adds 9, 18, 36 and 72 bytes for the paddings 1, 2, 4 and 8.
        for (std::size_t p = 0; p < bitmapSizes.size(); ++p)
            bitmapSizes[p]
                += static_cast<std::uint32_t>(PaddedRow(boxWidth, 1 << p) * std::size_t(boxHeight));
        glyphs.push_back(out);
    }

    // The compressed layout has two bytes for its count, so more glyphs than that need the plain
    // one, however small their numbers.
    bool compressed = glyphs.size() <= 0xFFFF, inkDiffers = false;
    const auto small = [](const Metric &m) {
        const auto values = m.Values();
        return std::all_of(
            values.begin(), values.end(), [](int v) { return v >= -128 && v <= 127; });
    };
    for (const OutGlyph &g : glyphs) {
        // Both boxes must fit in bytes, because the metrics and ink metrics tables are written in
        // the same layout.
        compressed = compressed && small(g.box) && small(g.ink);
        inkDiffers = inkDiffers || g.ink != g.box;
    }
    // The ascent and descent the properties give, else those of the cell.
    const auto propertyNumber = [&](std::string_view name, int otherwise) {
        const FontProperty *p = xfont::FindProperty(layout->properties, name);
        const auto v = p ? PropertyNumber(p->value) : std::nullopt;
        return v ? *v : otherwise;
    };
    const int fontAscent = propertyNumber("FONT_ASCENT", height + cell.yOffset);
    const int fontDescent = propertyNumber("FONT_DESCENT", -cell.yOffset);

    // Filled in the order of the tables' bits, which is the order they take in the file. Each
    // format word is already in its bytes, where the table of contents picks it up at the end.
    std::vector<std::pair<Table, Bytes>> tables;
    {
        // FONT first, then the font's own, in their order.
        Bytes strings;
        TableOut t(WrittenBits);
        // The offset of the name, whether the value is a string, and then the number itself or the
        // offset of the text.
        std::vector<std::tuple<std::uint32_t, bool, std::int32_t>> stored;
        const auto addString = [&](std::string_view s) {
            const auto at = static_cast<std::uint32_t>(strings.size());
            strings.insert(strings.end(), s.begin(), s.end());
            strings.push_back(0);
            return at;
        };
        // The two calls may run in either order: each returns the offset of the string it has just
        // added.
        stored.emplace_back(addString("FONT"), true, addString(layout->fontName));
        // RESOLUTION gives way to RESOLUTION_X and RESOLUTION_Y when read, as in pcf2bdf: it is
        // not written beside them, so that what is written reads back whole.
        const bool resolutions = PropertyHolds(layout->properties, "RESOLUTION_X")
            && PropertyHolds(layout->properties, "RESOLUTION_Y");
        for (const FontProperty &p : layout->properties) {
            if (p.name == "FONT" || (p.name == "RESOLUTION" && resolutions))
                continue;
            const std::uint32_t name = addString(p.name);
            // Quotes belong to the text form of a property and are taken off here; TakeProperties
            // puts them on again. A value that is neither a number nor quoted is stored as a
            // string too.
            if (const auto number = PropertyNumber(p.value)) {
                stored.emplace_back(name, false, *number);
            } else {
                const bool quoted
                    = p.value.size() >= 2 && p.value.front() == '"' && p.value.back() == '"';
                stored.emplace_back(
                    name, true, addString(quoted ? Unquoted(p.value) : std::string(p.value)));
            }
        }
        // Those bdftopcf adds from the SIZE line and pcf2bdf from the accelerators, so that the
        // font reads back with the size and baseline it was written with.
        const std::pair<std::string_view, int> needed[] = { { "POINT_SIZE", cell.size[0] * 10 },
            { "RESOLUTION_X", cell.size[1] }, { "RESOLUTION_Y", cell.size[2] },
            { "FONT_DESCENT", fontDescent }, { "FONT_ASCENT", fontAscent } };
        // RESOLUTION_X and RESOLUTION_Y would hide a RESOLUTION the font has.
        const bool resolution = xfont::FindProperty(layout->properties, "RESOLUTION");
        for (const auto &[name, value] : needed) {
            // Added when the font has no property of the name, whatever its value would be. A
            // point size of 12 becomes a POINT_SIZE of 120.
            if (!xfont::FindProperty(layout->properties, name)
                && !(resolution && name.starts_with("RESOLUTION")))
                stored.emplace_back(addString(name), false, value);
        }
        t.U32(static_cast<std::uint32_t>(stored.size()));
        for (const auto &[name, isString, value] : stored) {
            t.U32(name);
            t.U8(isString);
            t.S32(value);
        }
        // The format word and the count take 8 bytes, so padding from the start of the table gives
        // the same gap that ReadProperties works out from the count alone.
        t.Pad();
        t.U32(static_cast<std::uint32_t>(strings.size()));
        t.Append(strings);
        tables.emplace_back(Properties, t.Take());
    }
    const std::span<const OutGlyph> all(glyphs);
    tables.emplace_back(
        Accelerators, Accelerate(all, inkDiffers, fontAscent, fontDescent, cellBox).Take());
    const auto metricsTable = [&](bool ink) {
        TableOut t(WrittenBits | (compressed ? CompressedMetrics : PlainLayout));
        if (compressed)
            t.U16(static_cast<unsigned>(glyphs.size()));
        else
            t.U32(static_cast<std::uint32_t>(glyphs.size()));
        for (const OutGlyph &g : glyphs)
            t.PutMetric(ink ? g.ink : g.box, compressed);
        return t.Take();
    };
    tables.emplace_back(Metrics, metricsTable(false));
    {
        TableOut t(WrittenBits);
        t.U32(static_cast<std::uint32_t>(glyphs.size()));
        for (const OutGlyph &g : glyphs)
            t.U32(g.offset);
        for (const std::uint32_t size : bitmapSizes)
            t.U32(size);
        t.Append(bitmaps);
        tables.emplace_back(Bitmaps, t.Take());
    }
    // Left out when every glyph's ink fills its box, as the table would repeat the metrics. The
    // accelerators follow the same flag, so they give ink bounds just when this table is there.
    if (inkDiffers)
        tables.emplace_back(InkMetrics, metricsTable(true));
    {
        // One byte of code when every code fits in one, else rows of the high byte.
        int firstColumn = 0xFF, lastColumn = 0, firstRow = 0xFF, lastRow = 0;
        for (std::size_t i = 0; i < coded; ++i) {
            const auto code = static_cast<int>(glyphs[i].code);
            firstColumn = std::min(firstColumn, code & 0xFF);
            lastColumn = std::max(lastColumn, code & 0xFF);
            firstRow = std::min(firstRow, code >> 8);
            lastRow = std::max(lastRow, code >> 8);
        }
        // Without codes the last column and row are still 0, so the table has one entry, which
        // names no glyph. Its limits are then in the order ReadEncodings demands.
        if (coded == 0)
            firstColumn = firstRow = 0;
        const int columns = lastColumn - firstColumn + 1;
        // The table covers the whole rectangle of rows and columns, and codes without a glyph keep
        // this value. The codes 0x41 and 0x0391 alone need 81 columns and 4 rows, so 324 entries.
        std::vector<std::uint16_t> index(
            std::size_t(columns) * std::size_t(lastRow - firstRow + 1), NoGlyph);
        for (std::size_t i = 0; i < coded; ++i) {
            const auto code = static_cast<int>(glyphs[i].code);
            // The number stored is the glyph's place in `glyphs`, which the metrics, bitmaps,
            // widths and names tables all follow.
            index[std::size_t(((code >> 8) - firstRow) * columns + (code & 0xFF) - firstColumn)]
                = static_cast<std::uint16_t>(i);
        }
        const std::optional<char32_t> defaultChar = DefaultChar(font);
        TableOut t(WrittenBits);
        for (const int v : { firstColumn, lastColumn, firstRow, lastRow })
            t.U16(static_cast<unsigned>(v));
        t.U16(
            defaultChar && *defaultChar <= 0xFFFF ? static_cast<unsigned>(*defaultChar) : NoGlyph);
        for (const std::uint16_t g : index)
            t.U16(g);
        tables.emplace_back(Encodings, t.Take());
    }
    {
        TableOut t(WrittenBits);
        t.U32(static_cast<std::uint32_t>(glyphs.size()));
        for (const OutGlyph &g : glyphs)
            t.S32(g.scalableWidth);
        tables.emplace_back(ScalableWidths, t.Take());
    }
    {
        Bytes strings;
        std::vector<std::uint32_t> offsets;
        offsets.reserve(glyphs.size());
        for (const OutGlyph &g : glyphs) {
            offsets.push_back(static_cast<std::uint32_t>(strings.size()));
            const std::string_view name = g.info ? std::string_view(g.info->name) : "";
            // A name that does not pass is replaced by one made from the code, so each glyph has
            // an entry and the count agrees with the metrics.
            if (xfont::IsGlyphName(name)) {
                strings.insert(strings.end(), name.begin(), name.end());
            } else {
                char made[16];
                const char *end = xfont::PutGlyphName(made, font.Meaning(), g.code);
                const std::string_view text(made, static_cast<std::size_t>(end - made));
                strings.insert(strings.end(), text.begin(), text.end());
            }
            strings.push_back(0);
        }
        TableOut t(WrittenBits);
        t.U32(static_cast<std::uint32_t>(glyphs.size()));
        for (const std::uint32_t offset : offsets)
            t.U32(offset);
        t.U32(static_cast<std::uint32_t>(strings.size()));
        t.Append(strings);
        tables.emplace_back(GlyphNames, t.Take());
    }
    // The same bounds over the glyphs with a code alone. ReadPcf reads this table after the other
    // one and so goes by it.
    tables.emplace_back(BdfAccelerators,
        Accelerate(all.first(coded), inkDiffers, fontAscent, fontDescent, cellBox).Take());

    // The table of contents, then the tables in its order.
    std::size_t size = 8 + 16 * tables.size();
    for (const auto &[type, bytes] : tables)
        size += bytes.size();
    Bytes out;
    out.reserve(size);
    out.insert(out.end(), Magic.begin(), Magic.end());
    const auto lsb32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    lsb32(static_cast<std::uint32_t>(tables.size()));
    // The first table starts right behind the table of contents: with nine tables that is 8 + 144
    // = 152. This and the tables' sizes are multiples of four, so all offsets are.
    std::size_t offset = 8 + 16 * tables.size();
    for (const auto &[type, bytes] : tables) {
        lsb32(type);
        // The table's own format word, which starts it with the least significant byte first. Two
        // bytes are enough, since the highest bit written is that of 0x100.
        lsb32(std::uint32_t{ bytes[0] } | std::uint32_t{ bytes[1] } << 8);
        lsb32(static_cast<std::uint32_t>(bytes.size()));
        lsb32(static_cast<std::uint32_t>(offset));
        offset += bytes.size();
    }
    // Must run in the same order as the loop above, which worked the offsets out from it.
    for (const auto &[type, bytes] : tables)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// What the checks every format shares do not see: a cell too far from the glyph origin for
// 16-bit metrics, the one code of 65,536 the encodings cannot give a glyph, comments, and glyphs
// without a code, which only some readers show.
void MorePcfChecks(const BitmapFont &font, WriteCheck &check)
{
    const xfont::Placement cell = xfont::PlaceCell(font);
    // The numbers WritePcf tests before it writes, so a font it would refuse for its place is
    // refused here, with the offsets in the message. Nothing else is reported then.
    if (!Fits16(cell.xOffset) || !Fits16(cell.xOffset + MaxCellSize) || !Fits16(cell.yOffset)
        || !Fits16(cell.yOffset + font.Height()) || !Fits16(-cell.yOffset)) {
        check.refusal = Bad(FormatErrorKind::CannotWrite,
            "its cell lies at " + std::to_string(cell.xOffset) + ", " + std::to_string(cell.yOffset)
                + " from the glyph origin, beyond what 16-bit metrics reach");
        return;
    }
    std::size_t coded = 0, without = 0;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        // A glyph without a code has a number beyond two bytes, so it adds to the second count and
        // not to the first.
        coded += g.defined && g.code <= 0xFFFF;
        without += g.defined && !HasCode(g.code);
    }
    // Glyph numbers run from 0 to 0xFFFE, which makes 65,535: a font with all 65,536 codes loses
    // one.
    if (coded > NoGlyph)
        check.losses.push_back({ Loss::Kind::Codes, coded - NoGlyph,
            "the glyph of code 0xFFFF: a PCF font gives at most 65,535 glyphs a code" });
    // The same test by which WritePcf leaves RESOLUTION out, so the loss is reported just when it
    // happens.
    const auto &properties = font.Source().properties;
    if (xfont::FindProperty(properties, "RESOLUTION") && PropertyHolds(properties, "RESOLUTION_X")
        && PropertyHolds(properties, "RESOLUTION_Y"))
        check.losses.push_back({ Loss::Kind::Names, 1,
            "the property RESOLUTION, which RESOLUTION_X and RESOLUTION_Y stand for" });
    // Properties and names it keeps; comments, which BDF has, it has no place for.
    if (const std::size_t comments = font.Source().comments.size(); comments > 0)
        check.losses.push_back(
            { Loss::Kind::Names, 0, "the font's " + Counted(comments, "comment", "comments") });
    // A note and not a loss, since WritePcf does write these glyphs with their images and names.
    if (without > 0)
        check.notes.push_back("glyphs without a code (" + GroupedNumber(without)
            + ") are kept by their names only: no character reaches them, and pcf2bdf leaves "
              "them out");
}

bool RecognisePcf(ByteView bytes)
{
    // The same four bytes ReadToc asks for. It says nothing of the tables, so a file recognised
    // here may still be refused when it is read.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), Magic.data(), 4) == 0;
}

} // namespace

// The one way into this code from outside: the rest lies in the unnamed namespace and is reached
// through the functions given here. What it says the format holds must match the writer, which
// passes over codes beyond 0xFFFF and keeps advances, names and glyphs without a code.
FontFormat PcfFontFormat()
{
    return FontFormat{
        .id = "pcf",
        .name = "X11 PCF font",
        .extensions = { "pcf" },
        .recognise = RecognisePcf,
        .read = ReadPcf,
        .write = WritePcf,
        .holds = { .sizeFits = nullptr,
            .sizes = "",
            .lastCode = 0xFFFF,
            .advanceWidths = true,
            .unicodeTable = false,
            .codesByUnicodeTable = true,
            .withoutCode = true,
            .names = true,
            .meaning = std::nullopt },
        .moreChecks = MorePcfChecks,
    };
}

} // namespace vesk
