#include "thumbnail.h"

#include "colors.h"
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

} // namespace

const std::array<QRgb, 8> &PixelsOfByte(std::uint8_t bits)
{
    return ByteRows[bits];
}

void WriteThumbnail(Surface &surface, const FontStore &font, std::uint8_t code, int left, int top)
{
    const int width = font.FontWidth;
    if (!AddressOf(width, 0, 0))
        return;
    // The rows follow from the width, as every size has its one height.
    const int height = width == 16 ? 16 : 8;
    const QSize area = surface.areaSize();
    if (left < 0 || top < 0 || left + width > area.width() || top + height > area.height())
        return;
    const int run = std::min(width, 8);
    const Glyph &glyph = font.FontData[code];
    for (int y = 0; y < height; ++y) {
        QRgb *row = surface.ScanLine(top + y) + left;
        // Each byte covers up to eight pixels of the row, starting at its first pixel.
        for (int x = 0; x < width; x += 8) {
            const int index = AddressOf(width, x, y)->byteIndex;
            if (index >= MaxBytesPerChar)
                return;
            std::memcpy(row + x, ByteRows[glyph[index]].data(), run * sizeof(QRgb));
        }
    }
}

} // namespace vesk
