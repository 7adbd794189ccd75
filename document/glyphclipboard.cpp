/*
 * Converts glyph bytes to text art and images for the clipboard, and reads both back into a single
 * glyph. The two writers walk the cell row by row and, within a row, glyph by glyph, so glyphs end
 * up side by side. The two readers start from a copy of the current glyph and overwrite the pixels
 * inside the cell. Both directions reach bits through PixelAddressOf, and the cell is checked
 * before any byte is touched. No state is kept between calls.
 */
#include "glyphclipboard.h"

#include "pixeladdress.h"

#include <QList>

#include <algorithm>

namespace vesk {

namespace {

// Callers test this first: a zero cell would make the glyph size they divide by zero, and
// ShownWidth needs a width of at least 1 for its clamp.
bool CellIsValid(int width, int height) { return width >= 1 && height >= 1; }

std::size_t GlyphBytes(int width, int height) { return std::size_t(GlyphByteCount(width, height)); }

bool InkAt(std::span<const std::uint8_t> glyph, int width, int x, int y)
{
    const PixelAddress a = PixelAddressOf(width, x, y);
    return glyph[std::size_t(a.byteIndex)] & a.mask;
}

// Touches the one bit under the mask and leaves its neighbours in the byte alone.
void WritePixel(std::vector<std::uint8_t> &glyph, int width, int x, int y, bool ink)
{
    const PixelAddress a = PixelAddressOf(width, x, y);
    auto &byte = glyph[std::size_t(a.byteIndex)];
    byte = ink ? std::uint8_t(byte | a.mask) : std::uint8_t(byte & ~a.mask);
}

bool IsInk(QChar c) { return c == u'#' || c == u'X' || c == u'@' || c == u'*'; }

// The lines of text art without their line breaks (LF, CR LF or CR), trailing empty lines
// dropped; empty when the text is no art.
std::optional<QList<QStringView>> ArtLines(QStringView text)
{
    QList<QStringView> lines;
    QChar paper;
    bool ink = false;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a line break is added too. For "#.",
    // CR, LF, the CR adds "#.", the LF is skipped, and the end adds an empty line that is dropped
    // below.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            lines.append(text.sliced(start, i - start));
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
            continue;
        }
        const QChar c = text[i];
        if (IsInk(c)) {
            ink = true;
        } else if (c != u' ') {
            if (!c.isPrint())
                return std::nullopt;
            // A null `paper` means none seen yet. A null character in the text cannot be mistaken
            // for it, as isPrint has already refused it.
            if (paper.isNull())
                paper = c;
            else if (c != paper)
                return std::nullopt;
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A text of dots alone passes as a blank glyph, so what TextArtOf writes for an empty cell can
    // be read back.
    if (!ink && paper != u'.')
        return std::nullopt;
    return lines;
}

// The columns glyph g shows.
int ShownWidth(std::span<const int> shown, std::size_t g, int width)
{
    // A glyph beyond the end of `shown` gets the full width. In a cell 8 wide, 0 becomes 1 and 12
    // becomes 8.
    return g < shown.size() ? std::clamp(shown[g], 1, width) : width;
}

} // namespace

QString TextArtOf(
    std::span<const std::uint8_t> glyphs, int width, int height, std::span<const int> shown)
{
    if (!CellIsValid(width, height))
        return {};
    const std::size_t size = GlyphBytes(width, height);
    // The division drops an incomplete glyph at the end.
    const std::size_t count = glyphs.size() / size;
    QString text;
    // An upper bound, as no glyph shows more than `width` columns: two glyphs of 8 x 16 need at
    // most (2 * 8 + 1) * 16 = 272 characters.
    text.reserve(qsizetype((count * std::size_t(width) + 1) * std::size_t(height)));
    for (int y = 0; y < height && count > 0; ++y) {
        for (std::size_t g = 0; g < count; ++g) {
            const auto glyph = glyphs.subspan(g * size, size);
            for (int x = 0; x < ShownWidth(shown, g, width); ++x)
                text += InkAt(glyph, width, x, y) ? u'#' : u'.';
        }
        text += u'\n';
    }
    return text;
}

QImage ImageOf(
    std::span<const std::uint8_t> glyphs, int width, int height, std::span<const int> shown)
{
    if (!CellIsValid(width, height))
        return {};
    const std::size_t size = GlyphBytes(width, height);
    const std::size_t count = glyphs.size() / size;
    if (count == 0)
        return {};
    int total = 0;
    for (std::size_t g = 0; g < count; ++g)
        total += ShownWidth(shown, g, width);
    QImage image(total, height, QImage::Format_Mono);
    if (image.isNull())
        return {};
    // Index 0 is white and index 1 black, so a set bit is ink. The fill is needed because a new
    // QImage holds uninitialised pixels and the loop below sets ink alone.
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        int left = 0;
        for (std::size_t g = 0; g < count; ++g) {
            const auto glyph = glyphs.subspan(g * size, size);
            const int columns = ShownWidth(shown, g, width);
            for (int x = 0; x < columns; ++x) {
                if (!InkAt(glyph, width, x, y))
                    continue;
                const int ix = left + x;
                // Format_Mono keeps the leftmost pixel in the highest bit: column 10 is byte 1,
                // mask 0x80 >> 2 = 0x20.
                line[ix / 8] |= uchar(0x80 >> (ix % 8));
            }
            left += columns;
        }
    }
    return image;
}

bool IsTextArt(QStringView text) { return ArtLines(text).has_value(); }

std::optional<std::vector<std::uint8_t>> GlyphFromTextArt(
    QStringView text, std::span<const std::uint8_t> glyph, int width, int height)
{
    if (!CellIsValid(width, height) || glyph.size() != GlyphBytes(width, height))
        return std::nullopt;
    const auto lines = ArtLines(text);
    if (!lines)
        return std::nullopt;
    // Starting from the old glyph keeps its padding: in a cell 5 wide the loop writes five bits of
    // each row's byte and the other three stay.
    std::vector<std::uint8_t> out(glyph.begin(), glyph.end());
    for (int y = 0; y < height; ++y) {
        const QStringView line = y < lines->size() ? lines->at(y) : QStringView();
        for (int x = 0; x < width; ++x)
            WritePixel(out, width, x, y, x < line.size() && IsInk(line[x]));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> GlyphFromImage(
    const QImage &image, std::span<const std::uint8_t> glyph, int width, int height)
{
    if (image.isNull() || !CellIsValid(width, height) || glyph.size() != GlyphBytes(width, height))
        return std::nullopt;
    std::vector<std::uint8_t> out(glyph.begin(), glyph.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool ink = false;
            if (x < image.width() && y < image.height()) {
                const QRgb p = image.pixel(x, y);
                const int alpha = qAlpha(p);
                // The grey the pixel shows over white paper.
                const int grey = (qGray(p) * alpha + 255 * (255 - alpha)) / 255;
                ink = grey < 128;
            }
            WritePixel(out, width, x, y, ink);
        }
    }
    return out;
}

} // namespace vesk
