#pragma once

#include "colors.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The picker's grid image as the geometry rules describe it, built independently of the picker.
class ExpectedPicker
{
public:
    using PixelSet = std::function<bool(int, int)>;

    static constexpr int Pitch = 19;
    static constexpr int Size = 305;

    // The grid lines and, unless told otherwise, a red cross in every cell.
    explicit ExpectedPicker(int width, bool crosses = true)
        : m_width(width)
        , m_image(Size, Size, QImage::Format_RGB32)
    {
        m_image.fill(vesk::ColorWhite);
        for (int k = 0; k <= 16; ++k) {
            for (int i = 0; i < Size - 1; ++i) { // lines end one pixel before 304
                m_image.setPixel(Pitch * k, i, vesk::ColorLightGrey);
                m_image.setPixel(i, Pitch * k, vesk::ColorLightGrey);
            }
        }
        if (crosses) {
            for (int c = 0; c < 256; ++c)
                Cross(c);
        }
    }

    static int Left(int code) { return Pitch * (code % 16); }
    static int Top(int code) { return Pitch * (code / 16); }

    void Cross(int code)
    {
        for (int i = 0; i < 16; ++i) {
            m_image.setPixel(Left(code) + 2 + i, Top(code) + 2 + i, vesk::ColorRed);
            m_image.setPixel(Left(code) + 2 + i, Top(code) + 17 - i, vesk::ColorRed);
        }
    }

    void Blank(int code)
    {
        for (int y = 2; y <= 17; ++y)
            for (int x = 2; x <= 17; ++x)
                m_image.setPixel(Left(code) + x, Top(code) + y, vesk::ColorWhite);
    }

    void Ring(int code, QRgb color = vesk::ColorGrey)
    {
        for (int i = 1; i <= 18; ++i) {
            m_image.setPixel(Left(code) + i, Top(code) + 1, color);
            m_image.setPixel(Left(code) + i, Top(code) + 18, color);
            m_image.setPixel(Left(code) + 1, Top(code) + i, color);
            m_image.setPixel(Left(code) + 18, Top(code) + i, color);
        }
    }

    int GlyphHeight() const { return m_width == 16 ? 16 : 8; }

    // Top-left glyph pixel of a cell, from the geometry table.
    QPoint GlyphOrigin(int code) const
    {
        const QPoint inCell = m_width == 4 ? QPoint(8, 6)
            : m_width == 8                 ? QPoint(6, 6)
                                           : QPoint(2, 2);
        return QPoint(Left(code), Top(code)) + inCell;
    }

    // The whole glyph area, black where isSet and white elsewhere.
    void Glyph(int code, const PixelSet &isSet)
    {
        for (int y = 0; y < GlyphHeight(); ++y)
            for (int x = 0; x < m_width; ++x)
                m_image.setPixel(GlyphOrigin(code) + QPoint(x, y),
                    isSet(x, y) ? vesk::ColorBlack : vesk::ColorWhite);
    }

    // The glyph from its bytes: bit 7 - x of byte y, or for width 16 of byte 2y + x / 8.
    void GlyphBytes(int code, const std::array<std::uint8_t, 32> &bytes)
    {
        Glyph(code, [&](int x, int y) {
            const int index = m_width == 16 ? 2 * y + x / 8 : y;
            return (bytes[index] >> (7 - x % 8)) & 1;
        });
    }

    void Pixel(QPoint p, QRgb color) { m_image.setPixel(p, color); }
    const QImage &image() const { return m_image; }

private:
    int m_width;
    QImage m_image;
};

// Where two images first differ, for a readable failure.
inline QString FirstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("first difference at (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return QString();
}

#define COMPARE_IMAGE(actual, expected)                                                            \
    do {                                                                                           \
        const QString diff = FirstDifference((actual), (expected));                                \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                \
    } while (false)
