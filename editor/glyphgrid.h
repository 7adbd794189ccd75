#pragma once

#include "gridgeometry.h"

#include <QRect>

#include <functional>

namespace vesk {

class BitmapFont;
class Document;
struct GlyphChange;
class Surface;

// The enlarged grid and the preview of the current glyph: their layout and drawing, the mouse's
// strokes and the keyboard's cell cursor. The window says which character is current and shows
// the position the grid reports.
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

    // Lays the grid and the preview out for the font's cell; false when their areas kept their
    // sizes.
    bool ApplyLayout();
    // Clears the grid and draws its lines and bands for the font's cell.
    void DrawEditGrid();
    // A font replaced the open one: the cursor goes, the grid is drawn empty, the preview blank.
    void ShowReplacedFont();
    // The whole current glyph, drawn and shown.
    void ShowCurrentGlyph();
    void ShowChange(const GlyphChange &change);

    void MouseDown(int button, double x, double y);
    void MouseMove(int buttons, double x, double y);
    void MouseUp();
    void KeyDown(int keyCode, int shift);
    void HideKeyCursor();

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
};

} // namespace vesk
