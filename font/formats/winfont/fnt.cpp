/*
 * Reads and writes Windows raster font resources of versions 2 and 3, turning between their
 * column-wise bitmaps and the row-wise cells of BitmapFont. Reading checks the header and the
 * whole character table before it loads a glyph, then adds Unicode entries and name properties.
 * Writing goes in steps: TargetCharset picks the character set, Encode decides which glyph stands
 * at each of the 256 codes and what is lost, and WriteFnt lays out the bytes from that Encoding.
 * WriteFnt needs an Encoding that Encode returned, since it takes for granted that at least one
 * code has a glyph.
 */
#include "fnt.h"

#include "charmap.h"
#include "charnames.h"
#include "codepages.h"
#include "fontinfo.h"
#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace vesk::winfont {

namespace {

// Header sizes by version. Version 3 adds 30 bytes to the 118: a flags word of 4, three 2-byte
// spaces, a 4-byte colour table offset and 16 reserved bytes. The character table starts right
// after the header.
constexpr std::size_t Header2 = 118;
constexpr std::size_t Header3 = 148;
constexpr std::size_t CopyrightSize = 60;
// Windows keeps 31 bytes of a face name (LF_FACESIZE less the terminating zero).
constexpr std::size_t FaceSize = 31;
constexpr int Dpi = 96;
constexpr int OemCharset = 255;
constexpr int DefaultDosCodepage = 437;

// Header fields, by their offsets in the file.
namespace at {
// The fields are packed without padding, so two-byte ones may start at odd offsets, such as Weight
// at 83. WriteFnt writes the header front to back without these constants, so a change to one must
// be matched in the other.
constexpr std::size_t Version = 0, Size = 2, Copyright = 6, Type = 66, Points = 68, VertRes = 70,
                      HorizRes = 72, Ascent = 74, Italic = 80, Weight = 83, Charset = 85,
                      PixWidth = 86, PixHeight = 88, AvgWidth = 91, MaxWidth = 93, FirstChar = 95,
                      Face = 105;
} // namespace at

// The character sets of Windows fonts other than the DOS one, with the code page each stands
// for where this program has its table.
struct KnownCharset
{
    // The value of the header's charset byte, which ReadFnt looks up here.
    int id;
    // 0 for a set without a table: it can be kept by position, but not asked for by number.
    int codepage;
    std::string_view registry, encoding;
};
constexpr KnownCharset Known[] = {
    { 0, 1252, "microsoft", "cp1252" },
    { 2, 0, "microsoft", "symbol" },
    { 77, 10000, "apple", "roman" },
    { 128, 0, "microsoft", "cp932" },
    { 129, 0, "microsoft", "cp949" },
    { 130, 0, "microsoft", "cp1361" },
    { 134, 0, "microsoft", "cp936" },
    { 136, 0, "microsoft", "cp950" },
    { 161, 1253, "microsoft", "cp1253" },
    { 162, 1254, "microsoft", "cp1254" },
    { 163, 1258, "microsoft", "cp1258" },
    { 177, 1255, "microsoft", "cp1255" },
    { 178, 1256, "microsoft", "cp1256" },
    { 186, 1257, "microsoft", "cp1257" },
    { 204, 1251, "microsoft", "cp1251" },
    { 222, 874, "microsoft", "cp874" },
    { 238, 1250, "microsoft", "cp1250" },
};

Charset Of(const KnownCharset &k)
{
    return { k.id, k.codepage, std::string(k.registry), std::string(k.encoding) };
}

// The DOS character set in one of the code pages with a table.
Charset Dos(int codepage)
{
    return { OemCharset, codepage, "IBM", "cp" + std::to_string(codepage) };
}

// The charset byte and names for a code page number, the DOS pages tried first; nothing for a page
// that neither source has.
std::optional<Charset> CharsetOfCodepage(int codepage)
{
    if (IsDosCodePage(codepage))
        return Dos(codepage);
    for (const KnownCharset &k : Known) {
        // Several sets carry code page 0, so without the second test a 0 would match the first of
        // them, the symbol set.
        if (k.codepage == codepage && codepage != 0)
            return Of(k);
    }
    return std::nullopt;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The casts matter: tolower is undefined for a negative char, which a byte above 0x7F may be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// The character set the font's CHARSET_REGISTRY and CHARSET_ENCODING name, if it is one of
// Windows fonts.
std::optional<Charset> CharsetOfProperties(const BitmapFont &font)
{
    const std::string registry = PropertyText(font, "CHARSET_REGISTRY");
    const std::string encoding = PropertyText(font, "CHARSET_ENCODING");
    if (SameText(registry, "IBM") && encoding.size() > 2 && SameText(encoding.substr(0, 2), "cp")) {
        const std::string digits = encoding.substr(2);
        // Between one and five digits, which the length test above and this one ensure, keep stoi
        // from throwing: the text is never empty and the number is at most 99999.
        if (digits.size() <= 5 && std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            const int codepage = std::stoi(digits);
            if (CodePageTable(codepage))
                return Dos(codepage);
        }
        return std::nullopt;
    }
    // The names are matched rather than the code page, so sets without a table, such as
    // microsoft-cp932, are found too.
    for (const KnownCharset &k : Known) {
        if (SameText(registry, k.registry) && SameText(encoding, k.encoding))
            return Of(k);
    }
    return std::nullopt;
}

std::string CharsetText(const Charset &c)
{
    if (c.codepage != 0)
        return "code page " + std::to_string(c.codepage);
    return "the character set " + c.registry + "-" + c.encoding;
}

// Text of the file (Windows-1252 bytes up to the first zero) as UTF-8, control characters left
// out so that it can be a property.
std::string TextOf(View bytes)
{
    std::vector<std::uint8_t> out;
    for (const std::uint8_t b : bytes) {
        if (b == 0)
            break;
        const char32_t c = Cp1252ToUnicode(b);
        // The test is on the converted character, not the byte: byte 0x80 is the euro sign,
        // U+20AC, and stays, while anything that lands in U+0080 to U+009F goes.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;
        AppendUtf8(out, c);
    }
    std::string text(out.begin(), out.end());
    const std::size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces counts as empty, and ReadFnt then sets no property for it.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// UTF-8 as Windows-1252 bytes, a character it lacks as '?'.
std::string AnsiOf(std::string_view text)
{
    // Each character gives exactly one byte, so the length of the result can be held against the
    // field sizes, as ListOtherLosses does.
    std::string out;
    const View bytes(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Point p = DecodeUtf8(bytes.subspan(i));
        // An invalid byte costs one '?' and one step, so decoding picks up again at the next byte
        // and the loop always moves on.
        if (p.length == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += p.length;
        const auto b = UnicodeToCp1252(p.point);
        // Control characters become '?' as well; a zero among them would end the text early for a
        // reader.
        out += b && *b >= 0x20 ? static_cast<char>(*b) : '?';
    }
    return out;
}

// At most `size` bytes, without the spaces a cut leaves at the end (the reader drops them).
std::string Cut(std::string text, std::size_t size)
{
    text.resize(std::min(text.size(), size));
    // For text that is empty or all spaces the search gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Ascending by weight, which StyleOf relies on when it stops at the first match.
constexpr std::pair<int, std::string_view> WeightNames[] = {
    { 100, "Thin" },
    { 200, "ExtraLight" },
    { 300, "Light" },
    { 400, "Regular" },
    { 500, "Medium" },
    { 600, "SemiBold" },
    { 700, "Bold" },
    { 800, "ExtraBold" },
    { 900, "Black" },
};

// Names the nearest hundred: 449 is below 400 + 50 and so Regular, 450 is Medium, and anything
// from 950 up stays Black. A weight of 0 or less counts as Regular, and a slanted Regular is plain
// "Italic".
std::string StyleOf(int weight, bool italic)
{
    std::string_view name = "Regular";
    if (weight > 0) {
        for (const auto &[w, n] : WeightNames) {
            if (weight < w + 50) {
                name = n;
                break;
            }
            name = n;
        }
    }
    if (!italic)
        return std::string(name);
    return name == "Regular" ? "Italic" : std::string(name) + " Italic";
}

// The weight and slant a style names: "Bold Italic", "Semi-Bold", "Medium".
std::pair<int, bool> WeightOf(std::string_view style)
{
    // Only letters are kept, in lower case, so "Semi-Bold", "Semi Bold" and "SemiBold" all search
    // as "semibold".
    std::string words;
    for (const char c : style) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool italic
        = words.find("italic") != std::string::npos || words.find("oblique") != std::string::npos;
    // Longer names first: "extrabold" holds "bold", "extralight" holds "light".
    constexpr std::pair<std::string_view, int> Words[] = {
        { "extralight", 200 },
        { "ultralight", 200 },
        { "semibold", 600 },
        { "demibold", 600 },
        { "extrabold", 800 },
        { "ultrabold", 800 },
        { "thin", 100 },
        { "light", 300 },
        { "medium", 500 },
        { "bold", 700 },
        { "black", 900 },
        { "heavy", 900 },
    };
    for (const auto &[word, weight] : Words) {
        if (words.find(word) != std::string::npos)
            return { weight, italic };
    }
    // A style that names no known weight, an empty one included, is normal weight.
    return { 400, italic };
}

// The rows of the glyph's column `col` (8 pixels from x = 8 * col) as the file stores them,
// pixels at `width` and beyond clear.
void PutColumn(
    Writer &out, std::span<const std::uint8_t> glyph, int cellWidth, int height, int col, int width)
{
    const int bits = std::min(8, width - 8 * col);
    // The cast keeps the low byte, which leaves the top `bits` bits set. For width 10, column 1
    // has 2 pixels: 0xFF00 >> 2 is 0x3FC0, cut to 0xC0. A full column gives 0xFF.
    const auto mask = static_cast<std::uint8_t>(0xFF00 >> bits);
    for (int y = 0; y < height; ++y)
        out.U8(glyph[static_cast<std::size_t>(y * RowBytes(cellWidth) + col)] & mask);
}

} // namespace

int PointsOf(int height) { return (height * 72 + Dpi - 1) / Dpi; }

std::optional<FntSummary> SummariseFnt(View b)
{
    const unsigned version = U16At(b, at::Version);
    if ((version != 0x200 && version != 0x300) || b.size() < Header2)
        return std::nullopt;
    FntSummary s;
    // A vector font is flagged here and still summarised, whereas ReadFnt refuses it.
    s.vector = U16At(b, at::Type) & 1;
    s.height = static_cast<int>(U16At(b, at::PixHeight));
    s.width = static_cast<int>(U16At(b, at::PixWidth));
    // Whichever is smaller, the declared size or the bytes at hand, bounds the name. The result
    // never exceeds the 32-bit field, so narrowing it loses nothing.
    const std::uint32_t size = std::min<std::size_t>(U32At(b, at::Size), b.size());
    const std::uint32_t face = U32At(b, at::Face);
    if (face != 0 && face < size)
        s.face = TextOf(b.subspan(face, std::min<std::size_t>(size - face, 256)));
    return s;
}

// Checks run from the outside in: version, header length, declared size, then cell height and
// table, each relying on the ones before. `dosCodepage` matters only for a font of the DOS
// character set, whose header doesn't say which code page it means; 0 picks 437.
Result<BitmapFont> ReadFnt(View all, const std::string &place, int dosCodepage)
{
    const auto bad = [&](FormatErrorKind kind, std::string why) {
        return FormatError::In(kind, place, std::move(why));
    };
    const unsigned version = U16At(all, at::Version);
    if (all.size() < 2)
        return bad(FormatErrorKind::Truncated, "the file ends inside the header");
    if (version == 0x100)
        return bad(FormatErrorKind::Unsupported,
            "it is of version 1 (Windows 1 and 2), which this program does not read");
    if (version != 0x200 && version != 0x300)
        return bad(FormatErrorKind::BadHeader,
            "version " + HexCode(version) + " is not 0x200 or 0x300 (Windows 2 and 3)");
    const bool v3 = version == 0x300;
    const std::size_t headerSize = v3 ? Header3 : Header2;
    if (all.size() < headerSize)
        return bad(FormatErrorKind::Truncated, "the file ends inside the header");
    const std::uint32_t size = U32At(all, at::Size);
    if (size < headerSize)
        return bad(FormatErrorKind::BadHeader,
            "its size, " + GroupedNumber(size) + " bytes, is less than its header");
    if (size > all.size())
        return FormatError::AtByte(FormatErrorKind::Truncated, place, all.size(),
            "the font ends here, not at byte " + GroupedNumber(size) + " as its header says");
    // From here on only the bytes the header claims belong to the font, so an offset into anything
    // that follows them is refused.
    const View b = all.first(size);
    if (U16At(b, at::Type) & 1)
        return bad(FormatErrorKind::Unsupported,
            "it is a vector font (glyphs drawn as strokes), which this program does not read");
    const int height = static_cast<int>(U16At(b, at::PixHeight));
    if (height == 0)
        return bad(FormatErrorKind::BadHeader, "its glyphs are 0 pixels high");
    if (height > MaxCellSize)
        return bad(FormatErrorKind::Unsupported,
            "its glyphs are " + std::to_string(height) + " pixels high: at most 64 can be edited");
    // The three bytes lie one after another. The default character is stored as a distance from
    // the first one, not as a code.
    Reader header(b, at::FirstChar);
    const unsigned first = header.U8();
    const unsigned last = header.U8();
    const unsigned defaultIndex = header.U8();
    if (last < first)
        return bad(FormatErrorKind::BadHeader,
            "its last character " + HexCode(last) + " comes before its first " + HexCode(first));
    // From 1 to 256, as both ends are bytes and last is not below first.
    const std::size_t count = last - first + 1;
    const std::size_t entrySize = v3 ? 6 : 4;
    struct Entry
    {
        int width;
        std::uint32_t offset;
    };
    std::vector<Entry> entries(count);
    Reader table(b, headerSize);
    // Starting at 1 keeps the cell from being 0 pixels wide when every entry has width 0.
    int width = 1;
    for (std::size_t i = 0; i < count; ++i) {
        Entry &e = entries[i];
        e.width = static_cast<int>(table.U16());
        e.offset = v3 ? table.U32() : table.U16();
        // One test covers both reads of the entry; the error points at where the entry begins.
        if (!table.Ok())
            return FormatError::AtByte(FormatErrorKind::Truncated, place,
                headerSize + i * entrySize, "the table of characters is cut short");
        const std::string code = HexCode(first + i);
        if (e.width > MaxCellSize)
            return bad(FormatErrorKind::Unsupported,
                "character " + code + " is " + std::to_string(e.width)
                    + " pixels wide: at most 64 can be edited");
        const std::size_t bytes = static_cast<std::size_t>(RowBytes(e.width) * height);
        // The offset is compared first so that the subtraction cannot wrap below zero. A glyph 10
        // pixels wide and 16 high needs 2 columns of 16 bytes, so its offset may be at most size -
        // 32. Entries of width 0 are never loaded, so their offsets don't matter.
        if (e.width > 0 && (e.offset > size || size - e.offset < bytes))
            return bad(FormatErrorKind::BadData,
                "the glyph of character " + code + " lies beyond the end of the font");
        width = std::max(width, e.width);
    }
    // A declared width wider than every glyph is the cell's (a fixed-pitch font, or the cell
    // written by this program).
    for (const std::size_t field : { at::PixWidth, at::MaxWidth }) {
        const int declared = static_cast<int>(U16At(b, field));
        // A declared width over the limit is ignored rather than refused, because each glyph's own
        // width has already passed the check.
        if (declared <= MaxCellSize)
            width = std::max(width, declared);
    }

    const auto charsetId = static_cast<int>(b[at::Charset]);
    // Stays empty for a charset byte the table lacks: the font is still read by position, without
    // Unicode entries or charset names.
    std::optional<Charset> charset;
    if (charsetId == OemCharset) {
        const int codepage = dosCodepage == 0 ? DefaultDosCodepage : dosCodepage;
        if (!CodePageTable(codepage))
            return bad(FormatErrorKind::Unsupported,
                "code page " + std::to_string(codepage)
                    + " is not one this program knows; it knows " + CodePagesText());
        charset = Dos(codepage);
    } else {
        for (const KnownCharset &k : Known) {
            if (k.id == charsetId)
                charset = Of(k);
        }
    }
    // Only charset 0 gives codes that are characters in themselves; in the other sets a code is a
    // position, and the Unicode entries added below say what it shows.
    const CodeMeaning meaning = charsetId == 0 ? CodeMeaning::Windows1252 : CodeMeaning::GlyphIndex;
    BitmapFont font(width, height, meaning);
    // A code whose entry is the default character's, other than that character itself, is one
    // the font has no glyph of: this program writes such codes so, and Windows and FreeType show
    // the default character for them.
    const bool hasDefault = defaultIndex < count && entries[defaultIndex].width > 0;
    const Entry defaultEntry = hasDefault ? entries[defaultIndex] : Entry{ 0, 0 };
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(font.BytesPerChar()));
    {
        GlyphLoader loader(font, count);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry &e = entries[i];
            // If the default's entry is width 8 at offset 1000, every other code with width 8 at
            // offset 1000 is left undefined. Both values must agree.
            if (e.width == 0
                || (hasDefault && i != defaultIndex && e.width == defaultEntry.width
                    && e.offset == defaultEntry.offset))
                continue;
            // The cell is used again for each glyph and may be wider than it, so old ink has to be
            // cleared first.
            std::fill(cell.begin(), cell.end(), 0);
            const int columns = RowBytes(e.width);
            for (int col = 0; col < columns; ++col) {
                const int bits = std::min(8, e.width - 8 * col);
                const auto mask = static_cast<std::uint8_t>(0xFF00 >> bits);
                // The file stores a glyph column by column, the cell row by row. For a cell 16
                // pixels wide and high, the pixel at x = 9, y = 3 is in file byte 1 * 16 + 3 = 19
                // and cell byte 3 * 2 + 1 = 7. The mask drops stray bits past the glyph's width.
                for (int y = 0; y < height; ++y)
                    cell[static_cast<std::size_t>(y * font.RowBytes() + col)]
                        = b[e.offset + static_cast<std::size_t>(col * height + y)] & mask;
            }
            loader.Add(static_cast<char32_t>(first + i), cell, e.width, true);
        }
    }
    font.SetAscent(static_cast<int>(U16At(b, at::Ascent)));
    if (meaning == CodeMeaning::GlyphIndex && charset && charset->codepage != 0) {
        for (const char32_t code : font.Codes()) {
            // Codes are at most 0xFF here, so the cast keeps them whole; a code the page has no
            // character for gets no entry.
            if (const auto c
                = CodePageCharacter(charset->codepage, static_cast<std::uint8_t>(code)))
                font.AppendUnicodeEntry(code, std::u32string(1, *c), false);
        }
    }

    // Names: they are cleaned of what a property cannot hold, so none is refused.
    const auto set = [&](std::string_view name, const std::string &value, bool number = false) {
        // An empty value sets nothing, so the property is absent rather than blank.
        if (!value.empty())
            (void)SetPropertyText(font, name, value, number);
    };
    const std::uint32_t faceAt = U32At(b, at::Face);
    if (faceAt != 0 && faceAt < size)
        set(FamilyProperty, TextOf(b.subspan(faceAt)));
    set(StyleProperty, StyleOf(static_cast<int>(U16At(b, at::Weight)), b[at::Italic] != 0));
    set(CopyrightProperty, TextOf(b.subspan(at::Copyright, CopyrightSize)));
    // Turned from an index into a code: first 0x20 and index 0x1F give "63", the question mark.
    if (hasDefault)
        set(DefaultCharProperty, std::to_string(first + defaultIndex), true);
    // These two names let TargetCharset find the set again when the font is written without a code
    // page. A Windows-1252 font needs none, as its code meaning already settles it.
    if (meaning == CodeMeaning::GlyphIndex && charset) {
        set("CHARSET_REGISTRY", charset->registry);
        set("CHARSET_ENCODING", charset->encoding);
    }
    return font;
}

// A code page asked for wins over what the font says of itself; then come Windows-1252 codes, then
// the charset properties. With none of them the font is refused, since guessing a page could put
// glyphs at the wrong characters.
Result<Charset> TargetCharset(const BitmapFont &font, int codepage, const std::string &place)
{
    if (codepage != 0) {
        // Both are needed: the charset byte for the header and the table for placing characters. A
        // page with only one of them is refused.
        if (const std::optional<Charset> c = CharsetOfCodepage(codepage);
            c && CodePageTable(codepage))
            return *c;
        return FormatError::In(FormatErrorKind::CannotWrite, place,
            "code page " + std::to_string(codepage) + " is not one this program writes; it writes "
                + CodePagesText());
    }
    if (font.Meaning() == CodeMeaning::Windows1252)
        return *CharsetOfCodepage(1252);
    if (const std::optional<Charset> c = CharsetOfProperties(font))
        return *c;
    return FormatError::In(FormatErrorKind::CannotWrite, place,
        "a Windows font is of one code page, and this font's codes are "
            + std::string(MeaningText(font.Meaning()))
            + "; name the code page to write it in (--codepage N: " + CodePagesText() + ")");
}

// Fills glyphs[c] with the font's own code for each code c of the file, in one of two ways:
// positions are copied as they are, or the set's characters are looked up in the font. The file
// codes are unique, but several may lead to the same glyph.
Result<Encoding> Encode(const BitmapFont &font, const Charset &target, const std::string &place)
{
    Encoding e;
    e.charset = target;
    const std::array<char16_t, 256> *table
        = target.codepage != 0 ? CodePageTable(target.codepage) : nullptr;
    const std::optional<Charset> own
        = font.Meaning() == CodeMeaning::GlyphIndex ? CharsetOfProperties(font) : std::nullopt;
    const bool ownSet = own && own->id == target.id && own->codepage == target.codepage;
    // A font of positions keeps them when nothing could move its glyphs (no Unicode table, or no
    // table for the set) or when its properties already name the target set. Otherwise its Unicode
    // table decides the codes.
    const bool positions = font.Meaning() == CodeMeaning::GlyphIndex
        && (!font.HasUnicodeTable() || !table || ownSet);
    const std::string setText = CharsetText(target);
    if (positions) {
        // The positions are the set's codes already.
        std::size_t beyond = 0, otherEntries = 0;
        for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
            const BitmapFont::GlyphView g = font.GlyphAt(i);
            if (!g.defined || !HasCode(g.code))
                continue;
            if (g.code > 0xFF) {
                ++beyond;
                continue;
            }
            e.glyphs[g.code] = g.code;
            if (!table || !font.HasUnicodeTable())
                continue;
            const UnicodeEntries entries = font.UnicodeEntriesOf(g.code);
            const char16_t c = (*table)[g.code];
            // 0xFFFF in the table marks a code without a character, where the glyph should have no
            // entry. Elsewhere exactly one entry, of just that character, counts as the same. A
            // mismatch is only reported; the glyph keeps its place.
            const bool same = c == 0xFFFF ? entries.empty()
                                          : entries.size() == 1 && !entries[0].sequence
                    && entries[0].points == std::u32string(1, c);
            otherEntries += !same;
        }
        if (beyond > 0)
            e.losses.push_back({ Loss::Kind::Codes, beyond,
                Counted(beyond, "glyph", "glyphs") + " above position 0xFF" });
        if (font.HasUnicodeTable() && !table)
            e.losses.push_back(
                { Loss::Kind::UnicodeTable, font.UnicodeTableCodes().size(), "the Unicode table" });
        else if (otherEntries > 0)
            e.losses.push_back({ Loss::Kind::UnicodeTable, otherEntries,
                "the Unicode table entries of " + Counted(otherEntries, "glyph", "glyphs")
                    + ", which are not " + setText + "'s characters at their positions" });
    } else {
        if (!table)
            return FormatError::In(FormatErrorKind::CannotWrite, place,
                "its " + std::string(MeaningText(font.Meaning())) + " cannot be placed in "
                    + setText + ", of which this program has no table");
        const CharacterMap map(font);
        std::set<char32_t> reached;
        // ReadFnt gives charset 0 the Windows-1252 meaning and every other set positions, so a
        // font of another meaning changes even if no code does.
        bool moved = font.Meaning()
            != (target.id == 0 ? CodeMeaning::Windows1252 : CodeMeaning::GlyphIndex);
        for (int c = 0; c < 256; ++c) {
            if ((*table)[c] == 0xFFFF)
                continue;
            const std::optional<char32_t> code = map.CodeOf((*table)[c]);
            if (!code || !font.IsDefined(*code))
                continue;
            e.glyphs[c] = *code;
            reached.insert(*code);
            // The euro sign of a Unicode font, for one, goes from 0x20AC to 0x80 in code page
            // 1252.
            moved = moved || *code != char32_t(c);
        }
        std::size_t lost = 0, lostEntries = 0;
        for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
            const BitmapFont::GlyphView g = font.GlyphAt(i);
            if (!g.defined || !HasCode(g.code))
                continue;
            if (!reached.contains(g.code)) {
                ++lost;
                continue;
            }
            if (font.Meaning() != CodeMeaning::GlyphIndex)
                continue;
            // Entries the set gives no code of this glyph: sequences, characters it lacks.
            for (const UnicodeEntry &entry : font.UnicodeEntriesOf(g.code)) {
                bool kept = false;
                // An entry is kept if some code of the set both holds this glyph and stands for
                // the entry's character. Sequences and entries of several points fail the loop's
                // condition at once and count as lost.
                for (int c = 0; c < 256 && !kept && entry.points.size() == 1 && !entry.sequence;
                     ++c)
                    kept = e.glyphs[c] == g.code && (*table)[c] == entry.points[0];
                lostEntries += !kept;
            }
        }
        if (lost > 0)
            e.losses.push_back({ Loss::Kind::Codes, lost,
                font.Meaning() == CodeMeaning::Windows1252 && target.codepage == 1252
                    ? Counted(lost, "glyph", "glyphs") + " above code 0xFF"
                    : Counted(lost, "glyph", "glyphs") + " whose characters " + setText
                        + " does not have" });
        if (lostEntries > 0)
            e.losses.push_back({ Loss::Kind::UnicodeTable, lostEntries,
                Counted(lostEntries, "entry", "entries") + " of the Unicode table that " + setText
                    + " has no code for" });
        if (moved)
            e.notes.push_back("its characters are written at their codes in " + setText);
    }

    // FreeType loads no glyph of no width, so a font resource has at least one glyph.
    if (std::none_of(e.glyphs.begin(), e.glyphs.end(), [](const auto &g) { return g.has_value(); }))
        return FormatError::In(FormatErrorKind::CannotWrite, place,
            font.DefinedCount() == 0 ? "it has no glyph, and a Windows font holds at least one"
                                     : "none of its glyphs has a code in " + setText);

    // A glyph is stored as wide as its advance.
    std::set<char32_t> inked;
    for (const std::optional<char32_t> code : e.glyphs) {
        // A glyph that stands at several codes is examined again only while no ink was found, and
        // the set counts it once.
        if (!code || inked.contains(*code))
            continue;
        const std::span<const std::uint8_t> bytes = font.GlyphBytes(*code);
        bool right = false;
        for (int y = 0; y < font.Height() && !right; ++y) {
            // These are the pixels PutColumn masks off when the glyph is written, so one of them
            // is enough to report the glyph.
            for (int x = font.Advance(*code); x < font.Width() && !right; ++x) {
                const PixelAddress a = PixelAddressOf(font.Width(), x, y);
                right = bytes[static_cast<std::size_t>(a.byteIndex)] & a.mask;
            }
        }
        if (right)
            inked.insert(*code);
    }
    if (!inked.empty())
        e.losses.push_back({ Loss::Kind::Pixels, inked.size(),
            "ink right of the advance of " + Counted(inked.size(), "glyph", "glyphs") });

    // The default character: the one the font names, else '?', else the space, else the first.
    const auto written = [&](std::optional<char32_t> code) -> std::optional<int> {
        // Turns a code of the font into the lowest file code that carries its glyph, or nothing
        // when there is no code or its glyph is not written.
        for (int c = 0; c < 256 && code; ++c) {
            if (e.glyphs[c] == *code)
                return c;
        }
        return std::nullopt;
    };
    e.defaultChar = written(DefaultChar(font));
    for (const int c : { 0x3F, 0x20 }) {
        if (!e.defaultChar && e.glyphs[c])
            e.defaultChar = c;
    }
    // Some code has a glyph, or the function would have returned above, so the default character
    // is set from here on.
    for (int c = 0; c < 256 && !e.defaultChar; ++c) {
        if (e.glyphs[c])
            e.defaultChar = c;
    }
    return e;
}

// Gathers what the format has no field for into a single loss, worded as one list. Glyphs, pixels
// and Unicode entries are left to Encode.
void ListOtherLosses(const BitmapFont &font, std::vector<Loss> &losses)
{
    // The names it has fields for, and the metrics a BDF works out from the font again.
    constexpr std::string_view Kept[] = { FamilyProperty, StyleProperty, CopyrightProperty,
        DefaultCharProperty, "CHARSET_REGISTRY", "CHARSET_ENCODING", "FONT_ASCENT", "FONT_DESCENT",
        "PIXEL_SIZE", "POINT_SIZE", "RESOLUTION_X", "RESOLUTION_Y", "SPACING", "AVERAGE_WIDTH" };
    std::vector<std::string> what;
    std::size_t properties = 0;
    for (const FontProperty &p : font.Source().properties)
        properties += std::find(std::begin(Kept), std::end(Kept), p.name) == std::end(Kept);
    if (properties > 0)
        what.push_back(Counted(properties, "property", "properties")
            + " besides its family, style, copyright, default character and metrics");
    if (!font.Source().comments.empty())
        what.push_back(Counted(font.Source().comments.size(), "comment", "comments"));
    std::size_t named = 0;
    for (const BitmapFont::CodedInfo &i : font.Infos())
        named += !i.info.name.empty() && font.IsDefined(i.code);
    if (named > 0)
        what.push_back("the names of " + Counted(named, "glyph", "glyphs"));
    if (AnsiOf(PropertyText(font, FamilyProperty)).size() > FaceSize)
        what.push_back("the end of its family name, past 31 characters");
    if (AnsiOf(PropertyText(font, CopyrightProperty)).size() > CopyrightSize)
        what.push_back("the end of its copyright, past 60 characters");
    if (!what.empty()) {
        // A first item that starts with "the " stands as it is and others get "the font's ";
        // commas join the items, with "and" before the last.
        std::string text = (what[0].starts_with("the ") ? "" : "the font's ") + what[0];
        for (std::size_t k = 1; k < what.size(); ++k)
            text += (k + 1 == what.size() ? " and " : ", ") + what[k];
        losses.push_back({ Loss::Kind::Names, properties + named, text });
    }
}

std::string FaceName(const BitmapFont &font, const std::string &fileStem)
{
    std::string face = PropertyText(font, FamilyProperty);
    // The stem stands in for a missing family, and "Font" for a missing stem, so the name returned
    // is never empty.
    if (face.empty())
        face = fileStem;
    return face.empty() ? std::string("Font") : face;
}

// All sizes and offsets are worked out before the first byte goes out, because the header and the
// table come ahead of the bitmaps they point to.
Bytes WriteFnt(const BitmapFont &font, const Encoding &encoding, const std::string &faceName)
{
    const int cellWidth = font.Width(), height = font.Height();
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c) {
        if (encoding.glyphs[c])
            codes.push_back(c);
    }
    const int first = codes.front(); // Encode leaves at least one
    const int last = codes.back();
    const int count = last - first + 1;
    // Only for codes that have a glyph: the optional is read without a test, so a gap must go
    // through the default character.
    const auto advance = [&](int c) { return font.Advance(*encoding.glyphs[c]); };
    // Fixed pitch means every advance fills the cell, not just that all are equal: advances of 6
    // in a cell of 8 are written as variable pitch.
    bool fixed = true;
    long total = 0;
    for (const int c : codes) {
        fixed = fixed && advance(c) == cellWidth;
        total += advance(c);
    }
    // The mean is rounded to the nearest: advances totalling 20 over 3 glyphs give (20 + 1) / 3 =
    // 7.
    const int average = fixed  ? cellWidth
        : encoding.glyphs['X'] ? advance('X')
                               : static_cast<int>((total + static_cast<long>(codes.size()) / 2)
                                   / static_cast<long>(codes.size()));
    const int defaultChar = encoding.defaultChar.value_or(first);
    const std::string face = Cut(AnsiOf(faceName), FaceSize);
    const std::string copyright = Cut(AnsiOf(PropertyText(font, CopyrightProperty)), CopyrightSize);
    const auto [weight, italic] = WeightOf(PropertyText(font, StyleProperty));

    // Where each glyph's columns go: after the table, in code order; the blank "absolute space"
    // the table ends with, then the face name.
    std::size_t bitmaps = 0;
    std::size_t widthBytes = 0;
    for (const int c : codes) {
        bitmaps += static_cast<std::size_t>(RowBytes(advance(c)) * height);
        widthBytes += static_cast<std::size_t>(RowBytes(advance(c)));
    }
    const std::size_t blank = static_cast<std::size_t>(RowBytes(average) * height);
    const std::size_t tail = bitmaps + blank + face.size() + 1;
    // Version 2 has 16-bit offsets, so version 3 is taken once the version 2 layout would pass
    // 0xFFFF bytes. With 256 glyphs of 32 x 64 pixels the bitmaps alone are 65536 bytes; the
    // version 3 table then ends, and the bitmaps start, at 148 + 257 * 6 = 1690.
    const bool v3 = Header2 + static_cast<std::size_t>(count + 1) * 4 + tail > 0xFFFF;
    const std::size_t bitsStart
        = (v3 ? Header3 : Header2) + static_cast<std::size_t>(count + 1) * (v3 ? 6 : 4);
    // FreeType reads a version 3 header whatever the version, so a file shorter is padded to it.
    const std::size_t size = std::max(bitsStart + tail, Header3);

    Writer w;
    w.U16(v3 ? 0x300 : 0x200);
    w.U32(static_cast<std::uint32_t>(size));
    w.Text(copyright);
    w.Zeros(CopyrightSize - copyright.size());
    w.U16(0); // raster
    w.U16(static_cast<unsigned>(PointsOf(height)));
    w.U16(Dpi);
    w.U16(Dpi);
    w.U16(static_cast<unsigned>(font.Ascent()));
    w.U16(0); // internal leading
    w.U16(0); // external leading
    w.U8(italic ? 1 : 0);
    w.U8(0); // underline
    w.U8(0); // strike-out
    w.U16(static_cast<unsigned>(weight));
    w.U8(static_cast<unsigned>(encoding.charset.id));
    w.U16(fixed ? static_cast<unsigned>(cellWidth) : 0);
    w.U16(static_cast<unsigned>(height));
    w.U8(fixed ? 0x30 : 0x01); // fixed pitch: the "modern" family; else variable pitch
    w.U16(static_cast<unsigned>(average));
    w.U16(static_cast<unsigned>(cellWidth)); // the cell, so that it reads back as wide
    w.U8(static_cast<unsigned>(first));
    w.U8(static_cast<unsigned>(last));
    // Stored relative to the first character, as is the break character after it, for which the
    // space serves if it lies in the range and index 0 if not.
    w.U8(static_cast<unsigned>(defaultChar - first));
    w.U8(0x20 >= first && 0x20 <= last ? static_cast<unsigned>(0x20 - first) : 0);
    // Rounded up to an even number, and held at 0xFFFF because the field has 16 bits.
    w.U16(static_cast<unsigned>(std::min<std::size_t>(widthBytes + widthBytes % 2, 0xFFFF)));
    w.U32(0); // no device
    w.U32(static_cast<std::uint32_t>(bitsStart + bitmaps + blank));
    w.U32(0); // bits pointer, for the loader
    w.U32(static_cast<std::uint32_t>(bitsStart));
    w.U8(0);
    if (v3) {
        constexpr std::uint32_t Fixed = 0x01, Proportional = 0x02, OneColour = 0x10;
        w.U32((fixed ? Fixed : Proportional) | OneColour);
        w.Zeros(2 * 3 + 4 + 16); // A, B and C spaces, colour table, reserved
    }
    // The table: a code without a glyph takes the default character's entry.
    std::vector<std::uint32_t> offsets(256, 0);
    // Walks the codes in the same order and by the same sizes as the loop that writes the bitmaps;
    // if either changes alone, the table points at the wrong glyphs.
    std::size_t at = bitsStart;
    for (const int c : codes) {
        offsets[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(at);
        at += static_cast<std::size_t>(RowBytes(advance(c)) * height);
    }
    const auto entry = [&](int width, std::uint32_t offset) {
        w.U16(static_cast<unsigned>(width));
        if (v3)
            w.U32(offset);
        else
            w.U16(offset);
    };
    // Sharing both width and offset with the default is how ReadFnt tells a gap from a real glyph.
    // A glyph used at two codes is stored twice with an offset for each, so neither is mistaken
    // for a gap.
    for (int c = first; c <= last; ++c) {
        const int source = encoding.glyphs[c] ? c : defaultChar;
        entry(advance(source), offsets[static_cast<std::size_t>(source)]);
    }
    // The extra entry counted in count + 1 above: it has the average width and points at the blank
    // that follows the last bitmap.
    entry(average, static_cast<std::uint32_t>(bitsStart + bitmaps));
    for (const int c : codes) {
        const std::span<const std::uint8_t> glyph = font.GlyphBytes(*encoding.glyphs[c]);
        for (int col = 0; col < RowBytes(advance(c)); ++col)
            PutColumn(w, glyph, cellWidth, height, col, advance(c));
    }
    w.Zeros(blank);
    w.Text(face);
    w.U8(0);
    // Pads a very small font up to the size already written in its header; otherwise this adds
    // nothing.
    w.Zeros(size - w.Size());
    return w.Take();
}

} // namespace vesk::winfont
