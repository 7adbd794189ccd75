#pragma once

#include "fontstore.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

namespace vesk {

class Document;
class PickerHost;
class Surface;
struct WindowPlaces;

// The pointed and highlighted cells. They outlive the picker window: the owner keeps them and
// hands them to every new frmCharPicker.
struct PickerState
{
    std::uint8_t PointX = 0;
    std::uint8_t PointY = 0;
    std::uint8_t MarkX = 0;
    std::uint8_t MarkY = 0;
};

inline constexpr const char *ShowPickerCaption = "&Show Character Picker";
inline constexpr const char *HidePickerCaption = "&Hide Character Picker";

// The tool window "Character Selector": all 256 glyphs at actual size on a 16 x 16 grid. It
// follows the document's changes whether it is shown or not, so it is up to date whenever it
// appears. Closing it destroys it, after its position has been remembered.
class frmCharPicker : public QWidget
{
    Q_OBJECT
public:
    // Created hidden, with the whole grid drawn, no highlight box and a blank status strip.
    frmCharPicker(Document &document, PickerState &state, WindowPlaces &places, PickerHost &host,
                  QWidget *owner);

    void DrawCharsOnGrid();
    // The glyph of a character from the store, defined or not; the screen follows on the next
    // repaint.
    void DrawChar(std::uint8_t CharVal);
    // Moves the highlight box to the cell in column OldX, row OldY (the new cell).
    void SelectChar(std::uint8_t OldX, std::uint8_t OldY);
    // One pixel of a thumbnail, shown at once; pColor is a colour number (0x000000 black,
    // 0xFFFFFF white).
    void SetPixel(std::uint8_t SelChar, std::uint8_t SelX, std::uint8_t SelY, std::uint32_t pColor);
    // The white square that replaces a character's cross or glyph.
    void DrawBlankSquare(std::uint8_t code);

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
    void SetPointFrom(double x, double y);
    void RememberPosition();
    void DrawCross(std::uint8_t code);
    void ShowGlyphChange(std::uint8_t code, const QRect &pixels);
    const FontStore &Font() const;

    void picSelect_MouseDown(int button, int shift, double x, double y);
    void picSelect_MouseMove(int buttons, int shift, double x, double y);
    void picSelect_MouseUp(int button, int shift, double x, double y);
    void picSelect_DblClick();
    void picSelect_KeyDown(int keyCode, int shift);
    void picSelect_KeyPress(int charCode);

    Document &m_document;
    PickerState &m_state;
    WindowPlaces &m_places;
    PickerHost &m_host;
    QStringList m_statusLines;
};

} // namespace vesk
