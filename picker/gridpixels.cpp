#include "gridpixels.h"

#include "colors.h"
#include "pickergeometry.h"
#include "surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vesk {

namespace {

using ByteTable = std::array<std::array<QRgb, 8>, 256>;

// Built from the addressing rule's masks, so the thumbnails cannot disagree with the editor.
constexpr ByteTable MakeByteTable(QRgb paper)
{
    ByteTable table{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t mask = PixelAddressOf(8, x, 0).mask;
            table[bits][x] = (bits & mask) != 0 ? ColorBlack : paper;
        }
    }
    return table;
}

constexpr ByteTable ByteRows = MakeByteTable(ColorWhite);
constexpr ByteTable SelectedByteRows = MakeByteTable(ColorSelection);

} // namespace

void WriteEmptyGrid(Surface &surface, const PickerLayout &layout)
{
    const int size = layout.GridSize();
    if (surface.areaSize() != QSize(size, size))
        return;
    std::vector<QRgb> cellRow(static_cast<std::size_t>(size));
    for (int x = 0; x < size; ++x)
        cellRow[static_cast<std::size_t>(x)] = x % layout.pitch == 0 ? ColorLightGrey : ColorWhite;
    // A row on a horizontal line; the last one stops before the far corner, which no line
    // reaches.
    std::vector<QRgb> lineRow(static_cast<std::size_t>(size), ColorLightGrey);
    std::vector<QRgb> lastLineRow = lineRow;
    lastLineRow.back() = ColorWhite;
    for (int y = 0; y < size; ++y) {
        const std::vector<QRgb> &pattern = y == size - 1 ? lastLineRow
            : y % layout.pitch == 0                      ? lineRow
                                                         : cellRow;
        std::memcpy(surface.ScanLine(y), pattern.data(), pattern.size() * sizeof(QRgb));
    }
}

void WriteThumbnail(
    Surface &surface, const BitmapFont &font, char32_t code, int left, int top, bool selected)
{
    const int width = font.Width();
    const int height = font.Height();
    const QSize area = surface.areaSize();
    if (!font.HasSize() || left < 0 || top < 0 || left + width > area.width()
        || top + height > area.height())
        return;
    const ByteTable &rows = selected ? SelectedByteRows : ByteRows;
    const QRgb paper = selected ? ColorSelection : ColorWhite;
    const std::span<const std::uint8_t> glyph = font.GlyphBytes(code);
    const int advance = font.Advance(code);
    const int rowBytes = font.RowBytes();
    // One row address per glyph (each ScanLine call checks the image for sharing); the rows
    // below it follow at the image's stride.
    QRgb *row = surface.ScanLine(top) + left;
    const qsizetype stride = surface.image().bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = 0; y < height; ++y, row += stride) {
        // Each byte gives up to eight pixels of the row at once; whole bytes copy a fixed run,
        // which the compiler turns into a few moves instead of a call.
        const std::uint8_t *bits = glyph.empty() ? nullptr : glyph.data() + y * rowBytes;
        const int inked = std::min(width, advance);
        int x = 0;
        for (; x + 8 <= inked; x += 8)
            std::memcpy(row + x, rows[bits ? bits[x / 8] : 0].data(), 8 * sizeof(QRgb));
        for (; x < inked; ++x)
            row[x] = rows[bits ? bits[x / 8] : 0][x % 8];
        for (int x = std::max(advance, 0); x < width; ++x)
            row[x] = paper;
    }
}

} // namespace vesk
