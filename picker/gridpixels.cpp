#include "gridpixels.h"

#include "colors.h"
#include "pickergeometry.h"
#include "surface.h"

#include <algorithm>
#include <cstring>

namespace vesk {

namespace {

using ByteTable = std::array<std::array<QRgb, 8>, 256>;

// Built from the addressing rule's masks, so the thumbnails cannot disagree with the editor.
constexpr ByteTable MakeByteTable()
{
    ByteTable table{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t mask = AddressOf(8, x, 0)->mask;
            table[bits][x] = (bits & mask) != 0 ? ColorBlack : ColorWhite;
        }
    }
    return table;
}

constexpr ByteTable ByteRows = MakeByteTable();

using GridRow = std::array<QRgb, PickerGridSize>;

// A row that only crosses the vertical lines.
constexpr GridRow MakeCellRow()
{
    GridRow row{};
    for (int x = 0; x < PickerGridSize; ++x)
        row[x] = x % PickerPitch == 0 ? ColorLightGrey : ColorWhite;
    return row;
}

// A row on a horizontal line; the last one stops before the far corner, which no line reaches.
constexpr GridRow MakeLineRow(bool last)
{
    GridRow row{};
    row.fill(ColorLightGrey);
    if (last)
        row[PickerGridSize - 1] = ColorWhite;
    return row;
}

constexpr GridRow CellRow = MakeCellRow();
constexpr GridRow LineRow = MakeLineRow(false);
constexpr GridRow LastLineRow = MakeLineRow(true);

template <int Width>
void WriteGlyphRows(QRgb *row, qsizetype stride, const Glyph &glyph)
{
    constexpr int height = Width == 16 ? 16 : 8;
    constexpr int run = std::min(Width, 8);
    for (int y = 0; y < height; ++y, row += stride) {
        // Each byte gives up to eight pixels of the row at once.
        for (int x = 0; x < Width; x += 8)
            std::memcpy(row + x, ByteRows[glyph[AddressOf(Width, x, y)->byteIndex]].data(),
                        run * sizeof(QRgb));
    }
}

} // namespace

void WriteEmptyGrid(Surface &surface)
{
    if (surface.areaSize() != QSize(PickerGridSize, PickerGridSize))
        return;
    for (int y = 0; y < PickerGridSize; ++y) {
        const GridRow &pattern = y == PickerGridSize - 1 ? LastLineRow
                : y % PickerPitch == 0                   ? LineRow
                                                         : CellRow;
        std::memcpy(surface.ScanLine(y), pattern.data(), sizeof(GridRow));
    }
}

void WriteThumbnail(Surface &surface, const FontStore &font, std::uint8_t code, int left, int top)
{
    const int width = font.FontWidth;
    if (width != 4 && width != 8 && width != 16)
        return;
    // The rows follow from the width, as every size has its one height.
    const int height = width == 16 ? 16 : 8;
    const QSize area = surface.areaSize();
    if (left < 0 || top < 0 || left + width > area.width() || top + height > area.height())
        return;
    // One row address per glyph; the rows below it follow at the image's stride.
    QRgb *row = surface.ScanLine(top) + left;
    const qsizetype stride = surface.image().bytesPerLine() / qsizetype(sizeof(QRgb));
    const Glyph &glyph = font.FontData[code];
    switch (width) {
    case 4:
        WriteGlyphRows<4>(row, stride, glyph);
        break;
    case 8:
        WriteGlyphRows<8>(row, stride, glyph);
        break;
    case 16:
        WriteGlyphRows<16>(row, stride, glyph);
        break;
    }
}

} // namespace vesk
