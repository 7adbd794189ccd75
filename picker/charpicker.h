#pragma once

#include "bitmapfont.h"
#include "colors.h"
#include "pickergeometry.h"
#include "pickerstate.h"

#include <QStringList>
#include <QWidget>

class QScrollArea;

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

class Document;
struct GlyphChange;
class PickerHost;
class Surface;
struct WindowPlaces;

inline constexpr const char *ShowPickerCaption = "&Show Character Picker";
inline constexpr const char *HidePickerCaption = "&Hide Character Picker";

// The tool window "Character Selector": a page of 256 glyphs at actual size on a 16 x 16 grid. It
// follows the document's changes whether it is shown or not, so it is up to date whenever it
// appears. Closing it destroys it, after its position has been remembered.
class frmCharPicker : public QWidget
{
    Q_OBJECT
public:
    // Created hidden, with the whole grid drawn, no highlight box and a blank status strip.
    frmCharPicker(Document &document, PickerState &state, WindowPlaces &places, PickerHost &host,
        QWidget *owner);

    // The whole page, sized for the font's cell; the highlight box stays off until the next
    // SelectChar.
    void DrawCharsOnGrid();
    // Draws the whole page when the document's font was replaced since it was last drawn. Views
    // of the font replaced may call in before this window's own FontReplaced handler runs.
    void CatchUp();
    // The glyph of a character of the page from the store, defined or not, shown at once.
    void DrawChar(char32_t CharVal);
    // Moves the highlight box to the cell in column OldX, row OldY (the new cell).
    void SelectChar(std::uint8_t OldX, std::uint8_t OldY);
    // Shows the page of a code and highlights its cell.
    void SelectCode(char32_t code);
    // The editor's current character, highlighted on its page; a range that does not hold it is
    // dropped.
    void ShowCurrentChar(char32_t code);
    // Makes the range the selection (none: the current character alone) and shows it; the
    // highlight box stays where it is.
    void SetRange(std::optional<CodeRange> range);
    // Every defined character of the page shown, as one range ending in the highlight box.
    void SelectAllDefined();
    // One pixel of a thumbnail, shown at once; pColor is a colour number (0x000000 black,
    // 0xFFFFFF white).
    void SetPixel(char32_t SelChar, std::uint8_t SelX, std::uint8_t SelY, std::uint32_t pColor);
    // The white square that replaces a character's cross or glyph.
    void DrawBlankSquare(char32_t code);
    // Goes to the previous (-1) or next (1) page that holds a defined glyph.
    void TurnPage(int direction);
    char32_t PageStart() const { return m_state.PageStart; }

    // The two branches of the main window's show/hide button.
    void ShowPicker();
    void HidePicker();

    // The lines last printed in the status strip.
    const QStringList &StatusLines() const { return m_statusLines; }

    Surface *picSelect = nullptr;
    Surface *picStatus = nullptr;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowPointStatus();
    // The character a code stands for, as the status strip shows it after the code.
    QString CharacterText(char32_t code) const;
    void SetPointFrom(double x, double y);
    void RememberPosition();
    void DrawCross(char32_t code);
    // The whole inside of a code's cell anew: its paper, glyph or cross, and box.
    void DrawCell(char32_t code);
    bool IsSelected(char32_t code) const { return m_state.Range && m_state.Range->Contains(code); }
    QRgb PaperOf(char32_t code) const { return IsSelected(code) ? ColorSelection : ColorWhite; }
    // A new range grows from the current character, so it must be on the page shown.
    bool CanExtend() const
    {
        return m_state.Range || (m_state.Current && CellOf(*m_state.Current));
    }
    // Extends the range from its anchor, or from the current character, to a code of the page
    // and moves the highlight box there.
    void ExtendTo(char32_t code);
    void ShowChange(const GlyphChange &change);
    void ShowGlyphChange(char32_t code, const QRect &pixels);
    void ShowGlyphsChange(const std::vector<char32_t> &codes);
    const BitmapFont &Font() const;
    // The cell of a code, if it is on the page shown.
    std::optional<PickerCell> CellOf(char32_t code) const;
    char32_t CodeAt(int x, int y) const { return m_state.PageStart + char32_t(OffsetOfCell(x, y)); }
    // Code 0 of a Windows-1252 font cannot be chosen here.
    bool IsBlocked(int x, int y) const;
    // Sizes the window for the font's cell.
    void ApplyLayout();
    // The window as large as the grid and its status strip, or as the screen allows, scrolling.
    void FitToScreen();
    // The window that owns the picker, whose frame tells how the desktop decorates windows.
    const QWidget *Owner() const;
    void ShowTitle();

    void picSelect_MouseDown(int button, int shift, double x, double y);
    void picSelect_MouseMove(int buttons, int shift, double x, double y);
    void picSelect_MouseUp(int button, int shift, double x, double y);
    void picSelect_DblClick();
    void picSelect_KeyDown(int keyCode, int shift);
    void picSelect_KeyPress(int charCode);

    Document &m_document;
    PickerState &m_state;
    WindowPlaces &m_places;
    PickerLayout m_layout;
    PickerHost &m_host;
    QScrollArea *m_scroll = nullptr;
    // The grid and the status strip, inside m_scroll.
    QWidget *m_sheet = nullptr;
    QStringList m_statusLines;
    // The highlight box is drawn: SelectChar since the last full redraw.
    bool m_boxShown = false;
    // The document's replacement count when the page was last drawn whole.
    std::uint64_t m_drawnFont = 0;
};

} // namespace vesk
