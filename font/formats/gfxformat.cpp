// Adafruit-GFX font structures, for export: each glyph's bitmap trimmed to its ink, bits running
// most significant first across the rows without padding, each glyph padded to a whole byte;
// offsets measured from the cursor on the baseline. The structures are declared here too, behind
// the guard the library's header uses, so that the file also compiles without the library.
#include "csource.h"
#include "formatlist.h"

namespace vesk {

namespace {

constexpr std::string_view Place = "Adafruit-GFX font";

// The box around a glyph's set pixels, counted from the cell's top left corner. A width of 0 marks
// a blank glyph.
struct Ink
{
    int left = 0, top = 0, width = 0, height = 0;
};

Ink InkOf(const BitmapFont &font, char32_t code)
{
    // The box starts inside out, so the first set pixel fixes all four sides and right stays at -1
    // when there is none. Ink in columns 2 to 5 and rows 3 to 11 gives { 2, 3, 4, 9 }.
    int left = font.Width(), right = -1, top = font.Height(), bottom = -1;
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = 0; x < font.Width(); ++x) {
            if (font.PixelIsSet(code, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

// Only the total is rounded up, since rows are not padded: 5 x 7 is 35 bits and takes 5 bytes.
// WriteGfx and CheckGfx both add up offsets with this, so it must equal the number of bytes
// WriteGfx emits for a glyph.
std::size_t BitmapBytes(const Ink &ink)
{
    return (static_cast<std::size_t>(ink.width * ink.height) + 7) / 8;
}

Result<Bytes> WriteGfx(const BitmapFont &font, const WriteOptions &options)
{
    const std::string name = CSymbol(options);
    if (name.empty())
        return NotASymbol(Place, options);
    const auto codes = PositionCodes(font);
    if (codes.empty())
        return FormatError::In(FormatErrorKind::CannotWrite, std::string(Place), "no glyph");
    const char32_t first = codes.front();
    const char32_t last = codes.back();
    const int ascent = Ascent(font);

    std::string bitmaps;
    std::string glyphs;
    std::size_t offset = 0;
    // The library finds a glyph by its code minus the first code, so codes without a glyph between
    // first and last still need an entry. They get no bitmap and advance by a whole cell.
    for (char32_t code = first; code <= last; ++code) {
        const bool defined = font.IsDefined(code);
        const Ink ink = defined ? InkOf(font, code) : Ink{};
        const int advance = defined ? font.Advance(code) : font.Width();
        // The values follow the field order of GFXglyph. The last one counts rows from the
        // baseline, negative upwards: with an ascent of 12, ink starting in row 3 gives -9. A
        // blank glyph gets 0 there instead of -ascent.
        glyphs += "    { " + std::to_string(offset) + ", " + std::to_string(ink.width) + ", "
            + std::to_string(ink.height) + ", " + std::to_string(advance) + ", "
            + std::to_string(ink.left) + ", " + std::to_string(ink.width ? ink.top - ascent : 0)
            + " }, /* " + CodeLabel(code) + " */\n";
        // A blank glyph adds no bytes, so the next entry repeats its offset; a width of 0 means
        // nothing is read from there.
        if (ink.width == 0)
            continue;
        bitmaps += "    /* " + CodeLabel(code) + " */\n   ";
        // Counts bits over the whole glyph and not per row, which lets a row continue in the byte
        // where the previous one stopped.
        unsigned bit = 0;
        unsigned byte = 0;
        for (int y = ink.top; y < ink.top + ink.height; ++y) {
            for (int x = ink.left; x < ink.left + ink.width; ++x) {
                byte = byte << 1 | (font.PixelIsSet(code, x, y) ? 1u : 0u);
                if (++bit % 8 == 0) {
                    bitmaps += ' ';
                    bitmaps += CHex(byte, 2);
                    bitmaps += ',';
                    byte = 0;
                }
            }
        }
        // Moves the leftover bits to the top of the last byte: 35 bits leave 3, which shift up by
        // 5.
        if (bit % 8 != 0)
            bitmaps += " " + CHex(byte << (8 - bit % 8), 2) + ",";
        bitmaps += "\n";
        offset += BitmapBytes(ink);
    }
    if (bitmaps.empty())
        bitmaps = "    0x00, /* every glyph is blank; C has no empty arrays */\n";

    std::string t = "/* Adafruit-GFX font: " + std::to_string(font.Width()) + " x "
        + std::to_string(font.Height()) + " cells, codes " + CHex(first, 4) + " to " + CHex(last, 4)
        + ". */\n"
          "#include <stdint.h>\n\n"
          "#ifndef _GFXFONT_H_\n"
          "#define _GFXFONT_H_\n"
          "typedef struct {\n"
          "    uint16_t bitmapOffset;\n"
          "    uint8_t width;\n"
          "    uint8_t height;\n"
          "    uint8_t xAdvance;\n"
          "    int8_t xOffset;\n"
          "    int8_t yOffset;\n"
          "} GFXglyph;\n\n"
          "typedef struct {\n"
          "    uint8_t *bitmap;\n"
          "    GFXglyph *glyph;\n"
          "    uint16_t first;\n"
          "    uint16_t last;\n"
          "    uint8_t yAdvance;\n"
          "} GFXfont;\n"
          "#endif\n\n"
          "#ifndef PROGMEM\n"
          "#define PROGMEM\n"
          "#endif\n\n";
    t += "const uint8_t " + name + "_Bitmaps[] PROGMEM = {\n" + bitmaps + "};\n\n";
    t += "const GFXglyph " + name + "_Glyphs[] PROGMEM = {\n" + glyphs + "};\n\n";
    // The casts drop const because the structure declares plain pointers while the arrays are
    // const.
    t += "const GFXfont " + name + " PROGMEM = { (uint8_t *)" + name + "_Bitmaps, (GFXglyph *)"
        + name + "_Glyphs, " + CHex(first, 4) + ", " + CHex(last, 4) + ", "
        + std::to_string(font.Height()) + " };\n";
    return Bytes(t.begin(), t.end());
}

void CheckGfx(const BitmapFont &font, WriteCheck &check)
{
    const auto codes = PositionCodes(font);
    // Returning here also protects the calls to front() and back() at the end, which need at least
    // one code.
    if (codes.empty()) {
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, std::string(Place),
            "there is no glyph to write at codes 0 to 0xFFFF");
        return;
    }
    // The last glyph's bitmap must start within the 16-bit offsets.
    std::size_t offset = 0;
    // The test comes before the addition, so only a glyph's start has to fit. A last bitmap of 20
    // bytes at offset 65,530 passes, but one more glyph after it would start at 65,550 and is
    // refused. Codes without a glyph add no bytes in WriteGfx, so walking the defined ones gives
    // the same offsets.
    for (const char32_t code : codes) {
        if (offset > 0xFFFF) {
            check.refusal = FormatError::In(FormatErrorKind::CannotWrite, std::string(Place),
                "the glyph bitmaps take more than the 65,535 bytes its offsets reach");
            return;
        }
        offset += BitmapBytes(InkOf(font, code));
    }
    CheckGaps(font, codes.front(), codes.back(), check);
}

} // namespace

FontFormat GfxFontFormat()
{
    // With neither recognise nor read, the entry serves export only. CheckGfx covers what the
    // fields of holds do not express: an empty code range and the reach of the offsets.
    return FontFormat{
        .id = "gfx",
        .name = "C source, Adafruit-GFX font",
        .extensions = { "h" },
        .recognise = nullptr,
        .read = nullptr,
        .write = WriteGfx,
        .holds = { .sizeFits = nullptr,
            .sizes = "",
            .lastCode = LastPositionCode,
            .advanceWidths = true,
            .unicodeTable = false,
            .meaning = std::nullopt },
        .moreChecks = CheckGfx,
    };
}

} // namespace vesk
