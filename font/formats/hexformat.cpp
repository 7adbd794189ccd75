// GNU Unifont .hex: one "CODE:GLYPH" line per glyph, 8 x 16 or 16 x 16, by code point.
#include "formatlist.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk {

namespace {

constexpr int Height = 16;
constexpr std::size_t NarrowDigits = 32; // 8 x 16
constexpr std::size_t WideDigits = 64; // 16 x 16
// Eight digits fill the 32-bit code exactly, so the shifts in ReadHex lose nothing before the
// value is compared with MaxCode.
constexpr std::size_t MaxCodeDigits = 8;
const std::string Place = "Unifont";

// Hexadecimal digit values; 0xFF for anything else.
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
    std::array<std::uint8_t, 256> t{};
    // 0xFF lies above each digit value, so ReadHex can reject a character by testing for more than
    // 15.
    t.fill(0xFF);
    for (int i = 0; i < 10; ++i)
        t['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        t['A' + i] = static_cast<std::uint8_t>(10 + i);
        t['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return t;
}();

// True for n = 0, so callers check the length themselves.
bool IsDigits(const std::uint8_t *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (DigitValues[p[i]] == 0xFF)
            return false;
    }
    return true;
}

// The first line has the shape of a glyph line.
bool RecogniseHex(ByteView b)
{
    const auto *p = b.data();
    // The longest line accepted has 6 + 1 + 64 = 71 characters, so 200 bytes are enough to judge
    // it and a large file without a colon is turned down quickly.
    const std::size_t end = std::min<std::size_t>(b.size(), 200);
    std::size_t colon = 0;
    while (colon < end && p[colon] != ':')
        ++colon;
    // When the input ends before a colon, colon equals end and p[colon] may lie outside the data.
    if (colon < 4 || colon > 6 || colon == end || !IsDigits(p, colon))
        return false;
    std::size_t n = colon + 1;
    while (n < end && DigitValues[p[n]] != 0xFF)
        ++n;
    const std::size_t digits = n - colon - 1;
    // The size is compared first, so p[n] is not read when the digits run to the very end of the
    // input.
    const bool lineEnds = n == b.size() || p[n] == '\n' || p[n] == '\r';
    return (digits == NarrowDigits || digits == WideDigits) && lineEnds;
}

// Reads line by line into a cell 16 wide, whatever widths the file uses: an 8 x 16 glyph takes the
// left half and gets an advance of 8. The first malformed line ends the read with its number, and
// no partial font is returned.
Result<BitmapFont> ReadHex(ByteView b, const ReadOptions &)
{
    BitmapFont font(16, Height, CodeMeaning::Unicode);
    // A line is at least 4 + 1 + 32 characters: a fair guess of the glyph count.
    GlyphLoader loader(font, b.size() / 38);
    std::array<std::uint8_t, 2 * Height> glyph{};
    const std::uint8_t *p = b.data();
    const std::uint8_t *const end = p + b.size();
    std::uint64_t line = 0;
    while (p < end) {
        // Blank lines count too, so the number in an error matches what a text editor shows.
        ++line;
        const auto *nl = static_cast<const std::uint8_t *>(
            std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const std::uint8_t *lineEnd = nl ? nl : end;
        const std::uint8_t *next = nl ? nl + 1 : end;
        // Drops the carriage return of a CR LF ending, which would otherwise count as a glyph
        // digit.
        if (lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        if (lineEnd == p) { // blank lines are skipped
            p = next;
            continue;
        }
        const auto *colon = static_cast<const std::uint8_t *>(
            std::memchr(p, ':', static_cast<std::size_t>(lineEnd - p)));
        if (!colon)
            return FormatError::AtLine(
                FormatErrorKind::BadData, Place, line, "':' expected after the code point");
        const auto codeDigits = static_cast<std::size_t>(colon - p);
        // Looser than RecogniseHex, which wants 4 to 6 digits: here "41:" is as good as "0041:".
        if (codeDigits == 0 || codeDigits > MaxCodeDigits || !IsDigits(p, codeDigits))
            return FormatError::AtLine(
                FormatErrorKind::BadData, Place, line, "hexadecimal code point expected");
        std::uint32_t code = 0;
        for (const std::uint8_t *d = p; d < colon; ++d)
            code = code << 4 | DigitValues[*d];
        if (code > MaxCode)
            return FormatError::AtLine(FormatErrorKind::BadData, Place, line,
                "code point " + std::string(p, colon) + " is beyond Unicode");
        const std::uint8_t *digits = colon + 1;
        const auto count = static_cast<std::size_t>(lineEnd - digits);
        if (count != NarrowDigits && count != WideDigits)
            return FormatError::AtLine(FormatErrorKind::BadData, Place, line,
                "glyph of " + std::to_string(count)
                    + " characters: 32 or 64 hexadecimal digits expected");
        const bool narrow = count == NarrowDigits;
        const std::size_t rowBytes = narrow ? 1 : 2;
        // Two digits make a byte, so i runs to 16 for a narrow glyph and to 32 for a wide one. A
        // bad digit is reported counting from 1: in the first pair, a bad second digit is number
        // 2.
        for (std::size_t i = 0; i < count / 2; ++i) {
            const std::uint8_t hi = DigitValues[digits[2 * i]];
            const std::uint8_t lo = DigitValues[digits[2 * i + 1]];
            if (hi > 15 || lo > 15)
                return FormatError::AtLine(FormatErrorKind::BadData, Place, line,
                    "glyph digit " + std::to_string(2 * i + (hi > 15 ? 1 : 2))
                        + " is not hexadecimal");
            // 8-wide rows take the left byte of each 16-wide row.
            glyph[narrow ? 2 * i : i] = static_cast<std::uint8_t>(hi << 4 | lo);
            // The buffer is reused from line to line, so without this a narrow glyph would keep
            // the right half of a wide one before it.
            if (narrow)
                glyph[2 * i + 1] = 0;
        }
        loader.Add(code, glyph, static_cast<int>(8 * rowBytes), true);
        p = next;
    }
    loader.Finish();
    // Where Unifont's own tools put the baseline: two rows up from the bottom.
    font.SetAscent(14);
    return font;
}

bool HexSize(int width, int height) { return height == Height && (width == 8 || width == 16); }

// Glyphs of a 16-wide font at most 8 wide are written as 8 x 16.
bool IsNarrow(const BitmapFont &font, char32_t code)
{
    // In a 16-wide font the advance decides, not the ink. WriteHex and MoreHexChecks both ask
    // here, so the losses reported are those the write causes.
    return font.Width() == 8 || font.Advance(code) <= 8;
}

// Writes one line per defined glyph in the form ReadHex accepts, with upper-case digits and a
// plain newline.
Result<Bytes> WriteHex(const BitmapFont &font, const WriteOptions &)
{
    Bytes out;
    // Sized for wide glyphs with five-digit codes: 5 + 1 + 64 + 1 = 71 characters a line. It is
    // only a reservation, so longer lines still fit.
    out.reserve(font.DefinedCount() * (7 + WideDigits));
    const int rowBytes = font.RowBytes();
    for (const char32_t code : font.Codes()) {
        if (!font.IsDefined(code))
            continue;
        std::array<char, 16> name{};
        // Pads to four digits and lets larger codes run longer: 0x41 gives "0041:" and 0x1F600
        // gives "1F600:". That keeps the code within the 4 to 6 digits RecogniseHex looks for.
        const int n = std::snprintf(name.data(), name.size(), "%04X:", static_cast<unsigned>(code));
        out.insert(out.end(), name.data(), name.data() + n);
        const auto bytes = font.GlyphBytes(code);
        // A narrow glyph writes the first byte of each row only. In a 16-wide font this drops
        // columns 9 to 16, which MoreHexChecks reports when they hold ink.
        const int take = IsNarrow(font, code) ? 1 : 2;
        for (int y = 0; y < Height; ++y) {
            for (int i = 0; i < take; ++i) {
                const std::uint8_t v = bytes[static_cast<std::size_t>(y * rowBytes + i)];
                out.push_back(static_cast<std::uint8_t>(HexDigits[v >> 4]));
                out.push_back(static_cast<std::uint8_t>(HexDigits[v & 15]));
            }
        }
        out.push_back('\n');
    }
    return out;
}

void MoreHexChecks(const BitmapFont &font, WriteCheck &check)
{
    // The checks below read two bytes a row, a layout that an 8-wide font does not have.
    if (font.Width() != 16)
        return;
    std::size_t odd = 0;
    std::size_t clipped = 0;
    for (const char32_t code : font.Codes()) {
        if (!font.IsDefined(code))
            continue;
        const int advance = font.Advance(code);
        // Advances of 5 and 12 both count here: the first is written as 8 x 16 and comes back as
        // 8, the second as 16 x 16 and comes back as 16.
        odd += advance != 8 && advance != 16;
        if (IsNarrow(font, code)) {
            const auto bytes = font.GlyphBytes(code);
            bool ink = false;
            // The odd bytes are the right halves of the rows, the part WriteHex leaves out for a
            // narrow glyph.
            for (int y = 0; y < Height; ++y)
                ink = ink || bytes[static_cast<std::size_t>(2 * y + 1)] != 0;
            clipped += ink;
        }
    }
    if (odd > 0)
        check.losses.push_back({ Loss::Kind::AdvanceWidths, odd,
            "the advance widths of " + Counted(odd, "glyph", "glyphs")
                + " that are neither 8 nor 16 (they become 8 or 16)" });
    if (clipped > 0)
        check.losses.push_back({ Loss::Kind::Pixels, clipped,
            "ink right of column 8 in " + Counted(clipped, "glyph", "glyphs")
                + " at most 8 wide" });
}

} // namespace

FontFormat HexFontFormat()
{
    return FontFormat{
        .id = "hex",
        .name = "GNU Unifont hex",
        .extensions = { "hex" },
        .recognise = RecogniseHex,
        .read = ReadHex,
        .write = WriteHex,
        .holds = { .sizeFits = HexSize,
            .sizes = "8 x 16 or 16 x 16",
            .lastCode = MaxCode,
            .advanceWidths = true, // 8 or 16 in a 16-wide cell: checked in MoreHexChecks
            .unicodeTable = false,
            .codesByUnicodeTable = true,
            .meaning = CodeMeaning::Unicode },
        .moreChecks = MoreHexChecks,
    };
}

} // namespace vesk
