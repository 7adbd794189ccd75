// Drawing on the glyph grid with the keyboard: a cell cursor that the arrow keys move, Space to
// set the pixel under it and Backspace to clear it, Shift+arrow to draw while moving, and Page Up
// and Page Down through the defined characters. The cursor shows from the first key on and goes
// when the grid loses the focus or the mouse presses it, so mouse editing looks as it always did.
#include "glyphgrid.h"

#include "colors.h"
#include "document.h"
#include "keys.h"
#include "surface.h"

#include <algorithm>

namespace vesk {

void GlyphGrid::KeyDown(int keyCode, int shift)
{
    if (!m_document.HasFont() || (shift != 0 && shift != ShiftState::Shift))
        return;
    if (keyCode == Vk::Escape && shift == 0)
        return DropSelection();
    // The arrows move a selection by a pixel, each key one step.
    if (m_selection && !m_drag && shift == 0 && Edits()) {
        const int mx = keyCode == Vk::Left ? -1 : keyCode == Vk::Right ? 1 : 0;
        const int my = keyCode == Vk::Up ? -1 : keyCode == Vk::Down ? 1 : 0;
        if (mx != 0 || my != 0)
            return MoveSelection(mx, my, true);
    }
    int dx = 0;
    int dy = 0;
    switch (keyCode) {
    case Vk::Prior:
    case Vk::Next: {
        if (shift != 0)
            return;
        const auto target = keyCode == Vk::Prior ? Font().PreviousDefined(Current())
                                                 : Font().NextDefined(Current());
        if (target)
            m_host.editChar(*target);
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
    const int x = std::clamp(m_keyCursor.x + dx, 0, Font().Advance(Current()) - 1);
    const int y = std::clamp(m_keyCursor.y + dy, 0, Font().Height() - 1);
    if (!draw) {
        MoveKeyCursor(x, y);
        return;
    }
    // The cell left and the cell reached, as one step.
    if (!Edits())
        return MoveKeyCursor(x, y);
    m_document.StrokePixel(Current(), m_keyCursor.x, m_keyCursor.y, true);
    MoveKeyCursor(x, y);
    m_document.StrokePixel(Current(), x, y, true);
    m_document.EndStroke();
}

bool GlyphGrid::ShowKeyCursor()
{
    if (!m_grid.HasGrid())
        return false;
    if (!m_keyCursorShown) {
        m_keyCursorShown = true;
        // It starts where the mouse last pointed, kept inside the glyph.
        MoveKeyCursor(std::min(m_cell.x, Font().Advance(Current()) - 1),
            std::min(m_cell.y, Font().Height() - 1));
    }
    return true;
}

void GlyphGrid::HideKeyCursor()
{
    if (!m_keyCursorShown)
        return;
    m_keyCursorShown = false;
    RedrawSquare(m_keyCursor.x, m_keyCursor.y);
}

void GlyphGrid::MoveKeyCursor(int x, int y)
{
    const Cell old = m_keyCursor;
    m_keyCursor = { x, y };
    RedrawSquare(old.x, old.y);
    RedrawSquare(x, y);
    m_host.showPosition(x, y);
}

void GlyphGrid::RedrawSquare(int x, int y)
{
    if (x >= Font().Width() || y >= Font().Height())
        return;
    DrawGlyphArea(QRect(x, y, 1, 1));
    const GridSquare sq = SquareOf(m_grid, x, y);
    m_edit.RefreshBox(sq.x, sq.y, sq.extent, sq.extent);
}

void GlyphGrid::DrawKeyCursor(const QRect &area)
{
    if (!m_keyCursorShown || !area.contains(m_keyCursor.x, m_keyCursor.y))
        return;
    const GridSquare sq = SquareOf(m_grid, m_keyCursor.x, m_keyCursor.y);
    m_edit.Box(sq.x, sq.y, sq.extent, sq.extent, ColorRed);
}

void GlyphGrid::KeyDraw(bool set)
{
    // What the mouse does not draw on, the keys do not either. Each key is a step of its own.
    if (!Edits())
        return;
    m_document.StrokePixel(Current(), m_keyCursor.x, m_keyCursor.y, set);
    m_document.EndStroke();
}

} // namespace vesk
