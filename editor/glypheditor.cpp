// The enlarged editing grid, the preview and the pixel edits of frmMain.
#include "mainwindow.h"

#include "charnames.h"
#include "colors.h"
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
    const std::string hex = HexByte(CurrentChar);
    txtCharEdit->setText(
        QStringLiteral("0x") + QString::fromLatin1(hex.data(), qsizetype(hex.size())));
    const std::string_view name = CharNames(CurrentChar);
    lblCharName->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!m_module.CharDefined[CurrentChar]) {
        m_module.CharDefined[CurrentChar] = true;
        Picker()->DrawBlankSquare(CurrentChar);
    }
    Picker()->SelectChar(CurrentChar % 16, CurrentChar / 16);

    const int width = m_module.FontWidth;
    if (GridPitch(width) != 0) {
        for (int y = 0; y < m_module.FontHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb color = m_module.PixelIsSet(CurrentChar, x, y) ? ColorBlack : ColorWhite;
                const GridSquare sq = *SquareOf(width, x, y);
                picEdit->FillBox(sq.x, sq.y, sq.extent, sq.extent, color);
                const PreviewPixel pp = *PreviewPixelOf(width, x, y);
                picPreview->Plot(pp.x, pp.y, color);
            }
        }
    }
    picEdit->Refresh();
    picPreview->Refresh();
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
    const int width = m_module.FontWidth;
    if (m_module.WritePixel(CurrentChar, CellX, CellY, set)) {
        const QRgb color = set ? ColorBlack : ColorWhite;
        const GridSquare sq = *SquareOf(width, CellX, CellY);
        picEdit->FillBox(sq.x, sq.y, sq.extent, sq.extent, color);
        picEdit->RefreshRect(sq.x, sq.y, sq.extent + 1, sq.extent + 1);
        const PreviewPixel pp = *PreviewPixelOf(width, CellX, CellY);
        picPreview->Plot(pp.x, pp.y, color);
        picPreview->RefreshRect(pp.x, pp.y, 1, 1);
        Picker()->SetPixel(CurrentChar, static_cast<std::uint8_t>(CellX),
                           static_cast<std::uint8_t>(CellY), set ? 0x000000 : 0xFFFFFF);
    }
    // Modified even when the pixel already had the colour: the user acted on the glyph.
    Dirty = true;
    LastCellX = CellX;
    LastCellY = CellY;
}

void frmMain::PointAt(double x, double y)
{
    if (const auto cell = MouseToCell(m_module.FontWidth, m_module.FontHeight, x, y)) {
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
