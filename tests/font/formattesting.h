#pragma once

// Helpers shared by the tests of the file formats: fonts drawn as text, random fonts, bytes.
#include "bitmapfont.h"
#include "cexport.h"
#include "fontformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <random>

inline vesk::ByteView ViewOf(const QByteArray &b)
{
    return { reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()) };
}

inline QByteArray QBytes(const vesk::Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The glyph as rows of '#' (ink) and '.', joined by '|': "#..#|.##.".
inline QString Picture(const vesk::BitmapFont &font, char32_t code)
{
    QStringList rows;
    for (int y = 0; y < font.Height(); ++y) {
        QString row;
        for (int x = 0; x < font.Width(); ++x)
            row += font.PixelIsSet(code, x, y) ? '#' : '.';
        rows << row;
    }
    return rows.join('|');
}

// Draws a picture made as Picture makes it into the glyph, defining it.
inline void Draw(vesk::BitmapFont &font, char32_t code, const QString &picture, int advance = 0)
{
    font.Define(code);
    const QStringList rows = picture.split('|');
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows[y].size(); ++x)
            font.WritePixel(code, x, y, rows[y][x] == '#');
    }
    if (advance > 0)
        font.SetAdvance(code, advance);
}

// The C export's options as a table row of the tests gives them, under the symbol "f".
inline vesk::WriteOptions CExportOptionsOf(
    int layout, const QString &text, const QString &ranges, bool trim)
{
    vesk::WriteOptions options{ .symbolName = "f" };
    options.c.layout = vesk::CByteLayout(layout);
    options.c.text = text.toStdU32String();
    if (!ranges.isEmpty()) {
        std::string problem;
        options.c.ranges = vesk::ParseCodeRanges(ranges.toStdString(), &problem).value();
    }
    options.c.trim = trim;
    return options;
}

// A font of the size with random ink in the printable ASCII codes and a few beyond, some glyphs
// blank; `proportional` gives each glyph an advance of its own.
inline vesk::BitmapFont RandomFont(int width, int height, std::mt19937 &rng,
    bool proportional = false, vesk::CodeMeaning meaning = vesk::CodeMeaning::Unicode)
{
    vesk::BitmapFont font(width, height, meaning);
    std::bernoulli_distribution ink(0.4), blank(0.1);
    std::uniform_int_distribution<int> advance(1, width);
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    for (const char32_t c : { 0xA0u, 0xE9u, 0xFFu })
        codes.push_back(c);
    if (meaning == vesk::CodeMeaning::Unicode) {
        for (const char32_t c : { 0x3A9u, 0x2588u, 0x263Au, 0xFFFDu })
            codes.push_back(c);
    }
    for (const char32_t c : codes) {
        font.Define(c);
        if (!blank(rng)) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    font.WritePixel(c, x, y, ink(rng));
            }
        }
        if (proportional)
            font.SetAdvance(c, advance(rng));
    }
    return font;
}

// The first glyph in which two fonts differ in pixels, definition or advance, for messages.
inline QString GlyphDifference(const vesk::BitmapFont &a, const vesk::BitmapFont &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return QString("cell %1 x %2 vs %3 x %4")
            .arg(a.Width())
            .arg(a.Height())
            .arg(b.Width())
            .arg(b.Height());
    auto defined = [](const vesk::BitmapFont &f) {
        std::vector<char32_t> codes;
        for (const char32_t c : f.Codes()) {
            if (f.IsDefined(c))
                codes.push_back(c);
        }
        return codes;
    };
    const auto codesA = defined(a), codesB = defined(b);
    if (codesA != codesB)
        return QString("%1 glyphs vs %2").arg(codesA.size()).arg(codesB.size());
    for (const char32_t c : codesA) {
        if (Picture(a, c) != Picture(b, c))
            return QString("glyph 0x%1: %2 vs %3")
                .arg(uint(c), 0, 16)
                .arg(Picture(a, c), Picture(b, c));
        if (a.Advance(c) != b.Advance(c))
            return QString("advance of 0x%1: %2 vs %3")
                .arg(uint(c), 0, 16)
                .arg(a.Advance(c))
                .arg(b.Advance(c));
    }
    return QString();
}

// The first thing in which two fonts differ, glyphs and all they carry (names, metrics as read,
// properties, the font's name, the cell as read), or an empty string; where the fonts came from
// (format, gzip) aside.
inline QString WholeFontDifference(const vesk::BitmapFont &a, const vesk::BitmapFont &b)
{
    using namespace vesk;
    // Glyph by glyph in the stores first: pixel by pixel only to tell where they differ.
    bool sameGlyphs
        = a.Width() == b.Width() && a.Height() == b.Height() && a.GlyphCount() == b.GlyphCount();
    for (std::size_t i = 0; sameGlyphs && i < a.GlyphCount(); ++i) {
        const BitmapFont::GlyphView ga = a.GlyphAt(i), gb = b.GlyphAt(i);
        sameGlyphs = ga.code == gb.code && ga.defined == gb.defined && ga.advance == gb.advance
            && std::equal(ga.bytes.begin(), ga.bytes.end(), gb.bytes.begin(), gb.bytes.end());
    }
    if (!sameGlyphs) {
        const QString glyphs = GlyphDifference(a, b);
        return glyphs.isEmpty() ? QString("stored glyphs differ") : glyphs;
    }
    if (a.Ascent() != b.Ascent())
        return QString("ascent %1 vs %2").arg(a.Ascent()).arg(b.Ascent());
    if (a.Meaning() != b.Meaning())
        return QString("meaning %1 vs %2").arg(int(a.Meaning())).arg(int(b.Meaning()));
    const SourceInfo &sa = a.Source(), &sb = b.Source();
    if (sa.fontName != sb.fontName)
        return QString("font name %1 vs %2")
            .arg(QString::fromStdString(sa.fontName), QString::fromStdString(sb.fontName));
    const auto propertyText = [](const std::vector<FontProperty> &properties) {
        QStringList lines;
        for (const FontProperty &p : properties)
            lines << QString::fromStdString(p.name + ' ' + p.value);
        return lines;
    };
    const QStringList pa = propertyText(sa.properties), pb = propertyText(sb.properties);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        if (pa.value(i) != pb.value(i))
            return QString("property %1: %2 vs %3").arg(i).arg(pa.value(i), pb.value(i));
    }
    if (sa.bdf != sb.bdf) {
        const auto cell = [](const std::optional<BdfSource> &s) {
            return s ? QString("%1 x %2 at %3, %4, size %5 %6 %7")
                           .arg(s->width)
                           .arg(s->height)
                           .arg(s->xOffset)
                           .arg(s->yOffset)
                           .arg(s->pointSize)
                           .arg(s->xResolution)
                           .arg(s->yResolution)
                     : QString("none");
        };
        return "cell as read " + cell(sa.bdf) + " vs " + cell(sb.bdf);
    }
    if (sa.comments != sb.comments)
        return "comments";
    const auto ia = a.Infos(), ib = b.Infos();
    for (std::size_t i = 0; i < std::max(ia.size(), ib.size()); ++i) {
        if (i >= ia.size() || i >= ib.size() || !(ia[i] == ib[i])) {
            const auto describe = [](std::span<const BitmapFont::CodedInfo> infos, std::size_t i) {
                if (i >= infos.size())
                    return QString("nothing");
                const GlyphInfo &g = infos[i].info;
                QString text = QString("0x%1 '%2'")
                                   .arg(uint(infos[i].code), 0, 16)
                                   .arg(QString::fromStdString(g.name));
                if (g.box)
                    text += QString(" box %1 %2 %3 %4")
                                .arg(g.box->width)
                                .arg(g.box->height)
                                .arg(g.box->x)
                                .arg(g.box->y);
                if (g.scalableWidth)
                    text += QString(" swidth %1").arg((*g.scalableWidth)[0]);
                if (g.deviceWidth)
                    text += QString(" dwidth %1").arg((*g.deviceWidth)[0]);
                return text;
            };
            return "glyph info " + describe(ia, i) + " vs " + describe(ib, i);
        }
    }
    return QString();
}
