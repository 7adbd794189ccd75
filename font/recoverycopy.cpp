/*
 * Turns a font and its file name into one checksummed run of bytes, and rebuilds them from such
 * bytes. EncodeRecoveryCopy appends through a Writer, and DecodeRecoveryCopy checks the frame
 * before a Reader walks the payload. The write and read helpers must name the same fields in the
 * same order, since the bytes carry no tags. The Reader keeps one failure flag that is never
 * cleared, so the read helpers can go on after a bad value and let their caller test it. A change
 * of layout needs a new version and a branch for the old ones.
 */
#include "recoverycopy.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vesk {

namespace {

constexpr std::string_view Magic = "VESKRCVR";
// 8 bytes of magic, 4 of version and 8 of payload size: 20 bytes, so the size field starts at
// offset 12.
constexpr std::size_t HeaderSize = Magic.size() + 4 + 8;
constexpr std::size_t ChecksumSize = 4;

std::uint32_t Checksum(std::span<const std::uint8_t> bytes)
{
    // crc32_z takes a size_t length, where crc32 takes a uInt that a long buffer could overflow.
    return static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// Appends values to one growing buffer, low byte first whatever the machine's byte order. Nothing
// is validated here; the limits are enforced on reading.
class Writer
{
public:
    void U8(std::uint8_t v) { m_out.push_back(v); }
    void Flag(bool v) { U8(v ? 1 : 0); }
    void U32(std::uint32_t v) { Little<4>(v); }
    void U64(std::uint64_t v) { Little<8>(v); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Raw(std::span<const std::uint8_t> bytes)
    {
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }
    void Str(std::string_view s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
    }
    // The live buffer, not a copy: the encoder also inserts, resizes and patches through it
    // between calls to the writer.
    std::vector<std::uint8_t> &Out() { return m_out; }

private:
    template <int N> void Little(std::uint64_t v)
    {
        std::array<std::uint8_t, N> bytes;
        // Byte i holds bits 8i to 8i+7, so 0x01020304 with N = 4 goes out as 04 03 02 01.
        for (int i = 0; i < N; ++i)
            bytes[std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }

    std::vector<std::uint8_t> m_out;
};

// Reads from a span; any read past its end fails, and so does everything after it.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_bytes.size(); }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

    std::uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_pos++];
    }
    bool Flag()
    {
        // After a failed read U8 gives 0, so the flag comes back false and the optional part it
        // announces is skipped. A byte of 2 or more fails, which leaves one encoding for each
        // truth value.
        const std::uint8_t v = U8();
        if (v > 1)
            m_ok = false;
        return v == 1;
    }
    std::uint32_t U32()
    {
        if (!Need(4))
            return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{ m_bytes[m_pos++] } << (8 * i);
        return v;
    }
    std::uint64_t U64()
    {
        if (!Need(8))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{ m_bytes[m_pos++] } << (8 * i);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::span<const std::uint8_t> Raw(std::size_t n)
    {
        if (!Need(n))
            return {};
        const auto part = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return part;
    }
    std::string Str()
    {
        // Raw checks the length against the bytes left before the string is built, so a huge
        // length costs no memory and gives an empty string.
        const auto part = Raw(U32());
        return std::string(part.begin(), part.end());
    }
    // A count of items of at least `itemBytes` each: more than the bytes left can hold fails,
    // so that no count makes the reader reserve room the file does not back.
    std::size_t Count(std::size_t itemBytes)
    {
        const std::uint32_t n = U32();
        // With 100 bytes left and items of 8, a count of 12 passes and 13 fails. Dividing, rather
        // than multiplying n, cannot overflow.
        if (itemBytes > 0 && n > Left() / itemBytes)
            m_ok = false;
        return m_ok ? n : 0;
    }
    // Lets a caller that finds a value out of range raise the same lasting failure as a read past
    // the end.
    void Fail() { m_ok = false; }

private:
    bool Need(std::size_t n)
    {
        // m_pos never passes the end, so Left() cannot wrap, and comparing it with n avoids a sum
        // that could. Once m_ok is false each later call lands here and keeps it false.
        if (!m_ok || Left() < n)
            m_ok = false;
        return m_ok;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// The mirror of ReadSource. The comments of the source are left out because they came with version
// 2 and go in WriteNamesAndMetrics; adding them here would shift the fields of version 1.
void WriteSource(Writer &w, const SourceInfo &source)
{
    w.Str(source.format);
    w.Flag(source.gzip);
    w.Flag(source.psf.has_value());
    if (source.psf) {
        w.I32(source.psf->version);
        w.U8(source.psf->psf1Mode);
        w.U32(source.psf->psf2Version);
        w.U32(source.psf->psf2Flags);
        w.U32(static_cast<std::uint32_t>(source.psf->headerExtra.size()));
        w.Raw(source.psf->headerExtra);
    }
    w.Flag(source.bdf.has_value());
    if (source.bdf) {
        const BdfSource &b = *source.bdf;
        // The order must match the list of pointers in ReadSource.
        for (const int v :
            { b.width, b.height, b.xOffset, b.yOffset, b.pointSize, b.xResolution, b.yResolution })
            w.I32(v);
    }
    w.Str(source.fontName);
    w.U32(static_cast<std::uint32_t>(source.properties.size()));
    for (const FontProperty &p : source.properties) {
        w.Str(p.name);
        w.Str(p.value);
    }
}

// The part version 2 adds, read back by ReadNamesAndMetrics. That reader demands strictly
// ascending info codes, each of a stored glyph, so the font has to list its infos that way.
void WriteNamesAndMetrics(Writer &w, const BitmapFont &font)
{
    w.U32(static_cast<std::uint32_t>(font.Source().comments.size()));
    for (const std::string &comment : font.Source().comments)
        w.Str(comment);
    w.Flag(font.HasOwnAscent());
    if (font.HasOwnAscent())
        w.U8(static_cast<std::uint8_t>(font.Ascent()));
    w.U32(static_cast<std::uint32_t>(font.Infos().size()));
    for (const BitmapFont::CodedInfo &i : font.Infos()) {
        w.U32(i.code);
        w.Str(i.info.name);
        w.Flag(i.info.box.has_value());
        if (i.info.box) {
            // The 16-bit fields are widened to 32 bits here; the reader checks the range before it
            // narrows them again.
            for (const std::int16_t v :
                { i.info.box->width, i.info.box->height, i.info.box->x, i.info.box->y })
                w.I32(v);
        }
        for (const auto &pair : { i.info.scalableWidth, i.info.deviceWidth }) {
            w.Flag(pair.has_value());
            if (pair) {
                w.I32((*pair)[0]);
                w.I32((*pair)[1]);
            }
        }
        w.U64(i.info.readFingerprint);
    }
}

// The BDF reader takes no number beyond this either way.
constexpr int MaxBdfNumber = 1 << 24;

bool IsOneLine(std::string_view s) { return s.find('\n') == std::string_view::npos; }

// What the PSF and BDF readers refuse in their headers, and a font name of more than one line.
bool SourceIsReadable(const SourceInfo &source)
{
    // An empty format passes; any other must be one that FindFormat knows.
    if (!source.format.empty() && !FindFormat(source.format))
        return false;
    if (source.psf
        && ((source.psf->version != 1 && source.psf->version != 2) || source.psf->psf1Mode > 5
            || source.psf->psf2Version != 0))
        return false;
    if (source.bdf) {
        const BdfSource &b = *source.bdf;
        if (!BitmapFont::IsValidSize(b.width, b.height))
            return false;
        for (const int v : { b.pointSize, b.xResolution, b.yResolution }) {
            if (v < 0 || v > MaxBdfNumber)
                return false;
        }
        // Offsets may be negative, unlike the point size and resolutions above.
        for (const int v : { b.xOffset, b.yOffset }) {
            if (v < -MaxBdfNumber || v > MaxBdfNumber)
                return false;
        }
    }
    return IsOneLine(source.fontName);
}

// Returns whatever was read even after a failure, so the result counts only while r.Ok() holds,
// which ReadFont tests.
SourceInfo ReadSource(Reader &r)
{
    SourceInfo source;
    source.format = r.Str();
    source.gzip = r.Flag();
    if (r.Flag()) {
        PsfSource psf;
        psf.version = r.I32();
        psf.psf1Mode = r.U8();
        psf.psf2Version = r.U32();
        psf.psf2Flags = r.U32();
        const auto extra = r.Raw(r.U32());
        psf.headerExtra.assign(extra.begin(), extra.end());
        source.psf = std::move(psf);
    }
    if (r.Flag()) {
        BdfSource b;
        for (int *v : { &b.width, &b.height, &b.xOffset, &b.yOffset, &b.pointSize, &b.xResolution,
                 &b.yResolution })
            *v = r.I32();
        source.bdf = b;
    }
    source.fontName = r.Str();
    // The smallest property is two empty strings, that is, two lengths of 4 bytes.
    const std::size_t properties = r.Count(8);
    for (std::size_t i = 0; i < properties && r.Ok(); ++i) {
        FontProperty p;
        p.name = r.Str();
        p.value = r.Str();
        // What no reader lets in, no copy brings in.
        if (PropertyProblem(p))
            r.Fail();
        source.properties.push_back(std::move(p));
    }
    // Judged once all fields are in, and only if they were really read: the zeros a failed reader
    // hands out are not worth checking.
    if (r.Ok() && !SourceIsReadable(source))
        r.Fail();
    return source;
}

void ReadNamesAndMetrics(Reader &r, BitmapFont &font)
{
    const std::size_t comments = r.Count(4);
    for (std::size_t i = 0; i < comments && r.Ok(); ++i) {
        std::string comment = r.Str();
        // The length 3 is given because the set includes a NUL, at which a plain literal would
        // end.
        if (comment.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
            r.Fail();
        font.Source().comments.push_back(std::move(comment));
    }
    if (r.Flag()) {
        const int ascent = r.U8();
        if (ascent > font.Height())
            r.Fail();
        font.SetAscent(ascent);
    }
    // The smallest info: code 4, name length 4, three flags, fingerprint 8, so 19 bytes.
    const std::size_t infos = r.Count(4 + 4 + 3 + 8);
    std::optional<char32_t> previous;
    for (std::size_t n = 0; n < infos && r.Ok(); ++n) {
        const char32_t code = r.U32();
        GlyphInfo info;
        info.name = r.Str();
        if (r.Flag()) {
            GlyphBox box;
            for (std::int16_t *v : { &box.width, &box.height, &box.x, &box.y }) {
                const std::int32_t read = r.I32();
                // Checked before the cast: 40000 would otherwise turn into -25536 and pass for a
                // real value.
                if (read < INT16_MIN || read > INT16_MAX)
                    r.Fail();
                *v = static_cast<std::int16_t>(read);
            }
            // Width and height may be 0; x and y may be negative and are held just to the 16-bit
            // range.
            if (box.width < 0 || box.height < 0 || box.width > MaxCellSize
                || box.height > MaxCellSize)
                r.Fail();
            info.box = box;
        }
        for (auto *pair : { &info.scalableWidth, &info.deviceWidth }) {
            if (r.Flag()) {
                const std::int32_t a = r.I32();
                const std::int32_t b = r.I32();
                *pair = std::array<std::int32_t, 2>{ a, b };
            }
        }
        info.readFingerprint = r.U64();
        // Names as a BDF line holds them, and only for glyphs the font has.
        if ((previous && code <= *previous) || !font.HasGlyph(code)
            || info.name.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
            r.Fail();
        previous = code;
        if (r.Ok())
            font.SetInfo(code, std::move(info));
    }
}

// Builds the font in payload order and gives nullopt at the first stage that fails, so a partly
// filled font never leaves here.
std::optional<BitmapFont> ReadFont(Reader &r, std::uint32_t version)
{
    const int width = r.U8();
    const int height = r.U8();
    const std::uint8_t meaning = r.U8();
    // Size and meaning are checked before the constructor and the enum cast see them.
    if (!r.Ok() || !BitmapFont::IsValidSize(width, height)
        || meaning > static_cast<std::uint8_t>(CodeMeaning::GlyphIndex))
        return std::nullopt;
    BitmapFont font(width, height, static_cast<CodeMeaning>(meaning));
    const auto bytesPerChar = static_cast<std::size_t>(font.BytesPerChar());

    // A record is a 4-byte code, an advance, a defined flag and the bitmap; with 16 bitmap bytes
    // that is 22. The checked count then sizes the loader.
    const std::size_t glyphs = r.Count(6 + bytesPerChar);
    {
        // The inner block ends the loader's life before the font is used directly again.
        GlyphLoader loader(font, glyphs);
        std::optional<char32_t> previous;
        for (std::size_t i = 0; i < glyphs && r.Ok(); ++i) {
            const char32_t code = r.U32();
            const int advance = r.U8();
            const bool defined = r.Flag();
            const auto bytes = r.Raw(bytesPerChar);
            // Version 1 stops at MaxCode; from version 2 on, glyphs without a code sit above it.
            const char32_t last = version >= 2 ? LastStorableCode : MaxCode;
            if (code > last || (previous && code <= *previous) || advance < 1 || advance > width)
                r.Fail();
            if (r.Ok())
                loader.Add(code, bytes, advance, defined);
            previous = code;
        }
    }

    const bool hasTable = r.Flag();
    const std::size_t tableCodes = r.Count(8);
    // Codes without a table are refused, but a table without codes is valid and keeps its flag.
    if (tableCodes > 0 && !hasTable)
        r.Fail();
    font.SetHasUnicodeTable(hasTable);
    std::optional<char32_t> previous;
    std::u32string points;
    for (std::size_t i = 0; i < tableCodes && r.Ok(); ++i) {
        const char32_t code = r.U32();
        // An entry takes at least 5 bytes: the sequence flag and the count of points.
        const std::size_t entries = r.Count(5);
        if ((previous && code <= *previous) || entries == 0 || code > MaxCode)
            r.Fail();
        previous = code;
        for (std::size_t e = 0; e < entries && r.Ok(); ++e) {
            const bool sequence = r.Flag();
            const std::size_t count = r.Count(4);
            // A table reader gives a single point alone; only a sequence holds any number.
            if (!sequence && count != 1)
                r.Fail();
            // One buffer serves all entries, so it must be emptied before each.
            points.clear();
            for (std::size_t p = 0; p < count && r.Ok(); ++p) {
                points.push_back(r.U32());
                if (points.back() > MaxCode)
                    r.Fail();
            }
            if (r.Ok())
                font.AppendUnicodeEntry(code, points, sequence);
        }
    }
    if (!r.Ok())
        return std::nullopt;
    // Replaces the whole source, so it must come before ReadNamesAndMetrics, which appends
    // comments to it; the other way round they would be lost.
    font.Source() = ReadSource(r);
    if (!r.Ok())
        return std::nullopt;
    if (version >= 2)
        ReadNamesAndMetrics(r, font);
    if (!r.Ok())
        return std::nullopt;
    return font;
}

} // namespace

// The payload size is known only at the end, so the header first gets a zero that is patched
// later. The checksum comes last because it covers the patched header too.
std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy &copy)
{
    const BitmapFont &font = copy.font;
    Writer w;
    auto &out = w.Out();
    // Just spares reallocations; names, tables and infos may grow the buffer further.
    out.reserve(
        HeaderSize + 64 + font.GlyphCount() * (6 + static_cast<std::size_t>(font.BytesPerChar())));
    out.insert(out.end(), Magic.begin(), Magic.end());
    w.U32(RecoveryVersion);
    w.U64(0); // the payload size, filled in below

    w.U64(static_cast<std::uint64_t>(copy.savedAt));
    w.Str(copy.fileName);
    w.U8(static_cast<std::uint8_t>(font.Width()));
    w.U8(static_cast<std::uint8_t>(font.Height()));
    w.U8(static_cast<std::uint8_t>(font.Meaning()));
    w.U32(static_cast<std::uint32_t>(font.GlyphCount()));
    // Records of one size, written in place: the bulk of a large font's copy.
    const std::size_t record = 6 + static_cast<std::size_t>(font.BytesPerChar());
    // An offset rather than a pointer, as the resize may move the buffer. With records of 22
    // bytes, glyph 3 starts 66 bytes after the first.
    std::size_t at = out.size();
    out.resize(at + font.GlyphCount() * record);
    for (std::size_t i = 0; i < font.GlyphCount(); ++i, at += record) {
        const BitmapFont::GlyphView glyph = font.GlyphAt(i);
        for (int b = 0; b < 4; ++b)
            out[at + std::size_t(b)] = static_cast<std::uint8_t>(glyph.code >> (8 * b));
        out[at + 4] = static_cast<std::uint8_t>(glyph.advance);
        out[at + 5] = glyph.defined ? 1 : 0;
        // The bitmap must be exactly BytesPerChar long, for the reader takes that many bytes per
        // record.
        std::memcpy(out.data() + at + 6, glyph.bytes.data(), glyph.bytes.size());
    }
    w.Flag(font.HasUnicodeTable());
    w.U32(static_cast<std::uint32_t>(font.UnicodeTableCodes().size()));
    // The reader refuses codes out of ascending order and codes without entries, so the font must
    // give neither.
    for (const char32_t code : font.UnicodeTableCodes()) {
        const UnicodeEntries entries = font.UnicodeEntriesOf(code);
        w.U32(code);
        w.U32(static_cast<std::uint32_t>(entries.size()));
        for (const UnicodeEntry &entry : entries) {
            w.Flag(entry.sequence);
            w.U32(static_cast<std::uint32_t>(entry.points.size()));
            for (const char32_t point : entry.points)
                w.U32(point);
        }
    }
    WriteSource(w, font.Source());
    WriteNamesAndMetrics(w, font);

    // Taken before the checksum is appended, so a file of 120 bytes states 96: 120 less 20 of
    // header and 4 of checksum.
    const std::uint64_t payload = out.size() - HeaderSize;
    for (int i = 0; i < 8; ++i)
        out[Magic.size() + 4 + static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(payload >> (8 * i));
    // The argument is worked out before U32 appends, so the checksum does not cover itself.
    w.U32(Checksum(out));
    // `out` is a reference into the writer, so without the move the whole buffer would be copied.
    return std::move(out);
}

// Goes from the cheapest check to the dearest: length and magic, version, size, checksum, then the
// fields. The result is built aside, which leaves `copy` untouched on any refusal.
RecoveryRead DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, RecoveryCopy &copy)
{
    // At least 24 bytes must be there, or the subtractions below would wrap and the magic would be
    // compared past the end.
    if (bytes.size() < HeaderSize + ChecksumSize
        || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return RecoveryRead::Malformed;
    Reader header(bytes.subspan(Magic.size(), HeaderSize - Magic.size()));
    const std::uint32_t version = header.U32();
    const std::uint64_t payloadSize = header.U64();
    // Comes before the size and checksum, as a later version may lay those out otherwise. Newer
    // therefore says no more than that the magic matched and the number is higher.
    if (version > RecoveryVersion)
        return RecoveryRead::Newer;
    // Equality refuses both a torn file and one with bytes added at its end.
    if (version < 1 || payloadSize != bytes.size() - HeaderSize - ChecksumSize)
        return RecoveryRead::Malformed;
    const auto body = bytes.first(bytes.size() - ChecksumSize);
    Reader tail(bytes.last(ChecksumSize));
    if (tail.U32() != Checksum(body))
        return RecoveryRead::Malformed;

    Reader r(body.subspan(HeaderSize));
    RecoveryCopy read;
    read.savedAt = static_cast<std::int64_t>(r.U64());
    // If this read fails the name is empty and passes the test below; ReadFont then stops on the
    // failed reader.
    read.fileName = r.Str();
    // A NUL would cut the name short, and Save would write another file.
    if (read.fileName.find('\0') != std::string::npos)
        return RecoveryRead::Malformed;
    std::optional<BitmapFont> font = ReadFont(r, version);
    // Bytes left over mean the fields and the layout disagree, even under a correct checksum. For
    // version 1 this also refuses a file that carries the parts of version 2.
    if (!font || !r.AtEnd())
        return RecoveryRead::Malformed;
    read.font = std::move(*font);
    copy = std::move(read);
    return RecoveryRead::Good;
}

} // namespace vesk
