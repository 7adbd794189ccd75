/*
 * Shows one page of the font as a square grid of thumbnails, where the user highlights a cell,
 * selects a range or picks a character to edit. A replaced font redraws the whole grid, while a
 * glyph change redraws just the cells it touches. Page, highlighted cell, pointed cell and range
 * live in a PickerState held by reference, outside the window. Mouse and arrow keys first store
 * the pointed cell and then act on it; the result goes out through the host, which edits
 * characters and runs shortcuts.
 */
#include "charpicker.h"

#include "charnames.h"
#include "codepage.h"
#include "colors.h"
#include "document.h"
#include "drops.h"
#include "glyphnames.h"
#include "gridpixels.h"
#include "keys.h"
#include "pickergeometry.h"
#include "pickerhost.h"
#include "surface.h"
#include "windowplaces.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace vesk {

frmCharPicker::frmCharPicker(
    Document &document, PickerState &state, WindowPlaces &places, PickerHost &host, QWidget *owner)
    : QWidget(
        owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_state(state)
    , m_places(places)
    , m_host(host)
{
    setObjectName(QStringLiteral("frmCharPicker"));
    setWindowTitle(QStringLiteral("Character Selector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The grid and the status strip scroll when the screen is too small for them (large cells).
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPicker"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("picSheet"));
    // These are the sizes of a default layout; the first DrawCharsOnGrid, below, replaces them
    // when the font needs another pitch.
    m_sheet->setFixedSize(
        PickerLayout().GridSize(), PickerLayout().GridSize() + PickerStatusHeight);
    m_scroll->setWidget(m_sheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    setFixedSize(m_sheet->size());

    // Grid and status strip are both children of the sheet, so they scroll together.
    picSelect
        = new Surface(m_sheet, QSize(m_layout.GridSize(), m_layout.GridSize()), false, ColorWhite);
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

    picStatus
        = new Surface(m_sheet, QSize(m_layout.GridSize(), PickerStatusHeight), false, ColorWhite);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->move(0, m_layout.GridSize());
    // Courier New where it exists, else the closest monospace face.
    QFont face(QStringLiteral("Courier New"));
    face.setStyleHint(QFont::TypeWriter);
    face.setPointSizeF(8.25);
    picStatus->setTextFont(face);

    picSelect->setFocus();
    // The first drawing also records which font was drawn, which CatchUp needs once the signals
    // below are connected.
    DrawCharsOnGrid();
    connect(&m_document, &Document::GlyphsChanged, this, &frmCharPicker::ShowChange);
    connect(&m_document, &Document::FontReplaced, this, &frmCharPicker::CatchUp);
}

const BitmapFont &frmCharPicker::Font() const { return m_document.Font(); }

// Gives the cell of a code on the page shown, or nothing for a code on another page; the drawing
// methods rely on this to skip what is not visible. With PageStart 0x100, code 0x141 has offset 65
// and code 0xFF has no cell.
std::optional<PickerCell> frmCharPicker::CellOf(char32_t code) const
{
    if (code < m_state.PageStart || code - m_state.PageStart >= char32_t(PickerPageSize))
        return std::nullopt;
    return CellOfOffset(static_cast<int>(code - m_state.PageStart));
}

// Character 0 is the one code that can be blocked, and just in a font that keeps the VKF rules; on
// a later page no cell is.
bool frmCharPicker::IsBlocked(int x, int y) const
{
    return CodeAt(x, y) == 0 && KeepsVkfRules(Font());
}

// Redraws when the font was replaced since the last full drawing. Whichever caller comes first
// does the work and stores the new count, so the next one finds nothing to do.
void frmCharPicker::CatchUp()
{
    if (m_drawnFont != m_document.Replacements())
        DrawCharsOnGrid();
}

void frmCharPicker::ShowChange(const GlyphChange &change)
{
    // The cell updates below use the stored layout, which must first be that of the present font.
    CatchUp();
    // A character going into the font loses its cross before its pixels are drawn; one going
    // out gets it back.
    for (const char32_t code : change.entered) {
        // For a code now defined just the paper is laid here; its pixels are left to the thumbnail
        // drawing below.
        if (Font().IsDefined(code))
            DrawBlankSquare(code);
        else
            DrawCell(code);
    }
    // Several codes are redrawn whole, whatever the pixel rectangle says; one code is redrawn by
    // its rectangle. Pixels that are not empty must come with a code, since front() is taken
    // without a check.
    if (change.codes.size() > 1)
        ShowGlyphsChange(change.codes);
    else if (!change.pixels.isEmpty())
        ShowGlyphChange(change.codes.front(), change.pixels);
    // A rename changes no pixels; the name under the pointer follows it at once.
    if (change.pixels.isEmpty() && !m_statusLines.isEmpty()
        && std::find(
               change.codes.begin(), change.codes.end(), CodeAt(m_state.PointX, m_state.PointY))
            != change.codes.end())
        ShowPointStatus();
}

void frmCharPicker::ShowGlyphChange(char32_t code, const QRect &pixels)
{
    // A code that is not defined shows a cross, which pixels must not be drawn over.
    if (!Font().IsDefined(code) || !CellOf(code))
        return;
    // A single pixel is plotted and shown at once: a drag reaches here on every step.
    if (pixels.size() == QSize(1, 1)) {
        // A set pixel beyond the character's advance shows as paper: with an advance of 5, the
        // pixel at x = 6 stays blank even when it is set.
        const bool set
            = Font().PixelIsSet(code, pixels.x(), pixels.y()) && pixels.x() < Font().Advance(code);
        SetPixel(code, static_cast<std::uint8_t>(pixels.x()), static_cast<std::uint8_t>(pixels.y()),
            set ? 0x000000 : PaperOf(code) & 0xFFFFFF);
    } else {
        DrawChar(code);
    }
}

void frmCharPicker::ShowGlyphsChange(const std::vector<char32_t> &codes)
{
    // Every thumbnail first, then one repaint request for the grid.
    bool any = false;
    for (const char32_t code : codes) {
        const auto cell = CellOf(code);
        if (!cell || !Font().IsDefined(code))
            continue;
        WriteThumbnail(*picSelect, Font(), code, m_layout.CellLeft(cell->x) + m_layout.originX,
            m_layout.CellTop(cell->y) + m_layout.originY, IsSelected(code));
        any = true;
    }
    // Nothing is repainted when the codes are all on other pages or not defined.
    if (any)
        picSelect->Refresh();
}

void frmCharPicker::ApplyLayout()
{
    const PickerLayout layout = PickerLayoutOf(Font().Width(), Font().Height());
    // The surfaces depend on the pitch alone, so they are resized just when it changes. The layout
    // is stored in either case, since the glyph origin can differ at the same pitch.
    if (layout.pitch != m_layout.pitch) {
        const int size = layout.GridSize();
        picSelect->SetAreaSize(QSize(size, size));
        picStatus->SetAreaSize(QSize(size, PickerStatusHeight));
        picStatus->move(0, size);
        m_sheet->setFixedSize(size, size + PickerStatusHeight);
        // This reads the sheet's size, so it must follow the resizing of the sheet.
        FitToScreen();
        // A visible picker that has grown may reach past the screen edge, so it is moved back
        // inside.
        if (isVisible())
            move(MovedInside(frameGeometry(), AvailableArea(frameGeometry().center(), this))
                     .topLeft());
    }
    m_layout = layout;
}

const QWidget *frmCharPicker::Owner() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void frmCharPicker::FitToScreen()
{
    // The screen the picker is on, or the one it will open on beside the main window.
    const QRect main = m_host.MainFrameGeometry();
    // A hidden picker has no useful position of its own yet, so the main window's centre decides
    // the screen.
    const QPoint where = isVisible() ? frameGeometry().center() : main.center();
    const QRect area = AvailableArea(where, this);
    const QSize decoration = FrameSizeOf(*this, QSize(0, 0), Owner());
    QSize room = area.size() - decoration;
    // Without a known screen area there is nothing to fit to, and the sheet keeps its full size.
    if (area.isEmpty())
        room = m_sheet->size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    setFixedSize(ScrolledSize(m_sheet->size(), room, bar));
}

void frmCharPicker::ShowTitle()
{
    // A font of one page keeps the plain title; others name the page shown.
    const char32_t last = Font().LastCode().value_or(0);
    // Both tests count: a font without any code is treated as if its last code were 0, and a page
    // other than the first is named even for a font of one page.
    if (last < char32_t(PickerPageSize) && m_state.PageStart == 0) {
        setWindowTitle(QStringLiteral("Character Selector"));
        return;
    }
    if (!HasCode(m_state.PageStart)) {
        setWindowTitle(QStringLiteral("Character Selector - Without a code"));
        return;
    }
    const char32_t end = m_state.PageStart + PickerPageSize - 1;
    setWindowTitle(QStringLiteral("Character Selector - 0x%1 to 0x%2")
                       .arg(QString::fromStdString(HexByte(int(m_state.PageStart))),
                           QString::fromStdString(HexByte(int(end)))));
}

void frmCharPicker::DrawCharsOnGrid()
{
    // A range lives on the page it was made on, and only as long as it is shown.
    if (m_state.Range) {
        // The range is dropped directly, not through SetRange, which would redraw single cells by
        // the old layout just before the whole grid is drawn anew.
        m_state.Range.reset();
        m_host.SelectionChanged();
    }
    // The new grid wipes the highlight box. The marked cell is kept in the state, but DrawCell
    // must not bring its box back by itself.
    m_boxShown = false;
    m_drawnFont = m_document.Replacements();
    // Every coordinate below comes from the layout, so it is settled before anything is drawn.
    ApplyLayout();
    // White with the grid lines, written row by row.
    WriteEmptyGrid(*picSelect, m_layout);
    // The thumbnails are written without the selected flag, since the range has just been dropped.
    // One refresh at the end shows them all.
    for (int y = 0; y < PickerCells; ++y) {
        for (int x = 0; x < PickerCells; ++x) {
            const char32_t c = CodeAt(x, y);
            if (!Font().IsDefined(c))
                DrawCross(c);
            else
                WriteThumbnail(*picSelect, Font(), c, m_layout.CellLeft(x) + m_layout.originX,
                    m_layout.CellTop(y) + m_layout.originY);
        }
    }
    ShowTitle();
    // The highlight box stays off until the next SelectChar.
    picSelect->Refresh();
}

void frmCharPicker::DrawChar(char32_t CharVal)
{
    const auto cell = CellOf(CharVal);
    // A font without a size has no glyph to draw, and the far edges below would be -1.
    if (!cell || !Font().HasSize())
        return;
    const int left = m_layout.CellLeft(cell->x) + m_layout.originX;
    const int top = m_layout.CellTop(cell->y) + m_layout.originY;
    WriteThumbnail(*picSelect, Font(), CharVal, left, top, IsSelected(CharVal));
    // The last two arguments are distances to the far edge, as in SetPixel, where 0 and 0 stand
    // for a single pixel: a glyph 8 wide passes 7.
    picSelect->RefreshBox(left, top, Font().Width() - 1, Font().Height() - 1);
}

// Lays paper over the inner square of a cell, which removes its cross, and leaves the border
// within PickerPaperInset as it is.
void frmCharPicker::DrawBlankSquare(char32_t code)
{
    const auto cell = CellOf(code);
    if (!cell)
        return;
    const int left = m_layout.CellLeft(cell->x);
    const int top = m_layout.CellTop(cell->y);
    const int inside = m_layout.pitch - 2 * PickerPaperInset;
    picSelect->FillBox(
        left + PickerPaperInset, top + PickerPaperInset, inside, inside, PaperOf(code));
    picSelect->RefreshBox(left + PickerPaperInset, top + PickerPaperInset, inside, inside);
}

// Rebuilds a cell from its paper up. The fill also covers the highlight ring, so the order is
// paper, then glyph or cross, then the ring again where the cell is the highlighted one.
void frmCharPicker::DrawCell(char32_t code)
{
    const auto cell = CellOf(code);
    if (!cell)
        return;
    const int left = m_layout.CellLeft(cell->x);
    const int top = m_layout.CellTop(cell->y);
    const int ring = m_layout.pitch - 2 * PickerRingInset;
    picSelect->FillBox(left + PickerRingInset, top + PickerRingInset, ring, ring, PaperOf(code));
    if (Font().IsDefined(code))
        WriteThumbnail(*picSelect, Font(), code, left + m_layout.originX, top + m_layout.originY,
            IsSelected(code));
    else
        DrawCross(code);
    // After a full redraw the mark still names a cell while no box is shown; without the flag,
    // redrawing that cell would make the box appear.
    if (m_boxShown && *cell == PickerCell{ m_state.MarkX, m_state.MarkY })
        picSelect->Box(left + PickerRingInset, top + PickerRingInset, ring, ring, ColorGrey);
    picSelect->RefreshBox(left + PickerRingInset, top + PickerRingInset, ring, ring);
}

// Draws the two diagonals without asking for a repaint; that is left to the caller, so a whole
// grid of crosses needs one refresh.
void frmCharPicker::DrawCross(char32_t code)
{
    const auto cell = CellOf(code);
    if (!cell)
        return;
    const int x = m_layout.CellLeft(cell->x);
    const int y = m_layout.CellTop(cell->y);
    const int far = m_layout.pitch - 1;
    picSelect->Line(x + PickerPaperInset, y + PickerPaperInset, x + far, y + far, ColorRed);
    // At a pitch of 18, far is 17 and this line rises from (2, 16) to (17, 1) within the cell, 15
    // pixels each way.
    picSelect->Line(x + 2, y + far - 1, x + far, y + 1, ColorRed);
}

// Moves the highlight box. Despite their names, OldX and OldY are the cell to highlight; the cell
// to clear is the one still held in MarkX and MarkY, so it must be erased before these are
// overwritten.
void frmCharPicker::SelectChar(std::uint8_t OldX, std::uint8_t OldY)
{
    // The ring touches nothing else in the cell, so its paper erases it cleanly.
    const int ring = m_layout.pitch - 2 * PickerRingInset;
    const int oldLeft = m_layout.CellLeft(m_state.MarkX);
    const int oldTop = m_layout.CellTop(m_state.MarkY);
    // The paper is asked for by code, so a cell inside the selected range gets its own background
    // back.
    picSelect->Box(oldLeft + PickerRingInset, oldTop + PickerRingInset, ring, ring,
        PaperOf(CodeAt(m_state.MarkX, m_state.MarkY)));
    picSelect->RefreshBox(oldLeft + PickerRingInset, oldTop + PickerRingInset, ring, ring);
    m_state.MarkX = OldX;
    m_state.MarkY = OldY;
    const int left = m_layout.CellLeft(OldX);
    const int top = m_layout.CellTop(OldY);
    picSelect->Box(left + PickerRingInset, top + PickerRingInset, ring, ring, ColorGrey);
    picSelect->RefreshBox(left + PickerRingInset, top + PickerRingInset, ring, ring);
    m_boxShown = true;
    // On a scrolled grid the highlighted cell is scrolled into view.
    const int half = m_layout.pitch / 2;
    // The margins are counted from the middle of the cell: at a pitch of 20, a point 10 pixels in
    // with a margin of 11 brings the whole cell into view.
    m_scroll->ensureVisible(left + half, top + half, half + 1, half + 1);
}

void frmCharPicker::SelectCode(char32_t code)
{
    // Rounds down to the start of the code's page; codes on the same page give the same value, and
    // then the grid is not redrawn.
    const char32_t page = code - code % PickerPageSize;
    if (page != m_state.PageStart) {
        m_state.PageStart = page;
        DrawCharsOnGrid();
    }
    // The page now holds the code, so CellOf surely has a value. The box is drawn last because
    // turning the page wipes it.
    const PickerCell cell = *CellOf(code);
    SelectChar(static_cast<std::uint8_t>(cell.x), static_cast<std::uint8_t>(cell.y));
}

// Follows the character being edited. A range that contains the new code stays, unless showing the
// code turns the page; otherwise it is dropped.
void frmCharPicker::ShowCurrentChar(char32_t code)
{
    CatchUp();
    m_state.Current = code;
    if (m_state.Range && !m_state.Range->Contains(code))
        SetRange(std::nullopt);
    SelectCode(code);
}

void frmCharPicker::SetRange(std::optional<CodeRange> range)
{
    // An unchanged range neither redraws anything nor notifies the host.
    if (range == m_state.Range)
        return;
    const std::optional<CodeRange> old = m_state.Range;
    m_state.Range = range;
    // Only the cells that joined or left the selection change.
    for (int offset = 0; offset < PickerPageSize; ++offset) {
        const char32_t code = m_state.PageStart + char32_t(offset);
        const bool was = old && old->Contains(code);
        // IsSelected already sees the new range, while was tells of the old one. When 0x41 to 0x43
        // grows to 0x41 to 0x45, just 0x44 and 0x45 are redrawn.
        if (was != IsSelected(code))
            DrawCell(code);
    }
    m_host.SelectionChanged();
}

// Stretches the selection to a code on the page shown and highlights that cell. CanExtend is
// tested first because the current character is read below without a check.
void frmCharPicker::ExtendTo(char32_t code)
{
    if (!CanExtend() || !CellOf(code))
        return;
    // An existing range keeps its anchor, so it can swing round it: from current 0x41 to 0x44, and
    // next to 0x3E, both are measured from 0x41.
    const char32_t anchor = m_state.Range ? m_state.Range->anchor : *m_state.Current;
    // Coming back to the anchor would leave a range of one character, which is kept as no range.
    SetRange(anchor == code ? std::nullopt : std::optional(CodeRange{ anchor, code }));
    const PickerCell cell = *CellOf(code);
    SelectChar(static_cast<std::uint8_t>(cell.x), static_cast<std::uint8_t>(cell.y));
}

// Selects from the first defined character of the page to the last, and undefined ones between
// them fall inside the range too. With none defined, the selection stays as it was.
void frmCharPicker::SelectAllDefined()
{
    std::optional<char32_t> first;
    std::optional<char32_t> last;
    for (int offset = 0; offset < PickerPageSize; ++offset) {
        const PickerCell cell = CellOfOffset(offset);
        const char32_t code = CodeAt(cell.x, cell.y);
        if (!Font().IsDefined(code) || IsBlocked(cell.x, cell.y))
            continue;
        if (!first)
            first = code;
        last = code;
    }
    if (!first)
        return;
    SetRange(*first == *last ? std::nullopt : std::optional(CodeRange{ *first, *last }));
    const PickerCell cell = *CellOf(*last);
    SelectChar(static_cast<std::uint8_t>(cell.x), static_cast<std::uint8_t>(cell.y));
}

// Goes to the code FirstOnAdjacentPage finds, forwards for 1 and backwards for -1; when it finds
// none, nothing changes.
void frmCharPicker::TurnPage(int direction)
{
    if (const auto target = FirstOnAdjacentPage(Font(), m_state.PageStart, direction))
        SelectCode(*target);
}

// Plots one glyph pixel at its place in the cell and repaints just that pixel, which keeps a drag
// cheap. The caller chooses the colour; the font is not asked for it.
void frmCharPicker::SetPixel(
    char32_t SelChar, std::uint8_t SelX, std::uint8_t SelY, std::uint32_t pColor)
{
    const auto cell = CellOf(SelChar);
    if (!Font().HasSize() || !cell) {
        picSelect->Refresh();
        return;
    }
    const int x = m_layout.CellLeft(cell->x) + m_layout.originX + SelX;
    const int y = m_layout.CellTop(cell->y) + m_layout.originY + SelY;
    picSelect->Plot(x, y, FromColorNumber(pColor));
    picSelect->RefreshBox(x, y, 0, 0);
}

// Describes the pointed cell on the status strip. The lines are also kept: while they are empty no
// cell has been described yet, and ShowChange then leaves the strip alone.
void frmCharPicker::ShowPointStatus()
{
    const char32_t c = CodeAt(m_state.PointX, m_state.PointY);
    if (!HasCode(c)) {
        // Where the glyph is kept is no code of the font: its name is all it has.
        m_statusLines = {
            QStringLiteral(" Without a code"),
            QStringLiteral(" ")
                + (Font().HasGlyph(c) ? QString::fromStdString(GlyphName(Font(), c)) : QString()),
        };
    } else {
        m_statusLines = {
            QStringLiteral(" Character Code: 0x") + QString::fromStdString(HexByte(int(c)))
                + CharacterText(c),
            QStringLiteral(" ") + QString::fromStdString(GlyphName(Font(), c)),
        };
    }
    picStatus->Clear();
    for (const QString &line : m_statusLines)
        picStatus->PrintLine(line);
    picStatus->Refresh();
}

// Gives the character to show beside a code, by what the font's codes mean. A glyph index is no
// character itself, so the glyph's Unicode entries are asked instead.
QString frmCharPicker::CharacterText(char32_t code) const
{
    switch (Font().Meaning()) {
    case CodeMeaning::Windows1252:
        return code <= 0xFF ? Cp1252Char(static_cast<std::uint8_t>(code)) : QString();
    case CodeMeaning::Unicode:
        return QString::fromUcs4(&code, 1);
    case CodeMeaning::GlyphIndex:
        break;
    }
    const UnicodeEntries &entries = Font().UnicodeEntriesOf(code);
    // The first entry stands for the glyph and is shown whole, since one entry may hold several
    // code points.
    return entries.empty() ? QString()
                           : QString::fromUcs4(entries.front().points.data(),
                               qsizetype(entries.front().points.size()));
}

void frmCharPicker::SetPointFrom(double x, double y)
{
    const PickerCell cell = PickerCellAt(x, y, m_layout.pitch);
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
    // While a button is down the pointed cell stays the one pressed, which the release and the
    // double-click rely on.
    if (buttons != 0)
        return;
    // Character 0 cannot be chosen here; the pointer says so before the click.
    const PickerCell cell = PickerCellAt(x, y, m_layout.pitch);
    if (IsBlocked(cell.x, cell.y))
        setCursor(Qt::ForbiddenCursor);
    else
        unsetCursor();
    SetPointFrom(x, y);
    ShowPointStatus();
}

void frmCharPicker::picSelect_MouseUp(int, int shift, double, double)
{
    // The cell pressed counts, not the one under the release.
    if (IsBlocked(m_state.PointX, m_state.PointY))
        return;
    // Just Shift alone extends; with other modifiers the click counts as a plain one and drops the
    // range.
    if (shift == ShiftState::Shift) {
        ExtendTo(CodeAt(m_state.PointX, m_state.PointY));
        return;
    }
    SetRange(std::nullopt);
    SelectChar(m_state.PointX, m_state.PointY);
}

void frmCharPicker::picSelect_DblClick()
{
    if (IsBlocked(m_state.PointX, m_state.PointY))
        return;
    m_host.EditChar(CodeAt(m_state.PointX, m_state.PointY));
    m_host.ActivateMain();
}

void frmCharPicker::picSelect_KeyDown(int keyCode, int shift)
{
    // Ctrl+A selects, plain page keys turn the page, and arrows move the highlight. Shift with an
    // arrow or page key extends the range. Other keys but Enter go to the host as shortcuts.
    const bool arrow
        = keyCode == Vk::Left || keyCode == Vk::Up || keyCode == Vk::Right || keyCode == Vk::Down;
    const bool page = keyCode == Vk::Prior || keyCode == Vk::Next;
    if (shift == ShiftState::Ctrl && keyCode == Vk::KeyA)
        return SelectAllDefined();
    // The picker's own keys never reach the main window; a range stays on its page.
    if ((shift == 0 || shift == ShiftState::Shift) && (arrow || page)) {
        if (shift == 0 && page)
            return TurnPage(keyCode == Vk::Next ? 1 : -1);
        // Movement starts from the highlighted cell, not from the pointed one. Where there is no
        // target the key is used up without effect.
        const auto target = ArrowTarget(keyCode, m_state.MarkX, m_state.MarkY, IsBlocked(0, 0));
        if (!target)
            return;
        // This is tested before the pointed cell changes, so an extension that cannot happen
        // leaves the status strip as it was.
        if (shift == ShiftState::Shift && !CanExtend())
            return;
        // The pointed cell follows the keys, so that the strip describes the cell just reached.
        m_state.PointX = static_cast<std::uint8_t>(target->x);
        m_state.PointY = static_cast<std::uint8_t>(target->y);
        if (shift == ShiftState::Shift) {
            ExtendTo(CodeAt(target->x, target->y));
        } else {
            SetRange(std::nullopt);
            SelectChar(m_state.PointX, m_state.PointY);
        }
        ShowPointStatus();
        return;
    }
    // Enter is the picker's too, as a typed character.
    if (keyCode != Vk::Return)
        m_host.RunShortcut(keyCode, shift);
}

void frmCharPicker::picSelect_KeyPress(int charCode)
{
    if (charCode != '\r')
        return;
    // The highlighted cell, whatever the mouse points at.
    m_host.EditChar(CodeAt(m_state.MarkX, m_state.MarkY));
    m_host.ActivateMain();
}

void frmCharPicker::ShowPicker()
{
    // The size must be final before the frame is measured and placed below.
    FitToScreen();
    const QRect main = m_host.MainFrameGeometry();
    const QSize size = FrameSizeOf(*this, this->size(), Owner());
    QRect frame;
    if (m_places.PickerPlaced) {
        // A place left on a larger screen comes back inside this one.
        frame = QRect(QPoint(qRound(m_places.PickerLeft), qRound(m_places.PickerTop)), size);
        frame = MovedInside(frame, AvailableArea(frame.center(), this));
    } else {
        // Below the main window, or beside it where the screen has no room below.
        std::vector<QPoint> corners = CornersBeside(main, size);
        std::swap(corners[0], corners[1]);
        frame = ChooseFrame(size, corners, AvailableArea(main.center(), this), { main });
    }
    // Moving before showing lets the window appear at its place at once.
    move(frame.topLeft());
    show();
    activateWindow();
    // Showing activates the window; remember the place even where the window manager holds the
    // activation back.
    m_places.PickerPlaced = true;
    m_host.SetPickerButtonCaption(QString::fromLatin1(HidePickerCaption));
}

// Takes the picker off the screen but keeps the window, so ShowPicker can bring it back; closing
// destroys it instead.
void frmCharPicker::HidePicker()
{
    // Commands act on no selection the user cannot see.
    SetRange(std::nullopt);
    // The place is read before hiding, while the frame is still that of a shown window.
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
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The event still goes on to QWidget below; just the drag and drop cases end here.
        m_places.PickerPlaced = true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (DroppedFile(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The answer for the drag is already given, so the base class must not handle it again.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop that carries no usable file is used up without opening anything.
        if (const std::optional<QString> path = DroppedFile(drop->mimeData())) {
            drop->acceptProposedAction();
            m_host.OpenDroppedFile(*path);
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void frmCharPicker::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; WA_DeleteOnClose then destroys the window.
    SetRange(std::nullopt);
    // This is the last chance to store the place, since the window is gone after closing.
    RememberPosition();
    m_host.SetPickerButtonCaption(QString::fromLatin1(ShowPickerCaption));
    event->accept();
}

} // namespace vesk
