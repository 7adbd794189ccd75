#pragma once

// DOS code page files made by hand, from the layout of the three kinds: MS-DOS "FONT", Windows NT
// "FONT.NT" (offsets from each code page's header) and DR-DOS "DRFONT" (glyphs shared through an
// index), and kbd's .cp (one code page entry on its own).
#include <QByteArray>
#include <QList>

#include <utility>

namespace cpi {

enum class Kind { Dos, Nt, Dr, KbdCp };

inline void Le16(QByteArray &b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
inline void Le32(QByteArray &b, quint32 v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
inline void Put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Row y of glyph `code` of code page `page` at `height` rows: a pattern that tells them apart.
inline char Row(int page, int height, int code, int y)
{
    return char((code * 7 + y * 13 + page + height * 3) & 0xFF);
}

// A file of the code pages, each with a font of every height, 8 pixels wide.
inline QByteArray File(Kind kind, const QList<int> &pages, const QList<int> &heights)
{
    QByteArray b;
    if (kind == Kind::Dr)
        b += "\x7F"
             "DRFONT ";
    else if (kind == Kind::Nt)
        b += "\xFF"
             "FONT.NT";
    else if (kind == Kind::Dos)
        b += "\xFF"
             "FONT   ";
    qsizetype drOffsets = 0;
    if (kind != Kind::KbdCp) {
        b += QByteArray(8, '\0');
        Le16(b, 1); // one pointer
        b += char(1);
        Le32(b, 0); // the list of code pages, set below
        if (kind == Kind::Dr) {
            b += char(heights.size());
            for (const int h : heights)
                b += char(h);
            drOffsets = b.size();
            for (qsizetype i = 0; i < heights.size(); ++i)
                Le32(b, 0);
        }
        Put32(b, 19, quint32(b.size()));
        Le16(b, unsigned(pages.size()));
    }
    // DR-DOS glyphs: 256 of each height per page, all pages' glyphs in one block per height.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const qsizetype entry = b.size();
        Le16(b, 28);
        Le32(b, 0); // the next entry, set below
        Le16(b, 1); // screen
        b += "EGA     ";
        Le16(b, unsigned(pages[p]));
        b += QByteArray(6, '\0');
        Le32(b, 0); // the fonts, set below
        const qsizetype info = b.size();
        Put32(b, entry + 24, quint32(kind == Kind::Nt ? info - entry : info));
        Le16(b, kind == Kind::Dr ? 2 : 1);
        Le16(b, unsigned(heights.size()));
        Le16(b, 0);
        for (const int h : heights) {
            b += char(h);
            b += char(8);
            Le16(b, 0);
            Le16(b, 256);
            if (kind != Kind::Dr) {
                for (int code = 0; code < 256; ++code)
                    for (int y = 0; y < h; ++y)
                        b += Row(pages[p], h, code, y);
            }
        }
        if (kind == Kind::Dr) {
            for (int code = 0; code < 256; ++code)
                Le16(b, unsigned(p * 256 + code));
        }
        const qsizetype next = b.size();
        if (kind != Kind::KbdCp)
            Put32(b, entry + 2, quint32(kind == Kind::Nt ? next - entry : next));
    }
    if (kind == Kind::Dr) {
        for (qsizetype i = 0; i < heights.size(); ++i) {
            Put32(b, drOffsets + 4 * i, quint32(b.size()));
            for (const int page : pages)
                for (int code = 0; code < 256; ++code)
                    for (int y = 0; y < heights[i]; ++y)
                        b += Row(page, heights[i], code, y);
        }
    }
    return b;
}

} // namespace cpi
