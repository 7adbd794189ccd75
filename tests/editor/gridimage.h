#pragma once

#include "colors.h"
#include "mainwindow.h"
#include "surface.h"

#include <QtTest>

#include <functional>

// The editing grid and the preview as the geometry rules describe them, built independently of
// the editor.
namespace gridimage {

using vesk::ColorBlack;
using vesk::ColorLightGrey;
using vesk::ColorWhite;
using PixelSet = std::function<bool(int, int)>;

inline int Pitch(int width) { return width == 16 ? 10 : 20; }

// The editing grid as the geometry rules describe it, built independently of the editor.
inline QImage ExpectedGrid(int width, int height, const PixelSet &isSet)
{
    QImage img(160, 160, QImage::Format_RGB32);
    img.fill(ColorWhite);
    const int pitch = Pitch(width);
    for (int g = 1; g < 160 / pitch; ++g) {
        for (int i = 0; i < 160; ++i) {
            img.setPixel(i, pitch * g, ColorLightGrey);
            img.setPixel(pitch * g, i, ColorLightGrey);
        }
    }
    if (width == 4) {
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x <= 40; ++x)
                img.setPixel(x, y, ColorLightGrey);
            for (int x = 120; x < 160; ++x)
                img.setPixel(x, y, ColorLightGrey);
        }
    }
    const int left = width == 4 ? 40 : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = isSet(x, y) ? ColorBlack : ColorWhite;
            for (int dy = 1; dy < pitch; ++dy)
                for (int dx = 1; dx < pitch; ++dx)
                    img.setPixel(left + pitch * x + dx, pitch * y + dy, c);
        }
    }
    return img;
}

inline QImage ExpectedPreview(int width, int height, const PixelSet &isSet)
{
    QImage img(28, 29, QImage::Format_RGB32);
    img.fill(ColorWhite);
    const QPoint origin = width == 4 ? QPoint(12, 11) : width == 8 ? QPoint(10, 11) : QPoint(6, 7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isSet(x, y))
                img.setPixel(origin + QPoint(x, y), ColorBlack);
    return img;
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
