// The enlarged editing grid, the preview and the pixel edits of frmMain.
#include "mainwindow.h"

#include "charnames.h"
#include "colors.h"
#include "document.h"
#include "surface.h"

#include <QLabel>

namespace vesk {

void frmMain::DrawEditGrid(std::uint8_t width)
{
    picEdit->Clear();
    const int pitch = GridPitch(width);
    if (pitch != 0) {
        // No line at 0 or at the far edge: the border frames the grid.
        for (int g = 1; g < EditArea / pitch; ++g) {
            picEdit->Line(0, pitch * g, EditArea, pitch * g, ColorLightGrey);
            picEdit->Line(pitch * g, 0, pitch * g, EditArea, ColorLightGrey);
        }
        if (width == 4) {
            // Grid columns 0, 1, 6 and 7 hold no glyph pixel.
            picEdit->FillBox(0, 0, 40, 160, ColorLightGrey);
            picEdit->FillBox(120, 0, 40, 160, ColorLightGrey);
        }
    }
    picEdit->Refresh();
}

void frmMain::EditChar(std::uint8_t CharVal)
{
    CurrentChar = CharVal;
    ShowCurrentCode();
    if (!Font().CharDefined[CurrentChar]) {
        // The picker shows the new character's blank square from the document's signal.
        Picker();
        m_document.Define(CurrentChar);
    }
    Picker()->SelectChar(CurrentChar % 16, CurrentChar / 16);
    DrawGlyphArea(QRect(0, 0, Font().FontWidth, Font().FontHeight));
    picEdit->Refresh();
    picPreview->Refresh();
}

void frmMain::ShowCurrentCode()
{
    const std::string hex = HexByte(CurrentChar);
    txtCharEdit->setText(
        QStringLiteral("0x") + QString::fromLatin1(hex.data(), qsizetype(hex.size())));
    const std::string_view name = CharNames(CurrentChar);
    lblCharName->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

void frmMain::DrawGlyphArea(const QRect &pixels)
{
    const int width = Font().FontWidth;
    if (GridPitch(width) == 0)
        return;
    const QRect area = pixels & QRect(0, 0, width, Font().FontHeight);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb color = Font().PixelIsSet(CurrentChar, x, y) ? ColorBlack : ColorWhite;
            const GridSquare sq = *SquareOf(width, x, y);
            picEdit->FillBox(sq.x, sq.y, sq.extent, sq.extent, color);
            const PreviewPixel pp = *PreviewPixelOf(width, x, y);
            picPreview->Plot(pp.x, pp.y, color);
        }
    }
}

void frmMain::ShowGlyphChange(std::uint8_t code, const QRect &pixels)
{
    const int width = Font().FontWidth;
    if (code != CurrentChar || GridPitch(width) == 0)
        return;
    DrawGlyphArea(pixels);
    if (pixels.size() == QSize(1, 1)) {
        // A drag step shows one square and one preview pixel, never the whole glyph.
        const GridSquare sq = *SquareOf(width, pixels.x(), pixels.y());
        picEdit->RefreshRect(sq.x, sq.y, sq.extent + 1, sq.extent + 1);
        const PreviewPixel pp = *PreviewPixelOf(width, pixels.x(), pixels.y());
        picPreview->RefreshRect(pp.x, pp.y, 1, 1);
    } else {
        picEdit->Refresh();
        picPreview->Refresh();
    }
}

void frmMain::ShowCharacterRevisited(std::uint8_t code)
{
    // The user sees what an undo or redo changed.
    if (code != CurrentChar)
        EditChar(code);
}

void frmMain::SetEditPixel()
{
    ChangeEditPixel(true);
}

void frmMain::ClearEditPixel()
{
    ChangeEditPixel(false);
}

void frmMain::ChangeEditPixel(bool set)
{
    // A step that finds the pixel as wanted still marks the font modified: the user acted on
    // the glyph.
    m_document.StrokePixel(CurrentChar, CellX, CellY, set);
    LastCellX = CellX;
    LastCellY = CellY;
}

void frmMain::PointAt(double x, double y)
{
    if (const auto cell = MouseToCell(Font().FontWidth, Font().FontHeight, x, y)) {
        CellX = cell->x;
        CellY = cell->y;
    }
}

void frmMain::picEdit_MouseDown(int button, int, double x, double y)
{
    if (CurrentChar == 0)
        return;
    PointAt(x, y);
    if (button == 1)
        SetEditPixel();
    else if (button == 2)
        ClearEditPixel();
    LastCellX = CellX;
    LastCellY = CellY;
}

void frmMain::picEdit_MouseUp()
{
    m_document.EndStroke();
}

void frmMain::picEdit_MouseMove(int buttons, int, double x, double y)
{
    if (CurrentChar == 0)
        return;
    PointAt(x, y);
    lblPos->setText(QStringLiteral("X: %1   Y: %2").arg(CellX).arg(CellY));
    const bool moved = CellX != LastCellX || CellY != LastCellY;
    if (buttons == 1 && moved)
        SetEditPixel();
    else if (buttons == 2 && moved)
        ClearEditPixel();
}

} // namespace vesk
