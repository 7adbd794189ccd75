#pragma once

#include "pixeladdress.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

inline constexpr int MaxCellSize = 64;
inline constexpr char32_t MaxCode = 0x10FFFF;
inline constexpr int MaxGlyphBytes = GlyphByteCount(MaxCellSize, MaxCellSize);
// Glyphs without a code (a BDF glyph of ENCODING -1) are kept from here on, in the order read:
// above every code point, where no format's code can reach them.
inline constexpr char32_t FirstWithoutCode = MaxCode + 1;
// The most glyphs without a code a font keeps.
inline constexpr char32_t MaxWithoutCode = 0x10000;
inline constexpr char32_t LastStorableCode = FirstWithoutCode + MaxWithoutCode - 1;
inline constexpr bool HasCode(char32_t code) { return code <= MaxCode; }

// What the codes of a font stand for.
enum class CodeMeaning {
    Windows1252, // bytes of Windows code page 1252: every .vkf font and New
    Unicode, // Unicode code points (GNU Unifont, BDF)
    GlyphIndex, // positions in the font, with an optional Unicode table (console fonts)
};

// One entry of a glyph's Unicode table: a code point, or a sequence of them that the glyph
// draws as one (a letter with a combining accent). `sequence` keeps a one-point sequence apart
// from a single point, because a console font writes the two differently.
struct UnicodeEntry
{
    std::u32string points;
    bool sequence = false;

    friend bool operator==(const UnicodeEntry &, const UnicodeEntry &) = default;
};
using UnicodeEntries = std::vector<UnicodeEntry>;

// An entry where the table keeps it, without a copy: valid until the table changes.
struct UnicodeEntryView
{
    std::span<const char32_t> points;
    bool sequence = false;
};

// The most a Unicode table holds, points and entries each, for one glyph and in all. Real console
// fonts carry at most a few thousand points and a few dozen for one glyph; a Unicode font written
// as PSF2 carries one for each of up to 65,536 glyphs. Readers refuse a table beyond these.
inline constexpr std::size_t MaxTableItemsPerGlyph = 256;
inline constexpr std::size_t MaxTableItems = 131072;

// One free-form property as a format holds it (a BDF property line: name and raw value text).
struct FontProperty
{
    std::string name;
    std::string value;

    friend bool operator==(const FontProperty &, const FontProperty &) = default;
};

// Why a property cannot be kept as it is, or nothing: its name must be an identifier (a letter
// or '_', then letters, digits and '_') other than the keywords around a property list, and its
// value holds no line break or other control character (a tab aside). Written, a value that is
// not an integer becomes a string in quotes.
// The readers and any edit of properties check it, so that no property can start a line of its
// own in a file it is written to.
std::optional<std::string> PropertyProblem(const FontProperty &property);

// What a PSF writer needs, beyond the glyphs and the table, to give back the file it read.
struct PsfSource
{
    int version = 2; // 1 or 2
    std::uint8_t psf1Mode = 0; // as read; the writer recomputes the glyph count and table bits
    std::uint32_t psf2Version = 0;
    std::uint32_t psf2Flags = 0; // as read; the writer recomputes the table bit
    std::vector<std::uint8_t> headerExtra; // PSF2 header bytes beyond the 32 it knows

    friend bool operator==(const PsfSource &, const PsfSource &) = default;
};

// What a BDF writer repeats when the cell is still the size it was read at: where the cell
// lies around the glyph origin, and the SIZE line.
struct BdfSource
{
    int width = 0; // the cell as read
    int height = 0;
    int xOffset = 0; // FONTBOUNDINGBOX offsets: the cell's lower left corner from the origin
    int yOffset = 0;
    int pointSize = 0;
    int xResolution = 0;
    int yResolution = 0;

    friend bool operator==(const BdfSource &, const BdfSource &) = default;
};

// A glyph's box as a format held it: its size, and its lower left corner from the glyph origin
// (x to the right, y up from the baseline).
struct GlyphBox
{
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;

    friend bool operator==(const GlyphBox &, const GlyphBox &) = default;
};

// What a glyph carries beyond its pixels and advance: its name, and the metrics its format gave
// it, which a writer repeats while the glyph's pixels and advance are as they were read.
struct GlyphInfo
{
    std::string name; // empty: a writer names the glyph by its code
    std::optional<GlyphBox> box; // BDF BBX
    std::optional<std::array<std::int32_t, 2>> scalableWidth; // BDF SWIDTH
    std::optional<std::array<std::int32_t, 2>> deviceWidth; // BDF DWIDTH
    // Of the glyph's bytes and advance when the metrics were read; 0 when there are none.
    std::uint64_t readFingerprint = 0;

    bool HasMetrics() const { return box || scalableWidth || deviceWidth; }
    friend bool operator==(const GlyphInfo &, const GlyphInfo &) = default;
};

// Where a font came from and the format-specific choices that writing it back should repeat.
struct SourceInfo
{
    std::string format; // id of the format it was read from, "" for a new font
    bool gzip = false; // the file was gzip-compressed
    std::optional<PsfSource> psf;
    std::optional<BdfSource> bdf;
    std::string fontName;
    std::vector<FontProperty> properties; // in file order
    std::vector<std::string> comments; // free text the file held (BDF COMMENT lines), in order
    // What the reader passed over in a damaged file, one sentence each; a write leaves it behind.
    std::vector<std::string> warnings;
    // Drawn from outlines at a pixel size: the file is no copy of the glyphs, so nothing is
    // written over it unasked. A write leaves it behind.
    bool drawn = false;

    friend bool operator==(const SourceInfo &, const SourceInfo &) = default;
};

// A monochrome bitmap font of any cell size from 1 x 1 to 64 x 64 and codes from 0 to 0x10FFFF.
//
// Every glyph is RowBytes(width) * height bytes, rows top to bottom, addressed by PixelAddressOf.
// Bits beyond the width in a row's last byte are kept as given (a 4 x 8 .vkf glyph may hold
// some) and never drawn. Glyphs are stored sparsely: only codes that have bytes take room, in
// one pool ordered by code. A stored glyph is "defined" (part of the font) or only holds bytes
// (a .vkf record cut short leaves such a glyph); codes without a glyph read as blank and
// undefined. Each glyph has an advance width from 1 to the cell width.
class BitmapFont
{
public:
    // 0 x 0: no font yet.
    BitmapFont() = default;
    // An empty font; width and height must satisfy IsValidSize.
    BitmapFont(int width, int height, CodeMeaning meaning = CodeMeaning::Windows1252);

    static constexpr bool IsValidSize(int width, int height)
    {
        return width >= 1 && width <= MaxCellSize && height >= 1 && height <= MaxCellSize;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool HasSize() const { return m_width > 0; }
    int RowBytes() const { return vesk::RowBytes(m_width); }
    int BytesPerChar() const { return m_bytesPerChar; }

    CodeMeaning Meaning() const { return m_meaning; }
    void SetMeaning(CodeMeaning meaning) { m_meaning = meaning; }

    // Glyphs ---------------------------------------------------------------------------------

    // Stored glyphs, defined or not, and the defined ones alone.
    std::size_t GlyphCount() const { return m_codes.size(); }
    std::size_t DefinedCount() const;
    // The stored codes in ascending order.
    std::span<const char32_t> Codes() const { return m_codes; }

    // Stored glyph number `index` in code order (below GlyphCount), for walking every glyph
    // without a search for each.
    struct GlyphView
    {
        char32_t code;
        int advance;
        bool defined;
        std::span<const std::uint8_t> bytes;
    };
    GlyphView GlyphAt(std::size_t index) const
    {
        return { m_codes[index], m_meta[index].advance, m_meta[index].defined,
            { BytesAt(index), static_cast<std::size_t>(m_bytesPerChar) } };
    }

    bool HasGlyph(char32_t code) const { return Find(code) >= 0; }
    bool IsDefined(char32_t code) const;
    // Makes the code part of the font; a code without bytes gets a blank glyph.
    void Define(char32_t code);
    // Takes the code out of the font but keeps its bytes, as a .vkf cut record does.
    void Undefine(char32_t code);
    // Forgets the glyph, bytes, flag and advance.
    void Remove(char32_t code);

    // The glyph's BytesPerChar bytes; empty for a code without a glyph.
    std::span<const std::uint8_t> GlyphBytes(char32_t code) const;
    // Stores bytes (a shorter span is padded with zeros, a longer one cut). A code without a
    // glyph gets one that is not defined; an existing glyph keeps its flag and advance.
    void SetGlyphBytes(char32_t code, std::span<const std::uint8_t> bytes);
    // Zeroes the glyph's bytes; the flag and advance stay.
    void ClearGlyph(char32_t code);
    // True when no byte of the glyph is non-zero (also for a code without a glyph).
    bool GlyphIsBlank(char32_t code) const;

    // Pixels outside the cell read as clear and are never written.
    bool PixelIsSet(char32_t code, int x, int y) const;
    // Sets or clears one pixel, storing a glyph (not defined) for a code that had none when a
    // pixel is set; returns whether a byte changed.
    bool WritePixel(char32_t code, int x, int y, bool set);

    // The glyph's advance width; the cell width for a code without a glyph.
    int Advance(char32_t code) const;
    // Clamped to 1..width. A code without a glyph gets a blank, undefined one.
    void SetAdvance(char32_t code, int advance);

    // Lowest and highest stored code, defined or not.
    std::optional<char32_t> FirstCode() const;
    std::optional<char32_t> LastCode() const;
    // The nearest defined code above or below `code` (never `code` itself).
    std::optional<char32_t> NextDefined(char32_t code) const;
    std::optional<char32_t> PreviousDefined(char32_t code) const;

    // Unicode table (for GlyphIndex fonts) -----------------------------------------------------

    // Whether the font carries a table at all; a table may hold no entry for some glyphs.
    bool HasUnicodeTable() const { return m_hasTable; }
    // Turning the table off forgets its entries.
    void SetHasUnicodeTable(bool has);
    // The glyph's entries in their order; empty when it has none.
    UnicodeEntries UnicodeEntriesOf(char32_t code) const;
    // Replaces the glyph's entries and turns the table on.
    void SetUnicodeEntries(char32_t code, std::span<const UnicodeEntry> entries);
    void SetUnicodeEntries(char32_t code, std::initializer_list<UnicodeEntry> entries)
    {
        SetUnicodeEntries(code, std::span<const UnicodeEntry>(entries.begin(), entries.size()));
    }
    // Adds one entry after the glyph's others and turns the table on; cheap for a code at or
    // above every code with entries, as readers give them.
    void AppendUnicodeEntry(char32_t code, std::span<const char32_t> points, bool sequence);
    // Codes that have at least one entry, ascending.
    std::span<const char32_t> UnicodeTableCodes() const { return m_tableCodes; }
    // Calls f(UnicodeEntryView) for each entry of the code UnicodeTableCodes()[row], in order.
    template <class F> void ForEachUnicodeEntry(std::size_t row, F &&f) const
    {
        for (std::size_t e = row == 0 ? 0 : m_tableEnds[row - 1]; e < m_tableEnds[row]; ++e) {
            const std::size_t from = e == 0 ? 0 : m_entryEnds[e - 1].end;
            f(UnicodeEntryView{
                std::span<const char32_t>(m_points).subspan(from, m_entryEnds[e].end - from),
                m_entryEnds[e].sequence });
        }
    }
    // Points and entries in the whole table.
    std::size_t UnicodeTablePointCount() const { return m_points.size(); }
    std::size_t UnicodeTableEntryCount() const { return m_entryEnds.size(); }
    // The whole table by code, built on each call: for callers that walk it once.
    std::map<char32_t, UnicodeEntries> UnicodeTable() const;

    // Metrics and names -----------------------------------------------------------------------

    // Rows above the baseline; the descent is the rest of the cell. A font read from a format
    // without metrics has an eighth of its height (rounded up) below the baseline.
    int Ascent() const;
    int Descent() const { return m_height - Ascent(); }
    // Clamped to 0..height.
    void SetAscent(int ascent);
    // Back to the default baseline, as a font read without metrics has it.
    void UseDefaultAscent() { m_ascent.reset(); }
    // The font says where its baseline is, rather than taking the default.
    bool HasOwnAscent() const { return m_ascent.has_value(); }

    // The glyph's name and metrics as read; null when it has none.
    const GlyphInfo *InfoOf(char32_t code) const;
    // Replaces them; an empty info forgets them. A code without a glyph gets no info.
    void SetInfo(char32_t code, GlyphInfo info);
    // The glyph's name, empty when it has none.
    std::string_view GlyphNameOf(char32_t code) const;
    void SetGlyphName(char32_t code, std::string name);
    // The glyph's bytes and advance, as a number that changes when they do.
    std::uint64_t Fingerprint(char32_t code) const;
    // The glyph has metrics read with it, and its pixels and advance are as they were then.
    bool KeepsReadMetrics(char32_t code) const;
    // The same for a glyph and its info in hand, without a search.
    static bool MetricsAsRead(const GlyphInfo &info, const GlyphView &glyph);
    // Glyphs that have names or metrics, by ascending code.
    struct CodedInfo
    {
        char32_t code;
        GlyphInfo info;

        friend bool operator==(const CodedInfo &, const CodedInfo &) = default;
    };
    std::span<const CodedInfo> Infos() const { return m_info; }
    // Marks every glyph's metrics as those of its pixels and advance now: for readers, once
    // their glyphs are loaded.
    void StampReadMetrics();
    // Glyphs stored at FirstWithoutCode and above.
    std::size_t WithoutCodeCount() const;

    SourceInfo &Source() { return m_source; }
    const SourceInfo &Source() const { return m_source; }

    // Bytes the glyph storage holds on to (capacity of its arrays), for the memory benchmark.
    std::size_t StorageBytes() const;

    friend bool operator==(const BitmapFont &, const BitmapFont &) = default;

private:
    friend class GlyphLoader;
    friend class UnicodeTableLoader;

    struct GlyphMeta
    {
        std::uint8_t advance;
        bool defined;

        friend bool operator==(const GlyphMeta &, const GlyphMeta &) = default;
    };

    // Index of the code in m_codes, or -1.
    std::ptrdiff_t Find(char32_t code) const;
    // Index of the code's glyph, inserting a blank, undefined one when there is none.
    std::size_t FindOrInsert(char32_t code);
    std::uint8_t *BytesAt(std::size_t index)
    {
        return m_pool.data() + index * static_cast<std::size_t>(m_bytesPerChar);
    }
    const std::uint8_t *BytesAt(std::size_t index) const
    {
        return m_pool.data() + index * static_cast<std::size_t>(m_bytesPerChar);
    }

    int m_width = 0;
    int m_height = 0;
    int m_bytesPerChar = 0;
    CodeMeaning m_meaning = CodeMeaning::Windows1252;
    // Parallel arrays: glyph i has code m_codes[i], m_meta[i] and pool bytes from i*BytesPerChar.
    std::vector<char32_t> m_codes;
    std::vector<GlyphMeta> m_meta;
    std::vector<std::uint8_t> m_pool;
    // The table in flat arrays, so that reading one costs no allocation per entry: code
    // m_tableCodes[i] owns entries m_tableEnds[i - 1] (0 for the first) to m_tableEnds[i], and
    // entry e owns points m_entryEnds[e - 1].end to m_entryEnds[e].end.
    struct EntryEnd
    {
        std::uint32_t end;
        bool sequence;

        friend bool operator==(const EntryEnd &, const EntryEnd &) = default;
    };
    bool m_hasTable = false;
    std::vector<char32_t> m_tableCodes;
    std::vector<std::uint32_t> m_tableEnds;
    std::vector<EntryEnd> m_entryEnds;
    std::vector<char32_t> m_points;
    SourceInfo m_source;
    std::optional<int> m_ascent;
    // Sparse, by code: a font without names or metrics spends nothing per glyph on them.
    std::vector<CodedInfo> m_info;
};

// Fonts whose codes are Windows-1252 (every .vkf font, and New) keep the first release's rules:
// character 0 is never edited, and making a character current adds it to the font. In every
// other font glyph 0 is a glyph like any other, and a code becomes part of the font when its
// glyph is edited.
inline bool KeepsVkfRules(const BitmapFont &font)
{
    return font.Meaning() == CodeMeaning::Windows1252;
}

// Bulk loading for readers: glyphs are appended as they come and put in code order once at the
// end (in Finish or the destructor), so loading costs n log n at worst, and n for input that is
// already in order. A code added twice keeps the later glyph. The font must not be used through
// other calls until the loader has finished.
class GlyphLoader
{
public:
    explicit GlyphLoader(BitmapFont &font, std::size_t expectedGlyphs = 0);
    GlyphLoader(const GlyphLoader &) = delete;
    GlyphLoader &operator=(const GlyphLoader &) = delete;
    ~GlyphLoader() { Finish(); }

    // Bytes as for SetGlyphBytes; advance is clamped to 1..width.
    void Add(char32_t code, std::span<const std::uint8_t> bytes, int advance, bool defined);
    // Glyphs of consecutive codes from `first`, one after another in `bytes` (BytesPerChar each,
    // a short last one padded), all with the same advance and flag.
    void AddRun(char32_t first, std::span<const std::uint8_t> bytes, int advance, bool defined);
    // The name and metrics of a glyph added; taken in any order, once a code.
    void AddInfo(char32_t code, GlyphInfo info);
    // Many at once, without a copy: a reader with a name for every glyph.
    void AddInfos(std::vector<BitmapFont::CodedInfo> infos);
    void Finish();

private:
    BitmapFont &m_font;
    bool m_inOrder = true;
    bool m_infoInOrder = true;
    bool m_finished = false;
};

// Bulk loading of a Unicode table for readers, point by point without a copy per entry: each
// glyph's entries come together, glyphs in ascending code above every code that has entries.
class UnicodeTableLoader
{
public:
    // Turns the table on and makes room for `glyphs` glyphs, `mostItems` points and as many
    // entries, written through plain cursors: a table's units are most of what reading a console
    // font costs. The caller adds no more than that; what is left unused is given back when the
    // loader ends.
    UnicodeTableLoader(BitmapFont &font, std::size_t glyphs, std::size_t mostItems);
    ~UnicodeTableLoader();
    UnicodeTableLoader(const UnicodeTableLoader &) = delete;
    UnicodeTableLoader &operator=(const UnicodeTableLoader &) = delete;

    void StartGlyph(char32_t code)
    {
        m_code = code;
        m_glyphFirstEntry = m_entry;
    }
    void AddPoint(char32_t point)
    {
        assert(m_point < m_mostPoints);
        m_points[m_point++] = point;
    }
    // Ends the entry made of the points added since the last entry ended.
    void EndEntry(bool sequence)
    {
        assert(m_entry < m_mostEntries);
        m_entries[m_entry++] = { static_cast<std::uint32_t>(m_point), sequence };
    }
    // Entries of one point each.
    void AddSingles(std::span<const char32_t> points)
    {
        assert(m_point + points.size() <= m_mostPoints && m_entry + points.size() <= m_mostEntries);
        for (const char32_t point : points) {
            m_points[m_point++] = point;
            m_entries[m_entry++] = { static_cast<std::uint32_t>(m_point), false };
        }
    }
    // A glyph with no entry is left out of the table, as AppendUnicodeEntry would.
    void EndGlyph()
    {
        if (m_entry == m_glyphFirstEntry)
            return;
        assert(m_glyph < m_mostGlyphs);
        m_codes[m_glyph] = m_code;
        m_glyphEnds[m_glyph++] = static_cast<std::uint32_t>(m_entry);
    }

private:
    BitmapFont &m_font;
    char32_t *m_points = nullptr;
    BitmapFont::EntryEnd *m_entries = nullptr;
    std::size_t m_point = 0, m_entry = 0;
    std::size_t m_mostPoints = 0, m_mostEntries = 0;
    char32_t *m_codes = nullptr;
    std::uint32_t *m_glyphEnds = nullptr;
    std::size_t m_glyph = 0, m_mostGlyphs = 0;
    char32_t m_code = 0;
    std::size_t m_glyphFirstEntry = 0;
};

} // namespace vesk
