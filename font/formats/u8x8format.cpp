// u8x8 fonts, for export: a header of first code, last code and the glyph size in 8 x 8 tiles,
// then 8 bytes a tile, each byte one column with the top pixel in the least significant bit.
#include "csource.h"
#include "formatlist.h"

namespace vesk {

namespace {

constexpr std::string_view Place = "u8x8 font";

Result<Bytes> WriteU8x8(const BitmapFont &font, const WriteOptions &options)
{
    const std::string name = CSymbol(options);
    if (name.empty())
        return NotASymbol(Place, options);
    // Codes above 0xFF are passed over, since the header gives the first and last code one byte
    // each. The list stays ascending, so its two ends are the range written.
    std::vector<char32_t> codes;
    for (const char32_t code : PositionCodes(font)) {
        if (code <= 0xFF)
            codes.push_back(code);
    }
    if (codes.empty())
        return FormatError::In(FormatErrorKind::CannotWrite, std::string(Place), "no glyph");
    const char32_t first = codes.front();
    const char32_t last = codes.back();
    // Four header bytes and eight columns for each code of the range, gaps included: codes 0x20 to
    // 0x7E are 95 cells, 4 + 8 * 95 = 764 bytes. The loop below has to write exactly this many.
    const std::size_t size = 4 + 8 * (last - first + 1);
    std::string t = "/* u8x8 font: 8 x 8 tiles, codes " + CHex(first, 2) + " to " + CHex(last, 2)
        + "; each byte a column, the top pixel in the least significant bit. */\n"
          "#include <stdint.h>\n\n"
          "#ifndef U8X8_FONT_SECTION\n"
          "#define U8X8_FONT_SECTION(name)\n"
          "#endif\n\n"
          "const uint8_t "
        + name + "[" + std::to_string(size) + "] U8X8_FONT_SECTION(\"" + name + "\") = {\n" + "    "
        + CHex(first, 2) + ", " + CHex(last, 2) + ", 1, 1, /* first, last, tiles */\n";
    // A code without a glyph still gets its eight bytes, all zero, because a reader finds a cell
    // by its distance from the first code.
    for (char32_t code = first; code <= last; ++code) {
        t += "   ";
        for (int x = 0; x < 8; ++x) {
            unsigned column = 0;
            // Row y goes to bit y: ink in the top and bottom rows of a column gives 0x01 | 0x80 =
            // 0x81.
            for (int y = 0; y < 8; ++y)
                column |= (font.IsDefined(code) && font.PixelIsSet(code, x, y) ? 1u : 0u) << y;
            t += ' ';
            t += CHex(column, 2);
            t += ',';
        }
        t += " /* " + CodeLabel(code) + " */\n";
    }
    t += "};\n";
    return Bytes(t.begin(), t.end());
}

void CheckU8x8(const BitmapFont &font, WriteCheck &check)
{
    // The codes ascend, so a first one above 0xFF means there is none the writer could use; the
    // refusal matches WriteU8x8's own.
    const auto codes = PositionCodes(font);
    if (codes.empty() || codes.front() > 0xFF) {
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, std::string(Place),
            "there is no glyph to write at codes 0 to 0xFF");
        return;
    }
    CheckGaps(font, codes.front(), std::min<char32_t>(codes.back(), 0xFF), check);
}

bool EightByEight(int width, int height) { return width == 8 && height == 8; }

} // namespace

FontFormat U8x8FontFormat()
{
    return FontFormat{
        .id = "u8x8",
        .name = "C source, u8x8 font",
        .extensions = { "c" },
        .recognise = nullptr,
        .read = nullptr,
        .write = WriteU8x8,
        .holds = { .sizeFits = EightByEight,
            .sizes = "8 x 8",
            .lastCode = 0xFF,
            .advanceWidths = false,
            .unicodeTable = false,
            .meaning = std::nullopt },
        .moreChecks = CheckU8x8,
    };
}

} // namespace vesk
