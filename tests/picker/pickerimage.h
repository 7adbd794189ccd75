#pragma once

#include "colors.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

// The picker's grid image as the geometry rules describe it, built independently of the picker.
class ExpectedPicker
{
public:
    using PixelSet = std::function<bool(int, int)>;

    // The grid lines and, unless told otherwise, a red cross in every cell. Cells are 19
    // pixels apart up to 16 x 16 glyphs, and the larger side plus 3 beyond; a glyph sits in the
    // middle of the cell's inside.
    ExpectedPicker(int width, int height, bool crosses = true)
        : m_width(width)
        , m_height(height)
        , m_pitch(std::max(19, std::max(width, height) + 3))
        , m_image(16 * m_pitch + 1, 16 * m_pitch + 1, QImage::Format_RGB32)
    {
        m_image.fill(vesk::ColorWhite);
        const int size = m_image.width();
        for (int k = 0; k <= 16; ++k) {
            for (int i = 0; i < size - 1; ++i) { // lines end one pixel before the far corner
                m_image.setPixel(m_pitch * k, i, vesk::ColorLightGrey);
                m_image.setPixel(i, m_pitch * k, vesk::ColorLightGrey);
            }
        }
        if (crosses) {
            for (int c = 0; c < 256; ++c)
                Cross(c);
        }
    }
    // The three .vkf sizes, by width.
    explicit ExpectedPicker(int width, bool crosses = true)
        : ExpectedPicker(width, width == 16 ? 16 : 8, crosses)
    {
    }

    int Left(int code) const { return m_pitch * (code % 16); }
    int Top(int code) const { return m_pitch * (code / 16); }

    void Cross(int code)
    {
        for (int i = 0; i < m_pitch - 3; ++i) {
            m_image.setPixel(Left(code) + 2 + i, Top(code) + 2 + i, vesk::ColorRed);
            m_image.setPixel(Left(code) + 2 + i, Top(code) + m_pitch - 2 - i, vesk::ColorRed);
        }
    }

    void Blank(int code)
    {
        for (int y = 2; y <= m_pitch - 2; ++y)
            for (int x = 2; x <= m_pitch - 2; ++x)
                m_image.setPixel(Left(code) + x, Top(code) + y, vesk::ColorWhite);
    }

    void Ring(int code, QRgb color = vesk::ColorGrey)
    {
        for (int i = 1; i <= m_pitch - 1; ++i) {
            m_image.setPixel(Left(code) + i, Top(code) + 1, color);
            m_image.setPixel(Left(code) + i, Top(code) + m_pitch - 1, color);
            m_image.setPixel(Left(code) + 1, Top(code) + i, color);
            m_image.setPixel(Left(code) + m_pitch - 1, Top(code) + i, color);
        }
    }

    // The whole inside of a cell, the ring's place included, in one colour: a selected cell's
    // paper.
    void Inside(int code, QRgb color)
    {
        for (int y = 1; y <= m_pitch - 1; ++y)
            for (int x = 1; x <= m_pitch - 1; ++x)
                m_image.setPixel(Left(code) + x, Top(code) + y, color);
    }

    int GlyphHeight() const { return m_height; }

    // Top-left glyph pixel of a cell: centred in the cell's inside, which starts 2 pixels in.
    QPoint GlyphOrigin(int code) const
    {
        const int inside = m_pitch - 3;
        return QPoint(
            Left(code) + 2 + (inside - m_width) / 2, Top(code) + 2 + (inside - m_height) / 2);
    }

    // The whole glyph area, black where isSet and paper elsewhere.
    void Glyph(int code, const PixelSet &isSet, QRgb paper = vesk::ColorWhite)
    {
        for (int y = 0; y < GlyphHeight(); ++y)
            for (int x = 0; x < m_width; ++x)
                m_image.setPixel(
                    GlyphOrigin(code) + QPoint(x, y), isSet(x, y) ? vesk::ColorBlack : paper);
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
    int m_height;
    int m_pitch;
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
