#include "glyphgrid.h"

#include "colors.h"
#include "document.h"
#include "surface.h"

#include <algorithm>
#include <array>

namespace vesk {

GlyphGrid::GlyphGrid(Document &document, Surface &edit, Surface &preview, Host host)
    : m_document(document)
    , m_edit(edit)
    , m_preview(preview)
    , m_host(std::move(host))
{
}

const BitmapFont &GlyphGrid::Font() const { return m_document.Font(); }

bool GlyphGrid::ApplyLayout()
{
    m_grid = GridLayoutOf(Font().Width(), Font().Height(), m_pitchWanted);
    m_previewLayout = PreviewLayoutOf(Font().Width(), Font().Height());
    const QSize gridArea(m_grid.areaWidth, m_grid.areaHeight);
    const QSize previewArea(m_previewLayout.areaWidth, m_previewLayout.areaHeight);
    if (m_edit.areaSize() == gridArea && m_preview.areaSize() == previewArea)
        return false;
    m_edit.SetAreaSize(gridArea);
    m_preview.SetAreaSize(previewArea);
    return true;
}

void GlyphGrid::DrawEditGrid()
{
    m_edit.Clear();
    const GridLayout &g = m_grid;
    if (g.HasGrid()) {
        // Lines through every square's edge, none at 0 or at the far edge: the border frames
        // the grid. Lines inside the bands vanish in the grey.
        const int firstX = g.left % g.pitch == 0 ? g.pitch : g.left % g.pitch;
        const int firstY = g.top % g.pitch == 0 ? g.pitch : g.top % g.pitch;
        for (int y = firstY; y < g.areaHeight; y += g.pitch)
            m_edit.Line(0, y, g.areaWidth, y, ColorLightGrey);
        for (int x = firstX; x < g.areaWidth; x += g.pitch)
            m_edit.Line(x, 0, x, g.areaHeight, ColorLightGrey);
        // The sides that hold no glyph pixel.
        if (g.left > 0)
            m_edit.FillBox(0, 0, g.left, g.areaHeight, ColorLightGrey);
        if (g.GlyphRight() < g.areaWidth)
            m_edit.FillBox(
                g.GlyphRight(), 0, g.areaWidth - g.GlyphRight(), g.areaHeight, ColorLightGrey);
        if (g.top > 0)
            m_edit.FillBox(0, 0, g.areaWidth, g.top, ColorLightGrey);
        if (g.GlyphBottom() < g.areaHeight)
            m_edit.FillBox(
                0, g.GlyphBottom(), g.areaWidth, g.areaHeight - g.GlyphBottom(), ColorLightGrey);
        // The baseline: the line under the last row above it, through the bands too. A .vkf
        // font has no baseline of its own, and its grid stays as it always was.
        const int ascent = Font().Ascent();
        if (!KeepsVkfRules(Font()) && ascent > 0 && ascent < g.height) {
            const int y = g.top + g.pitch * ascent;
            m_edit.Line(0, y, g.areaWidth, y, ColorBlue);
        }
        DrawSelectionOutline();
    }
    m_edit.Refresh();
}

void GlyphGrid::ShowReplacedFont()
{
    m_keyCursorShown = false;
    m_drag.reset();
    m_overlay.reset();
    m_overlayCells.clear();
    m_selection.reset();
    DrawEditGrid();
    m_preview.Clear();
    m_preview.Refresh();
}

void GlyphGrid::ShowCurrentGlyph()
{
    // A selection belongs to the glyph it was made on.
    if (m_selection && m_selectionCode != Current()) {
        m_drag.reset();
        m_overlay.reset();
        m_overlayCells.clear();
        m_selection.reset();
        DrawEditGrid();
    }
    DrawGlyphArea(QRect(0, 0, Font().Width(), Font().Height()));
    m_edit.Refresh();
    m_preview.Refresh();
}

void GlyphGrid::DrawGlyphArea(const QRect &pixels)
{
    if (!m_grid.HasGrid())
        return;
    const BitmapFont &font = Font();
    const char32_t current = Current();
    const int advance = font.Advance(current);
    // A drag in progress shows its outcome in place of the glyph.
    const std::span<const std::uint8_t> glyph
        = m_overlay ? std::span<const std::uint8_t>(m_overlay->Bytes()) : font.GlyphBytes(current);
    const PixelBlock *reference = m_reference ? &*m_reference : nullptr;
    const QRect area = pixels & QRect(0, 0, font.Width(), font.Height());
    if (area.isEmpty())
        return;
    const PixelBlock shown(font.Width(), font.Height(), glyph);
    const std::uint64_t inside = advance >= 64 ? ~0ULL : ~(~0ULL >> std::max(advance, 0));
    // Scan lines fetched once: the image's are asked for with a check that it is not shared.
    QRgb *const editBits = m_edit.ScanLine(0);
    const auto editStride = std::size_t(m_edit.image().bytesPerLine()) / sizeof(QRgb);
    const int run = m_grid.pitch - 1; // a square's pixels across; a grid line's pixel follows
    std::array<QRgb, MaxCellSize> squares{};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // One glyph row at a time: its squares share their image rows, which are written whole
        // instead of square by square.
        const std::uint64_t ink = shown.Row(y) & inside;
        QRgb *preview = m_preview.ScanLine(m_previewLayout.top + y) + m_previewLayout.left;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool set = (ink >> (63 - x)) & 1;
            // Columns beyond the advance width are not part of the glyph: band grey. A reference
            // shows through the paper only.
            const QRgb paper = reference && reference->Get(x, y) ? ColorReference : ColorWhite;
            squares[std::size_t(x)] = set ? ColorBlack : x < advance ? paper : ColorLightGrey;
            preview[x] = set ? ColorBlack : ColorWhite;
        }
        // The first image row of the squares, then copies of it: the grid lines between the
        // squares are the same in every row.
        const GridSquare first = SquareOf(m_grid, area.left(), y);
        QRgb *line = editBits + std::size_t(first.y) * editStride;
        for (int x = area.left(); x <= area.right(); ++x)
            std::fill_n(line + SquareOf(m_grid, x, y).x, run, squares[std::size_t(x)]);
        const int span = SquareOf(m_grid, area.right(), y).x + run - first.x;
        for (int row = first.y + 1; row <= first.y + first.extent; ++row)
            std::copy_n(line + first.x, span, editBits + std::size_t(row) * editStride + first.x);
    }
    // The copies took the outline's dashes along; they are drawn again where they belong.
    if (m_selection)
        DrawSelectionOutline();
    DrawKeyCursor(area);
}

void GlyphGrid::ShowChange(const GlyphChange &change)
{
    if (change.wholeFont) {
        // The baseline may have moved.
        DrawEditGrid();
        ShowCurrentGlyph();
    } else if (change.codes.size() > 1) {
        if (std::binary_search(change.codes.begin(), change.codes.end(), Current()))
            ShowGlyphChange(Current(), QRect(0, 0, Font().Width(), Font().Height()));
    } else if (!change.pixels.isEmpty()) {
        ShowGlyphChange(change.codes.front(), change.pixels);
    }
}

void GlyphGrid::ShowGlyphChange(char32_t code, const QRect &pixels)
{
    if (code != Current() || !m_grid.HasGrid())
        return;
    DrawGlyphArea(pixels);
    if (pixels.size() == QSize(1, 1)) {
        // A drag step shows one square and one preview pixel, never the whole glyph.
        const GridSquare sq = SquareOf(m_grid, pixels.x(), pixels.y());
        m_edit.RefreshBox(sq.x, sq.y, sq.extent, sq.extent);
        m_preview.RefreshBox(
            m_previewLayout.left + pixels.x(), m_previewLayout.top + pixels.y(), 0, 0);
    } else {
        m_edit.Refresh();
        m_preview.Refresh();
    }
}

bool GlyphGrid::Edits() const
{
    return m_document.HasFont() && !(Current() == 0 && KeepsVkfRules(Font()));
}

Cell GlyphGrid::CellAt(double x, double y) const
{
    return MouseToCell(m_grid, Font().Advance(Current()), x, y).value_or(m_cell);
}

void GlyphGrid::Stroke(Cell cell, bool set)
{
    // A step that finds the pixel as wanted still marks the font modified: the user acted on
    // the glyph.
    m_document.StrokePixel(Current(), cell.x, cell.y, set);
    m_lastCell = cell;
}

void GlyphGrid::MouseDown(int button, int shift, double x, double y)
{
    HideKeyCursor();
    if (!Edits())
        return;
    m_cell = CellAt(x, y);
    if (m_tool != Tool::Pencil) {
        ToolDown(button, shift);
        return;
    }
    if (button == 1 || button == 2)
        Stroke(m_cell, button == 1);
    m_lastCell = m_cell;
}

void GlyphGrid::MouseUp(double x, double y)
{
    if (m_tool != Tool::Pencil && m_drag && Edits())
        ToolUp(CellAt(x, y));
    m_drag.reset();
    m_document.EndStroke();
}

void GlyphGrid::MouseMove(int buttons, double x, double y)
{
    if (!Edits())
        return;
    const Cell cell = CellAt(x, y);
    m_cell = cell;
    m_host.showPosition(cell.x, cell.y);
    if (m_tool != Tool::Pencil) {
        if (m_drag && buttons != 0)
            ToolMove(cell);
        return;
    }
    const bool moved = cell.x != m_lastCell.x || cell.y != m_lastCell.y;
    if ((buttons == 1 || buttons == 2) && moved)
        Stroke(cell, buttons == 1);
}

} // namespace vesk
