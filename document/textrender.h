#pragma once

#include "bitmapfont.h"
#include "textlayout.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace vesk {

// LayOutText (textlayout.h) of a QString, for the windows.
TextLayout LayOutText(const BitmapFont &font, const QString &text);

// TEXT in black on white, each font pixel a SCALE x SCALE square: the glyph's pixels left of
// its advance width, or for a character without a glyph the outline of an empty cell. A
// one-bit image (index 0 white, 1 black); null when the text draws nothing or the image cannot
// be made.
QImage RenderText(const BitmapFont &font, const QString &text, int scale = 1);
// The same for a text already laid out with LayOutText, for a view that keeps the layout. FORMAT
// is Format_Mono, or Format_RGB32 (black 0xFF000000 on white), which a window paints without
// converting it first.
QImage RenderLayout(const BitmapFont &font, const TextLayout &layout, int scale = 1,
    QImage::Format format = QImage::Format_Mono);

// Paints one placed character over whatever its box held, so a view can redraw only the
// characters of a glyph that changed. The image is one RenderText or RenderLayout made at the
// same scale.
void DrawCharacter(QImage &image, const BitmapFont &font, const PlacedCharacter &placed, int scale);
// The same for the font pixels of the character inside `pixels` (glyph coordinates) alone: a
// pixel edit repaints a few squares, not the whole box.
void DrawCharacterPixels(QImage &image, const BitmapFont &font, const PlacedCharacter &placed,
    int scale, const QRect &pixels);

} // namespace vesk
