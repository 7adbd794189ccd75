#pragma once

#include "bitmapfont.h"
#include "fontstore.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <random>
#include <vector>

// What a test says about one character: its flag and its first glyph bytes (the rest are 0).
struct GlyphRow
{
    int code;
    bool defined;
    QByteArray bytes;
};
using GlyphRows = std::vector<GlyphRow>;
Q_DECLARE_METATYPE(GlyphRows)

// "04 08 08 41" -> the bytes.
inline QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

inline void ApplyRows(vesk::FontStore &s, const GlyphRows &rows)
{
    for (const GlyphRow &r : rows) {
        s.CharDefined[r.code] = r.defined;
        for (int i = 0; i < r.bytes.size(); ++i)
            s.FontData[r.code][i] = static_cast<std::uint8_t>(r.bytes[i]);
    }
}

inline vesk::FontStore StoreOf(int width, int height, int bytesPerChar, const GlyphRows &rows)
{
    vesk::FontStore s;
    s.FontWidth = static_cast<std::uint8_t>(width);
    s.FontHeight = static_cast<std::uint8_t>(height);
    s.BytesPerChar = static_cast<std::uint8_t>(bytesPerChar);
    ApplyRows(s, rows);
    return s;
}

// The first difference between two stores, for failure messages.
inline QString Difference(const vesk::FontStore &a, const vesk::FontStore &b)
{
    if (a.FontWidth != b.FontWidth || a.FontHeight != b.FontHeight
        || a.BytesPerChar != b.BytesPerChar)
        return QString("size %1 %2 %3 vs %4 %5 %6")
            .arg(a.FontWidth)
            .arg(a.FontHeight)
            .arg(a.BytesPerChar)
            .arg(b.FontWidth)
            .arg(b.FontHeight)
            .arg(b.BytesPerChar);
    for (int c = 0; c < vesk::CharCount; ++c) {
        if (a.CharDefined[c] != b.CharDefined[c])
            return QString("flag of 0x%1: %2 vs %3")
                .arg(c, 2, 16, QChar('0'))
                .arg(a.CharDefined[c])
                .arg(b.CharDefined[c]);
        for (int i = 0; i < vesk::MaxBytesPerChar; ++i) {
            if (a.FontData[c][i] != b.FontData[c][i])
                return QString("byte %1 of 0x%2: %3 vs %4")
                    .arg(i)
                    .arg(c, 2, 16, QChar('0'))
                    .arg(a.FontData[c][i], 2, 16, QChar('0'))
                    .arg(b.FontData[c][i], 2, 16, QChar('0'));
        }
    }
    return "equal";
}

// A random font of a preset: about half the characters defined, some of them blank, and noise
// in the bytes past BytesPerChar that no file carries.
inline vesk::FontStore RandomFont(int preset, std::mt19937 &rng)
{
    vesk::FontStore s;
    s.ApplyPreset(preset);
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution half(0.5), rare(0.15);
    for (int c = 0; c < vesk::CharCount; ++c) {
        s.CharDefined[c] = half(rng);
        const bool blank = rare(rng);
        for (int i = 0; i < vesk::MaxBytesPerChar; ++i) {
            const bool inGlyph = i < s.BytesPerChar;
            s.FontData[c][i] = static_cast<std::uint8_t>(inGlyph && blank ? 0 : byte(rng));
        }
    }
    return s;
}

// What reading the file of `written` into a fresh store must give, worked out from the format:
// only defined glyphs with ink travel, and only their BytesPerChar bytes.
inline vesk::FontStore ExpectedAfterRoundTrip(const vesk::FontStore &written)
{
    vesk::FontStore e;
    e.FontWidth = written.FontWidth;
    e.FontHeight = written.FontHeight;
    e.BytesPerChar = written.BytesPerChar;
    for (int c = 0; c < vesk::CharCount; ++c) {
        bool ink = false;
        for (int i = 0; i < written.BytesPerChar; ++i)
            ink = ink || written.FontData[c][i] != 0;
        if (!written.CharDefined[c] || !ink)
            continue;
        e.CharDefined[c] = true;
        for (int i = 0; i < written.BytesPerChar; ++i)
            e.FontData[c][i] = written.FontData[c][i];
    }
    return e;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file or fails the test.
inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QVERIFY2(WriteBytes(path, bytes), qPrintable(path));
}

inline QByteArray ToQByteArray(const std::vector<std::uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
}

// A glyph's Unicode table entries as a vector, for comparisons.
inline vesk::UnicodeEntries EntriesOf(const vesk::BitmapFont &font, char32_t code)
{
    const auto entries = font.UnicodeEntriesOf(code);
    return { entries.begin(), entries.end() };
}
