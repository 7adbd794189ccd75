#include "charpicker.h"

#include "charnames.h"
#include "codepage.h"
#include "colors.h"
#include "document.h"
#include "gridpixels.h"
#include "pickergeometry.h"
#include "pickerhost.h"
#include "surface.h"
#include "windowplaces.h"

#include <QCloseEvent>
#include <QEvent>

namespace vesk {

namespace {

int CellLeft(int column)
{
    return PickerPitch * column;
}

int CellTop(int row)
{
    return PickerPitch * row;
}

} // namespace

frmCharPicker::frmCharPicker(Document &document, PickerState &state, WindowPlaces &places,
                             PickerHost &host, QWidget *owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_state(state)
    , m_places(places)
    , m_host(host)
{
    setObjectName(QStringLiteral("frmCharPicker"));
    setWindowTitle(QStringLiteral("Character Selector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(PickerGridSize, PickerGridSize + PickerStatusHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    picSelect = new Surface(this, QSize(PickerGridSize, PickerGridSize), false, ColorWhite);
    picSelect->setObjectName(QStringLiteral("picSelect"));
    picSelect->move(0, 0);
    picSelect->setFocusPolicy(Qt::StrongFocus);
    picSelect->setMouseTracking(true);
    connect(picSelect, &Surface::MouseDown, this, &frmCharPicker::picSelect_MouseDown);
    connect(picSelect, &Surface::MouseMove, this, &frmCharPicker::picSelect_MouseMove);
    connect(picSelect, &Surface::MouseUp, this, &frmCharPicker::picSelect_MouseUp);
    connect(picSelect, &Surface::DblClick, this, &frmCharPicker::picSelect_DblClick);
    connect(picSelect, &Surface::KeyDown, this, &frmCharPicker::picSelect_KeyDown);
    connect(picSelect, &Surface::KeyPress, this, &frmCharPicker::picSelect_KeyPress);

    picStatus = new Surface(this, QSize(PickerGridSize, PickerStatusHeight), false, ColorWhite);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->move(0, PickerGridSize);
    // Courier New where it exists, else the closest monospace face.
    QFont face(QStringLiteral("Courier New"));
    face.setStyleHint(QFont::TypeWriter);
    face.setPointSizeF(8.25);
    picStatus->setTextFont(face);

    picSelect->setFocus();
    DrawCharsOnGrid();
    connect(&m_document, &Document::GlyphChanged, this, &frmCharPicker::ShowGlyphChange);
    connect(&m_document, &Document::CharacterDefined, this, &frmCharPicker::DrawBlankSquare);
}

const FontStore &frmCharPicker::Font() const
{
    return m_document.Font();
}

void frmCharPicker::ShowGlyphChange(std::uint8_t code, const QRect &pixels)
{
    if (!Font().CharDefined[code])
        return;
    // A single pixel is plotted and shown at once: a drag reaches here on every step.
    if (pixels.size() == QSize(1, 1)) {
        const bool set = Font().PixelIsSet(code, pixels.x(), pixels.y());
        SetPixel(code, static_cast<std::uint8_t>(pixels.x()), static_cast<std::uint8_t>(pixels.y()),
                 set ? 0x000000 : 0xFFFFFF);
    } else {
        DrawChar(code);
    }
}

void frmCharPicker::DrawCharsOnGrid()
{
    // White with the grid lines, written row by row.
    WriteEmptyGrid(*picSelect);
    const auto origin = ThumbnailOrigin(Font().FontWidth);
    for (int y = 0; y < PickerCells; ++y) {
        for (int x = 0; x < PickerCells; ++x) {
            const std::uint8_t c = CodeOfCell(x, y);
            if (!Font().CharDefined[c])
                DrawCross(c);
            else if (origin)
                WriteThumbnail(*picSelect, Font(), c, CellLeft(x) + origin->x,
                               CellTop(y) + origin->y);
        }
    }
    // The highlight box stays off until the next SelectChar.
    picSelect->Refresh();
}

void frmCharPicker::DrawChar(std::uint8_t CharVal)
{
    const auto origin = ThumbnailOrigin(Font().FontWidth);
    if (!origin)
        return;
    const PickerCell cell = CellOfCode(CharVal);
    const int left = CellLeft(cell.x) + origin->x;
    const int top = CellTop(cell.y) + origin->y;
    WriteThumbnail(*picSelect, Font(), CharVal, left, top);
    // A changed glyph must show at once; the full redraw repaints once for all glyphs instead.
    picSelect->RefreshRect(left, top, Font().FontWidth, Font().FontWidth == 16 ? 16 : 8);
}

void frmCharPicker::DrawBlankSquare(std::uint8_t code)
{
    const PickerCell cell = CellOfCode(code);
    picSelect->FillBox(CellLeft(cell.x) + 2, CellTop(cell.y) + 2, 15, 15, ColorWhite);
    picSelect->RefreshRect(CellLeft(cell.x) + 2, CellTop(cell.y) + 2, 16, 16);
}

void frmCharPicker::DrawCross(std::uint8_t code)
{
    const PickerCell cell = CellOfCode(code);
    const int x = CellLeft(cell.x);
    const int y = CellTop(cell.y);
    picSelect->Line(x + 2, y + 2, x + 18, y + 18, ColorRed);
    picSelect->Line(x + 2, y + 17, x + 18, y + 1, ColorRed);
}

void frmCharPicker::SelectChar(std::uint8_t OldX, std::uint8_t OldY)
{
    // The ring touches nothing else in the cell, so white erases it cleanly.
    const int oldLeft = CellLeft(m_state.MarkX);
    const int oldTop = CellTop(m_state.MarkY);
    picSelect->Box(oldLeft + 1, oldTop + 1, 17, 17, ColorWhite);
    picSelect->RefreshRect(oldLeft + 1, oldTop + 1, 18, 18);
    m_state.MarkX = OldX;
    m_state.MarkY = OldY;
    const int left = CellLeft(OldX);
    const int top = CellTop(OldY);
    picSelect->Box(left + 1, top + 1, 17, 17, ColorGrey);
    picSelect->RefreshRect(left + 1, top + 1, 18, 18);
}

void frmCharPicker::SetPixel(std::uint8_t SelChar, std::uint8_t SelX, std::uint8_t SelY,
                             std::uint32_t pColor)
{
    const auto origin = ThumbnailOrigin(Font().FontWidth);
    if (!origin) {
        picSelect->Refresh();
        return;
    }
    const PickerCell cell = CellOfCode(SelChar);
    const int x = CellLeft(cell.x) + origin->x + SelX;
    const int y = CellTop(cell.y) + origin->y + SelY;
    picSelect->Plot(x, y, FromColorNumber(pColor));
    picSelect->RefreshRect(x, y, 1, 1);
}

void frmCharPicker::ShowPointStatus()
{
    const std::uint8_t c = CodeOfCell(m_state.PointX, m_state.PointY);
    const std::string hex = HexByte(c);
    const std::string_view name = CharNames(c);
    m_statusLines = {
        QStringLiteral(" Character Code: 0x") + QString::fromStdString(hex) + Cp1252Char(c),
        QStringLiteral(" ") + QString::fromUtf8(name.data(), qsizetype(name.size())),
    };
    picStatus->Clear();
    for (const QString &line : m_statusLines)
        picStatus->PrintLine(line);
    picStatus->Refresh();
}

void frmCharPicker::SetPointFrom(double x, double y)
{
    const PickerCell cell = PickerCellAt(x, y);
    m_state.PointX = static_cast<std::uint8_t>(cell.x);
    m_state.PointY = static_cast<std::uint8_t>(cell.y);
}

void frmCharPicker::picSelect_MouseDown(int, int, double x, double y)
{
    SetPointFrom(x, y);
    ShowPointStatus();
}

void frmCharPicker::picSelect_MouseMove(int buttons, int, double x, double y)
{
    if (buttons != 0)
        return;
    // Character 0 cannot be chosen here; the pointer says so before the click.
    if (PickerCellAt(x, y) == PickerCell{ 0, 0 })
        setCursor(Qt::ForbiddenCursor);
    else
        unsetCursor();
    SetPointFrom(x, y);
    ShowPointStatus();
}

void frmCharPicker::picSelect_MouseUp(int, int, double, double)
{
    // The cell pressed counts, not the one under the release.
    if (m_state.PointX != 0 || m_state.PointY != 0)
        SelectChar(m_state.PointX, m_state.PointY);
}

void frmCharPicker::picSelect_DblClick()
{
    if (m_state.PointX == 0 && m_state.PointY == 0)
        return;
    m_host.EditChar(CodeOfCell(m_state.PointX, m_state.PointY));
    m_host.ActivateMain();
}

void frmCharPicker::picSelect_KeyDown(int keyCode, int shift)
{
    if (shift != 0)
        return;
    const auto target = ArrowTarget(keyCode, m_state.MarkX, m_state.MarkY);
    if (!target)
        return;
    m_state.PointX = static_cast<std::uint8_t>(target->x);
    m_state.PointY = static_cast<std::uint8_t>(target->y);
    SelectChar(m_state.PointX, m_state.PointY);
    ShowPointStatus();
}

void frmCharPicker::picSelect_KeyPress(int charCode)
{
    if (charCode != '\r')
        return;
    // The highlighted cell, whatever the mouse points at.
    m_host.EditChar(CodeOfCell(m_state.MarkX, m_state.MarkY));
    m_host.ActivateMain();
}

void frmCharPicker::ShowPicker()
{
    if (m_places.PickerPlaced) {
        move(qRound(m_places.PickerLeft), qRound(m_places.PickerTop));
    } else {
        const QRect main = m_host.MainFrameGeometry();
        move(main.left(), main.top() + main.height());
    }
    show();
    activateWindow();
    // Showing activates the window; remember the place even where the window manager holds the
    // activation back.
    m_places.PickerPlaced = true;
    m_host.SetPickerButtonCaption(QString::fromLatin1(HidePickerCaption));
}

void frmCharPicker::HidePicker()
{
    RememberPosition();
    hide();
    m_host.SetPickerButtonCaption(QString::fromLatin1(ShowPickerCaption));
}

void frmCharPicker::RememberPosition()
{
    const QPoint corner = frameGeometry().topLeft();
    m_places.PickerLeft = static_cast<float>(corner.x());
    m_places.PickerTop = static_cast<float>(corner.y());
}

bool frmCharPicker::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_places.PickerPlaced = true;
    return QWidget::event(event);
}

void frmCharPicker::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; WA_DeleteOnClose then destroys the window.
    RememberPosition();
    m_host.SetPickerButtonCaption(QString::fromLatin1(ShowPickerCaption));
    event->accept();
}

} // namespace vesk
