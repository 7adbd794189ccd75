#pragma once

#include "glyphops.h"
#include "gridgeometry.h"
#include "toolstroke.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class BitmapFont;
class Document;
struct GlyphChange;
class Surface;

// The light blue of a reference glyph's pixels on the paper squares.
inline constexpr unsigned ColorReference = 0xFFC8DCFF; // (200, 220, 255)

// The enlarged grid and the preview of the current glyph: their layout and drawing, the mouse's
// strokes with the chosen tool, the selection, the reference glyph and the keyboard's cell
// cursor. The window says which character is current and shows the position the grid reports.
class GlyphGrid
{
public:
    struct Host
    {
        std::function<char32_t()> currentChar;
        std::function<void(char32_t)> editChar;
        std::function<void(int x, int y)> showPosition;
    };

    GlyphGrid(Document &document, Surface &edit, Surface &preview, Host host);

    // Lays the grid and the preview out for the font's cell at the pitch set; false when their
    // areas kept their sizes.
    bool ApplyLayout();
    // Screen pixels per font pixel from the next ApplyLayout on; 0 for the size rule's.
    void SetPitch(int pitch) { m_pitchWanted = pitch; }
    const GridLayout &Layout() const { return m_grid; }
    // Clears the grid and draws its lines and bands for the font's cell.
    void DrawEditGrid();
    // A font replaced the open one: the cursor goes, the grid is drawn empty, the preview blank.
    void ShowReplacedFont();
    // The whole current glyph, drawn and shown.
    void ShowCurrentGlyph();
    void ShowChange(const GlyphChange &change);

    // shift: 1 Shift, 2 Ctrl, 4 Alt; Ctrl+drag in a selection copies it.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int buttons, double x, double y);
    void MouseUp(double x, double y);
    void KeyDown(int keyCode, int shift);
    void HideKeyCursor();

    // The tool the mouse draws with; choosing one drops the selection and any drag under way.
    void SetTool(Tool tool);
    Tool CurrentTool() const { return m_tool; }

    // The selection of the Select tool, in glyph pixels; none when there is none.
    std::optional<QRect> Selection() const { return m_selection; }
    void DropSelection();
    // The selected pixels of the current glyph.
    PixelBlock SelectedPixels() const;
    // Paper over the selection, as one step named `name` ("Clear", "Cut").
    void ClearSelection(const QString &name);
    // The block written with its top left at the selection's (the glyph's top left without one),
    // as one step; the selection then covers the block.
    void PasteBlock(const PixelBlock &block, const QString &name);
    // The transform of the selected pixels alone, as one step; false when it does not apply.
    bool TransformSelection(GlyphTransform transform, const QString &name);

    // Pixels shown in light blue on the paper squares, from the top left; none: no reference.
    void SetReference(std::optional<PixelBlock> reference);
    bool HasReference() const { return m_reference.has_value(); }

    // The mouse and the keys draw on the current character: there is a font, and it is not
    // character 0 of a .vkf font.
    bool Edits() const;

    // The cell the mouse last pointed at, where the key cursor starts, and the last one drawn.
    int CellX() const { return m_cell.x; }
    int CellY() const { return m_cell.y; }
    int LastCellX() const { return m_lastCell.x; }
    int LastCellY() const { return m_lastCell.y; }

private:
    const BitmapFont &Font() const;
    char32_t Current() const { return m_host.currentChar(); }
    // The glyph cell under a position of the grid; the last one pointed at when there is none.
    Cell CellAt(double x, double y) const;
    void Stroke(Cell cell, bool set);
    // The press, drag and release of the tools other than the pencil.
    void ToolDown(int button, int shift);
    void ToolMove(Cell cell);
    void ToolUp(Cell cell);
    // The current glyph as the tools work on it.
    PixelBlock CurrentPixels() const;
    // One step named `name` that makes the current glyph `after`.
    void Commit(const PixelBlock &after, const QString &name);
    // The drag of a line or rectangle: the shape from the press to `to`, shown over the glyph.
    void ShowShape(Cell to);
    // Shows `shown` in place of the glyph until the next commit; redraws the squares of `cells`.
    void ShowOverlay(PixelBlock shown, std::vector<Cell> cells);
    void EndOverlay();
    // Draws and repaints the squares and preview pixels of the cells.
    void RedrawCells(const std::vector<Cell> &cells);
    // A selection's rectangle from two corners, within the glyph's advance.
    QRect SelectionRect(Cell a, Cell b) const;
    // The selection being moved by (dx, dy), shown; with commit, written as one step.
    void MoveSelection(int dx, int dy, bool commit);
    // The grid lines, the glyph and the selection's outline, all of it.
    void RedrawAll();
    void DrawSelectionOutline();
    // Draws the squares and preview pixels of the current glyph inside pixels.
    void DrawGlyphArea(const QRect &pixels);
    void ShowGlyphChange(char32_t code, const QRect &pixels);

    // Shows the cell cursor if it is hidden; false when there is no grid to show it on.
    bool ShowKeyCursor();
    void MoveKeyCursor(int x, int y);
    void RedrawSquare(int x, int y);
    // The cursor's ring over its square, when it is shown and inside area.
    void DrawKeyCursor(const QRect &area);
    void KeyDraw(bool set);

    Document &m_document;
    Surface &m_edit;
    Surface &m_preview;
    Host m_host;
    GridLayout m_grid;
    PreviewLayout m_previewLayout;
    Cell m_cell{ 0, 0 };
    Cell m_lastCell{ 0, 0 };
    Cell m_keyCursor{ 0, 0 };
    bool m_keyCursorShown = false;
    int m_pitchWanted = 0;

    Tool m_tool = Tool::Pencil;
    // A press of a tool other than the pencil, until its release.
    struct Drag
    {
        Cell start;
        Cell last;
        bool ink;
        // Select: moving the selection (copying it with Ctrl) rather than drawing a new one.
        bool moving = false;
        bool copying = false;
    };
    std::optional<Drag> m_drag;
    // What the grid shows in place of the current glyph while a drag is under way.
    std::optional<PixelBlock> m_overlay;
    std::vector<Cell> m_overlayCells;
    std::optional<QRect> m_selection;
    // The character the selection was made on: it goes when another one is shown.
    char32_t m_selectionCode = 0;
    // Where the selection is shown while it is dragged.
    QRect m_selectionShown;
    std::optional<PixelBlock> m_reference;
};

} // namespace vesk
