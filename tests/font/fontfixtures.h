#pragma once

#include "bitmapfont.h"
#include "fileservice.h"
#include "fontformat.h"
#include "safereplace.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <array>
#include <optional>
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

// One glyph of a fixture: 32 bytes whatever the size, of which BytesPerChar belong to the font.
using Glyph = std::array<std::uint8_t, 32>;

// A font of the first release's three sizes as plain data, for tests that set up and check fonts
// byte by byte: 256 glyphs, which characters belong to the font, and the size.
struct FixtureFont
{
    std::array<Glyph, 256> FontData{};
    std::array<bool, 256> CharDefined{};
    std::uint8_t FontWidth = 0;
    std::uint8_t FontHeight = 0;
    std::uint8_t BytesPerChar = 0;

    // 0, 1, 2: 4 x 8, 8 x 8 and 16 x 16, in the order of the New menu.
    void ApplyPreset(int index)
    {
        static constexpr std::uint8_t Sizes[3][3] = { { 4, 8, 8 }, { 8, 8, 8 }, { 16, 16, 32 } };
        FontWidth = Sizes[index][0];
        FontHeight = Sizes[index][1];
        BytesPerChar = Sizes[index][2];
    }

    // Rows of whole bytes, the leftmost pixel in the most significant bit.
    bool PixelIsSet(int code, int x, int y) const
    {
        return (FontData[code][y * ((FontWidth + 7) / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
    }

    // Whether any of the glyph's BytesPerChar bytes is non-zero.
    bool HasInk(int code) const
    {
        for (int i = 0; i < BytesPerChar; ++i) {
            if (FontData[code][i] != 0)
                return true;
        }
        return false;
    }

    friend bool operator==(const FixtureFont &, const FixtureFont &) = default;
};

inline void ApplyRows(FixtureFont &s, const GlyphRows &rows)
{
    for (const GlyphRow &r : rows) {
        s.CharDefined[r.code] = r.defined;
        for (int i = 0; i < r.bytes.size(); ++i)
            s.FontData[r.code][i] = static_cast<std::uint8_t>(r.bytes[i]);
    }
}

inline FixtureFont StoreOf(int width, int height, int bytesPerChar, const GlyphRows &rows)
{
    FixtureFont s;
    s.FontWidth = static_cast<std::uint8_t>(width);
    s.FontHeight = static_cast<std::uint8_t>(height);
    s.BytesPerChar = static_cast<std::uint8_t>(bytesPerChar);
    ApplyRows(s, rows);
    return s;
}

// The fixture as a font, built through BitmapFont's own calls: Windows-1252 codes, full widths,
// and a glyph for each character that is defined or has ink, bytes past BytesPerChar dropped. A
// fixture without a size gives a font without one.
inline vesk::BitmapFont FontFromFixture(const FixtureFont &s)
{
    if (!vesk::BitmapFont::IsValidSize(s.FontWidth, s.FontHeight))
        return {};
    vesk::BitmapFont font(s.FontWidth, s.FontHeight, vesk::CodeMeaning::Windows1252);
    for (int c = 0; c < 256; ++c) {
        if (!s.CharDefined[c] && !s.HasInk(c))
            continue;
        font.SetGlyphBytes(char32_t(c), std::span(s.FontData[c].data(), s.BytesPerChar));
        if (s.CharDefined[c])
            font.Define(char32_t(c));
    }
    return font;
}

// The font as a fixture; empty when it holds what a fixture cannot: a size other than the three,
// codes above 0xFF or that are not Windows-1252, advance widths below the cell width, a Unicode
// table. A font without a size gives a fixture without one.
inline std::optional<FixtureFont> FixtureFromFont(const vesk::BitmapFont &font)
{
    FixtureFont s;
    if (!font.HasSize())
        return s;
    if (font.Meaning() != vesk::CodeMeaning::Windows1252 || font.HasUnicodeTable())
        return std::nullopt;
    const int w = font.Width(), h = font.Height();
    if (!((w == 4 && h == 8) || (w == 8 && h == 8) || (w == 16 && h == 16)))
        return std::nullopt;
    s.FontWidth = static_cast<std::uint8_t>(w);
    s.FontHeight = static_cast<std::uint8_t>(h);
    s.BytesPerChar = static_cast<std::uint8_t>((w + 7) / 8 * h);
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const vesk::BitmapFont::GlyphView g = font.GlyphAt(i);
        if (g.code > 0xFF || g.advance != w || g.bytes.size() != s.BytesPerChar)
            return std::nullopt;
        std::copy(g.bytes.begin(), g.bytes.end(), s.FontData[g.code].begin());
        s.CharDefined[g.code] = g.defined;
    }
    return s;
}

// The first difference between two fixtures, for failure messages.
inline QString Difference(const FixtureFont &a, const FixtureFont &b)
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
    for (int c = 0; c < 256; ++c) {
        if (a.CharDefined[c] != b.CharDefined[c])
            return QString("flag of 0x%1: %2 vs %3")
                .arg(c, 2, 16, QChar('0'))
                .arg(a.CharDefined[c])
                .arg(b.CharDefined[c]);
        for (int i = 0; i < 32; ++i) {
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

// The first way a font differs from the fixture, "equal" when it holds exactly the fixture: its
// size, Windows-1252 codes at full width, and a glyph for each character that is defined or has
// ink and for no other.
inline QString Difference(const vesk::BitmapFont &font, const FixtureFont &expected)
{
    const std::optional<FixtureFont> held = FixtureFromFont(font);
    if (!held)
        return "a font no fixture can hold";
    std::size_t stored = 0;
    for (int c = 0; c < 256; ++c)
        stored += expected.CharDefined[c] || expected.HasInk(c);
    if (font.GlyphCount() != stored)
        return QString("%1 glyphs stored, %2 expected").arg(font.GlyphCount()).arg(stored);
    return Difference(*held, expected);
}

// A random font of a preset: about half the characters defined, some of them blank, and noise
// in the bytes past BytesPerChar that no file carries.
inline FixtureFont RandomFont(int preset, std::mt19937 &rng)
{
    FixtureFont s;
    s.ApplyPreset(preset);
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution half(0.5), rare(0.15);
    for (int c = 0; c < 256; ++c) {
        s.CharDefined[c] = half(rng);
        const bool blank = rare(rng);
        for (int i = 0; i < 32; ++i) {
            const bool inGlyph = i < s.BytesPerChar;
            s.FontData[c][i] = static_cast<std::uint8_t>(inGlyph && blank ? 0 : byte(rng));
        }
    }
    return s;
}

// What reading the file of `written` must give, worked out from the format: only defined
// glyphs with ink travel, and only their BytesPerChar bytes.
inline FixtureFont ExpectedAfterRoundTrip(const FixtureFont &written)
{
    FixtureFont e;
    e.FontWidth = written.FontWidth;
    e.FontHeight = written.FontHeight;
    e.BytesPerChar = written.BytesPerChar;
    for (int c = 0; c < 256; ++c) {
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

// The .vkf file of a fixture, worked out from the format: the size bytes, one record of the code
// and BytesPerChar bytes for each defined character with ink in ascending code order, 0xFF.
inline QByteArray ExpectedFile(const FixtureFont &s)
{
    QByteArray file;
    file.append(char(s.FontWidth)).append(char(s.FontHeight)).append(char(s.BytesPerChar));
    for (int c = 0; c < 256; ++c) {
        if (!s.CharDefined[c] || !s.HasInk(c))
            continue;
        file.append(char(c));
        file.append(reinterpret_cast<const char *>(s.FontData[c].data()), s.BytesPerChar);
    }
    return file.append(char(0xFF));
}

// The .vkf file reading rules taken one byte at a time, into a fresh fixture: false, with the
// fixture as it was, for a header that is none of the three sizes. A later record wins, and a
// cut last record stores the bytes it has without defining its character.
inline bool ReferenceRead(FixtureFont &s, const QByteArray &file)
{
    const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(file[i]); };
    if (file.size() < 3)
        return false;
    const bool valid = (at(0) == 4 && at(1) == 8 && at(2) == 8)
        || (at(0) == 8 && at(1) == 8 && at(2) == 8) || (at(0) == 16 && at(1) == 16 && at(2) == 32);
    if (!valid)
        return false;
    s.FontWidth = at(0);
    s.FontHeight = at(1);
    s.BytesPerChar = at(2);
    qsizetype pos = 3;
    while (pos < file.size()) {
        const std::uint8_t code = at(pos++);
        int i = 0;
        for (; i < s.BytesPerChar && pos < file.size(); ++i)
            s.FontData[code][i] = at(pos++);
        if (i < s.BytesPerChar)
            break;
        s.CharDefined[code] = true;
    }
    return true;
}

inline const vesk::FontFormat &VkfFormat() { return *vesk::FindFormat("vkf"); }

// The fixture's font as the format table writes it in .vkf; empty when the write is refused.
inline vesk::Bytes EncodeVkf(const FixtureFont &s)
{
    const auto bytes = vesk::EncodeFont(FontFromFixture(s), VkfFormat());
    return bytes ? *bytes : vesk::Bytes();
}

// Bytes read as .vkf through the format table.
inline vesk::Result<vesk::BitmapFont> DecodeVkf(const QByteArray &file)
{
    return vesk::DecodeFontAs(VkfFormat(),
        { reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()) });
}

// A file opened as the editor opens one: read once, recognised, read. When the file itself is
// refused, *reason (if given) gets the sentence that says why.
inline vesk::Result<vesk::BitmapFont> OpenFontFile(
    const std::string &path, std::string *reason = nullptr)
{
    vesk::ReadError error;
    const auto input = vesk::ProbeFile(path, &error);
    if (!input) {
        if (reason)
            *reason = error.reason;
        return input.Error();
    }
    return vesk::ReadProbedFont(*input);
}

// The fixture's .vkf file saved through the safe replace; on false *reason (if given) holds the
// system's reason in one line.
inline bool SaveVkf(const FixtureFont &s, const std::string &target, const std::string &tempPath,
    std::string *reason = nullptr)
{
    vesk::SaveError error;
    if (vesk::SafeReplace(target, EncodeVkf(s), tempPath, &error))
        return true;
    if (reason)
        *reason = error.reason;
    return false;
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
