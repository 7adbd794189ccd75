// Drawing on frmMain's grid with the keyboard: a cell cursor that the arrow keys move, Space to
// set the pixel under it and Backspace to clear it, Shift+arrow to draw while moving, and Page Up
// and Page Down through the defined characters. The cursor shows from the first key on and goes
// when the grid loses the focus or the mouse presses it, so mouse editing looks as it always did.
#include "mainwindow.h"

#include "colors.h"
#include "document.h"
#include "keys.h"
#include "surface.h"

#include <QLabel>

#include <algorithm>

namespace vesk {

void frmMain::picEdit_KeyDown(int keyCode, int shift)
{
    if (!m_document.HasFont() || (shift != 0 && shift != ShiftState::Shift))
        return;
    int dx = 0;
    int dy = 0;
    switch (keyCode) {
    case Vk::Prior:
    case Vk::Next: {
        if (shift != 0)
            return;
        const auto target = keyCode == Vk::Prior ? Font().PreviousDefined(CurrentChar)
                                                 : Font().NextDefined(CurrentChar);
        if (target)
            EditChar(*target);
        return;
    }
    case Vk::Space:
    case Vk::Back:
        if (shift == 0 && ShowKeyCursor())
            KeyDraw(keyCode == Vk::Space);
        return;
    case Vk::Left:
        dx = -1;
        break;
    case Vk::Right:
        dx = 1;
        break;
    case Vk::Up:
        dy = -1;
        break;
    case Vk::Down:
        dy = 1;
        break;
    default:
        return;
    }
    if (!ShowKeyCursor())
        return;
    const bool draw = shift == ShiftState::Shift;
    const int x = std::clamp(m_keyCursor.x + dx, 0, Font().Advance(CurrentChar) - 1);
    const int y = std::clamp(m_keyCursor.y + dy, 0, Font().Height() - 1);
    if (!draw) {
        MoveKeyCursor(x, y);
        return;
    }
    // The cell left and the cell reached, as one step.
    if (!MouseEdits())
        return MoveKeyCursor(x, y);
    m_document.StrokePixel(CurrentChar, m_keyCursor.x, m_keyCursor.y, true);
    MoveKeyCursor(x, y);
    m_document.StrokePixel(CurrentChar, x, y, true);
    m_document.EndStroke();
}

bool frmMain::ShowKeyCursor()
{
    if (!m_grid.HasGrid())
        return false;
    if (!m_keyCursorShown) {
        m_keyCursorShown = true;
        // It starts where the mouse last pointed, kept inside the glyph.
        MoveKeyCursor(
            std::min(CellX, Font().Advance(CurrentChar) - 1), std::min(CellY, Font().Height() - 1));
    }
    return true;
}

void frmMain::HideKeyCursor()
{
    if (!m_keyCursorShown)
        return;
    m_keyCursorShown = false;
    RedrawSquare(m_keyCursor.x, m_keyCursor.y);
}

void frmMain::MoveKeyCursor(int x, int y)
{
    const Cell old = m_keyCursor;
    m_keyCursor = { x, y };
    RedrawSquare(old.x, old.y);
    RedrawSquare(x, y);
    ShowPointerPosition(x, y);
}

void frmMain::RedrawSquare(int x, int y)
{
    if (x >= Font().Width() || y >= Font().Height())
        return;
    DrawGlyphArea(QRect(x, y, 1, 1));
    const GridSquare sq = SquareOf(m_grid, x, y);
    picEdit->RefreshBox(sq.x, sq.y, sq.extent, sq.extent);
}

void frmMain::DrawKeyCursor(const QRect &area)
{
    if (!m_keyCursorShown || !area.contains(m_keyCursor.x, m_keyCursor.y))
        return;
    const GridSquare sq = SquareOf(m_grid, m_keyCursor.x, m_keyCursor.y);
    picEdit->Box(sq.x, sq.y, sq.extent, sq.extent, ColorRed);
}

void frmMain::KeyDraw(bool set)
{
    // What the mouse does not draw on, the keys do not either. Each key is a step of its own.
    if (!MouseEdits())
        return;
    m_document.StrokePixel(CurrentChar, m_keyCursor.x, m_keyCursor.y, set);
    m_document.EndStroke();
}

} // namespace vesk
