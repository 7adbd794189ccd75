/*
 * Stores a bitmap font as parallel arrays sorted by code: the codes, their metadata and a pool
 * with a fixed number of bytes a glyph. Edits find their glyph through Find and add one through
 * FindOrInsert, which keeps the arrays in step. Glyph infos sit in a separate sorted list, the
 * Unicode table in flat arrays linked by end offsets. The two loaders append to this storage in
 * bulk: GlyphLoader may leave it unsorted until Finish, and UnicodeTableLoader leaves it oversized
 * until destroyed, so lookups have to wait for that.
 */
#include "bitmapfont.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string_view>

namespace vesk {

namespace {

// The upper bound is at least 1 because std::clamp needs its bounds in order; an advance is thus
// at least 1 too.
std::uint8_t ClampAdvance(int advance, int width)
{
    return static_cast<std::uint8_t>(std::clamp(advance, 1, std::max(width, 1)));
}

// Explicit ranges, so the locale has no say and bytes from 0x80 up are not letters.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A name as a message can show it: control characters as '?'.
std::string Shown(std::string_view text)
{
    std::string shown(text);
    for (char &c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return shown;
}

} // namespace

// Returns the first problem found, or nothing. The name is checked first: once it is an identifier
// it holds no control characters, so the later messages can quote it without Shown.
std::optional<std::string> PropertyProblem(const FontProperty &property)
{
    const std::string_view name = property.name;
    // An empty name fails before name[0] is read. "2X" fails as well, since a digit may only
    // follow the first character.
    const bool identifier = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == '_')
        && std::all_of(name.begin(), name.end(),
            [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
    if (!identifier)
        return "property name " + Shown(name) + " is not an identifier of letters, digits and _";
    if (name == "COMMENT" || name == "STARTPROPERTIES" || name == "ENDPROPERTIES")
        return "property name " + property.name + " is a keyword";
    // Tab is the one character below 0x20 let through. The cast keeps bytes from 0x80 up from
    // comparing as negative where char is signed.
    const bool control = std::any_of(property.value.begin(), property.value.end(),
        [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; });
    if (control)
        return "the value of " + property.name + " holds a line break or another control character";
    return std::nullopt;
}

BitmapFont::BitmapFont(int width, int height, CodeMeaning meaning)
    : m_meaning(meaning)
{
    if (!IsValidSize(width, height))
        throw std::invalid_argument("font cell size out of range");
    m_width = width;
    m_height = height;
    m_bytesPerChar = GlyphByteCount(width, height);
}

// Counts flags, not codes, since a stored glyph can be undefined.
std::size_t BitmapFont::DefinedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_meta.begin(), m_meta.end(), [](const GlyphMeta &m) { return m.defined; }));
}

// Returns the index shared by m_codes and m_meta, which times m_bytesPerChar is the glyph's offset
// in the pool, or -1 when the code is not stored.
std::ptrdiff_t BitmapFont::Find(char32_t code) const
{
    // Codes are kept sorted and unique, so a font whose glyphs run from code 0 (every console
    // font, and every page the picker draws of one) finds a code at its own index.
    if (code < m_codes.size() && m_codes[code] == code)
        return static_cast<std::ptrdiff_t>(code);
    const auto it = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    if (it == m_codes.end() || *it != code)
        return -1;
    return it - m_codes.begin();
}

// A missing code gets an undefined, blank glyph of full advance. The insertion shifts the glyphs
// after it and may reallocate, so indexes and byte pointers taken earlier can be stale afterwards.
std::size_t BitmapFont::FindOrInsert(char32_t code)
{
    const auto it = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    const auto index = static_cast<std::size_t>(it - m_codes.begin());
    if (it != m_codes.end() && *it == code)
        return index;
    // With 16 bytes a glyph and codes 0, 1 and 5 stored, adding 3 gives index 2 and opens 16 zero
    // bytes at pool offset 32.
    const auto bpc = static_cast<std::size_t>(m_bytesPerChar);
    m_codes.insert(it, code);
    m_meta.insert(m_meta.begin() + static_cast<std::ptrdiff_t>(index),
        GlyphMeta{ ClampAdvance(m_width, m_width), false });
    m_pool.insert(m_pool.begin() + static_cast<std::ptrdiff_t>(index * bpc), bpc, 0);
    return index;
}

bool BitmapFont::IsDefined(char32_t code) const
{
    const auto i = Find(code);
    return i >= 0 && m_meta[static_cast<std::size_t>(i)].defined;
}

void BitmapFont::Define(char32_t code)
{
    if (!HasSize() || code > LastStorableCode)
        return;
    m_meta[FindOrInsert(code)].defined = true;
}

// Only the flag drops: pixels, advance and info stay, so Define brings the glyph back as it was.
// Remove is what frees the storage.
void BitmapFont::Undefine(char32_t code)
{
    const auto i = Find(code);
    if (i >= 0)
        m_meta[static_cast<std::size_t>(i)].defined = false;
}

void BitmapFont::Remove(char32_t code)
{
    const auto i = Find(code);
    if (i < 0)
        return;
    const auto bpc = static_cast<std::ptrdiff_t>(m_bytesPerChar);
    m_codes.erase(m_codes.begin() + i);
    m_meta.erase(m_meta.begin() + i);
    m_pool.erase(m_pool.begin() + i * bpc, m_pool.begin() + (i + 1) * bpc);
    // An empty info makes SetInfo erase the record, which it does whether or not the glyph is
    // still stored.
    SetInfo(code, {});
}

// The span looks into the pool, so adding or removing a glyph invalidates it. A stored but
// undefined glyph still gives its bytes; a missing one gives an empty span.
std::span<const std::uint8_t> BitmapFont::GlyphBytes(char32_t code) const
{
    const auto i = Find(code);
    if (i < 0)
        return {};
    return { BytesAt(static_cast<std::size_t>(i)), static_cast<std::size_t>(m_bytesPerChar) };
}

// Surplus bytes are cut and missing ones become 0. The defined flag is not touched, so a glyph
// first stored here stays undefined until Define.
void BitmapFont::SetGlyphBytes(char32_t code, std::span<const std::uint8_t> bytes)
{
    if (!HasSize() || code > LastStorableCode)
        return;
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(m_bytesPerChar));
    if (const auto i = Find(code); i >= 0) {
        // Nothing moves the pool, so even another glyph's bytes can go straight in.
        std::uint8_t *to = BytesAt(static_cast<std::size_t>(i));
        // The source may overlap the target, as when a glyph is given its own bytes, hence
        // memmove. An empty span's pointer may be null and must not reach it.
        if (n > 0)
            std::memmove(to, bytes.data(), n);
        std::memset(to + n, 0, static_cast<std::size_t>(m_bytesPerChar) - n);
        return;
    }
    // Copied first: the bytes may be another glyph's, which the insertion moves.
    std::array<std::uint8_t, MaxGlyphBytes> copy{};
    if (n > 0)
        std::memcpy(copy.data(), bytes.data(), n);
    // The address is taken after FindOrInsert has moved the pool. As copy starts out zeroed,
    // copying the full glyph size also pads short input.
    std::memcpy(BytesAt(FindOrInsert(code)), copy.data(), static_cast<std::size_t>(m_bytesPerChar));
}

void BitmapFont::ClearGlyph(char32_t code)
{
    const auto i = Find(code);
    if (i >= 0)
        std::memset(
            BytesAt(static_cast<std::size_t>(i)), 0, static_cast<std::size_t>(m_bytesPerChar));
}

// A code that is not stored counts as blank, since all_of is true for an empty span.
bool BitmapFont::GlyphIsBlank(char32_t code) const
{
    const auto bytes = GlyphBytes(code);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool BitmapFont::PixelIsSet(char32_t code, int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const auto i = Find(code);
    if (i < 0)
        return false;
    const PixelAddress a = PixelAddressOf(m_width, x, y);
    return (BytesAt(static_cast<std::size_t>(i))[a.byteIndex] & a.mask) != 0;
}

// Returns true only when a pixel really changed. Like SetGlyphBytes, it leaves the defined flag
// alone.
bool BitmapFont::WritePixel(char32_t code, int x, int y, bool set)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || code > LastStorableCode)
        return false;
    auto i = Find(code);
    if (i < 0) {
        // Clearing a pixel of a missing glyph changes nothing, so no storage is made for it.
        if (!set)
            return false;
        i = static_cast<std::ptrdiff_t>(FindOrInsert(code));
    }
    const PixelAddress a = PixelAddressOf(m_width, x, y);
    std::uint8_t &b = BytesAt(static_cast<std::size_t>(i))[a.byteIndex];
    const std::uint8_t next = set ? (b | a.mask) : (b & static_cast<std::uint8_t>(~a.mask));
    if (next == b)
        return false;
    b = next;
    return true;
}

// A missing glyph reports the full width, the same advance FindOrInsert gives a new one, so
// storing a glyph does not alter its advance.
int BitmapFont::Advance(char32_t code) const
{
    const auto i = Find(code);
    return i < 0 ? m_width : m_meta[static_cast<std::size_t>(i)].advance;
}

void BitmapFont::SetAdvance(char32_t code, int advance)
{
    if (!HasSize() || code > LastStorableCode)
        return;
    m_meta[FindOrInsert(code)].advance = ClampAdvance(advance, m_width);
}

// The first stored code, defined or not; NextDefined and PreviousDefined are the ones that look at
// the flag.
std::optional<char32_t> BitmapFont::FirstCode() const
{
    if (m_codes.empty())
        return std::nullopt;
    return m_codes.front();
}

std::optional<char32_t> BitmapFont::LastCode() const
{
    if (m_codes.empty())
        return std::nullopt;
    return m_codes.back();
}

std::optional<char32_t> BitmapFont::NextDefined(char32_t code) const
{
    // The search starts past the code itself, which need not be stored.
    auto i = static_cast<std::size_t>(
        std::upper_bound(m_codes.begin(), m_codes.end(), code) - m_codes.begin());
    for (; i < m_codes.size(); ++i) {
        if (m_meta[i].defined)
            return m_codes[i];
    }
    return std::nullopt;
}

std::optional<char32_t> BitmapFont::PreviousDefined(char32_t code) const
{
    // This is the first index not below the code, so stepping down before reading starts strictly
    // below it. Testing i > 0 first keeps the unsigned index from wrapping.
    auto i = static_cast<std::size_t>(
        std::lower_bound(m_codes.begin(), m_codes.end(), code) - m_codes.begin());
    while (i > 0) {
        --i;
        if (m_meta[i].defined)
            return m_codes[i];
    }
    return std::nullopt;
}

// Turning the table off discards its entries; turning it on keeps those already there.
void BitmapFont::SetHasUnicodeTable(bool has)
{
    m_hasTable = has;
    if (!has) {
        m_tableCodes.clear();
        m_tableEnds.clear();
        m_entryEnds.clear();
        m_points.clear();
    }
}

UnicodeEntries BitmapFont::UnicodeEntriesOf(char32_t code) const
{
    UnicodeEntries entries;
    const auto it = std::lower_bound(m_tableCodes.begin(), m_tableCodes.end(), code);
    if (it == m_tableCodes.end() || *it != code)
        return entries;
    ForEachUnicodeEntry(
        static_cast<std::size_t>(it - m_tableCodes.begin()), [&](const UnicodeEntryView &e) {
            entries.push_back({ std::u32string(e.points.begin(), e.points.end()), e.sequence });
        });
    return entries;
}

std::map<char32_t, UnicodeEntries> BitmapFont::UnicodeTable() const
{
    std::map<char32_t, UnicodeEntries> table;
    // The codes ascend, so each insertion belongs at the hinted end.
    for (const char32_t code : m_tableCodes)
        table.emplace_hint(table.end(), code, UnicodeEntriesOf(code));
    return table;
}

// Codes arriving in ascending order only add to the ends of the arrays. A code below the last one
// has the table rebuilt by SetUnicodeEntries, which calls back here in ascending order and so does
// not take that path again.
void BitmapFont::AppendUnicodeEntry(char32_t code, std::span<const char32_t> points, bool sequence)
{
    m_hasTable = true;
    if (!m_tableCodes.empty() && code < m_tableCodes.back()) {
        UnicodeEntries entries = UnicodeEntriesOf(code);
        entries.push_back({ std::u32string(points.begin(), points.end()), sequence });
        SetUnicodeEntries(code, entries);
        return;
    }
    if (m_tableCodes.empty() || code != m_tableCodes.back()) {
        m_tableCodes.push_back(code);
        // Each code stores where its entries end in m_entryEnds, and each entry where its points
        // end in m_points. A new code starts with no entries and the increment below counts the
        // first. Two one-point entries for code 65 and one for 66 give table ends 2, 3 and entry
        // ends 1, 2, 3.
        m_tableEnds.push_back(static_cast<std::uint32_t>(m_entryEnds.size()));
    }
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_entryEnds.push_back({ static_cast<std::uint32_t>(m_points.size()), sequence });
    ++m_tableEnds.back();
}

// Replaces the code's whole list. An empty list takes the code out of the table, as the last loop
// then appends nothing for it.
void BitmapFont::SetUnicodeEntries(char32_t code, std::span<const UnicodeEntry> entries)
{
    // Rebuilt whole: edits of the table are rare, and this keeps it in one simple form.
    std::vector<std::pair<char32_t, UnicodeEntries>> table;
    bool placed = false;
    for (const char32_t c : m_tableCodes) {
        // With codes 1, 3, 5 stored and code 3 given, the new list goes in on reaching 3 and the
        // old list of 3 is skipped.
        if (!placed && c >= code) {
            table.emplace_back(code, UnicodeEntries(entries.begin(), entries.end()));
            placed = true;
        }
        if (c != code)
            table.emplace_back(c, UnicodeEntriesOf(c));
    }
    if (!placed)
        table.emplace_back(code, UnicodeEntries(entries.begin(), entries.end()));
    // Clearing also drops the flag, so it is set again by hand: a rebuilt table without entries
    // would otherwise count as no table.
    SetHasUnicodeTable(false);
    m_hasTable = true;
    for (const auto &[c, list] : table) {
        for (const UnicodeEntry &e : list)
            AppendUnicodeEntry(c, e.points, e.sequence);
    }
}

// Without a set ascent, an eighth of the height, rounded up, is left below: height 16 gives 16 -
// 23 / 8 = 14.
int BitmapFont::Ascent() const { return m_ascent.value_or(m_height - (m_height + 7) / 8); }

void BitmapFont::SetAscent(int ascent) { m_ascent = std::clamp(ascent, 0, m_height); }

namespace {

auto InfoLess = [](const BitmapFont::CodedInfo &i, char32_t code) { return i.code < code; };

} // namespace

// The pointer looks into m_info and holds only until that list changes; null means no record.
const GlyphInfo *BitmapFont::InfoOf(char32_t code) const
{
    const auto it = std::lower_bound(m_info.begin(), m_info.end(), code, InfoLess);
    return it != m_info.end() && it->code == code ? &it->info : nullptr;
}

// Keeps the list sorted and sparse: an info equal to the default erases the record, and a new one
// for a code without a glyph is dropped.
void BitmapFont::SetInfo(char32_t code, GlyphInfo info)
{
    const auto it = std::lower_bound(m_info.begin(), m_info.end(), code, InfoLess);
    const bool found = it != m_info.end() && it->code == code;
    if (info == GlyphInfo{}) {
        if (found)
            m_info.erase(it);
    } else if (found) {
        it->info = std::move(info);
    } else if (HasGlyph(code)) {
        m_info.insert(it, { code, std::move(info) });
    }
}

std::string_view BitmapFont::GlyphNameOf(char32_t code) const
{
    const GlyphInfo *info = InfoOf(code);
    return info ? std::string_view(info->name) : std::string_view();
}

void BitmapFont::SetGlyphName(char32_t code, std::string name)
{
    // Edits a copy, since SetInfo may erase or move the record InfoOf points to. The other fields
    // carry over.
    GlyphInfo info = InfoOf(code) ? *InfoOf(code) : GlyphInfo{};
    info.name = std::move(name);
    SetInfo(code, std::move(info));
}

namespace {

// FNV-1a over the advance and the bytes, eight at a time (a reader stamps every glyph); never
// 0, which stands for "no metrics".
std::uint64_t FingerprintOf(int advance, std::span<const std::uint8_t> bytes)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ULL; };
    mix(static_cast<std::uint64_t>(advance));
    std::size_t i = 0;
    // A glyph of 20 bytes is mixed as two words and four single bytes. The copy allows for any
    // alignment, and the word takes the machine's byte order, so values compare only between
    // machines of the same order.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        mix(word);
    }
    for (; i < bytes.size(); ++i)
        mix(bytes[i]);
    return h == 0 ? 1 : h;
}

} // namespace

std::uint64_t BitmapFont::Fingerprint(char32_t code) const
{
    return FingerprintOf(Advance(code), GlyphBytes(code));
}

// True while advance and pixels hash as they did when stamped. An edit makes it false, and undoing
// that edit makes it true again.
bool BitmapFont::KeepsReadMetrics(char32_t code) const
{
    const GlyphInfo *info = InfoOf(code);
    return info && info->HasMetrics() && info->readFingerprint == Fingerprint(code);
}

bool BitmapFont::MetricsAsRead(const GlyphInfo &info, const GlyphView &glyph)
{
    return info.HasMetrics() && info.readFingerprint == FingerprintOf(glyph.advance, glyph.bytes);
}

void BitmapFont::StampReadMetrics()
{
    // Both lists ascend by code: one walk, no search for each glyph.
    std::size_t g = 0;
    // Needs both lists sorted, so it belongs after GlyphLoader::Finish; g only moves forward.
    for (CodedInfo &i : m_info) {
        while (g < m_codes.size() && m_codes[g] < i.code)
            ++g;
        // The test for the end comes before m_codes[g] is read.
        if (!i.info.HasMetrics() || g == m_codes.size() || m_codes[g] != i.code)
            continue;
        const GlyphView view = GlyphAt(g);
        i.info.readFingerprint = FingerprintOf(view.advance, view.bytes);
    }
}

std::size_t BitmapFont::WithoutCodeCount() const
{
    return static_cast<std::size_t>(
        m_codes.end() - std::lower_bound(m_codes.begin(), m_codes.end(), FirstWithoutCode));
}

std::size_t BitmapFont::StorageBytes() const
{
    // Capacities, not sizes, so reserved room counts. Memory the infos own themselves, such as a
    // long name's text, is not included.
    return m_codes.capacity() * sizeof(char32_t) + m_meta.capacity() * sizeof(GlyphMeta)
        + m_pool.capacity() + m_tableCodes.capacity() * sizeof(char32_t)
        + m_tableEnds.capacity() * sizeof(std::uint32_t) + m_entryEnds.capacity() * sizeof(EntryEnd)
        + m_points.capacity() * sizeof(char32_t) + m_info.capacity() * sizeof(CodedInfo);
}

// Grows the arrays to the most that may be needed and starts its positions at their old ends,
// after what the table already holds. The raw pointers are taken after the resizing and hold only
// while nothing else resizes these arrays.
UnicodeTableLoader::UnicodeTableLoader(BitmapFont &font, std::size_t glyphs, std::size_t mostItems)
    : m_font(font)
    , m_point(font.m_points.size())
    , m_entry(font.m_entryEnds.size())
    , m_mostPoints(font.m_points.size() + mostItems)
    , m_mostEntries(font.m_entryEnds.size() + mostItems)
    , m_glyph(font.m_tableCodes.size())
    , m_mostGlyphs(font.m_tableCodes.size() + glyphs)
    , m_glyphFirstEntry(m_entry)
{
    font.m_hasTable = true;
    font.m_tableCodes.resize(m_mostGlyphs);
    font.m_tableEnds.resize(m_mostGlyphs);
    font.m_points.resize(m_mostPoints);
    font.m_entryEnds.resize(m_mostEntries);
    m_codes = font.m_tableCodes.data();
    m_glyphEnds = font.m_tableEnds.data();
    m_points = font.m_points.data();
    m_entries = font.m_entryEnds.data();
}

UnicodeTableLoader::~UnicodeTableLoader()
{
    // Cuts the arrays back to the positions reached, dropping the unfilled tail.
    m_font.m_tableCodes.resize(m_glyph);
    m_font.m_tableEnds.resize(m_glyph);
    m_font.m_points.resize(m_point);
    m_font.m_entryEnds.resize(m_entry);
    // Room made for a table far larger than the one read is given back.
    if (m_point < m_font.m_points.capacity() / 2)
        m_font.m_points.shrink_to_fit();
    if (m_entry < m_font.m_entryEnds.capacity() / 2)
        m_font.m_entryEnds.shrink_to_fit();
}

// The expected count only reserves room; more glyphs may follow at the cost of reallocation.
GlyphLoader::GlyphLoader(BitmapFont &font, std::size_t expectedGlyphs)
    : m_font(font)
{
    const std::size_t n = font.m_codes.size() + expectedGlyphs;
    font.m_codes.reserve(n);
    font.m_meta.reserve(n);
    font.m_pool.reserve(n * static_cast<std::size_t>(font.m_bytesPerChar));
}

// Appends without a search, padding short bytes with 0 and cutting long ones. Order and duplicates
// are left for Finish.
void GlyphLoader::Add(char32_t code, std::span<const std::uint8_t> bytes, int advance, bool defined)
{
    BitmapFont &f = m_font;
    if (!f.HasSize() || code > LastStorableCode)
        return;
    // An equal code counts as out of order too, because Finish must then drop the duplicate.
    if (!f.m_codes.empty() && code <= f.m_codes.back())
        m_inOrder = false;
    m_finished = false;
    const auto bpc = static_cast<std::size_t>(f.m_bytesPerChar);
    const std::size_t n = std::min(bytes.size(), bpc);
    f.m_codes.push_back(code);
    f.m_meta.push_back({ ClampAdvance(advance, f.m_width), defined });
    f.m_pool.insert(f.m_pool.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    f.m_pool.insert(f.m_pool.end(), bpc - n, 0);
}

void GlyphLoader::AddRun(
    char32_t first, std::span<const std::uint8_t> bytes, int advance, bool defined)
{
    BitmapFont &f = m_font;
    const auto bpc = static_cast<std::size_t>(f.m_bytesPerChar);
    if (!f.HasSize() || first > LastStorableCode || bytes.empty())
        return;
    // The glyph count rounds up and stops at the last storable code. With 16 bytes a glyph, 40
    // bytes make 55 / 16 = 3 glyphs, the last padded with 48 - 40 = 8 zeros.
    const std::size_t count = std::min<std::size_t>(
        (bytes.size() + bpc - 1) / bpc, std::size_t{ LastStorableCode - first } + 1);
    // Codes within the run ascend by one, so checking the first is enough.
    if (!f.m_codes.empty() && first <= f.m_codes.back())
        m_inOrder = false;
    m_finished = false;
    for (std::size_t i = 0; i < count; ++i)
        f.m_codes.push_back(first + static_cast<char32_t>(i));
    f.m_meta.insert(f.m_meta.end(), count, { ClampAdvance(advance, f.m_width), defined });
    const std::size_t n = std::min(bytes.size(), count * bpc);
    f.m_pool.insert(f.m_pool.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    f.m_pool.insert(f.m_pool.end(), count * bpc - n, 0);
}

void GlyphLoader::AddInfo(char32_t code, GlyphInfo info)
{
    auto &infos = m_font.m_info;
    // Readers that name their glyphs name most of them.
    if (infos.capacity() == 0)
        infos.reserve(m_font.m_codes.capacity());
    if (!infos.empty() && code <= infos.back().code)
        m_infoInOrder = false;
    infos.push_back({ code, std::move(info) });
}

void GlyphLoader::AddInfos(std::vector<BitmapFont::CodedInfo> infos)
{
    if (!m_font.m_info.empty()) {
        for (BitmapFont::CodedInfo &i : infos)
            AddInfo(i.code, std::move(i.info));
        return;
    }
    // With no infos in the font yet, the list is taken over whole, so the flag describes this list
    // alone.
    m_infoInOrder = std::is_sorted(
        infos.begin(), infos.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    m_font.m_info = std::move(infos);
}

// Restores the ascending order that the binary searches rely on. When everything came in order it
// only tests the flags.
void GlyphLoader::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_infoInOrder) {
        std::stable_sort(m_font.m_info.begin(), m_font.m_info.end(),
            [](const auto &a, const auto &b) { return a.code < b.code; });
        m_infoInOrder = true;
    }
    if (m_inOrder)
        return;
    BitmapFont &f = m_font;
    const std::size_t count = f.m_codes.size();
    // Sorts indexes rather than three arrays, then copies each glyph's code, metadata and bytes
    // once in the sorted order.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{ 0 });
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return f.m_codes[a] < f.m_codes[b]; });
    const auto bpc = static_cast<std::size_t>(f.m_bytesPerChar);
    std::vector<char32_t> codes;
    std::vector<BitmapFont::GlyphMeta> meta;
    std::vector<std::uint8_t> pool;
    codes.reserve(count);
    meta.reserve(count);
    pool.reserve(count * bpc);
    for (std::size_t k = 0; k < count; ++k) {
        // Codes 5, 3, 5 give the order 1, 0, 2. Index 0 is skipped because index 2 has the same
        // code, which leaves 3 and the later 5.
        const std::size_t i = order[k];
        // Of equal codes the stable sort keeps the later one last: it wins.
        if (k + 1 < count && f.m_codes[order[k + 1]] == f.m_codes[i])
            continue;
        codes.push_back(f.m_codes[i]);
        meta.push_back(f.m_meta[i]);
        pool.insert(pool.end(), f.BytesAt(i), f.BytesAt(i) + bpc);
    }
    f.m_codes = std::move(codes);
    f.m_meta = std::move(meta);
    f.m_pool = std::move(pool);
    // The codes now ascend without duplicates, so a later Add can again be judged against the last
    // code alone.
    m_inOrder = true;
}

} // namespace vesk
