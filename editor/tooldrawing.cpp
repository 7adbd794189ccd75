// The tools other than the pencil on the glyph grid: lines and rectangles shown while dragged and
// written at the release, the fill, and the selection that moves, copies, clears and transforms
// the pixels inside it. Each press-drag-release is one undo step named after the tool.
#include "glyphgrid.h"

#include "colors.h"
#include "document.h"
#include "keys.h"
#include "surface.h"

#include <algorithm>
#include <bit>

namespace vesk {

namespace {

// Uniting with a null rectangle gives the other one, so the first cell sets the box; no cells give
// a null box.
QRect BoundsOf(const std::vector<Cell> &cells)
{
    QRect box;
    for (const Cell c : cells)
        box |= QRect(c.x, c.y, 1, 1);
    return box;
}

} // namespace

PixelBlock GlyphGrid::CurrentPixels() const
{
    return PixelBlock(Font().Width(), Font().Height(), Font().GlyphBytes(Current()));
}

// Writes the finished pixels to the document as one named step. The old pixels are read from the
// document here, so callers pass only the result.
void GlyphGrid::Commit(const PixelBlock &after, const QString &name)
{
    // Only the rectangle around the changed pixels is drawn again.
    const PixelBlock before = CurrentPixels();
    // These starting values lie outside any row, so the first changed row replaces them all; right
    // still at -1 means that nothing changed.
    int left = 64;
    int right = -1;
    int top = after.Height();
    int bottom = -1;
    for (int y = 0; y < after.Height(); ++y) {
        const std::uint64_t changed = before.Row(y) ^ after.Row(y);
        if (changed == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        // Column 0 is the top bit of a row. With columns 2 and 5 changed, countl_zero gives 2 and
        // countr_zero gives 58, so right is 63 - 58 = 5.
        left = std::min(left, std::countl_zero(changed));
        right = std::max(right, 63 - std::countr_zero(changed));
    }
    const QRect changed = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    m_document.DrawGlyph(Current(), after.Bytes(), name, changed);
}

// A drag in progress is abandoned without writing anything. MoveSelection lists no overlay cells,
// so the picture of a half-moved selection is put right by the full redraw in DropSelection.
void GlyphGrid::SetTool(Tool tool)
{
    if (m_drag) {
        m_drag.reset();
        EndOverlay();
    }
    DropSelection();
    m_tool = tool;
}

// Starts a tool at m_cell, which must already be the pressed square. Button 1 draws ink and button
// 2 paper. Fill is complete at the press; the other tools handled here open a drag that ToolMove
// and ToolUp carry on.
void GlyphGrid::ToolDown(int button, int shift)
{
    if (button != 1 && button != 2)
        return;
    const bool ink = button == 1;
    const int advance = Font().Advance(Current());
    switch (m_tool) {
    case Tool::Pencil:
        return;
    case Tool::Fill: {
        PixelBlock after = CurrentPixels();
        PaintRegion(after, FillRegion(after, advance, m_cell), ink);
        Commit(after, QString::fromLatin1(ToolName(m_tool)));
        return;
    }
    case Tool::Select: {
        // The right button has nothing to select with.
        if (!ink)
            return;
        if (m_selection && m_selection->contains(m_cell.x, m_cell.y)) {
            // Copying needs Ctrl alone; with Ctrl+Shift the pixels are moved. The shown rectangle
            // is set now because the outline uses it from the start of a moving drag.
            m_drag = Drag{ m_cell, m_cell, true, true, shift == ShiftState::Ctrl };
            m_selectionShown = *m_selection;
            return;
        }
        m_drag = Drag{ m_cell, m_cell, true };
        m_selection = SelectionRect(m_cell, m_cell);
        m_selectionCode = Current();
        RedrawAll();
        return;
    }
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledRectangle:
        m_drag = Drag{ m_cell, m_cell, ink };
        ShowShape(m_cell);
        return;
    }
}

// Needs an open drag. Moves within one square are ignored, so the preview is redrawn only when the
// square changes.
void GlyphGrid::ToolMove(Cell cell)
{
    if (cell.x == m_drag->last.x && cell.y == m_drag->last.y)
        return;
    m_drag->last = cell;
    if (m_tool != Tool::Select) {
        ShowShape(cell);
    } else if (m_drag->moving) {
        // The offset counts from the press, not from the last square, because each preview is
        // built anew from the unmoved glyph.
        MoveSelection(cell.x - m_drag->start.x, cell.y - m_drag->start.y, false);
    } else {
        m_selection = SelectionRect(m_drag->start, cell);
        RedrawAll();
    }
}

void GlyphGrid::ToolUp(Cell cell)
{
    // Brings the drag up to the release square, which may differ from the last one reported.
    ToolMove(cell);
    const Drag drag = *m_drag;
    if (m_tool == Tool::Select) {
        if (!drag.moving)
            return;
        const int dx = drag.last.x - drag.start.x;
        const int dy = drag.last.y - drag.start.y;
        // A click inside the selection moves nothing.
        if (dx == 0 && dy == 0) {
            // This also covers a drag that went out and came back, which has left an overlay to
            // remove. No undo step is made.
            m_drag.reset();
            EndOverlay();
            RedrawAll();
            return;
        }
        MoveSelection(dx, dy, true);
        return;
    }
    // The shape as shown, written on the glyph as it is now.
    PixelBlock after = CurrentPixels();
    const std::vector<Cell> cells = m_tool == Tool::Line
        ? LineCells(drag.start, drag.last)
        : RectangleCells(drag.start, drag.last, m_tool == Tool::FilledRectangle);
    PaintCells(after, cells, drag.ink, Font().Advance(Current()));
    m_drag.reset();
    EndOverlay();
    Commit(after, QString::fromLatin1(ToolName(m_tool)));
}

void GlyphGrid::ShowShape(Cell to)
{
    std::vector<Cell> cells = m_tool == Tool::Line
        ? LineCells(m_drag->start, to)
        : RectangleCells(m_drag->start, to, m_tool == Tool::FilledRectangle);
    // Each preview starts from the document's glyph, so earlier shapes of the same drag leave no
    // trace.
    PixelBlock shown = CurrentPixels();
    PaintCells(shown, cells, m_drag->ink, Font().Advance(Current()));
    ShowOverlay(std::move(shown), std::move(cells));
}

void GlyphGrid::ShowOverlay(PixelBlock shown, std::vector<Cell> cells)
{
    // The new picture goes in before the old squares are redrawn, so squares the shape has left
    // show the glyph again.
    m_overlay = std::move(shown);
    // Only the squares the last shape and this one cover change.
    RedrawCells(m_overlayCells);
    m_overlayCells = std::move(cells);
    RedrawCells(m_overlayCells);
}

void GlyphGrid::EndOverlay()
{
    if (!m_overlay)
        return;
    // The overlay must go first, so that its squares are redrawn from the glyph itself.
    m_overlay.reset();
    RedrawCells(m_overlayCells);
    m_overlayCells.clear();
}

void GlyphGrid::RedrawCells(const std::vector<Cell> &cells)
{
    if (cells.empty() || !m_grid.HasGrid())
        return;
    for (const Cell c : cells)
        DrawGlyphArea(QRect(c.x, c.y, 1, 1));
    // Squares are drawn one by one but refreshed as one box around them all. The preview has one
    // pixel per cell, so cell offsets serve there unscaled.
    const QRect box = BoundsOf(cells);
    const GridSquare first = SquareOf(m_grid, box.left(), box.top());
    const GridSquare last = SquareOf(m_grid, box.right(), box.bottom());
    m_edit.RefreshBox(
        first.x, first.y, last.x + last.extent - first.x, last.y + last.extent - first.y);
    m_preview.RefreshBox(m_previewLayout.left + box.left(), m_previewLayout.top + box.top(),
        box.width() - 1, box.height() - 1);
}

// The corners may come in any order and both are included: (5,2) and (3,6) give columns 3 to 5 and
// rows 2 to 6, and equal corners give one square.
QRect GlyphGrid::SelectionRect(Cell a, Cell b) const
{
    return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
        QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

// Previews or commits the selection shifted from its original place. Until the commit m_selection
// keeps that place, and only m_selectionShown follows the mouse.
void GlyphGrid::MoveSelection(int dx, int dy, bool commit)
{
    const QRect from = *m_selection;
    const int advance = Font().Advance(Current());
    const PixelBlock before = CurrentPixels();
    // The pixels are lifted before the clearing and stamped after it. Otherwise a move by less
    // than the selection's width would lose the part where old and new places overlap.
    const PixelBlock block = before.Copy(from.x(), from.y(), from.width(), from.height());
    PixelBlock after = before;
    // Paper is left behind, unless the pixels are copied.
    if (!(m_drag && m_drag->copying))
        after.Clear(from.x(), from.y(), from.width(), from.height(), advance);
    after.Stamp(block, from.x() + dx, from.y() + dy, advance);
    // What goes past the glyph's edge is gone, and the selection with it.
    const QRect to = from.translated(dx, dy) & QRect(0, 0, advance, Font().Height());
    if (!commit) {
        m_overlay = std::move(after);
        m_selectionShown = to;
        RedrawAll();
        return;
    }
    // The drag can end only here, since its copying flag was needed above.
    m_drag.reset();
    m_overlay.reset();
    m_overlayCells.clear();
    m_selection = to.isEmpty() ? std::nullopt : std::optional<QRect>(to);
    Commit(after, QString::fromLatin1(ToolName(Tool::Select)));
    RedrawAll();
}

void GlyphGrid::DropSelection()
{
    if (!m_selection)
        return;
    m_selection.reset();
    RedrawAll();
}

// Without a selection the block is empty.
PixelBlock GlyphGrid::SelectedPixels() const
{
    if (!m_selection)
        return {};
    const QRect r = *m_selection;
    return CurrentPixels().Copy(r.x(), r.y(), r.width(), r.height());
}

void GlyphGrid::ClearSelection(const QString &name)
{
    if (!m_selection || !Edits())
        return;
    const QRect r = *m_selection;
    PixelBlock after = CurrentPixels();
    after.Clear(r.x(), r.y(), r.width(), r.height(), Font().Advance(Current()));
    Commit(after, name);
}

void GlyphGrid::PasteBlock(const PixelBlock &block, const QString &name)
{
    if (!Edits())
        return;
    // The block goes to the selection's top left corner, else to the glyph's. It keeps its own
    // size and may reach beyond the selection.
    const QPoint at = m_selection ? m_selection->topLeft() : QPoint(0, 0);
    const int advance = Font().Advance(Current());
    PixelBlock after = CurrentPixels();
    after.Stamp(block, at.x(), at.y(), advance);
    Commit(after, name);
    if (m_selection) {
        // The selection becomes what the block covers: a 4 by 4 block pasted at column 6 of a
        // glyph with advance 8 leaves columns 6 and 7 selected.
        const QRect covered = QRect(at, QSize(block.Width(), block.Height()))
            & QRect(0, 0, advance, Font().Height());
        m_selection = covered.isEmpty() ? std::nullopt : std::optional<QRect>(covered);
        RedrawAll();
    }
}

bool GlyphGrid::TransformSelection(GlyphTransform transform, const QString &name)
{
    if (!m_selection || !Edits())
        return false;
    const QRect r = *m_selection;
    PixelBlock block = SelectedPixels();
    // The block is transformed in place as a glyph of its own, its advance equal to its width, so
    // the pixels around it take no part. On false nothing is committed.
    if (!TransformGlyph(block.Data(), GlyphShape{ r.width(), r.height(), r.width() }, transform))
        return false;
    PixelBlock after = CurrentPixels();
    after.Stamp(block, r.x(), r.y(), Font().Advance(Current()));
    Commit(after, name);
    return true;
}

void GlyphGrid::SetReference(std::optional<PixelBlock> reference)
{
    m_reference = std::move(reference);
    // The reference is kept even when there is no grid or font to draw it with yet.
    if (m_grid.HasGrid() && m_document.HasFont())
        ShowCurrentGlyph();
}

void GlyphGrid::RedrawAll()
{
    if (!m_grid.HasGrid())
        return;
    DrawEditGrid();
    ShowCurrentGlyph();
}

void GlyphGrid::DrawSelectionOutline()
{
    if (!m_selection)
        return;
    // While the selection is being moved the outline follows the previewed place, and vanishes
    // once that is wholly outside the glyph.
    const QRect sel = m_drag && m_drag->moving ? m_selectionShown : *m_selection;
    if (sel.isEmpty())
        return;
    const GridLayout &g = m_grid;
    const int x0 = g.left + g.pitch * sel.left();
    // A QRect's right and bottom are the last squares inside it, so one is added to reach the far
    // grid line. At pitch 10 and left 0, columns 2 and 3 are framed at x 20 and 40.
    const int x1 = g.left + g.pitch * (sel.right() + 1);
    const int y0 = g.top + g.pitch * sel.top();
    const int y1 = g.top + g.pitch * (sel.bottom() + 1);
    // Dashes of four pixels, black and white, along the grid lines around the selected squares.
    const auto dash = [](int i) { return (i / 4) % 2 == 0 ? ColorBlack : ColorWhite; };
    for (int x = x0; x <= x1; ++x) {
        m_edit.Plot(x, y0, dash(x - x0));
        m_edit.Plot(x, y1, dash(x - x0));
    }
    for (int y = y0; y <= y1; ++y) {
        m_edit.Plot(x0, y, dash(y - y0));
        m_edit.Plot(x1, y, dash(y - y0));
    }
}

} // namespace vesk
