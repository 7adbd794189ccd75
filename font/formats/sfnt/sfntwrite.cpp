/*
 * Builds the tables of an sfnt font in memory and puts them together into one file. Each table
 * function turns a Face into the bytes of a single table without needing another's output, but
 * some have to agree: HheaTable and HmtxTable on the number of full entries, HeadTable and
 * Os2Table on bold and italic. CmapTable first groups the mapping into runs, from which both of
 * its formats are written. Assemble comes last, as it needs the finished tables: it sorts and pads
 * them, then fills in the file checksum that HeadTable left at zero.
 */
#include "sfntwrite.h"

#include <algorithm>
#include <cstring>

namespace vesk::sfnt {

// Sums big-endian 32-bit words, wrapping on overflow. One to three bytes left over count as the
// top of a word filled up with zeros, so the result equals that of the padded table: a lone byte
// 0x12 adds 0x12000000.
std::uint32_t Checksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4)
        sum += (std::uint32_t{ bytes[i] } << 24) | (std::uint32_t{ bytes[i + 1] } << 16)
            | (std::uint32_t{ bytes[i + 2] } << 8) | bytes[i + 3];
    std::uint32_t last = 0;
    for (int shift = 24; i < bytes.size(); ++i, shift -= 8)
        last |= std::uint32_t{ bytes[i] } << shift;
    return sum + last;
}

Bytes Assemble(std::vector<Table> tables)
{
    // The directory has to be in tag order for readers that search it by halves. Both loops below
    // walk this same order; the offsets written by the first hold only if the second appends the
    // tables likewise.
    std::sort(
        tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });
    const unsigned n = static_cast<unsigned>(tables.size());
    unsigned entrySelector = 0;
    // Finds the largest power of two not above the table count. 10 tables give 3, so searchRange
    // is 8 * 16 = 128 and the last field is 160 - 128 = 32.
    while ((2u << entrySelector) <= n)
        ++entrySelector;
    const unsigned searchRange = (1u << entrySelector) * 16;
    std::size_t total = 12 + 16 * n;
    for (const Table &t : tables)
        total += (t.bytes.size() + 3) & ~std::size_t{ 3 };

    Writer out;
    out.Reserve(total);
    out.U32(0x00010000);
    out.U16(n);
    out.U16(searchRange);
    out.U16(entrySelector);
    out.U16(n * 16 - searchRange);
    std::size_t offset = 12 + 16 * n;
    // Zero stands for "no head table"; a real offset lies past the directory and is at least 28.
    std::size_t headAt = 0;
    for (const Table &t : tables) {
        for (char c : t.tag)
            out.U8(static_cast<unsigned char>(c));
        out.U32(Checksum(t.bytes));
        out.U32(static_cast<std::uint32_t>(offset));
        // The length goes in without the padding, while `offset` moves on by the padded size: a
        // 13-byte table takes up 16.
        out.U32(static_cast<std::uint32_t>(t.bytes.size()));
        if (std::memcmp(t.tag.data(), "head", 4) == 0)
            headAt = offset;
        offset += (t.bytes.size() + 3) & ~std::size_t{ 3 };
    }
    for (const Table &t : tables) {
        out.Append(t.bytes);
        out.Zeros(((t.bytes.size() + 3) & ~std::size_t{ 3 }) - t.bytes.size());
    }
    Bytes file = out.Take();
    if (headAt != 0) {
        // The tables' checksums were taken with the field at zero, as the whole file's is.
        const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(file);
        Writer patch;
        patch.U32(adjustment);
        const Bytes b = patch.Take();
        std::copy(b.begin(), b.end(), file.begin() + headAt + CheckSumAdjustmentOffset);
    }
    return file;
}

namespace {

// A version text as a 16.16 number: "2.5" is 0x00028000, "1.010" is 0x000102...
std::uint32_t Fixed(const std::string &version)
{
    unsigned whole = 0;
    std::size_t i = 0;
    // Capping at each digit keeps a long row of digits from overflowing: the product and sum never
    // exceed 327679.
    for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i)
        whole = std::min(whole * 10 + static_cast<unsigned>(version[i] - '0'), 0x7FFFu);
    double fraction = 0, scale = 0.1;
    if (i < version.size() && version[i] == '.') {
        for (++i; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) {
            fraction += (version[i] - '0') * scale;
            scale /= 10;
        }
    }
    // Rounds to the nearest 1/65536. The parts are added, not OR-ed, so that a fraction rounding
    // up to 65536 carries: "1.999999" becomes 0x00020000.
    return (whole << 16) + static_cast<std::uint32_t>(fraction * 65536 + 0.5);
}

// Only the style is lowered, so `word` must be given in lower case. It matches anywhere in the
// style: "SemiBold" counts as bold.
bool Has(const std::string &style, const char *word)
{
    std::string lower = style;
    for (char &c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find(word) != std::string::npos;
}

bool Bold(const Face &f) { return Has(f.style, "bold"); }
bool Italic(const Face &f) { return Has(f.style, "italic") || Has(f.style, "oblique"); }

int MaxAdvance(const Face &f)
{
    int most = 0;
    for (const std::uint16_t a : f.advances)
        most = std::max<int>(most, a);
    return most;
}

// Code points of the text, bad UTF-8 bytes standing for themselves.
std::u32string Decode(const std::string &text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // A continuation byte on its own, or a sequence that would run past the end of the text,
        // is taken as a single byte.
        if (c < 0x80 || extra == 0 || i + extra >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        // The mask keeps the lead byte's share of the code: 0x1F, 0x0F or 0x07 for one, two or
        // three bytes to follow. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t point = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            ok = ok && (d & 0xC0) == 0x80;
            point = (point << 6) | (d & 0x3F);
        }
        // Only the lead byte is used up here, so a good character right after it is still decoded.
        if (!ok || point > 0x10FFFF) {
            out += c;
            ++i;
            continue;
        }
        out += point;
        i += extra + 1;
    }
    return out;
}

Bytes Utf16(const std::string &text)
{
    Writer w;
    for (const char32_t p : Decode(text)) {
        if (p > 0xFFFF) {
            // 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            w.U16(0xD800 + ((p - 0x10000) >> 10));
            w.U16(0xDC00 + ((p - 0x10000) & 0x3FF));
        } else {
            w.U16(p);
        }
    }
    return w.Take();
}

} // namespace

// Joins the cleaned names with a hyphen: "My Font" and "Bold Italic" give "MyFont-BoldItalic". The
// result is never empty and has at most 63 characters; a style with nothing left after cleaning
// adds no hyphen.
std::string PostScriptName(const std::string &family, const std::string &style)
{
    const auto clean = [](const std::string &text) {
        std::string out;
        for (const char c : text) {
            // The lower bound also keeps zero bytes away from strchr, which would find them as the
            // end of its string.
            if (c > 32 && c < 127 && !std::strchr("[](){}<>/%", c))
                out += c;
        }
        return out;
    };
    std::string name = clean(family);
    if (name.empty())
        name = "Font";
    const std::string s = clean(style);
    if (!s.empty())
        name += "-" + s;
    if (name.size() > 63)
        name.resize(63);
    return name;
}

Bytes HeadTable(const Face &face, int indexToLocFormat)
{
    Writer w;
    w.U32(0x00010000);
    w.U32(Fixed(face.version));
    w.U32(0); // checkSumAdjustment, set once the file is put together
    w.U32(0x5F0F3CF5);
    // Baseline at y = 0, left sidebearing point at x = 0, integer scaling.
    w.U16(0x000B);
    w.U16(face.unitsPerEm);
    // Created and modified: fixed (2000-01-01, in seconds from 1904), so that the same font
    // always gives the same file.
    w.U64(3029529600u);
    w.U64(3029529600u);
    w.S16(face.xMin);
    w.S16(face.yMin);
    w.S16(face.xMax);
    w.S16(face.yMax);
    // The same two tests set the weight and selection bits in Os2Table, so the tables can't
    // disagree on the style.
    w.U16((Bold(face) ? 1 : 0) | (Italic(face) ? 2 : 0));
    w.U16(face.lowestPpem);
    w.S16(2); // fontDirectionHint
    w.S16(indexToLocFormat);
    w.S16(0); // glyphDataFormat
    return w.Take();
}

Bytes HheaTable(const Face &face)
{
    Writer w;
    w.U32(0x00010000);
    w.S16(face.ascender);
    w.S16(face.descender);
    w.S16(0); // lineGap
    w.U16(MaxAdvance(face));
    // Over the glyphs with ink, as the metrics of the outlines would be.
    int minLeft = 0, minRight = 0, extent = 0;
    bool first = true;
    // With no right edges given, the three extremes stay zero. Left bearings, when given, need an
    // entry for each glyph visited here.
    for (std::size_t g = 0; g < face.rightEdges.size() && g < face.advances.size(); ++g) {
        const int lsb = face.leftBearings.empty() ? 0 : face.leftBearings[g];
        const int right = face.rightEdges[g];
        if (right <= lsb)
            continue;
        minLeft = first ? lsb : std::min(minLeft, lsb);
        // The right bearing is what the advance leaves after the ink: advance 8 with a right edge
        // of 7 gives 1.
        minRight = first ? face.advances[g] - right : std::min(minRight, face.advances[g] - right);
        extent = first ? right : std::max(extent, right);
        first = false;
    }
    w.S16(minLeft);
    w.S16(minRight);
    w.S16(extent);
    w.S16(1); // caretSlopeRise
    w.S16(0); // caretSlopeRun
    w.S16(0); // caretOffset
    w.Zeros(8);
    w.S16(0); // metricDataFormat
    // Glyphs after the last change of advance share its entry.
    std::size_t n = face.advances.size();
    // HmtxTable has to find the same count, since readers use it to tell full entries from bare
    // bearings. Advances 5, 8, 8, 8 give 2; the loop stops at 1, so a font with glyphs keeps at
    // least one full entry.
    while (n > 1 && face.advances[n - 1] == face.advances[n - 2])
        --n;
    w.U16(static_cast<unsigned>(n));
    return w.Take();
}

// The first n glyphs take 4 bytes each and the others only their 2-byte bearing, reusing the last
// advance written. Advances 5, 8, 8, 8 make 2 * 4 + 2 * 2 = 12 bytes.
Bytes HmtxTable(const Face &face)
{
    std::size_t n = face.advances.size();
    while (n > 1 && face.advances[n - 1] == face.advances[n - 2])
        --n;
    Writer w;
    w.Reserve(4 * n + 2 * (face.advances.size() - n));
    for (std::size_t g = 0; g < face.advances.size(); ++g) {
        if (g < n)
            w.U16(face.advances[g]);
        w.S16(face.leftBearings.empty() ? 0 : face.leftBearings[g]);
    }
    return w.Take();
}

// Version 0.5 holds just the glyph count, without the outline limits that MaxpTable10 adds.
Bytes MaxpTable05(const Face &face)
{
    Writer w;
    w.U32(0x00005000);
    w.U16(static_cast<unsigned>(face.advances.size()));
    return w.Take();
}

Bytes MaxpTable10(const Face &face, int maxPoints, int maxContours)
{
    Writer w;
    w.U32(0x00010000);
    w.U16(static_cast<unsigned>(face.advances.size()));
    w.U16(static_cast<unsigned>(maxPoints));
    w.U16(static_cast<unsigned>(maxContours));
    w.U16(0); // maxCompositePoints
    w.U16(0); // maxCompositeContours
    w.U16(2); // maxZones
    w.Zeros(2 * 8); // twilight points, storage, definitions, stack, instructions: none
    return w.Take();
}

Bytes NameTable(const Face &face)
{
    const std::string family = face.family.empty() ? "Font" : face.family;
    const std::string style = face.style.empty() ? "Regular" : face.style;
    const std::string version = face.version.empty() ? "1.0" : face.version;
    const std::string full = style == "Regular" ? family : family + " " + style;
    const std::string postScript = PostScriptName(family, style);
    std::vector<std::pair<int, std::string>> names;
    if (!face.copyright.empty())
        names.emplace_back(0, face.copyright);
    names.emplace_back(1, family);
    names.emplace_back(2, style);
    names.emplace_back(3, version + ";" + postScript);
    names.emplace_back(4, full);
    names.emplace_back(5, "Version " + version);
    names.emplace_back(6, postScript);

    Writer w;
    w.U16(0);
    w.U16(static_cast<unsigned>(names.size()));
    // The strings start after the 6-byte header and the 12-byte records: with 7 names, at 90.
    w.U16(static_cast<unsigned>(6 + 12 * names.size()));
    Writer strings;
    for (const auto &[id, text] : names) {
        const Bytes utf16 = Utf16(text);
        // The largest even length that fits 16 bits, so that a cut never falls inside a UTF-16
        // unit.
        const std::size_t length = std::min<std::size_t>(utf16.size(), 0xFFFE);
        w.U16(3); // Windows
        w.U16(1); // Unicode BMP
        w.U16(0x0409); // English (United States)
        w.U16(id);
        w.U16(static_cast<unsigned>(length));
        w.U16(static_cast<unsigned>(strings.Size()));
        strings.Append(std::span(utf16).first(length));
    }
    w.Append(strings.Take());
    return w.Take();
}

Bytes Os2Table(const Face &face)
{
    const int em = face.unitsPerEm;
    long total = 0;
    int counted = 0;
    // Starts at 1 to leave glyph 0, the one for missing characters, out of the average. Glyphs of
    // zero advance don't count either. Advances 500 and 601 give (1101 + 1) / 2 = 551.
    for (std::size_t g = 1; g < face.advances.size(); ++g) {
        if (face.advances[g] > 0) {
            total += face.advances[g];
            ++counted;
        }
    }
    const int average = counted ? static_cast<int>((total + counted / 2) / counted) : em / 2;
    char32_t first = 0xFFFF, last = 0;
    for (const auto &[code, glyph] : face.cmap) {
        first = std::min(first, code);
        last = std::max(last, code);
    }
    // Without this an empty map would give a first code of 0xFFFF, above the last one.
    if (face.cmap.empty())
        first = 0;
    Writer w;
    w.U16(4);
    w.S16(average); // xAvgCharWidth
    w.U16(Bold(face) ? 700 : 400);
    w.U16(5); // usWidthClass: medium
    w.U16(0); // fsType: installable
    // Sub- and superscripts at two thirds of the size, strikeout through the middle of the x
    // height: nothing draws them from a bitmap face, but the fields want sane values.
    w.S16(em * 2 / 3);
    w.S16(em * 2 / 3);
    w.S16(0);
    w.S16(em / 8);
    w.S16(em * 2 / 3);
    w.S16(em * 2 / 3);
    w.S16(0);
    w.S16(face.ascender / 2);
    w.S16(std::max(1, em / 16)); // yStrikeoutSize
    w.S16(face.ascender / 3); // yStrikeoutPosition
    w.S16(0); // sFamilyClass
    w.Zeros(10); // panose: any
    w.Zeros(16); // ulUnicodeRange1..4
    w.Tag("NONE");
    unsigned selection = 0x80; // USE_TYPO_METRICS
    if (Bold(face))
        selection |= 0x20;
    if (Italic(face))
        selection |= 0x01;
    // The regular bit excludes the other two, so it is set only when neither of them is.
    if (!Bold(face) && !Italic(face))
        selection |= 0x40;
    w.U16(selection);
    // These fields hold 16 bits, so codes beyond the BMP are written as 0xFFFF.
    w.U16(std::min<char32_t>(first, 0xFFFF));
    w.U16(std::min<char32_t>(last, 0xFFFF));
    w.S16(face.ascender); // sTypoAscender
    w.S16(face.descender); // sTypoDescender
    w.S16(0); // sTypoLineGap
    w.U16(face.ascender); // usWinAscent
    // The descender is negative below the baseline, while this field counts downwards: -200 is
    // written as 200.
    w.U16(-face.descender); // usWinDescent
    w.U32(0); // ulCodePageRange1
    w.U32(0); // ulCodePageRange2
    w.S16(face.ascender * 2 / 3); // sxHeight
    w.S16(face.ascender); // sCapHeight
    w.U16(0); // usDefaultChar
    w.U16(0x20); // usBreakChar
    w.U16(1); // usMaxContext
    return w.Take();
}

// Version 3 carries no glyph names, so the table is 32 bytes whatever the number of glyphs.
Bytes PostTable3(const Face &face)
{
    Writer w;
    w.U32(0x00030000);
    w.U32(0); // italicAngle
    w.S16(face.descender / 2); // underlinePosition
    w.S16(std::max(1, face.unitsPerEm / 16)); // underlineThickness
    w.U32(face.monospaced ? 1 : 0);
    w.Zeros(16);
    return w.Take();
}

namespace {

// A code c within the run maps to glyph + (c - first).
struct Run
{
    char32_t first;
    char32_t last;
    std::uint16_t glyph; // of the first
};

// Consecutive codes mapped to consecutive glyphs, one run each.
std::vector<Run> Runs(const std::vector<std::pair<char32_t, std::uint16_t>> &cmap)
{
    // The codes must come in ascending order, as each is compared only with the run before it.
    // 0x41 to 5, 0x42 to 6 and 0x43 to 9 give two runs: 0x41-0x42 from glyph 5, and 0x43 alone.
    std::vector<Run> runs;
    for (const auto &[code, glyph] : cmap) {
        if (!runs.empty() && runs.back().last + 1 == code
            && runs.back().glyph + (code - runs.back().first) == glyph)
            runs.back().last = code;
        else
            runs.push_back({ code, code, glyph });
    }
    return runs;
}

// Format 4 of the runs up to 0xFFFE; false when they need more room than its 16-bit length.
// Runs that do not fit are left to format 12.
Bytes Format4(const std::vector<Run> &all, bool &complete)
{
    std::vector<Run> runs;
    for (const Run &r : all) {
        if (r.first >= 0xFFFF)
            break;
        // A run that goes past the BMP is cut here, as 0xFFFF is kept for the closing segment.
        runs.push_back({ r.first, std::min<char32_t>(r.last, 0xFFFE), r.glyph });
    }
    complete = true;
    // One place is held back for the closing segment: 8188 runs and that one take 16 + 8 * 8189 =
    // 65528 bytes, which still fits the length field.
    const std::size_t most = (0xFFFF - 16) / 8 - 1;
    if (runs.size() > most) {
        runs.resize(most);
        complete = false;
    }
    runs.push_back({ 0xFFFF, 0xFFFF, 0 }); // the closing segment maps to glyph 0
    const unsigned segments = static_cast<unsigned>(runs.size());
    unsigned selector = 0;
    while ((2u << selector) <= segments)
        ++selector;
    const unsigned searchRange = 2u << selector;
    Writer w;
    w.U16(4);
    w.U16(16 + 8 * segments);
    w.U16(0); // language
    w.U16(segments * 2);
    w.U16(searchRange);
    w.U16(selector);
    w.U16(segments * 2 - searchRange);
    for (const Run &r : runs)
        w.U16(r.last);
    w.U16(0);
    for (const Run &r : runs)
        w.U16(r.first);
    // The delta wraps modulo 65536: 0x41 mapped to glyph 5 gives 0xFFC4, and 0x41 + 0xFFC4 is 5
    // again in 16 bits. The closing segment gets 1, which takes 0xFFFF to glyph 0.
    for (const Run &r : runs)
        w.U16((r.glyph - r.first) & 0xFFFF);
    // A range offset of zero means that the delta alone gives the glyph.
    for (std::size_t i = 0; i < runs.size(); ++i)
        w.U16(0);
    return w.Take();
}

// Takes the runs uncut, including those that Format4 clips or drops, so this subtable covers the
// whole map.
Bytes Format12(const std::vector<Run> &runs)
{
    Writer w;
    w.U16(12);
    w.U16(0);
    w.U32(static_cast<std::uint32_t>(16 + 12 * runs.size()));
    w.U32(0); // language
    w.U32(static_cast<std::uint32_t>(runs.size()));
    for (const Run &r : runs) {
        w.U32(r.first);
        w.U32(r.last);
        w.U32(r.glyph);
    }
    return w.Take();
}

} // namespace

Bytes CmapTable(const Face &face)
{
    const std::vector<Run> runs = Runs(face.cmap);
    bool complete = true;
    const Bytes f4 = Format4(runs, complete);
    // Looks only at the last code, which relies on the ascending order. 0xFFFF itself counts as
    // beyond, since format 4 can't map it.
    const bool beyond = !face.cmap.empty() && face.cmap.back().first >= 0xFFFF;
    const bool wide = beyond || !complete;
    const Bytes f12 = wide ? Format12(runs) : Bytes{};
    Writer w;
    w.U16(0);
    // Each subtable is stored once and named by two records, one for each platform. The records
    // must ascend by platform, then encoding: 0/3, 0/4, 3/1, 3/10.
    const unsigned records = wide ? 4 : 2;
    w.U16(records);
    // The records end at 20 or 36. The format 4 subtable is a multiple of 8 bytes long, so format
    // 12 after it also starts on a 4-byte boundary.
    const std::uint32_t at4 = 4 + 8 * records;
    const std::uint32_t at12 = at4 + static_cast<std::uint32_t>(f4.size());
    // Unicode BMP, then Unicode full repertoire; Windows BMP, then Windows full repertoire.
    w.U16(0);
    w.U16(3);
    w.U32(at4);
    if (wide) {
        w.U16(0);
        w.U16(4);
        w.U32(at12);
    }
    w.U16(3);
    w.U16(1);
    w.U32(at4);
    if (wide) {
        w.U16(3);
        w.U16(10);
        w.U32(at12);
    }
    w.Append(f4);
    w.Append(f12);
    return w.Take();
}

} // namespace vesk::sfnt
