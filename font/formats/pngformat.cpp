// Glyph sheets as PNG images: 16 cells a row, each exactly the glyph cell, no gaps, black ink on
// white; the cell of code n is cell n of the sheet. Decoded and encoded by libpng.
#include "formatlist.h"
#include "sheetlayout.h"
#include "textlayout.h"

#include <png.h>

#include <cstring>
#include <string>

namespace vesk {

namespace {

// Turns a bitmap font into a PNG glyph sheet and back, and separately encodes a one-bit image as a
// PNG. The reader takes the header first, settles and checks the cell size and limits, and only
// then decodes to grey and cuts out the cells; the writer runs the same cell arithmetic the other
// way. A check for writing refuses empty and oversized sheets, with the pixel limit the reader
// uses. The one-bit encoder uses libpng's row interface instead, with callbacks that collect the
// bytes and jump out on errors.
constexpr int CellsPerRow = 16;
// Beyond this a sheet is refused rather than decoded: 64 MB of grey pixels.
constexpr std::uint64_t MaxSheetPixels = 64u << 20;

FormatError Fail(FormatErrorKind kind, std::string detail)
{
    return FormatError::In(kind, "PNG sheet", std::move(detail));
}

std::string Size(std::uint64_t width, std::uint64_t height)
{
    return GroupedNumber(width) + " x " + GroupedNumber(height);
}

bool RecognisePng(ByteView bytes)
{
    // The length test comes first because png_sig_cmp reads all 8 signature bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

Result<BitmapFont> ReadPng(ByteView bytes, const ReadOptions &options)
{
    if (!RecognisePng(bytes))
        return Fail(FormatErrorKind::BadHeader, "not a PNG image");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(FormatErrorKind::BadData, image.message);
    const std::uint64_t sheetWidth = image.width;
    const std::uint64_t sheetHeight = image.height;
    int width = options.width;
    int height = options.height;
    // One missing dimension is enough for both to be worked out from the sheet: 128 x 256 pixels
    // gives cells of 8 x 16.
    if (width == 0 || height == 0) {
        // Unless told, a sheet of 16 x 16 cells: the 256 glyphs of a classic character set.
        if (sheetWidth % CellsPerRow == 0 && sheetHeight % CellsPerRow == 0) {
            // Capped before narrowing to int, so a huge image cannot overflow it; 1000 is still
            // far above 64, so the size check below refuses it.
            width = static_cast<int>(std::min<std::uint64_t>(sheetWidth / CellsPerRow, 1000));
            height = static_cast<int>(std::min<std::uint64_t>(sheetHeight / CellsPerRow, 1000));
        } else {
            png_image_free(&image);
            return Fail(FormatErrorKind::BadHeader,
                "the cell size is needed: a sheet of " + Size(sheetWidth, sheetHeight)
                    + " pixels is not 16 x 16 cells");
        }
    }
    // From here until the read finishes the image holds decoder state, so each early return has to
    // release it.
    const auto fail = [&](FormatErrorKind kind, std::string detail) {
        png_image_free(&image);
        return Fail(kind, std::move(detail));
    };
    // Must come before the next test, which divides by the height.
    if (!BitmapFont::IsValidSize(width, height))
        return fail(FormatErrorKind::Unsupported,
            "a cell of " + Size(std::uint64_t(width), std::uint64_t(height))
                + " is not within 1 x 1 to 64 x 64");
    if (sheetWidth != std::uint64_t(width) * CellsPerRow
        || sheetHeight % std::uint64_t(height) != 0)
        return fail(FormatErrorKind::BadData,
            "a sheet of " + Size(sheetWidth, sheetHeight) + " pixels is not 16 cells of "
                + std::to_string(width) + " x " + std::to_string(height) + " a row, whole rows");
    const std::uint64_t count = sheetHeight / std::uint64_t(height) * CellsPerRow;
    // Both limits are tested before the pixel buffer is allocated. Cells of 64 x 64 take 4,096
    // pixels each, so they reach the pixel limit at 16,384 glyphs.
    if (count > std::uint64_t(LastPositionCode) + 1 || sheetWidth * sheetHeight > MaxSheetPixels)
        return fail(FormatErrorKind::Unsupported,
            "a sheet of " + Size(sheetWidth, sheetHeight) + " pixels holds more than it can read");

    // Grey, anything transparent laid on white.
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(sheetWidth * sheetHeight));
    const png_color white{ 255, 255, 255 };
    // A row stride of 0 means tightly packed rows, which the indexing by sheetWidth below relies
    // on.
    if (!png_image_finish_read(&image, &white, grey.data(), 0, nullptr))
        return fail(FormatErrorKind::BadData, image.message);
    png_image_free(&image);

    BitmapFont font(width, height, CodeMeaning::GlyphIndex);
    GlyphLoader loader(font, static_cast<std::size_t>(count));
    std::vector<std::uint8_t> glyph(static_cast<std::size_t>(font.BytesPerChar()));
    for (std::uint64_t n = 0; n < count; ++n) {
        // The buffer is reused and ink is ORed in, so the previous glyph's bits must be cleared.
        std::fill(glyph.begin(), glyph.end(), 0);
        // With 8 x 16 cells, glyph 35 is in column 3 of row 2, so its corner is at x 24, y 32.
        const std::uint64_t left = n % CellsPerRow * std::uint64_t(width);
        const std::uint64_t top = n / CellsPerRow * std::uint64_t(height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t *row = grey.data() + (top + std::uint64_t(y)) * sheetWidth + left;
            for (int x = 0; x < width; ++x) {
                if (row[x] < 128) { // darker than mid grey
                    const PixelAddress a = PixelAddressOf(width, x, y);
                    glyph[static_cast<std::size_t>(a.byteIndex)] |= a.mask;
                }
            }
        }
        // Blank cells are added too: a sheet cannot show which codes had no glyph.
        loader.Add(static_cast<char32_t>(n), glyph, width, true);
    }
    loader.Finish();
    return font;
}

// Rows of glyphs from code 0 to the last, the last row filled with blank cells.
std::uint64_t SheetRows(const BitmapFont &font)
{
    // Taking the last code as the highest relies on ascending order. A last code of 35 gives 35 /
    // 16 + 1 = 3 rows.
    const auto codes = PositionCodes(font);
    return codes.empty() ? 0 : codes.back() / CellsPerRow + 1;
}

Result<Bytes> WritePng(const BitmapFont &font, const WriteOptions &)
{
    const int width = font.Width();
    const int height = font.Height();
    const std::uint64_t sheetWidth = std::uint64_t(width) * CellsPerRow;
    const std::uint64_t sheetHeight = SheetRows(font) * std::uint64_t(height);
    // Starting all white means only ink needs drawing, and codes without a glyph stay blank.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(sheetWidth * sheetHeight), 255);
    for (const char32_t code : PositionCodes(font)) {
        const auto bytes = font.GlyphBytes(code);
        const std::uint64_t left = code % CellsPerRow * std::uint64_t(width);
        const std::uint64_t top = code / CellsPerRow * std::uint64_t(height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = grey.data() + (top + std::uint64_t(y)) * sheetWidth + left;
            for (int x = 0; x < width; ++x) {
                const PixelAddress a = PixelAddressOf(width, x, y);
                if (bytes[static_cast<std::size_t>(a.byteIndex)] & a.mask)
                    row[x] = 0;
            }
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheetWidth);
    image.height = static_cast<png_uint_32>(sheetHeight);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only finds the encoded size; the second fills a buffer of
    // that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), 0, nullptr))
        return Fail(FormatErrorKind::CannotWrite, image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, grey.data(), 0, nullptr))
        return Fail(FormatErrorKind::CannotWrite, image.message);
    out.resize(size);
    return out;
}

void CheckPng(const BitmapFont &font, WriteCheck &check)
{
    const std::uint64_t rows = SheetRows(font);
    if (rows == 0) {
        check.refusal
            = Fail(FormatErrorKind::CannotWrite, "there is no glyph to draw at codes 0 to 0xFFFF");
        return;
    }
    const std::uint64_t sheetWidth = std::uint64_t(font.Width()) * CellsPerRow;
    const std::uint64_t sheetHeight = rows * std::uint64_t(font.Height());
    if (sheetWidth * sheetHeight > MaxSheetPixels) {
        check.refusal = Fail(FormatErrorKind::CannotWrite,
            "a sheet of " + Size(sheetWidth, sheetHeight) + " pixels would be larger than "
                + GroupedNumber(MaxSheetPixels) + " pixels");
        return;
    }
    // The range runs to the end of the last row, not to the last glyph: 3 rows check codes 0 to
    // 47. The return above for no rows keeps the subtraction from wrapping.
    CheckGaps(font, 0, static_cast<char32_t>(rows * CellsPerRow - 1), check);
}

} // namespace

// The cell size is asked for because the image gives only the sheet's size, and the reader can
// work out cells only for a 16 x 16 sheet.
FontFormat PngFontFormat()
{
    return FontFormat{
        .id = "png",
        .name = "PNG glyph sheet",
        .extensions = { "png" },
        .recognise = RecognisePng,
        .read = ReadPng,
        .write = WritePng,
        .holds = PositionHolds,
        .moreChecks = CheckPng,
        .asksCellSize = true,
    };
}

namespace {

// One object serves as both the I/O pointer and the error pointer of libpng, so the callbacks
// below cast either back to this type.
struct PngWrite
{
    std::vector<std::uint8_t> out;
    std::string error;
};

// libpng hands over the file in pieces, so each is appended.
void PngWriteData(png_structp png, png_bytep data, png_size_t size)
{
    auto *write = static_cast<PngWrite *>(png_get_io_ptr(png));
    write->out.insert(write->out.end(), data, data + size);
}

// Not passed as null, since libpng would then use its default flush, which expects a FILE.
void PngFlush(png_structp) { }

// libpng requires an error handler not to return. The message is copied before the jump, so the
// caller can still report it.
[[noreturn]] void PngFail(png_structp png, png_const_charp message)
{
    static_cast<PngWrite *>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) { }

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeMonoPng(const MonoImage &image, std::string &error)
{
    // 100 dots an inch in dots a metre: what the PNG files render wrote have always said.
    constexpr png_uint_32 DotsPerMetre = 3937;
    PngWrite write;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers failure of either creation call.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return std::nullopt;
    }
    // Errors in the calls below land here, so this must precede them. The two pointers are not
    // changed after it, so they are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = write.error;
        return std::nullopt;
    }
    png_set_write_fn(png, &write, PngWriteData, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
        static_cast<png_uint_32>(image.height), 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Index 0 is white and 1 is black, so a set bit is ink and rows go out without inverting.
    png_color palette[2] = { { 255, 255, 255 }, { 0, 0, 0 } };
    png_set_PLTE(png, info, palette, 2);
    png_set_pHYs(png, info, DotsPerMetre, DotsPerMetre, PNG_RESOLUTION_METER);
    // Writes the header chunks, so size, palette and resolution must be set before it.
    png_write_info(png, info);
    // lineBytes only steps between rows; libpng reads just the bytes the width needs, 2 for 10
    // pixels, leftmost pixel in the high bit.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.bits.data() + std::size_t(y) * image.lineBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::move(write.out);
}

} // namespace vesk
