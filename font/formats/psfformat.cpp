// Linux console fonts, PSF1 and PSF2, as kbd reads and writes them.
#include "formatlist.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk {

namespace {

constexpr std::uint8_t Psf1Magic[2] = { 0x36, 0x04 };
constexpr std::uint8_t Psf2Magic[4] = { 0x72, 0xB5, 0x4A, 0x86 };
constexpr std::size_t Psf1HeaderSize = 4;
constexpr std::size_t Psf2HeaderSize = 32;
constexpr std::uint8_t Psf1Mode512 = 0x01;
constexpr std::uint8_t Psf1ModeHasTab = 0x02;
constexpr std::uint8_t Psf1ModeHasSeq = 0x04;
constexpr std::uint8_t Psf1MaxMode = 0x05;
constexpr std::uint32_t Psf2HasTable = 0x01;
constexpr char16_t Psf1Separator = 0xFFFF;
constexpr char16_t Psf1StartSeq = 0xFFFE;
constexpr std::uint8_t Psf2Separator = 0xFF;
constexpr std::uint8_t Psf2StartSeq = 0xFE;
// Positions beyond this are refused on write: no console takes them, and each costs a glyph.
constexpr char32_t LastPosition = 0xFFFF;

std::uint32_t U32At(ByteView b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8
        | static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void PutU32(Bytes &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string RowsText(int height, int rowBytes)
{
    return std::to_string(height) + (height == 1 ? " row" : " rows") + " of "
        + std::to_string(rowBytes) + (rowBytes == 1 ? " byte" : " bytes");
}

bool RecognisePsf(ByteView b)
{
    return (b.size() >= 2 && std::equal(std::begin(Psf1Magic), std::end(Psf1Magic), b.begin()))
        || (b.size() >= 4 && std::equal(std::begin(Psf2Magic), std::end(Psf2Magic), b.begin()));
}

// The glyphs of a console font: positions 0..count-1, all defined, full width.
BitmapFont GlyphsOf(ByteView data, int width, int height, std::size_t count)
{
    BitmapFont font(width, height, CodeMeaning::GlyphIndex);
    const auto size = static_cast<std::size_t>(font.BytesPerChar());
    GlyphLoader loader(font, count);
    loader.AddRun(0, data.first(count * size), width, true);
    loader.Finish();
    return font;
}

// One unit of a table: a code point, a glyph's separator or a sequence's start.
enum class Mark { Point, Separator, StartSequence };

// PSF1 tables are little-endian UCS-2.
struct Psf1Units
{
    static constexpr const char *Place = "PSF1 Unicode table";
    static constexpr std::size_t LeastUnitBytes = 2;
    static constexpr FormatErrorKind Broken = FormatErrorKind::Truncated;
    // False when no unit can be read at `pos`; `why` then says why.
    static bool Next(ByteView t, std::size_t &pos, Mark &mark, char32_t &point, const char *&why)
    {
        if (t.size() - pos < 2) {
            why = "the table ends inside a character";
            return false;
        }
        const auto unit = static_cast<char16_t>(t[pos] | t[pos + 1] << 8);
        pos += 2;
        mark = unit == Psf1Separator ? Mark::Separator
            : unit == Psf1StartSeq   ? Mark::StartSequence
                                     : Mark::Point;
        point = unit;
        return true;
    }
};

// PSF2 tables are UTF-8 with two bytes no UTF-8 holds as marks.
struct Psf2Units
{
    static constexpr const char *Place = "PSF2 Unicode table";
    static constexpr std::size_t LeastUnitBytes = 1;
    static constexpr FormatErrorKind Broken = FormatErrorKind::BadData;
    static bool Next(ByteView t, std::size_t &pos, Mark &mark, char32_t &point, const char *&why)
    {
        const std::uint8_t b = t[pos];
        if (b < 0x80) {
            ++pos;
            mark = Mark::Point;
            point = b;
            return true;
        }
        if (b == Psf2Separator || b == Psf2StartSeq) {
            ++pos;
            mark = b == Psf2Separator ? Mark::Separator : Mark::StartSequence;
            return true;
        }
        const auto decoded = DecodeUtf8(t.subspan(pos));
        if (decoded.length == 0) {
            why = "invalid UTF-8";
            return false;
        }
        pos += decoded.length;
        mark = Mark::Point;
        point = decoded.point;
        return true;
    }
};

// Counts a table's points or entries against the most a glyph and a whole table may hold, so
// that a small file cannot make a huge table.
class TableBudget
{
public:
    explicit TableBudget(const char *what)
        : m_what(what)
    {
    }
    void StartGlyph() { m_glyph = 0; }
    // Whether `n` more fit, and taking them.
    bool Fits(std::size_t n) const
    {
        return n <= MaxTableItemsPerGlyph - m_glyph && n <= MaxTableItems - m_total;
    }
    void TakeMany(std::size_t n)
    {
        m_glyph += n;
        m_total += n;
    }
    // False when one more is too many; Why then says which limit it passes.
    bool Take() { return ++m_glyph <= MaxTableItemsPerGlyph && ++m_total <= MaxTableItems; }
    std::string Why(std::size_t glyph) const
    {
        if (m_glyph > MaxTableItemsPerGlyph)
            return "glyph " + GroupedNumber(glyph) + " has more than "
                + GroupedNumber(MaxTableItemsPerGlyph) + " " + m_what
                + ", the most a glyph may have";
        return "more than " + GroupedNumber(MaxTableItems) + " " + m_what
            + ", the most a table may hold";
    }

private:
    const char *m_what;
    std::size_t m_glyph = 0;
    std::size_t m_total = 0;
};

// Reads the table after the glyphs, each glyph's entries up to its separator. A start-of-sequence
// mark opens an entry that the following points join, as kbd reads it; an entry never spans
// glyphs. A table that ends early leaves the last glyphs without entries (some fonts drop
// separators), and data after the last separator is passed over: kbd refuses both, but they are
// real fonts users have, so each is a warning and a save writes the font clean.
template <class Units>
std::optional<FormatError> ReadTable(
    BitmapFont &font, ByteView file, std::size_t start, std::size_t count)
{
    const ByteView table = file.subspan(start);
    // Each unit adds at most one point or entry, and the budgets below stop at MaxTableItems.
    UnicodeTableLoader loader(
        font, count, std::min(table.size() / Units::LeastUnitBytes, MaxTableItems));
    TableBudget points("code points"), entries("entries");
    std::array<char32_t, MaxTableItemsPerGlyph> singles;
    std::size_t pos = 0;
    std::size_t i = 0;
    for (; i < count && pos < table.size(); ++i) {
        loader.StartGlyph(static_cast<char32_t>(i));
        points.StartGlyph();
        entries.StartGlyph();
        {
            // Most glyphs hold single points only: read up to the separator in one go and add
            // them at once. Anything else (a sequence, a limit, a broken unit, the end) is read
            // again below, unit by unit, where each case has its message.
            std::size_t scan = pos, n = 0;
            Mark mark = Mark::Point;
            char32_t point = 0;
            const char *why = nullptr;
            while (n < singles.size() && scan < table.size()
                && Units::Next(table, scan, mark, point, why) && mark == Mark::Point)
                singles[n++] = point;
            if (mark == Mark::Separator && points.Fits(n) && entries.Fits(n)) {
                points.TakeMany(n);
                entries.TakeMany(n);
                loader.AddSingles(std::span<const char32_t>(singles.data(), n));
                loader.EndGlyph();
                pos = scan;
                continue;
            }
        }
        bool inSequence = false;
        std::size_t at = pos;
        // Checked for every unit, so the message is made only when a limit is passed.
        const auto refused = [&](const TableBudget &budget) {
            return FormatError::AtByte(
                FormatErrorKind::Unsupported, Units::Place, start + at, budget.Why(i));
        };
        while (pos < table.size()) {
            Mark mark;
            char32_t point = 0;
            const char *why = nullptr;
            at = pos;
            if (!Units::Next(table, pos, mark, point, why))
                return FormatError::AtByte(Units::Broken, Units::Place, start + at, why);
            if (mark == Mark::Separator)
                break;
            if (mark == Mark::StartSequence) {
                if (inSequence) {
                    if (!entries.Take())
                        return refused(entries);
                    loader.EndEntry(true);
                }
                inSequence = true;
                continue;
            }
            if (!points.Take())
                return refused(points);
            loader.AddPoint(point);
            if (!inSequence) {
                if (!entries.Take())
                    return refused(entries);
                loader.EndEntry(false);
            }
        }
        if (inSequence) {
            if (!entries.Take())
                return refused(entries);
            loader.EndEntry(true);
        }
        loader.EndGlyph();
    }
    std::vector<std::string> &warnings = font.Source().warnings;
    if (i < count)
        warnings.push_back("The Unicode table stops before glyph " + GroupedNumber(i) + " of "
            + GroupedNumber(count) + "; " + Counted(count - i, "glyph has", "glyphs have")
            + " no entries.");
    if (pos < table.size())
        warnings.push_back("Ignored " + Counted(table.size() - pos, "byte", "bytes")
            + " after the Unicode table.");
    return std::nullopt;
}

// Bytes after the glyphs of a font without a table are passed over with a warning, as a table's
// trailing bytes are.
void WarnOfTrailingBytes(BitmapFont &font, std::size_t end, std::size_t size)
{
    if (end < size)
        font.Source().warnings.push_back(
            "Ignored " + Counted(size - end, "byte", "bytes") + " after the last glyph.");
}

Result<BitmapFont> ReadPsf1(ByteView b)
{
    const std::string header = "PSF1 header";
    if (b.size() < Psf1HeaderSize)
        return FormatError::In(
            FormatErrorKind::Truncated, header, "the file ends inside the header");
    const std::uint8_t mode = b[2];
    const int height = b[3];
    if (mode > Psf1MaxMode)
        return FormatError::In(FormatErrorKind::BadHeader, header,
            "mode " + std::to_string(mode) + " is not one of 0 to 5");
    if (height == 0)
        return FormatError::In(FormatErrorKind::BadHeader, header, "glyph size 0");
    if (height > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, header,
            "glyphs of " + std::to_string(height) + " rows: at most 64 can be edited");
    const std::size_t count = (mode & Psf1Mode512) ? 512 : 256;
    const auto glyphBytes = count * static_cast<std::size_t>(height);
    if (b.size() - Psf1HeaderSize < glyphBytes)
        return FormatError::AtByte(FormatErrorKind::Truncated, "PSF1 glyphs", b.size(),
            "the file ends inside glyph " + GroupedNumber((b.size() - Psf1HeaderSize) / height)
                + " of " + GroupedNumber(count));
    BitmapFont font = GlyphsOf(b.subspan(Psf1HeaderSize, glyphBytes), 8, height, count);
    const std::size_t tableStart = Psf1HeaderSize + glyphBytes;
    if (mode & (Psf1ModeHasTab | Psf1ModeHasSeq)) {
        if (auto error = ReadTable<Psf1Units>(font, b, tableStart, count))
            return *error;
    } else {
        WarnOfTrailingBytes(font, tableStart, b.size());
    }
    PsfSource source;
    source.version = 1;
    source.psf1Mode = mode;
    font.Source().psf = source;
    return font;
}

Result<BitmapFont> ReadPsf2(ByteView b)
{
    const std::string header = "PSF2 header";
    if (b.size() < Psf2HeaderSize)
        return FormatError::In(
            FormatErrorKind::Truncated, header, "the file ends inside the header");
    const std::uint32_t version = U32At(b, 4);
    const std::uint32_t headerSize = U32At(b, 8);
    const std::uint32_t flags = U32At(b, 12);
    const std::uint32_t length = U32At(b, 16);
    const std::uint32_t charSize = U32At(b, 20);
    const std::uint32_t height = U32At(b, 24);
    const std::uint32_t width = U32At(b, 28);
    if (version != 0)
        return FormatError::In(
            FormatErrorKind::BadHeader, header, "version " + std::to_string(version) + " is not 0");
    if (headerSize < Psf2HeaderSize || headerSize > b.size())
        return FormatError::In(FormatErrorKind::BadHeader, header,
            "header size " + std::to_string(headerSize) + " is outside 32 to the file size");
    if (length == 0)
        return FormatError::In(FormatErrorKind::BadHeader, header, "no glyphs");
    if (width == 0 || height == 0)
        return FormatError::In(FormatErrorKind::BadHeader, header,
            "cell of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    if (width > MaxCellSize || height > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, header,
            "cell of " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels: at most 64 x 64 can be edited");
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (charSize != static_cast<std::uint32_t>(GlyphByteCount(w, h)))
        return FormatError::In(FormatErrorKind::BadHeader, header,
            "glyph size " + std::to_string(charSize) + " does not match "
                + RowsText(h, RowBytes(w)));
    const std::size_t available = (b.size() - headerSize) / charSize;
    if (length > available)
        return FormatError::AtByte(FormatErrorKind::Truncated, "PSF2 glyphs", b.size(),
            "the file ends inside glyph " + GroupedNumber(available) + " of "
                + GroupedNumber(length));
    // Positions are codes, and codes end at 0x10FFFF.
    if (length > std::size_t{ MaxCode } + 1)
        return FormatError::In(FormatErrorKind::Unsupported, header,
            GroupedNumber(length) + " glyphs: at most " + GroupedNumber(std::size_t{ MaxCode } + 1)
                + " can be edited");
    const std::size_t glyphBytes = std::size_t{ length } * charSize;
    BitmapFont font = GlyphsOf(b.subspan(headerSize, glyphBytes), w, h, length);
    const std::size_t tableStart = headerSize + glyphBytes;
    if (flags & Psf2HasTable) {
        if (auto error = ReadTable<Psf2Units>(font, b, tableStart, length))
            return *error;
    } else {
        WarnOfTrailingBytes(font, tableStart, b.size());
    }
    PsfSource source;
    source.version = 2;
    source.psf2Version = version;
    source.psf2Flags = flags;
    source.headerExtra.assign(b.begin() + Psf2HeaderSize, b.begin() + headerSize);
    font.Source().psf = std::move(source);
    return font;
}

Result<BitmapFont> ReadPsf(ByteView b, const ReadOptions &)
{
    if (b.size() >= 2 && b[0] == Psf1Magic[0] && b[1] == Psf1Magic[1])
        return ReadPsf1(b);
    if (b.size() >= 4 && std::equal(std::begin(Psf2Magic), std::end(Psf2Magic), b.begin()))
        return ReadPsf2(b);
    return FormatError::In(
        FormatErrorKind::BadHeader, "PSF header", "no PSF1 or PSF2 magic number");
}

// What goes into the file: the glyph at each position and its table entries, which stay in the
// font's table rather than being copied out entry by entry.
struct Layout
{
    std::vector<char32_t> codes; // font code of each position; a code without a glyph is blank
    bool table = false;
    bool ownCodes = false; // each glyph's one entry is its own code (a Unicode font)
    std::vector<std::int32_t> rows; // by position: its row of the font's table, or -1

    // Calls f(UnicodeEntryView) for each entry of the position.
    template <class F> void ForEachEntry(const BitmapFont &font, std::size_t i, F &&f) const
    {
        if (ownCodes) {
            if (i < codes.size())
                f(UnicodeEntryView{ std::span<const char32_t>(&codes[i], 1), false });
        } else if (i < rows.size() && rows[i] >= 0) {
            font.ForEachUnicodeEntry(static_cast<std::size_t>(rows[i]), f);
        }
    }
    template <class F> void ForEachEntry(const BitmapFont &font, F &&f) const
    {
        for (std::size_t i = 0; i < codes.size(); ++i)
            ForEachEntry(font, i, f);
    }
};

// Unicode fonts become positions in code order with a table naming each glyph's code point;
// other fonts keep their codes as positions.
Layout LayoutOf(const BitmapFont &font)
{
    Layout layout;
    if (font.Meaning() == CodeMeaning::Unicode) {
        for (const char32_t code : font.Codes()) {
            if (!font.IsDefined(code))
                continue;
            if (layout.codes.size() > LastPosition)
                break;
            layout.codes.push_back(code);
        }
        layout.table = true;
        layout.ownCodes = true;
        return layout;
    }
    std::size_t count = 0;
    for (const char32_t code : font.Codes()) {
        if (code <= LastPosition)
            count = code + 1;
    }
    count = std::max<std::size_t>(count, 1);
    layout.codes.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        layout.codes[i] = static_cast<char32_t>(i);
    layout.table = font.HasUnicodeTable();
    if (layout.table) {
        layout.rows.assign(count, -1);
        const auto tableCodes = font.UnicodeTableCodes();
        for (std::size_t row = 0; row < tableCodes.size() && tableCodes[row] < count; ++row)
            layout.rows[tableCodes[row]] = static_cast<std::int32_t>(row);
    }
    return layout;
}

bool FitsPsf1(const BitmapFont &font, std::size_t count)
{
    return font.Width() == 8 && count <= 512;
}

bool WantsPsf1(const BitmapFont &font, std::size_t count)
{
    const auto &psf = font.Source().psf;
    return psf && psf->version == 1 && FitsPsf1(font, count);
}

bool HasSequences(const BitmapFont &font, const Layout &layout)
{
    bool any = false;
    layout.ForEachEntry(font, [&](const UnicodeEntryView &e) { any = any || e.sequence; });
    return any;
}

bool BeyondUcs2(const UnicodeEntryView &e)
{
    return std::any_of(e.points.begin(), e.points.end(), [](char32_t p) { return p > 0xFFFF; });
}

void PutGlyphs(Bytes &out, const BitmapFont &font, const Layout &layout, std::size_t count)
{
    const auto size = static_cast<std::size_t>(font.BytesPerChar());
    out.reserve(out.size() + count * size);
    for (std::size_t i = 0; i < count; ++i) {
        const auto bytes = i < layout.codes.size() ? font.GlyphBytes(layout.codes[i])
                                                   : std::span<const std::uint8_t>();
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.insert(out.end(), size - bytes.size(), 0);
    }
}

Result<Bytes> WritePsf(const BitmapFont &font, const WriteOptions &)
{
    const Layout layout = LayoutOf(font);
    const bool psf1 = WantsPsf1(font, layout.codes.size());
    const PsfSource source = font.Source().psf.value_or(PsfSource{});
    Bytes out;
    // A console font has at least one glyph: an empty font is written as one blank glyph, as
    // the reader takes no fewer.
    std::size_t count = std::max<std::size_t>(layout.codes.size(), 1);
    if (psf1) {
        count = count <= 256 ? 256 : 512;
        std::uint8_t mode = source.psf1Mode & ~Psf1Mode512;
        if (count == 512)
            mode |= Psf1Mode512;
        if (!layout.table)
            mode &= ~(Psf1ModeHasTab | Psf1ModeHasSeq);
        else if (!(mode & (Psf1ModeHasTab | Psf1ModeHasSeq)))
            mode |= HasSequences(font, layout) ? Psf1ModeHasSeq : Psf1ModeHasTab;
        out = { Psf1Magic[0], Psf1Magic[1], mode, static_cast<std::uint8_t>(font.Height()) };
    } else {
        out.assign(std::begin(Psf2Magic), std::end(Psf2Magic));
        const bool same = source.version == 2;
        PutU32(out, same ? source.psf2Version : 0);
        PutU32(out,
            static_cast<std::uint32_t>(Psf2HeaderSize + (same ? source.headerExtra.size() : 0)));
        std::uint32_t flags = (same ? source.psf2Flags : 0) & ~Psf2HasTable;
        if (layout.table)
            flags |= Psf2HasTable;
        PutU32(out, flags);
        PutU32(out, static_cast<std::uint32_t>(count));
        PutU32(out, static_cast<std::uint32_t>(font.BytesPerChar()));
        PutU32(out, static_cast<std::uint32_t>(font.Height()));
        PutU32(out, static_cast<std::uint32_t>(font.Width()));
        if (same)
            out.insert(out.end(), source.headerExtra.begin(), source.headerExtra.end());
    }
    PutGlyphs(out, font, layout, count);
    if (!layout.table)
        return out;
    for (std::size_t i = 0; i < count; ++i) {
        layout.ForEachEntry(font, i, [&](const UnicodeEntryView &e) {
            // PSF1 holds UCS-2 only: an entry with a point beyond it is left out.
            if (psf1 && BeyondUcs2(e))
                return;
            if (e.sequence) {
                if (psf1) {
                    out.push_back(0xFE);
                    out.push_back(0xFF);
                } else {
                    out.push_back(Psf2StartSeq);
                }
            }
            for (const char32_t p : e.points) {
                if (psf1) {
                    out.push_back(static_cast<std::uint8_t>(p));
                    out.push_back(static_cast<std::uint8_t>(p >> 8));
                } else {
                    AppendUtf8(out, p);
                }
            }
        });
        if (psf1) {
            out.push_back(0xFF);
            out.push_back(0xFF);
        } else {
            out.push_back(Psf2Separator);
        }
    }
    return out;
}

void MorePsfChecks(const BitmapFont &font, WriteCheck &check)
{
    const Layout layout = LayoutOf(font);
    // A font that asks for PSF1 (read from one, or a caller chose it) and no longer fits it is
    // refused rather than silently written as PSF2: the caller picks PSF2 on purpose.
    const auto &psf = font.Source().psf;
    if (psf && psf->version == 1 && !FitsPsf1(font, layout.codes.size())) {
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, "PSF1",
            "it holds only cells 8 wide of 256 or 512 glyphs, not " + std::to_string(font.Width())
                + " x " + std::to_string(font.Height()) + " with "
                + Counted(layout.codes.size(), "glyph", "glyphs") + " (PSF2 holds it)");
        return;
    }
    if (font.Meaning() == CodeMeaning::Unicode) {
        const std::size_t defined = font.DefinedCount();
        if (defined > layout.codes.size())
            check.losses.push_back({ Loss::Kind::Codes, defined - layout.codes.size(),
                Counted(defined - layout.codes.size(), "glyph", "glyphs")
                    + " beyond the first 65,536" });
    } else {
        std::size_t beyond = 0;
        for (const char32_t code : font.Codes())
            beyond += code > LastPosition && font.IsDefined(code);
        if (beyond > 0)
            check.losses.push_back({ Loss::Kind::Codes, beyond,
                Counted(beyond, "glyph", "glyphs") + " above position 0xFFFF" });
        if (font.Meaning() == CodeMeaning::Windows1252)
            check.losses.push_back({ Loss::Kind::Meaning, 0,
                "what the codes mean: Windows-1252 characters become glyph positions without a "
                "Unicode table" });
    }
    if (layout.codes.size() > 512)
        check.notes.push_back("kbd and the Linux console load at most 512 glyphs");
    if (WantsPsf1(font, layout.codes.size())) {
        std::size_t wide = 0;
        layout.ForEachEntry(font, [&](const UnicodeEntryView &e) { wide += BeyondUcs2(e); });
        if (wide > 0)
            check.losses.push_back({ Loss::Kind::UnicodeTable, wide,
                Counted(wide, "Unicode table entry", "Unicode table entries")
                    + " beyond U+FFFF, which PSF1 cannot hold" });
    }
}

} // namespace

FontFormat PsfFontFormat()
{
    return FontFormat{
        .id = "psf",
        .name = "Linux console font",
        .extensions = { "psf", "psfu" },
        .recognise = RecognisePsf,
        .read = ReadPsf,
        .write = WritePsf,
        .holds = { .sizeFits = nullptr,
            .sizes = {},
            .lastCode = MaxCode,
            .advanceWidths = false,
            .halfWidthsAsCells = true,
            .unicodeTable = true,
            .meaning = std::nullopt },
        .moreChecks = MorePsfChecks,
    };
}

} // namespace vesk
