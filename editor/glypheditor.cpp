// The enlarged editing grid, the preview and the pixel edits of frmMain.
#include "mainwindow.h"

#include "charnames.h"
#include "colors.h"
#include "document.h"
#include "glyphnames.h"
#include "surface.h"

#include <QLabel>

#include <algorithm>
#include <array>

namespace vesk {

void frmMain::DrawEditGrid()
{
    picEdit->Clear();
    const GridLayout &g = m_grid;
    if (g.HasGrid()) {
        // Lines through every square's edge, none at 0 or at the far edge: the border frames
        // the grid. Lines inside the bands vanish in the grey.
        const int firstX = g.left % g.pitch == 0 ? g.pitch : g.left % g.pitch;
        const int firstY = g.top % g.pitch == 0 ? g.pitch : g.top % g.pitch;
        for (int y = firstY; y < g.areaHeight; y += g.pitch)
            picEdit->Line(0, y, g.areaWidth, y, ColorLightGrey);
        for (int x = firstX; x < g.areaWidth; x += g.pitch)
            picEdit->Line(x, 0, x, g.areaHeight, ColorLightGrey);
        // The sides that hold no glyph pixel.
        if (g.left > 0)
            picEdit->FillBox(0, 0, g.left, g.areaHeight, ColorLightGrey);
        if (g.GlyphRight() < g.areaWidth)
            picEdit->FillBox(
                g.GlyphRight(), 0, g.areaWidth - g.GlyphRight(), g.areaHeight, ColorLightGrey);
        if (g.top > 0)
            picEdit->FillBox(0, 0, g.areaWidth, g.top, ColorLightGrey);
        if (g.GlyphBottom() < g.areaHeight)
            picEdit->FillBox(
                0, g.GlyphBottom(), g.areaWidth, g.areaHeight - g.GlyphBottom(), ColorLightGrey);
    }
    picEdit->Refresh();
}

void frmMain::EditChar(char32_t CharVal)
{
    CurrentChar = CharVal;
    ShowCurrentCode();
    // A .vkf font takes in the character it shows; any other font only once the glyph is
    // edited, so that looking at a code adds nothing to the file.
    if (!Font().IsDefined(CurrentChar) && KeepsVkfRules(Font())) {
        // The picker shows the new character's blank square from the document's signal.
        Picker();
        m_document.Define(CurrentChar);
    }
    Picker()->ShowCurrentChar(CurrentChar);
    DrawGlyphArea(QRect(0, 0, Font().Width(), Font().Height()));
    picEdit->Refresh();
    picPreview->Refresh();
    RefreshCommandStates();
}

void frmMain::ShowCurrentCode()
{
    txtCharEdit->setText(QStringLiteral("0x") + QString::fromStdString(HexByte(int(CurrentChar))));
    lblCharName->setText(QString::fromStdString(GlyphName(Font(), CurrentChar)));
}

void frmMain::DrawGlyphArea(const QRect &pixels)
{
    if (!m_grid.HasGrid())
        return;
    const BitmapFont &font = Font();
    const int advance = font.Advance(CurrentChar);
    const std::span<const std::uint8_t> glyph = font.GlyphBytes(CurrentChar);
    const QRect area = pixels & QRect(0, 0, font.Width(), font.Height());
    std::array<QRgb, MaxCellSize> squares{};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // One glyph row at a time: its squares share their image rows, which are written whole
        // instead of square by square.
        QRgb *preview = picPreview->ScanLine(m_previewLayout.top + y) + m_previewLayout.left;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool inside = x < advance;
            const PixelAddress a = PixelAddressOf(font.Width(), x, y);
            const bool set = inside && !glyph.empty() && (glyph[std::size_t(a.byteIndex)] & a.mask);
            // Columns beyond the advance width are not part of the glyph: band grey.
            squares[std::size_t(x)] = set ? ColorBlack : inside ? ColorWhite : ColorLightGrey;
            preview[x] = set ? ColorBlack : ColorWhite;
        }
        const GridSquare first = SquareOf(m_grid, area.left(), y);
        for (int row = first.y; row <= first.y + first.extent; ++row) {
            QRgb *line = picEdit->ScanLine(row);
            for (int x = area.left(); x <= area.right(); ++x)
                std::fill_n(
                    line + SquareOf(m_grid, x, y).x, first.extent + 1, squares[std::size_t(x)]);
        }
    }
    DrawKeyCursor(area);
}

void frmMain::ShowGlyphChange(char32_t code, const QRect &pixels)
{
    if (code != CurrentChar || !m_grid.HasGrid())
        return;
    DrawGlyphArea(pixels);
    if (pixels.size() == QSize(1, 1)) {
        // A drag step shows one square and one preview pixel, never the whole glyph.
        const GridSquare sq = SquareOf(m_grid, pixels.x(), pixels.y());
        picEdit->RefreshBox(sq.x, sq.y, sq.extent, sq.extent);
        picPreview->RefreshBox(
            m_previewLayout.left + pixels.x(), m_previewLayout.top + pixels.y(), 0, 0);
    } else {
        picEdit->Refresh();
        picPreview->Refresh();
    }
}

void frmMain::ShowGlyphsChange(const std::vector<char32_t> &codes)
{
    if (std::binary_search(codes.begin(), codes.end(), CurrentChar))
        ShowGlyphChange(CurrentChar, QRect(0, 0, Font().Width(), Font().Height()));
}

void frmMain::ShowCharacterRevisited(char32_t code)
{
    // The user sees what an undo or redo changed.
    if (code != CurrentChar)
        EditChar(code);
}

void frmMain::SetEditPixel() { ChangeEditPixel(true); }

void frmMain::ClearEditPixel() { ChangeEditPixel(false); }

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
    if (const auto cell = MouseToCell(m_grid, Font().Advance(CurrentChar), x, y)) {
        CellX = cell->x;
        CellY = cell->y;
    }
}

bool frmMain::MouseEdits() const
{
    return m_document.HasFont() && !(CurrentChar == 0 && KeepsVkfRules(Font()));
}

void frmMain::picEdit_MouseDown(int button, int, double x, double y)
{
    HideKeyCursor();
    if (!MouseEdits())
        return;
    PointAt(x, y);
    if (button == 1)
        SetEditPixel();
    else if (button == 2)
        ClearEditPixel();
    LastCellX = CellX;
    LastCellY = CellY;
}

void frmMain::picEdit_MouseUp() { m_document.EndStroke(); }

void frmMain::picEdit_MouseMove(int buttons, int, double x, double y)
{
    if (!MouseEdits())
        return;
    PointAt(x, y);
    ShowPointerPosition(CellX, CellY);
    const bool moved = CellX != LastCellX || CellY != LastCellY;
    if (buttons == 1 && moved)
        SetEditPixel();
    else if (buttons == 2 && moved)
        ClearEditPixel();
}

} // namespace vesk
