// Raw character ROMs: glyphs one after another by code from 0, rows of whole bytes, the leftmost
// pixel in the most significant bit; the file says nothing of its cell size.
#include "formatlist.h"
#include "sheetlayout.h"

#include <string>

namespace vesk {

namespace {

std::string Size(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

Result<BitmapFont> ReadRaw(ByteView bytes, const ReadOptions &options)
{
    const auto fail = [](FormatErrorKind kind, std::string detail) {
        return FormatError::In(kind, "Raw font", std::move(detail));
    };
    if (bytes.empty())
        return fail(FormatErrorKind::Truncated, "the file is empty");
    int width = options.width;
    int height = options.height;
    if (width == 0 || height == 0) {
        // As kbd does: 256 glyphs, 8 wide unless told, as high as the size allows.
        width = width == 0 ? 8 : width;
        const std::size_t perRow = static_cast<std::size_t>(RowBytes(width)) * 256;
        if (height == 0 && width <= MaxCellSize && bytes.size() % perRow == 0
            && bytes.size() / perRow <= static_cast<std::size_t>(MaxCellSize))
            height = static_cast<int>(bytes.size() / perRow);
        if (height == 0)
            return fail(FormatErrorKind::BadHeader,
                "the cell size is needed: " + GroupedNumber(bytes.size())
                    + " bytes are not 256 glyphs " + std::to_string(width)
                    + " pixels wide of 1 to 64 rows");
    }
    if (!BitmapFont::IsValidSize(width, height))
        return fail(FormatErrorKind::Unsupported,
            "a cell of " + Size(width, height) + " is not within 1 x 1 to 64 x 64");
    const auto glyphBytes = static_cast<std::size_t>(GlyphByteCount(width, height));
    if (bytes.size() % glyphBytes != 0)
        return fail(FormatErrorKind::BadData,
            GroupedNumber(bytes.size()) + " bytes are not a whole number of " + Size(width, height)
                + " glyphs of " + GroupedNumber(glyphBytes) + " bytes");
    const std::size_t count = bytes.size() / glyphBytes;
    if (count > static_cast<std::size_t>(LastPositionCode) + 1)
        return fail(FormatErrorKind::Unsupported,
            GroupedNumber(count) + " glyphs are more than the 65,536 codes it can hold");
    BitmapFont font(width, height, CodeMeaning::GlyphIndex);
    GlyphLoader loader(font, count);
    for (std::size_t i = 0; i < count; ++i)
        loader.Add(
            static_cast<char32_t>(i), bytes.subspan(i * glyphBytes, glyphBytes), width, true);
    loader.Finish();
    return font;
}

// The bytes of every code from 0 to the last glyph, as the font holds them.
Result<Bytes> WriteRaw(const BitmapFont &font, const WriteOptions &)
{
    const auto codes = PositionCodes(font);
    const auto glyphBytes = static_cast<std::size_t>(font.BytesPerChar());
    Bytes out(codes.empty() ? 0 : (codes.back() + 1) * glyphBytes, 0);
    for (const char32_t code : codes) {
        const auto bytes = font.GlyphBytes(code);
        std::copy(bytes.begin(), bytes.end(),
            out.begin() + static_cast<std::ptrdiff_t>(code * glyphBytes));
    }
    return out;
}

void CheckRaw(const BitmapFont &font, WriteCheck &check)
{
    const auto codes = PositionCodes(font);
    if (codes.empty()) {
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, "Raw font",
            "there is no glyph to write at codes 0 to 0xFFFF");
        return;
    }
    CheckGaps(font, 0, codes.back(), check);
}

} // namespace

FontFormat RawFontFormat()
{
    return FontFormat{
        .id = "raw",
        .name = "Raw font ROM",
        .extensions = { "rom", "bin", "raw" },
        .recognise = nullptr, // any bytes are a raw font: known by its extension
        .read = ReadRaw,
        .write = WriteRaw,
        .holds = PositionHolds,
        .moreChecks = CheckRaw,
        .asksCellSize = true,
    };
}

} // namespace vesk
