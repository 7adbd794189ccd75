#pragma once

#include "colors.h"
#include "mainwindow.h"
#include "surface.h"

#include <QtTest>

#include <algorithm>
#include <functional>

// The editing grid and the preview as the geometry rules describe them, built independently of
// the editor.
namespace gridimage {

using vesk::ColorBlack;
using vesk::ColorLightGrey;
using vesk::ColorWhite;
using PixelSet = std::function<bool(int, int)>;

// 160 / the larger side, kept between 10 and 20: 20 for 4 x 8 and 8 x 8, 10 for 16 x 16.
inline int Pitch(int width, int height)
{
    return std::clamp(160 / std::max(width, height), 10, 20);
}

// The editing grid as the geometry rules describe it, built independently of the editor: the
// glyph's squares centred in an area of at least 160 x 160, light grey lines between them and
// grey bands where no glyph pixel lies, also over the columns beyond the advance width.
inline QImage ExpectedGrid(int width, int height, const PixelSet &isSet, int advance)
{
    const int pitch = Pitch(width, height);
    const int areaWidth = std::max(160, pitch * width);
    const int areaHeight = std::max(160, pitch * height);
    const int left = (areaWidth - pitch * width) / 2;
    const int top = (areaHeight - pitch * height) / 2;
    QImage img(areaWidth, areaHeight, QImage::Format_RGB32);
    img.fill(ColorWhite);
    for (int y = 0; y < areaHeight; ++y) {
        for (int x = 0; x < areaWidth; ++x) {
            const bool line
                = (x > 0 && (x - left) % pitch == 0) || (y > 0 && (y - top) % pitch == 0);
            const bool band = (left > 0 && x <= left) || x >= left + pitch * width
                || (top > 0 && y <= top) || y >= top + pitch * height;
            if (line || band)
                img.setPixel(x, y, ColorLightGrey);
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = x >= advance ? ColorLightGrey : isSet(x, y) ? ColorBlack : ColorWhite;
            for (int dy = 1; dy < pitch; ++dy)
                for (int dx = 1; dx < pitch; ++dx)
                    img.setPixel(left + pitch * x + dx, top + pitch * y + dy, c);
        }
    }
    return img;
}

inline QImage ExpectedGrid(int width, int height, const PixelSet &isSet)
{
    return ExpectedGrid(width, height, isSet, width);
}

// The glyph at actual size in the middle of an area of at least 28 x 29; nothing beyond the
// advance width.
inline QImage ExpectedPreview(int width, int height, const PixelSet &isSet, int advance)
{
    const int areaWidth = std::max(28, width + 4);
    const int areaHeight = std::max(29, height + 4);
    QImage img(areaWidth, areaHeight, QImage::Format_RGB32);
    img.fill(ColorWhite);
    const QPoint origin((areaWidth - width + 1) / 2, (areaHeight - height + 1) / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < advance; ++x)
            if (isSet(x, y))
                img.setPixel(origin + QPoint(x, y), ColorBlack);
    return img;
}

inline QImage ExpectedPreview(int width, int height, const PixelSet &isSet)
{
    return ExpectedPreview(width, height, isSet, width);
}

inline PixelSet Only(int px, int py)
{
    return [=](int x, int y) { return x == px && y == py; };
}

inline void CompareViews(const vesk::frmMain &w, int width, int height, const PixelSet &isSet)
{
    QCOMPARE(w.picEdit->image(), ExpectedGrid(width, height, isSet));
    QCOMPARE(w.picPreview->image(), ExpectedPreview(width, height, isSet));
}

} // namespace gridimage

using namespace gridimage;
