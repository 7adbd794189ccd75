/*
 * Turns the glyphs of a bitmap font into the bytes, pictures and sizes of a C array, in one of
 * four byte layouts (rows or columns, either bit order), and back from bytes to a glyph. Code
 * ranges are parsed first, then a selection settles which codes are wanted and which of them lack
 * a glyph; narrowing, layout and measuring all start from that selection. The layout gives each
 * array position a code and the index of its glyph, or marks a hole. Glyph bytes pass from ink box
 * to encoder to line writer, whose buffer must have been sized for the same box, layout and
 * indent. Selected codes stay ascending and unique throughout, since the binary searches, the run
 * tests and the merging walk depend on it.
 */
#include "cexport.h"

#include "charmap.h"
#include "formatlist.h"
#include "sheetlayout.h"
#include "utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace vesk {

namespace {

bool Msb(CByteLayout layout)
{
    return layout == CByteLayout::RowsMsb || layout == CByteLayout::ColumnsMsb;
}

// A bit of a byte in the layout: `index` counts from the leftmost (rows) or topmost (columns)
// pixel the byte holds.
std::uint8_t BitOf(bool msb, int index)
{
    return static_cast<std::uint8_t>(msb ? 0x80 >> index : 1 << index);
}

// A row of a glyph as bits, its leftmost pixel in the top bit; bits beyond the width are clear.
std::uint64_t RowBits(const std::uint8_t *row, int rowBytes, int cellWidth)
{
    std::uint64_t bits = 0;
    // Byte b lands at bit 56 - 8 * b, so a row may have at most 8 bytes. With a width of 12, two
    // bytes fill the top 16 bits and the mask keeps the top 12.
    for (int b = 0; b < rowBytes; ++b)
        bits |= std::uint64_t(row[b]) << (56 - 8 * b);
    // A shift by 64 is undefined in C++, so a full 64-pixel row skips the mask.
    return cellWidth >= 64 ? bits : bits & ~(~std::uint64_t(0) >> cellWidth);
}

// An 8 x 8 block of bits, a row a byte with the top row in the top byte and the leftmost pixel
// in a byte's top bit, turned so that each byte is a column (Hacker's Delight, 7-3).
std::uint64_t Transposed(std::uint64_t x)
{
    // Three rounds of swaps across the diagonal: single bits 7 places apart, then 2 x 2 groups 14
    // apart, then 4 x 4 groups 28 apart. Row 0, column 1 is bit 62 and goes to bit 55, which is
    // row 1, column 0. The first mask of each round holds the bits that stay put.
    x = (x & 0xAA55AA55AA55AA55) | ((x & 0x00AA00AA00AA00AA) << 7)
        | ((x >> 7) & 0x00AA00AA00AA00AA);
    x = (x & 0xCCCC3333CCCC3333) | ((x & 0x0000CCCC0000CCCC) << 14)
        | ((x >> 14) & 0x0000CCCC0000CCCC);
    x = (x & 0xF0F0F0F00F0F0F0F) | ((x & 0x00000000F0F0F0F0) << 28)
        | ((x >> 28) & 0x00000000F0F0F0F0);
    return x;
}

std::uint8_t Reversed(std::uint8_t byte)
{
    // Swaps the nibbles, then the pairs, then the neighbouring bits: 0x01 becomes 0x10, 0x40 and
    // at last 0x80.
    byte = static_cast<std::uint8_t>((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = static_cast<std::uint8_t>((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return static_cast<std::uint8_t>((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

// "0xNN, " for each byte, and its eight pixels drawn in either bit order.
struct PictureTables
{
    // The entries have no terminating zero, so they are copied by length and not used as C
    // strings.
    std::array<std::array<char, 6>, 256> hex;
    std::array<std::array<char, 8>, 256> msb;
    std::array<std::array<char, 8>, 256> lsb;
};

const PictureTables &Pictures()
{
    // Built once, at the first call; the language makes the initialisation of a local static safe
    // between threads.
    static const PictureTables tables = [] {
        PictureTables t{};
        for (int v = 0; v < 256; ++v) {
            t.hex[v] = { '0', 'x', HexDigits[v >> 4], HexDigits[v & 15], ',', ' ' };
            for (int i = 0; i < 8; ++i) {
                t.msb[v][i] = (v & (0x80 >> i)) ? '#' : '.';
                t.lsb[v][i] = (v & (1 << i)) ? '#' : '.';
            }
        }
        return t;
    }();
    return tables;
}

// The defined codes a C array can hold, in one walk of the font.
std::vector<char32_t> DefinedPositionCodes(const BitmapFont &font)
{
    std::vector<char32_t> codes;
    codes.reserve(font.GlyphCount());
    // Stopping at the first code above LastPositionCode counts on Codes() being ascending. The
    // result is ascending for the same reason, and SelectCExportCodes searches it by halves.
    for (std::size_t i = 0; i < font.GlyphCount() && font.Codes()[i] <= LastPositionCode; ++i) {
        if (font.GlyphAt(i).defined)
            codes.push_back(font.Codes()[i]);
    }
    return codes;
}

std::optional<std::uint32_t> CodeNumber(std::string_view text)
{
    int base = 10;
    // A bare "0x" is too short to count as a prefix: it is read as decimal, stops at the x and is
    // refused below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be one number. For an unsigned value from_chars takes no sign or leading
    // blank, and a number too large for 32 bits comes back as an error, so none of these gets
    // through.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value > MaxCode)
        return std::nullopt;
    return value;
}

// "U+00E9".
std::string UPlus(char32_t ch)
{
    std::string text = "U+";
    // At least four digits, more only where the code needs them: 0x1F600 gives "U+1F600".
    const int digits = ch > 0xFFFF ? (ch > 0xFFFFF ? 6 : 5) : 4;
    for (int d = digits - 1; d >= 0; --d)
        text += HexDigits[(ch >> (4 * d)) & 15];
    return text;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view LayoutName(CByteLayout layout)
{
    switch (layout) {
    case CByteLayout::RowsMsb:
        return "rows-msb";
    case CByteLayout::RowsLsb:
        return "rows-lsb";
    case CByteLayout::ColumnsMsb:
        return "columns-msb";
    case CByteLayout::ColumnsLsb:
        return "columns-lsb";
    }
    // Reached only by a value that is none of the four layouts.
    return "";
}

std::optional<CByteLayout> LayoutByName(std::string_view name)
{
    for (const CByteLayout layout : CByteLayouts) {
        if (LayoutName(layout) == name)
            return layout;
    }
    return std::nullopt;
}

// Splits the text at commas, each part being a code or two codes joined by a dash: "0x20-0x7E,
// 233" gives the spans 0x20 to 0x7E and 233 to 233. Spans are returned as written, neither sorted
// nor merged; SelectCExportCodes copes with overlaps. On failure the reason goes to `problem`,
// which may be null.
std::optional<std::vector<CodeSpan>> ParseCodeRanges(std::string_view text, std::string *problem)
{
    std::vector<CodeSpan> ranges;
    const auto fail = [&](std::string why) -> std::optional<std::vector<CodeSpan>> {
        if (problem)
            *problem = std::move(why);
        return std::nullopt;
    };
    if (Trimmed(text).empty())
        return fail("no code given");
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, substr(0, npos) takes all the rest. An empty part, as after a
        // trailing comma, has no number and fails the whole text.
        const std::string_view part = Trimmed(text.substr(0, comma));
        const std::size_t dash = part.find('-');
        const auto first = CodeNumber(Trimmed(part.substr(0, dash)));
        const auto last
            = dash == std::string_view::npos ? first : CodeNumber(Trimmed(part.substr(dash + 1)));
        if (!first || !last)
            return fail("'" + std::string(part)
                + "' is not a code or a span of codes (0x20-0x7E) from 0 to 0x10FFFF");
        if (*last < *first)
            return fail("'" + std::string(part) + "' ends before it starts");
        ranges.push_back({ *first, *last });
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return ranges;
}

// Without a subset, gives every defined code within reach. Otherwise it gathers the codes of the
// asked characters and of the ranges, and reports apart what has no glyph: characters by value,
// range codes as a count.
CExportSelection SelectCExportCodes(const BitmapFont &font, const CExportOptions &options)
{
    CExportSelection selection;
    const std::vector<char32_t> defined = DefinedPositionCodes(font);
    if (!options.Subset()) {
        selection.codes = defined;
        return selection;
    }
    std::vector<char32_t> asked;
    if (!options.text.empty()) {
        const CharacterMap map(font);
        for (const char32_t ch : options.text) {
            // A character is looked up through the font's own mapping, so its code may differ from
            // its Unicode value. It counts as missing when it has no code, when the code lies
            // beyond LastPositionCode, or when no glyph is defined there.
            const std::optional<char32_t> code = map.CodeOf(ch);
            if (code && *code <= LastPositionCode && font.IsDefined(*code))
                asked.push_back(*code);
            else
                selection.missingText.push_back(ch);
        }
        // A character missing several times is reported once, and the list is in code order, not
        // in the order of the text.
        std::sort(selection.missingText.begin(), selection.missingText.end());
        selection.missingText.erase(
            std::unique(selection.missingText.begin(), selection.missingText.end()),
            selection.missingText.end());
    }
    std::vector<CodeSpan> ranges = options.ranges;
    // Ascending starts let a single moving bound, `counted`, keep overlapping spans from being
    // counted twice.
    std::sort(ranges.begin(), ranges.end(),
        [](const CodeSpan &a, const CodeSpan &b) { return a.first < b.first; });
    char32_t counted = 0; // codes below it were counted as missing already
    for (const CodeSpan &range : ranges) {
        const auto from = std::lower_bound(defined.begin(), defined.end(), range.first);
        const auto to = std::upper_bound(from, defined.end(), range.last);
        // Overlapping spans, or a character also named in the text, add a code again here; the
        // duplicates go at the end.
        asked.insert(asked.end(), from, to);
        // Missing: the span's codes a C array reaches and not yet counted, less the glyphs.
        const char32_t start = std::max(counted, range.first);
        const char32_t last = std::min(range.last, LastPositionCode);
        // Spans 10-20 and 15-25 with glyphs at 12 and 22: the first adds 11 - 1 = 10 and sets
        // `counted` to 21, the second looks at 21-25 only and adds 5 - 1 = 4. A span wholly inside
        // an earlier one ends below `counted` and is skipped, so the bound never moves back.
        if (last >= start) {
            const auto have = std::upper_bound(defined.begin(), defined.end(), last)
                - std::lower_bound(defined.begin(), defined.end(), start);
            selection.missingCodes += last - start + 1 - static_cast<std::size_t>(have);
            counted = last + 1;
        }
    }
    // Text order and range order are given up here: callers take the first and last code as the
    // limits and search the list by halves.
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    selection.codes = std::move(asked);
    return selection;
}

// Builds a font of the selected glyphs alone and rewrites the options to name exactly those codes.
// Nothing is returned when no subset was asked for, and also when nothing asked for has a glyph;
// in the second case the notes have been added already and the options are unchanged.
std::optional<BitmapFont> NarrowForCExport(
    const BitmapFont &font, WriteOptions &options, std::vector<std::string> &notes)
{
    if (!options.c.Subset())
        return std::nullopt;
    const CExportSelection selection = SelectCExportCodes(font, options.c);
    if (!selection.missingText.empty()) {
        std::string text = "no glyph for "
            + Counted(selection.missingText.size(), "character", "characters") + " of the text:";
        // At most eight characters are spelled out, and ", ..." stands for the others; the count
        // before them covers all.
        const std::size_t shown = std::min<std::size_t>(selection.missingText.size(), 8);
        for (std::size_t i = 0; i < shown; ++i) {
            std::vector<std::uint8_t> utf8;
            AppendUtf8(utf8, selection.missingText[i]);
            text += (i ? ", " : " ") + UPlus(selection.missingText[i]);
            // The space, the codes below it and 0x7F would not show between quotes, so they appear
            // by number alone.
            if (selection.missingText[i] > 0x20 && selection.missingText[i] != 0x7F)
                text += " '" + std::string(utf8.begin(), utf8.end()) + "'";
        }
        if (shown < selection.missingText.size())
            text += ", ...";
        notes.push_back(text);
    }
    if (selection.missingCodes > 0)
        notes.push_back(
            "no glyph for " + Counted(selection.missingCodes, "code", "codes") + " of the ranges");
    if (selection.codes.empty())
        return std::nullopt;
    BitmapFont narrow(font.Width(), font.Height(), font.Meaning());
    {
        GlyphLoader loader(narrow, selection.codes.size());
        for (const char32_t code : selection.codes)
            loader.Add(code, font.GlyphBytes(code), font.Advance(code), true);
    }
    narrow.Source() = font.Source();
    // Copied only if the font has an ascent of its own, so that the narrowed font does not gain
    // one the source lacked.
    if (font.HasOwnAscent())
        narrow.SetAscent(font.Ascent());
    // Glyph infos and Unicode entries are carried over only for codes that were kept.
    for (const BitmapFont::CodedInfo &info : font.Infos()) {
        if (std::binary_search(selection.codes.begin(), selection.codes.end(), info.code))
            narrow.SetInfo(info.code, info.info);
    }
    if (font.HasUnicodeTable()) {
        narrow.SetHasUnicodeTable(true);
        for (const char32_t code : font.UnicodeTableCodes()) {
            if (std::binary_search(selection.codes.begin(), selection.codes.end(), code))
                narrow.SetUnicodeEntries(code, font.UnicodeEntriesOf(code));
        }
    }
    // The codes themselves from here on, in runs.
    options.c.text.clear();
    // Safe to clear now, as the selection was taken before. The characters have become codes, so a
    // later selection goes by code without the character map.
    options.c.ranges.clear();
    // Neighbouring codes join into one span: 65, 66, 67, 97 become 65-67 and 97-97.
    for (const char32_t code : selection.codes) {
        if (!options.c.ranges.empty() && options.c.ranges.back().last + 1 == code)
            options.c.ranges.back().last = code;
        else
            options.c.ranges.push_back({ code, code });
    }
    return narrow;
}

// Finds the smallest box around the set pixels. The rows give top and bottom directly; for left
// and right all rows are merged into one word whose outermost set bits are the limits.
CellBox InkBox(std::span<const std::uint8_t> glyph, int cellWidth, int cellHeight)
{
    const int rowBytes = RowBytes(cellWidth);
    int top = -1, bottom = -1;
    std::uint64_t any = 0;
    for (int y = 0; y < cellHeight; ++y) {
        const std::uint64_t bits = RowBits(glyph.data() + y * rowBytes, rowBytes, cellWidth);
        if (bits == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        any |= bits;
    }
    // A blank glyph must leave here: counting the zeros of an empty word gives 64, not a column.
    if (top < 0)
        return {};
    // If the merged top byte is 0x18, four...
    const int left = std::countl_zero(any);
    const int right = 63 - std::countr_zero(any);
    return { left, top, right - left + 1, bottom - top + 1 };
}

// The bytes one box takes, each row or column being filled up to whole bytes: 8 x 12 pixels take
// 12 bytes by rows but 8 * 2 = 16 by columns. An empty box takes none.
std::size_t LayoutBytes(CByteLayout layout, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return IsColumns(layout) ? static_cast<std::size_t>(width) * ((height + 7) / 8)
                             : static_cast<std::size_t>(height) * ((width + 7) / 8);
}

void EncodeInLayout(std::span<const std::uint8_t> glyph, int cellWidth, int cellHeight, CellBox box,
    CByteLayout layout, std::uint8_t *out)
{
    const std::size_t size = LayoutBytes(layout, box.width, box.height);
    if (layout == CByteLayout::RowsMsb && box == CellBox{ 0, 0, cellWidth, cellHeight }) {
        std::memcpy(out, glyph.data(), size);
        return;
    }
    std::memset(out, 0, size);
    const int rowBytes = RowBytes(cellWidth);
    const bool msb = Msb(layout);
    // Each row of the box as bits, its leftmost pixel in the top bit.
    const std::uint64_t keep
        = box.width >= 64 ? ~std::uint64_t(0) : ~(~std::uint64_t(0) >> box.width);
    const int pages = (box.height + 7) / 8;
    std::uint64_t rows[8];
    if (IsColumns(layout)) {
        // A page at a time, eight columns at a time: an 8 x 8 block of bits turned on its side.
        for (int page = 0; page < pages; ++page) {
            for (int r = 0; r < 8; ++r) {
                const int y = page * 8 + r;
                rows[r] = y < box.height
                    ? (RowBits(glyph.data() + (box.y + y) * rowBytes, rowBytes, cellWidth) << box.x)
                        & keep
                    : 0;
            }
            for (int block = 0; block * 8 < box.width; ++block) {
                std::uint64_t m = 0;
                for (int r = 0; r < 8; ++r) {
                    const std::uint64_t byte = (rows[r] >> (56 - 8 * block)) & 0xFF;
                    // Row 0 in the top byte gives the top pixel in the top bit; in the bottom byte,
                    // in the lowest.
                    m |= byte << (msb ? 56 - 8 * r : 8 * r);
                }
                m = Transposed(m);
                for (int j = 0; j < 8 && block * 8 + j < box.width; ++j)
                    out[(block * 8 + j) * pages + page]
                        = static_cast<std::uint8_t>(m >> (56 - 8 * j));
            }
        }
        return;
    }
    const int lineBytes = (box.width + 7) / 8;
    for (int y = 0; y < box.height; ++y) {
        const std::uint64_t bits
            = (RowBits(glyph.data() + (box.y + y) * rowBytes, rowBytes, cellWidth) << box.x) & keep;
        std::uint8_t *line = out + y * lineBytes;
        for (int b = 0; b < lineBytes; ++b) {
            const auto byte = static_cast<std::uint8_t>(bits >> (56 - 8 * b));
            line[b] = msb ? byte : Reversed(byte);
        }
    }
}

void DecodeFromLayout(std::span<const std::uint8_t> bytes, CellBox box, int cellWidth,
    int cellHeight, CByteLayout layout, std::span<std::uint8_t> glyph)
{
    if (layout == CByteLayout::RowsMsb && box == CellBox{ 0, 0, cellWidth, cellHeight }) {
        std::copy(bytes.begin(), bytes.end(), glyph.begin());
        return;
    }
    std::fill(glyph.begin(), glyph.end(), 0);
    const int rowBytes = RowBytes(cellWidth);
    const bool msb = Msb(layout);
    const bool columns = IsColumns(layout);
    const int perLine = columns ? (box.height + 7) / 8 : (box.width + 7) / 8;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const bool set = columns
                ? bytes[static_cast<std::size_t>(x * perLine + y / 8)] & BitOf(msb, y % 8)
                : bytes[static_cast<std::size_t>(y * perLine + x / 8)] & BitOf(msb, x % 8);
            if (set) {
                const int cx = box.x + x;
                glyph[static_cast<std::size_t>((box.y + y) * rowBytes + cx / 8)]
                    |= static_cast<std::uint8_t>(0x80 >> (cx % 8));
            }
        }
    }
}

std::size_t GlyphLinesSize(CellBox box, CByteLayout layout, std::string_view indent)
{
    const bool columns = IsColumns(layout);
    const int lines = columns ? box.width : box.height;
    const int pixels = columns ? box.height : box.width;
    if (lines <= 0 || pixels <= 0)
        return 0;
    const std::size_t perLine = static_cast<std::size_t>((pixels + 7) / 8);
    return static_cast<std::size_t>(lines)
        * (indent.size() + perLine * 6 + 3 + static_cast<std::size_t>(pixels) + 4);
}

char *WriteGlyphLines(char *p, std::span<const std::uint8_t> bytes, CellBox box, CByteLayout layout,
    std::string_view indent)
{
    const bool columns = IsColumns(layout);
    const bool msb = Msb(layout);
    const int lines = columns ? box.width : box.height;
    const int pixels = columns ? box.height : box.width;
    const int perLine = (pixels + 7) / 8;
    if (lines <= 0 || pixels <= 0)
        return p;
    // "<indent>0xNN, ... /* #.# */\n": an export of Unifont is tens of megabytes of these, so
    // bytes and pictures come from tables eight pixels at a time.
    const auto &pictures = msb ? Pictures().msb : Pictures().lsb;
    for (int line = 0; line < lines; ++line) {
        const std::uint8_t *own = bytes.data() + line * perLine;
        std::memcpy(p, indent.data(), indent.size());
        p += indent.size();
        for (int b = 0; b < perLine; ++b) {
            std::memcpy(p, Pictures().hex[own[b]].data(), 6);
            p += 6;
        }
        std::memcpy(p, "/* ", 3);
        p += 3;
        for (int b = 0; b < perLine; ++b) {
            const int n = std::min(8, pixels - 8 * b);
            std::memcpy(p, pictures[own[b]].data(), static_cast<std::size_t>(n));
            p += n;
        }
        std::memcpy(p, " */\n", 4);
        p += 4;
    }
    return p;
}

void AppendGlyphLines(std::string &text, std::span<const std::uint8_t> bytes, CellBox box,
    CByteLayout layout, std::string_view indent)
{
    const std::size_t start = text.size();
    text.resize(start + GlyphLinesSize(box, layout, indent));
    WriteGlyphLines(text.data() + start, bytes, box, layout, indent);
}

CExportLayout LayOutCExport(const BitmapFont &font, const CExportOptions &options)
{
    CExportLayout layout;
    const std::vector<char32_t> selected = SelectCExportCodes(font, options).codes;
    if (selected.empty())
        return layout;
    if (options.Subset()) {
        layout.codes = selected;
        layout.oneRun = selected.back() - selected.front() + 1 == selected.size();
    } else {
        layout.codes.resize(selected.back() - selected.front() + 1);
        for (std::size_t i = 0; i < layout.codes.size(); ++i)
            layout.codes[i] = selected.front() + static_cast<char32_t>(i);
    }
    // One walk beside the font's own codes finds every glyph: no search for each.
    const auto stored = font.Codes();
    layout.glyphs.resize(layout.codes.size(), CExportLayout::NoGlyph);
    std::size_t at = 0;
    for (std::size_t i = 0; i < layout.codes.size(); ++i) {
        while (at < stored.size() && stored[at] < layout.codes[i])
            ++at;
        if (at < stored.size() && stored[at] == layout.codes[i] && font.GlyphAt(at).defined) {
            layout.glyphs[i] = at;
            layout.widths = layout.widths || font.GlyphAt(at).advance != font.Width();
        }
    }
    return layout;
}

CExportSize MeasureCExport(const BitmapFont &font, const CExportOptions &options)
{
    CExportSize size;
    const CExportLayout layout = LayOutCExport(font, options);
    size.glyphs = layout.codes.size();
    if (layout.codes.empty())
        return size;
    const CByteLayout l = options.layout;
    if (options.trim) {
        for (const std::size_t glyph : layout.glyphs) {
            if (glyph == CExportLayout::NoGlyph)
                continue;
            const CellBox box = InkBox(font.GlyphAt(glyph).bytes, font.Width(), font.Height());
            size.glyphBytes += LayoutBytes(l, box.width, box.height);
        }
        size.glyphBytes = std::max<std::size_t>(size.glyphBytes, 1); // C has no empty arrays
        size.tableBytes += 4 * size.glyphs; // offsets
        size.tableBytes += (size.glyphs + 1) * (size.glyphBytes > 0xFFFF ? 4 : 2); // starts
    } else {
        size.glyphBytes = size.glyphs * LayoutBytes(l, font.Width(), font.Height());
    }
    if (!layout.oneRun)
        size.tableBytes += 2 * size.glyphs;
    if (layout.widths)
        size.tableBytes += size.glyphs;
    return size;
}

std::string FirstGlyphText(const BitmapFont &font, const CExportOptions &options)
{
    const CExportLayout layout = LayOutCExport(font, options);
    if (layout.codes.empty())
        return {};
    const char32_t code = layout.codes.front();
    const auto glyph = font.GlyphBytes(code);
    const CellBox box = options.trim ? InkBox(glyph, font.Width(), font.Height())
                                     : CellBox{ 0, 0, font.Width(), font.Height() };
    std::vector<std::uint8_t> bytes(LayoutBytes(options.layout, box.width, box.height));
    if (!bytes.empty())
        EncodeInLayout(glyph, font.Width(), font.Height(), box, options.layout, bytes.data());
    std::string text;
    AppendGlyphLines(text, bytes, box, options.layout, "");
    return text;
}

} // namespace vesk
