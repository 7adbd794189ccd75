#pragma once

// Glyph bytes written as test art, shared by the tests of the transforms and the clipboard.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace testart {

using Bytes = std::vector<std::uint8_t>;

inline int RowBytesOf(int width) { return (width + 7) / 8; }

inline bool Bit(const Bytes &b, int width, int x, int y)
{
    return b[std::size_t(y * RowBytesOf(width) + x / 8)] & (0x80 >> (x % 8));
}

// Test art: rows separated by spaces, '#' ink and '.' paper. A row gives the cell's pixels and,
// after '|', the padding bits of its last byte (zero when left out); ':' only marks the advance
// for the reader; "-" is a blank row. Empty when the art does not fit the cell.
inline Bytes FromArt(const QString &art, int width, int height)
{
    const int rowBytes = RowBytesOf(width);
    const QStringList rows = art.split(u' ', Qt::SkipEmptyParts);
    if (rows.size() != height)
        return {};
    Bytes out(std::size_t(rowBytes * height), 0);
    for (int y = 0; y < height; ++y) {
        QString row = rows[y] == u"-" ? QString(width, u'.') : rows[y];
        row.remove(u':');
        const qsizetype bar = row.indexOf(u'|');
        if ((bar < 0 ? row.size() : bar) != width)
            return {};
        row.remove(u'|');
        if (row.size() != width && row.size() != rowBytes * 8)
            return {};
        for (int x = 0; x < row.size(); ++x)
            if (row[x] == u'#')
                out[std::size_t(y * rowBytes + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
    return out;
}

// The bytes as test art in the form FromArt reads, padding shown whenever the cell has any.
inline QString ToArt(const Bytes &bytes, int width, int height)
{
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < RowBytesOf(width) * 8; ++x) {
            if (x == width)
                row += u'|';
            row += Bit(bytes, width, x, y) ? u'#' : u'.';
        }
        rows << row;
    }
    return rows.join(u' ');
}

} // namespace testart
