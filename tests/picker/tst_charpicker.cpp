/*
 * Drives a frmCharPicker with simulated mouse and keyboard input and compares the image it draws,
 * pixel by pixel, with one that ExpectedPicker builds from the geometry rules. PickerFixture loads
 * a font into a Document and hands the picker that document, a PickerState, a WindowPlaces and a
 * FakeHost; the tests read the outcome from those objects. Two cells matter throughout: Mark, the
 * highlighted cell with the ring, and Point, the cell the status lines describe. Both are kept in
 * PickerState, outside the window, so they are still there when a closed picker is built again.
 */
#include "../font/fontfixtures.h"
#include "charpicker.h"
#include "colors.h"
#include "document.h"
#include "pickergeometry.h"
#include "pickerhost.h"
#include "pickerimage.h"
#include "surface.h"
#include "windowplaces.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace vesk;

namespace {

// Records what the picker asks of the main window, in order.
struct FakeHost : PickerHost
{
    // One entry for each call, so a comparison with the whole list checks the order and the number
    // of calls as well as their kind.
    QStringList calls;
    // Starts as the caption for a hidden picker, since the fixture creates the picker without
    // showing it.
    QString caption = QStringLiteral("&Show Character Picker");
    // The bottom edge is at 50 + 260 = 310, which is where firstShowGoesUnderMainWindow expects
    // the picker's top.
    QRect frame{ 100, 50, 320, 260 };

    void EditChar(char32_t CharVal) override
    {
        // The code is written as at least two lowercase hex digits, so cell (5, 6), code 16 * 6 +
        // 5 = 101, is recorded as "EditChar 65".
        calls << QStringLiteral("EditChar %1").arg(uint(CharVal), 2, 16, QLatin1Char('0'));
    }
    void ActivateMain() override { calls << QStringLiteral("ActivateMain"); }
    void SetPickerButtonCaption(const QString &text) override { caption = text; }
    QRect MainFrameGeometry() const override { return frame; }
    void OpenDroppedFile(const QString &path) override { calls << QStringLiteral("Open ") + path; }
};

const Glyph LetterA = { 0x60, 0x90, 0x9F, 0xF0, 0x90, 0x90, 0x00, 0x0F };
const Glyph Diagonal = { 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01 };

// A 16 x 16 glyph with every pixel set, which reaches all four edges of its area and so shows at
// once if the ring and the glyph overlap.
Glyph Full16()
{
    Glyph g{};
    g.fill(0xFF);
    return g;
}

// A picker on its own document, with a fake main window.
struct PickerFixture
{
    // The picker is built on doc, places, state and host, so these have to outlive it. The
    // destructor's body deletes the picker before any member is destroyed.
    Document doc;
    WindowPlaces places;
    PickerState state;
    FakeHost host;
    // A closed picker deletes itself. QPointer then turns null, which lets a test wait for the
    // deletion and keeps the destructor from deleting the window twice.
    QPointer<frmCharPicker> picker;

    // The callback changes the fixture font before the document receives it and before the picker
    // exists, so the picker's first drawing already shows those characters. Without a callback the
    // preset is used as it is.
    explicit PickerFixture(int preset = 1, std::function<void(FixtureFont &)> prepare = {})
    {
        FixtureFont font;
        font.ApplyPreset(preset);
        if (prepare)
            prepare(font);
        doc.Replace(FontFromFixture(font), QString());
        Create();
    }
    ~PickerFixture() { delete picker; }

    // Kept apart from the constructor so that a test can build a second picker on the same
    // document, state and places. It has no parent, so the fixture is the one to delete it.
    void Create() { picker = new frmCharPicker(doc, state, places, host, nullptr); }
    int Width() const { return doc.Font().Width(); }
    const QImage &Image() const { return picker->picSelect->image(); }

    // The middle of cell (x, y), column first. The fixed 19 holds for glyphs up to 16 x 16; larger
    // ones widen the cells and would need another step. Cell (3, 4) gives (66, 85).
    static QPoint CellPoint(int x, int y) { return QPoint(19 * x + 9, 19 * y + 9); }
    void Press(QPoint p) { QTest::mousePress(picker->picSelect, Qt::LeftButton, {}, p); }
    void Release(QPoint p) { QTest::mouseRelease(picker->picSelect, Qt::LeftButton, {}, p); }
    void Click(QPoint p)
    {
        Press(p);
        Release(p);
    }
    // Press, release, double-click and release, as the platform reports a double-click.
    void DoubleClick(QPoint p)
    {
        Click(p);
        QTest::mouseDClick(picker->picSelect, Qt::LeftButton, {}, p);
        Release(p);
    }
    // The event is built by hand because QTest::mouseMove has no way to say which buttons are
    // held. sendEvent delivers it before returning, so the state can be checked on the next line.
    void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(p), picker->picSelect->mapToGlobal(QPointF(p)),
            Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(picker->picSelect, &ev);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(picker->picSelect, key, mods);
    }
    // The highlighted cell as (column, row); its code is 16 * row + column.
    QPoint Mark() const { return QPoint(state.MarkX, state.MarkY); }
    // The cell last pointed at, also as (column, row). It can differ from Mark, because moving the
    // mouse changes this one alone.
    QPoint Point() const { return QPoint(state.PointX, state.PointY); }
};

// The two lines expected in the status strip, each with a leading space. The code argument holds
// two hex digits followed directly by the character itself, so "41A" is code 0x41 and the letter
// A.
QStringList Status(const QString &code, const QString &name)
{
    return { QStringLiteral(" Character Code: 0x") + code, QStringLiteral(" ") + name };
}

} // namespace

// QtTest runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test builds its own PickerFixture, so no document,
// cell or window place passes from one test to the next.
class TestCharPicker : public QObject
{
    Q_OBJECT
private slots:
    void creationDrawsWholeGridWithoutHighlight_data();
    void creationDrawsWholeGridWithoutHighlight();
    void fullGlyphLeavesTheRingFree();
    void selectCharMovesTheRing();
    void setPixelPlotsOnePixelAndRepaintsIt_data();
    void setPixelPlotsOnePixelAndRepaintsIt();
    void drawCharRepaintsTheWholeGlyph();
    void blankSquareReplacesCross();
    void otherSizesDrawTheirGlyphs_data();
    void otherSizesDrawTheirGlyphs();

    void windowShape();
    void pressOnOneCellReleaseOnAnother();
    void positionToCell_data();
    void positionToCell();
    void cellZeroCannotBeChosen();
    void moveWithButtonHeldDoesNothing();
    void doubleClickEditsPointedCharacter();
    void statusLine_data();
    void statusLine();
    void renameShowsInTheStatusAtOnce();
    void statusStripShowsTheLinesInCourier();

    void arrowKeys_data();
    void arrowKeys();
    void modifiersDoNothing_data();
    void modifiersDoNothing();
    void enterEditsHighlightedNotPointedCell();

    void firstShowGoesUnderMainWindow();
    void shownAgainWhereItWasHidden();
    void activationMarksPlaced();
    void closeBoxRemembersPlaceAndRecreatedPickerHasNoRing();
    void replacedFontReachesAPickerCalledBeforeItsSignal();
};

void TestCharPicker::creationDrawsWholeGridWithoutHighlight_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<Glyph>("glyph");
    // The low nibble of a 4-wide row is not part of the glyph.
    QTest::newRow("4x8") << 0 << LetterA;
    QTest::newRow("8x8") << 1 << Diagonal;
    // A row of a 16-wide glyph takes two bytes, so this glyph needs 32, where the 8-pixel-high
    // ones above use the first 8.
    QTest::newRow("16x16") << 2
                           << Glyph{ 0x80, 0x01, 0x40, 0x02, 0xFF, 0x00, 0x00, 0xFF, 0x12, 0x34,
                                  0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0xED, 0xCB, 0xA9, 0x87,
                                  0x65, 0x43, 0x21, 0x00, 0x00, 0xAA, 0x55, 0xAA, 0x55, 0x01,
                                  0x80 };
}

// Undefined codes keep their red cross and defined ones show their glyph. Nothing is selected, so
// no cell has a ring.
void TestCharPicker::creationDrawsWholeGridWithoutHighlight()
{
    QFETCH(int, preset);
    QFETCH(Glyph, glyph);
    // Codes at the corners and edges of the grid, one blank.
    const std::array<int, 5> defined{ 0x00, 0x0F, 0x41, 0xF0, 0xFF };
    // Code 0xF0 is defined but given no glyph bytes. It has to appear as a white cell, which tells
    // a blank character apart from an undefined one.
    PickerFixture f(preset, [&](FixtureFont &m) {
        for (int c : defined) {
            m.CharDefined[c] = true;
            if (c != 0xF0)
                m.FontData[c] = glyph;
        }
    });
    ExpectedPicker expected(f.Width());
    for (int c : defined) {
        // The cross reaches from pixel 2 to 17 of the cell, while an 8 x 8 glyph covers 6 to 13.
        // Painting the glyph alone would leave the ends of the cross in the expected image.
        expected.Blank(c);
        expected.GlyphBytes(c, c != 0xF0 ? glyph : Glyph{});
    }
    COMPARE_IMAGE(f.Image(), expected.image());

    // Construction draws the grid but does not show the window; that is left to ShowPicker.
    QVERIFY(f.picker->isHidden());
    // The strip is empty until a cell is pointed at. QImage's comparison takes the pixel format
    // into account, so the reference has to be RGB32 too.
    QImage blank(305, 40, QImage::Format_RGB32);
    blank.fill(ColorWhite);
    QCOMPARE(f.picker->picStatus->image(), blank);
}

// The tightest fit on 19-pixel cells: the grid line is at pixel 0, the ring at 1 and 18, and the
// 16 x 16 glyph fills 2 to 17. Moving the ring must therefore leave the glyph's outermost pixels
// black.
void TestCharPicker::fullGlyphLeavesTheRingFree()
{
    PickerFixture f(2, [](FixtureFont &m) {
        for (int c : { 0x12, 0x13 }) {
            m.CharDefined[c] = true;
            m.FontData[c] = Full16();
        }
    });
    f.picker->SelectChar(2, 1);
    ExpectedPicker expected(16);
    for (int c : { 0x12, 0x13 }) {
        expected.Blank(c);
        expected.Glyph(c, [](int, int) { return true; });
    }
    expected.Ring(0x12);
    COMPARE_IMAGE(f.Image(), expected.image());
    // The glyph fills the inside of the cell but for the ring.
    for (int i = 2; i <= 17; ++i) {
        QCOMPARE(f.Image().pixel(19 * 2 + i, 19 + 2), ColorBlack);
        // Together with the line above, this walks the glyph's top row and its rightmost column,
        // the edges next to the ring.
        QCOMPARE(f.Image().pixel(19 * 2 + 17, 19 + i), ColorBlack);
    }

    f.picker->SelectChar(3, 1);
    // The old ring is expected to be painted over in white, with the glyph of 0x12 left whole.
    expected.Ring(0x12, ColorWhite);
    expected.Ring(0x13);
    COMPARE_IMAGE(f.Image(), expected.image());
}

// SelectChar takes column and row, so (1, 2) is code 16 * 2 + 1 = 33, or 0x21. These cells are
// undefined, and since the cross starts at pixel 2 and the ring lies at pixel 1, removing the ring
// leaves the cross unbroken.
void TestCharPicker::selectCharMovesTheRing()
{
    PickerFixture f(1);
    f.picker->SelectChar(1, 2);
    QCOMPARE(f.Mark(), QPoint(1, 2));
    ExpectedPicker expected(8);
    expected.Ring(0x21);
    COMPARE_IMAGE(f.Image(), expected.image());

    f.picker->SelectChar(15, 15);
    expected.Ring(0x21, ColorWhite);
    expected.Ring(0xFF);
    COMPARE_IMAGE(f.Image(), expected.image());
    QCOMPARE(f.Mark(), QPoint(15, 15));
    QCOMPARE(f.Point(), QPoint(0, 0)); // the pointed cell is not touched

    // Selecting the same cell again keeps its ring.
    f.picker->SelectChar(15, 15);
    COMPARE_IMAGE(f.Image(), expected.image());
}

// First and last pixels are used because a wrong glyph origin or a wrong cell size shows there
// first.
void TestCharPicker::setPixelPlotsOnePixelAndRepaintsIt_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("4x8 last pixel") << 0 << QPoint(3, 7);
    QTest::newRow("8x8 first pixel") << 1 << QPoint(0, 0);
    QTest::newRow("16x16 last pixel") << 2 << QPoint(15, 15);
}

// Code 0x9E is column 14, row 9. An 8 x 8 glyph starts 2 + (16 - 8) / 2 = 6 pixels into its cell,
// so its first pixel is at (19 * 14 + 6, 19 * 9 + 6) = (272, 177).
void TestCharPicker::setPixelPlotsOnePixelAndRepaintsIt()
{
    QFETCH(int, preset);
    QFETCH(QPoint, pixel);
    const int code = 0x9E;
    PickerFixture f(preset, [&](FixtureFont &m) { m.CharDefined[code] = true; });
    ExpectedPicker expected(f.Width());
    expected.Blank(code);

    f.picker->SetPixel(code, pixel.x(), pixel.y(), 0x000000);
    const QPoint at = expected.GlyphOrigin(code) + pixel;
    expected.Pixel(at, ColorBlack);
    COMPARE_IMAGE(f.Image(), expected.image());
    // The refreshed area is one pixel, so plotting a dot does not repaint the whole grid.
    QCOMPARE(f.picker->picSelect->lastRefresh(), QRect(at, QSize(1, 1)));

    // The same pixel goes back to white, which has to restore the blank cell exactly.
    f.picker->SetPixel(code, pixel.x(), pixel.y(), 0xFFFFFF);
    expected.Pixel(at, ColorWhite);
    COMPARE_IMAGE(f.Image(), expected.image());
}

// The black pixel set first lies where LetterA has none: its first byte, 0x60, has bit 7 clear.
// DrawChar must therefore paint the paper as well as the ink, or the stale pixel would remain.
void TestCharPicker::drawCharRepaintsTheWholeGlyph()
{
    PickerFixture f(0, [](FixtureFont &m) { m.CharDefined[0x41] = true; });
    f.picker->SetPixel(0x41, 0, 0, 0x000000); // no longer matches the store
    f.doc.SetGlyph(0x41, LetterA, QStringLiteral("Paste"));
    f.picker->DrawChar(0x41);
    ExpectedPicker expected(4);
    expected.Blank(0x41);
    expected.GlyphBytes(0x41, LetterA);
    COMPARE_IMAGE(f.Image(), expected.image());
    QCOMPARE(f.picker->picSelect->lastRefresh(), QRect(expected.GlyphOrigin(0x41), QSize(4, 8)));
}

// The square covers pixels 2 to 17 of the cell, where the cross was. The ring at pixels 1 and 18
// is outside it and has to survive.
void TestCharPicker::blankSquareReplacesCross()
{
    PickerFixture f(2);
    f.picker->SelectChar(5, 5);
    f.picker->DrawBlankSquare(0x55);
    ExpectedPicker expected(16);
    expected.Ring(0x55);
    expected.Blank(0x55);
    COMPARE_IMAGE(f.Image(), expected.image());
}

// Cells are 19 pixels apart for 5 x 8, 8 x 16 and 16 x 16, but 24 + 3 = 27 for 12 x 24 and 32 + 3
// = 35 for 32 x 32. The last row has an advance smaller than its cell, so part of the inked bytes
// must not show.
void TestCharPicker::otherSizesDrawTheirGlyphs_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("advance");
    QTest::newRow("5 x 8") << QSize(5, 8) << 5;
    QTest::newRow("8 x 16") << QSize(8, 16) << 8;
    QTest::newRow("12 x 24") << QSize(12, 24) << 12;
    QTest::newRow("32 x 32") << QSize(32, 32) << 32;
    QTest::newRow("8 wide in 16 x 16") << QSize(16, 16) << 8;
}

void TestCharPicker::otherSizesDrawTheirGlyphs()
{
    QFETCH(QSize, cell);
    QFETCH(int, advance);
    BitmapFont font(cell.width(), cell.height());
    // Every byte inked, also beyond the advance width, which the thumbnail leaves white.
    for (const char32_t code : { 0x30, 0xFF }) {
        font.SetGlyphBytes(code, std::vector<std::uint8_t>(std::size_t(font.BytesPerChar()), 0xFF));
        font.Define(code);
        font.SetAdvance(code, advance);
    }
    // The picker starts on an 8 x 8 font, so the replacement below also makes it change its cell
    // distance and window size.
    PickerFixture f(1);
    // The picker redraws from the document's signal.
    f.doc.Replace(font, QString());
    ExpectedPicker expected(cell.width(), cell.height());
    for (const int code : { 0x30, 0xFF }) {
        expected.Blank(code);
        expected.Glyph(code, [&](int x, int) { return x < advance; });
    }
    COMPARE_IMAGE(f.Image(), expected.image());
    // The status strip adds 40 pixels under the grid. For 32 x 32 the grid is 16 * 35 + 1 = 561
    // pixels square and the window 561 x 601.
    QCOMPARE(f.picker->size(), expected.image().size() + QSize(0, 40));

    // Selecting and plotting after the change show that these paths use the new cell distance as
    // well, not just the full redraw.
    f.picker->SelectChar(15, 15);
    f.picker->SetPixel(0x30, 0, cell.height() - 1, 0xFFFFFF);
    expected.Ring(0xFF);
    expected.Pixel(expected.GlyphOrigin(0x30) + QPoint(0, cell.height() - 1), ColorWhite);
    COMPARE_IMAGE(f.Image(), expected.image());
}

// The grid takes 16 * 19 + 1 = 305 pixels each way and the strip 40 more, which makes 305 x 345.
void TestCharPicker::windowShape()
{
    PickerFixture f;
    QCOMPARE(f.picker->windowTitle(), QStringLiteral("Character Selector"));
    QCOMPARE(f.picker->size(), QSize(305, 345));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(f.picker->minimumSize(), f.picker->maximumSize());
    QCOMPARE(f.picker->picSelect->geometry(), QRect(0, 0, 305, 305));
    QCOMPARE(f.picker->picStatus->geometry(), QRect(0, 305, 305, 40));
    const Qt::WindowFlags flags = f.picker->windowFlags();
    // Qt's window types share bits with one another, so the type is compared as a whole under the
    // mask; testing a single flag could also match another type.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// The press decides the cell. Letting go over (10, 12) still highlights (3, 4), which is code 16 *
// 4 + 3 = 0x43.
void TestCharPicker::pressOnOneCellReleaseOnAnother()
{
    PickerFixture f;
    f.Press(f.CellPoint(3, 4));
    QCOMPARE(f.Point(), QPoint(3, 4));
    QCOMPARE(f.picker->StatusLines(),
        Status(QStringLiteral("43C"), QStringLiteral("Latin Capital Letter C")));
    f.Release(f.CellPoint(10, 12));
    QCOMPARE(f.Mark(), QPoint(3, 4));
    ExpectedPicker expected(8);
    expected.Ring(0x43);
    COMPARE_IMAGE(f.Image(), expected.image());
    QVERIFY(f.host.calls.isEmpty()); // a click only highlights
}

// Cells begin on their grid line: 38 / 19 = 2 and 57 / 19 = 3, while 37 and 56 still belong to
// column 1 and row 2. Pixel 304 is the closing line, where 304 / 19 = 16 must be held to 15.
void TestCharPicker::positionToCell_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("inside first row") << QPoint(30, 5) << QPoint(1, 0);
    QTest::newRow("on a grid line") << QPoint(38, 57) << QPoint(2, 3);
    QTest::newRow("just before a grid line") << QPoint(37, 56) << QPoint(1, 2);
    QTest::newRow("x 304 is column 15") << QPoint(304, 100) << QPoint(15, 5);
    QTest::newRow("y 304 is row 15") << QPoint(100, 304) << QPoint(5, 15);
    QTest::newRow("last pixel") << QPoint(304, 304) << QPoint(15, 15);
}

void TestCharPicker::positionToCell()
{
    QFETCH(QPoint, position);
    QFETCH(QPoint, cell);
    PickerFixture f;
    f.Click(position);
    QCOMPARE(f.Point(), cell);
    QCOMPARE(f.Mark(), cell);
    // Pointing at another cell first, 150 / 19 = 7 both ways, makes sure that the move back really
    // sets Point again and does not just find the value the click left.
    f.Move(QPoint(150, 150));
    QCOMPARE(f.Point(), QPoint(7, 7));
    f.Move(position);
    QCOMPARE(f.Point(), cell);

    // Fractions go to the nearest pixel, halves to the even one; far-off positions saturate.
    QCOMPARE(PickerCellAt(18.5, 18.51), (PickerCell{ 0, 1 }));
    // 37.5 goes to the even 38, which opens column 2. 56.5 goes to 56, still in row 2, where
    // rounding up to 57 would give row 3.
    QCOMPARE(PickerCellAt(37.5, 56.5), (PickerCell{ 2, 2 }));
    // 1e30 does not fit in an int, so it has to be bounded before it is converted. Negative
    // positions end in column 0.
    QCOMPARE(PickerCellAt(-40.0, 1e30), (PickerCell{ 0, 15 }));
}

// Cell (0, 0) can be pointed at, which updates Point and the status, but not highlighted or
// edited. The ring stays on the cell chosen before.
void TestCharPicker::cellZeroCannotBeChosen()
{
    PickerFixture f;
    f.picker->SelectChar(1, 2);
    const QImage before = f.Image();

    f.Move(QPoint(10, 10));
    QCOMPARE(f.picker->cursor().shape(), Qt::ForbiddenCursor);
    QCOMPARE(f.Point(), QPoint(0, 0));
    // The character shown is a real NUL. QString stores its length, so the NUL counts as a
    // character and does not cut the line short.
    QCOMPARE(
        f.picker->StatusLines(), Status(QStringLiteral("00") + QChar(0), QStringLiteral("Null")));

    // (18, 18) is the last pixel of cell 0, one short of the grid lines at 19.
    f.DoubleClick(QPoint(18, 18));
    QCOMPARE(f.Mark(), QPoint(1, 2));
    QCOMPARE(f.Image(), before);
    QVERIFY(f.host.calls.isEmpty());

    // The pointer is the default one anywhere else, also in the neighbours of cell (0, 0).
    for (const QPoint p : { QPoint(19, 10), QPoint(10, 19), QPoint(200, 200) }) {
        // Going back to cell 0 before each position brings the forbidden pointer back, so every
        // neighbour has to restore the arrow by itself.
        f.Move(QPoint(10, 10));
        f.Move(p);
        QCOMPARE(f.picker->cursor().shape(), Qt::ArrowCursor);
    }
}

// While a button is down, Point, the status and the pointer stay as the press left them. The first
// move goes to cell 0, which would bring up the forbidden pointer if it were handled.
void TestCharPicker::moveWithButtonHeldDoesNothing()
{
    PickerFixture f;
    f.Press(f.CellPoint(3, 3));
    const QStringList status = f.picker->StatusLines();
    f.Move(f.CellPoint(0, 0), Qt::LeftButton);
    f.Move(f.CellPoint(8, 8), Qt::RightButton);
    QCOMPARE(f.Point(), QPoint(3, 3));
    QCOMPARE(f.picker->StatusLines(), status);
    QCOMPARE(f.picker->cursor().shape(), Qt::ArrowCursor);
}

void TestCharPicker::doubleClickEditsPointedCharacter()
{
    PickerFixture f;
    f.DoubleClick(f.CellPoint(5, 6));
    // One pair of calls, although a single click came first: that click edits nothing. The
    // character is handed over before the main window is activated.
    QCOMPARE(f.host.calls,
        (QStringList{ QStringLiteral("EditChar 65"), QStringLiteral("ActivateMain") }));
    QCOMPARE(f.Mark(), QPoint(5, 6));
}

// Codes follow from the cell, so (1, 4) is 0x41 and (0, 8) is 0x80. The character shown is the
// Windows-1252 one: 0x80 appears as U+20AC, while unassigned 0x81 appears as U+0081 with a
// placeholder for its name.
void TestCharPicker::statusLine_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("letter") << QPoint(
        1, 4) << Status(QStringLiteral("41A"), QStringLiteral("Latin Capital Letter A"));
    QTest::newRow("Windows-1252 euro") << QPoint(
        0, 8) << Status(QStringLiteral("80") + QChar(0x20AC), QStringLiteral("Euro Sign"));
    QTest::newRow("unassigned code") << QPoint(
        1, 8) << Status(QStringLiteral("81") + QChar(0x81), QStringLiteral("{undefined}"));
    QTest::newRow("last code") << QPoint(15, 15)
                               << Status(QStringLiteral("FF") + QChar(0xFF),
                                      QStringLiteral("Latin Small Letter Y with Diaeresis"));
}

void TestCharPicker::statusLine()
{
    QFETCH(QPoint, cell);
    QFETCH(QStringList, lines);
    PickerFixture f;
    // Pointing is enough to fill the status; no click is needed.
    f.Move(f.CellPoint(cell.x(), cell.y()));
    QCOMPARE(f.picker->StatusLines(), lines);
}

void TestCharPicker::renameShowsInTheStatusAtOnce()
{
    PickerFixture f;
    f.Move(f.CellPoint(1, 4));
    // An empty optional is the result for an accepted name. The mouse does not move after this, so
    // the new text has to come from the document's change alone.
    QVERIFY(f.doc.RenameGlyph(0x41, "Alpha_one") == std::nullopt);
    QCOMPARE(f.picker->StatusLines(), Status(QStringLiteral("41A"), QStringLiteral("Alpha_one")));
    f.doc.Undo();
    QCOMPARE(f.picker->StatusLines(),
        Status(QStringLiteral("41A"), QStringLiteral("Latin Capital Letter A")));
}

void TestCharPicker::statusStripShowsTheLinesInCourier()
{
    PickerFixture f;
    f.Press(f.CellPoint(1, 4));
    // The same two lines printed on a plain surface in the strip's font.
    Surface reference(nullptr, QSize(305, 40), false, ColorWhite);
    QFont courier(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint makes Qt look for another typewriter face. The
    // picker's strip has to resolve to the same one for the images to match.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(8.25);
    reference.setTextFont(courier);
    reference.PrintLine(QStringLiteral(" Character Code: 0x41A"));
    reference.PrintLine(QStringLiteral(" Latin Capital Letter A"));
    QCOMPARE(f.picker->picStatus->image(), reference.image());
    // QFontInfo describes the font really used, not the one asked for, so this fails if the
    // substitute is proportional.
    QVERIFY(QFontInfo(courier).fixedPitch());

    // Pointing elsewhere replaces both lines.
    f.Move(f.CellPoint(2, 4));
    QVERIFY(f.picker->picStatus->image() != reference.image());
}

// Keys do not wrap round at the edges, and cell (0, 0) cannot be entered: up from (0, 1) and left
// from (1, 0) are refused although they stay inside the grid. Leaving it is allowed, as the row
// starting there shows.
void TestCharPicker::arrowKeys_data()
{
    QTest::addColumn<QPoint>("mark");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("target"); // (-1, -1): refused
    const QPoint refused(-1, -1);
    QTest::newRow("up") << QPoint(3, 3) << int(Qt::Key_Up) << QPoint(3, 2);
    QTest::newRow("down") << QPoint(3, 3) << int(Qt::Key_Down) << QPoint(3, 4);
    QTest::newRow("left") << QPoint(3, 3) << int(Qt::Key_Left) << QPoint(2, 3);
    QTest::newRow("right") << QPoint(3, 3) << int(Qt::Key_Right) << QPoint(4, 3);
    QTest::newRow("up into row 0") << QPoint(1, 1) << int(Qt::Key_Up) << QPoint(1, 0);
    QTest::newRow("left into column 0") << QPoint(1, 1) << int(Qt::Key_Left) << QPoint(0, 1);
    QTest::newRow("down from cell 0") << QPoint(0, 0) << int(Qt::Key_Down) << QPoint(0, 1);
    QTest::newRow("up at row 0") << QPoint(5, 0) << int(Qt::Key_Up) << refused;
    QTest::newRow("up at (0, 1)") << QPoint(0, 1) << int(Qt::Key_Up) << refused;
    QTest::newRow("down at row 15") << QPoint(7, 15) << int(Qt::Key_Down) << refused;
    QTest::newRow("left at column 0") << QPoint(0, 5) << int(Qt::Key_Left) << refused;
    QTest::newRow("left at (1, 0)") << QPoint(1, 0) << int(Qt::Key_Left) << refused;
    QTest::newRow("right at column 15") << QPoint(15, 9) << int(Qt::Key_Right) << refused;
    QTest::newRow("other key") << QPoint(3, 3) << int(Qt::Key_Home) << refused;
}

// A move that works brings Mark and Point together on the target. A refused one changes neither of
// them, nor the image or the status.
void TestCharPicker::arrowKeys()
{
    QFETCH(QPoint, mark);
    QFETCH(int, key);
    QFETCH(QPoint, target);
    PickerFixture f;
    f.picker->SelectChar(mark.x(), mark.y());
    // The mouse points elsewhere; the keys move from the highlighted cell all the same.
    f.Move(f.CellPoint(12, 13));
    const QStringList status = f.picker->StatusLines();
    const QImage before = f.Image();

    f.Key(Qt::Key(key));
    if (target == QPoint(-1, -1)) {
        QCOMPARE(f.Mark(), mark);
        QCOMPARE(f.Point(), QPoint(12, 13));
        QCOMPARE(f.Image(), before);
        QCOMPARE(f.picker->StatusLines(), status);
        return;
    }
    QCOMPARE(f.Mark(), target);
    QCOMPARE(f.Point(), target);
    const int code = 16 * target.y() + target.x();
    ExpectedPicker expected(8);
    expected.Ring(code);
    COMPARE_IMAGE(f.Image(), expected.image());
    // Codes below 0x10 need the leading zero: (1, 0) is shown as "01". The comparison stops after
    // the digits because the character follows them.
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    QVERIFY(
        f.picker->StatusLines().value(0).startsWith(QStringLiteral(" Character Code: 0x") + hex));
    QVERIFY(f.host.calls.isEmpty());
}

void TestCharPicker::modifiersDoNothing_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("shift") << int(Qt::ShiftModifier);
    QTest::newRow("ctrl") << int(Qt::ControlModifier);
    QTest::newRow("alt") << int(Qt::AltModifier);
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestCharPicker::modifiersDoNothing()
{
    QFETCH(int, modifiers);
    PickerFixture f;
    f.picker->SelectChar(5, 5);
    const QImage before = f.Image();
    // If all four arrows worked they would cancel out and leave Mark at (5, 5). Point still at (0,
    // 0) and the empty status show that none of them did anything. ShowCurrentChar is not called,
    // so Shift has no character to grow a range from.
    for (Qt::Key key : { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right })
        f.Key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Mark(), QPoint(5, 5));
    QCOMPARE(f.Point(), QPoint(0, 0));
    QCOMPARE(f.Image(), before);
    QVERIFY(f.picker->StatusLines().isEmpty());
}

// Mark is (4, 4) and Point (9, 9) when Enter is pressed, so "44" in the call proves which of them
// is used. Letters and the space bar do not edit.
void TestCharPicker::enterEditsHighlightedNotPointedCell()
{
    PickerFixture f;
    f.Click(f.CellPoint(4, 4));
    f.Move(f.CellPoint(9, 9));
    f.Key(Qt::Key_A);
    f.Key(Qt::Key_Space);
    QVERIFY(f.host.calls.isEmpty());
    f.Key(Qt::Key_Return);
    QCOMPARE(f.host.calls,
        (QStringList{ QStringLiteral("EditChar 44"), QStringLiteral("ActivateMain") }));
    // Emptied so that the list below holds the calls of the keypad's Enter alone, which Qt reports
    // as a different key from Return.
    f.host.calls.clear();
    f.Key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.host.calls,
        (QStringList{ QStringLiteral("EditChar 44"), QStringLiteral("ActivateMain") }));
}

void TestCharPicker::firstShowGoesUnderMainWindow()
{
    PickerFixture f;
    QVERIFY(!f.places.PickerPlaced);
    f.picker->ShowPicker();
    // Showing a window takes effect through the event loop, so its position is read after it has
    // appeared.
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    QVERIFY(f.picker->isVisible());
    QCOMPARE(f.picker->frameGeometry().topLeft(), QPoint(100, 310));
    QCOMPARE(f.picker->size(), QSize(305, 345));
    QVERIFY(f.places.PickerPlaced);
    QCOMPARE(f.host.caption, QStringLiteral("&Hide Character Picker"));
}

void TestCharPicker::shownAgainWhereItWasHidden()
{
    PickerFixture f;
    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    f.picker->move(400, 420); // the user drags it
    f.picker->HidePicker();
    QVERIFY(f.picker->isHidden());
    QCOMPARE(f.host.caption, QStringLiteral("&Show Character Picker"));
    QCOMPARE(f.places.PickerLeft, 400.0f);
    QCOMPARE(f.places.PickerTop, 420.0f);

    // A picker placed as if for the first time would now go to (600, 20 + 260). Staying at (400,
    // 420) shows that the remembered place wins.
    f.host.frame.moveTo(600, 20); // the main window moves meanwhile
    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    QCOMPARE(f.picker->frameGeometry().topLeft(), QPoint(400, 420));
    QCOMPARE(f.host.caption, QStringLiteral("&Hide Character Picker"));
}

void TestCharPicker::activationMarksPlaced()
{
    PickerFixture f;
    // Plain show() is used instead of ShowPicker, so the flag has to come from the window becoming
    // active.
    f.picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    f.picker->activateWindow();
    QTRY_VERIFY(f.picker->isActiveWindow());
    QVERIFY(f.places.PickerPlaced);
}

void TestCharPicker::closeBoxRemembersPlaceAndRecreatedPickerHasNoRing()
{
    PickerFixture f;
    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    f.Click(f.CellPoint(6, 7));
    f.picker->move(250, 260);
    QVERIFY(f.picker->close());
    QCOMPARE(f.host.caption, QStringLiteral("&Show Character Picker"));
    QCOMPARE(f.places.PickerLeft, 250.0f);
    QCOMPARE(f.places.PickerTop, 260.0f);
    // The window is not gone when close() returns; it is deleted once events are processed, so the
    // check is repeated until the pointer is null.
    QTRY_VERIFY(f.picker.isNull());

    f.Create();
    QCOMPARE(f.Mark(), QPoint(6, 7)); // the cells outlive the window
    QCOMPARE(f.Point(), QPoint(6, 7));
    // Mark is kept, but a new picker draws no ring until a cell is selected.
    COMPARE_IMAGE(f.Image(), ExpectedPicker(8).image());
    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    QCOMPARE(f.picker->frameGeometry().topLeft(), QPoint(250, 260));
    // The key moves on from the kept Mark, (6, 7) to (7, 7), which is code 0x77.
    f.Key(Qt::Key_Right);
    ExpectedPicker expected(8);
    expected.Ring(0x77);
    COMPARE_IMAGE(f.Image(), expected.image());
}

void TestCharPicker::replacedFontReachesAPickerCalledBeforeItsSignal()
{
    // The main window hears of a new font first and makes its character current in the picker,
    // whose own handler has not run yet: the page must already be the new font's.
    PickerFixture f(1);
    // Qt calls slots in the order they were connected. The first picker is deleted so that the
    // test's own slot is connected before the new picker can connect its handler.
    delete f.picker;
    QObject::connect(&f.doc, &Document::FontReplaced, [&f] { f.picker->ShowCurrentChar(0x41); });
    f.Create();
    // The range belongs to the old font; the check at the end expects the new font to have dropped
    // it.
    f.picker->SetRange(CodeRange{ 0x30, 0x39 });

    BitmapFont font(16, 16);
    font.SetGlyphBytes(0x41, std::vector<std::uint8_t>(32, 0xFF));
    font.Define(0x41);
    f.doc.Replace(font, QString());

    ExpectedPicker expected(16, 16);
    expected.Blank(0x41);
    expected.Glyph(0x41, [](int, int) { return true; });
    expected.Ring(0x41);
    COMPARE_IMAGE(f.Image(), expected.image());
    // 16 x 16 glyphs keep the 19-pixel cells, so the window has the same size as with the 8 x 8
    // font before.
    QCOMPARE(f.picker->size(), expected.image().size() + QSize(0, 40));
    QVERIFY(!f.state.Range);
}

// Widgets need a QApplication, which this main function creates. The test class is declared in a
// .cpp file, so its generated meta-object code is included below.
QTEST_MAIN(TestCharPicker)
#include "tst_charpicker.moc"
