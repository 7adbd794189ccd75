/*
 * Tests selecting a range of characters in the picker, and which keys it handles itself or passes
 * to the main window. RangeFixture sets up a document, state and host for a picker, the tests send
 * clicks and keys, and Picture draws the grid they should lead to straight from the font's bytes.
 * A range grows from the current character, its anchor, to the highlighted cell. It is kept in
 * PickerState and covers every code between its ends, defined or not.
 */
#include "charpicker.h"
#include "colors.h"
#include "document.h"
#include "keys.h"
#include "pickerhost.h"
#include "pickerimage.h"
#include "surface.h"
#include "windowplaces.h"

#include <QPointer>
#include <QtTest>

#include <optional>

using namespace vesk;

namespace {

// A main window that records the keys it is left and the selection's changes.
struct RecordingHost : PickerHost
{
    QStringList shortcuts;
    // Counts notifications, so a test can tell one change of the selection from several.
    int selectionChanges = 0;

    void EditChar(char32_t) override { }
    void ActivateMain() override { }
    void SetPickerButtonCaption(const QString &) override { }
    QRect MainFrameGeometry() const override { return { 100, 50, 320, 260 }; }
    void OpenDroppedFile(const QString &) override { }
    // QTest::keyClick with modifiers also sends the modifier keys themselves. Without the check
    // below, Ctrl+C would leave an entry for Ctrl besides "2+67".
    bool RunShortcut(int keyCode, int shift) override
    {
        // Shift, Ctrl and Alt pressed alone are no command's keys.
        if (keyCode >= 16 && keyCode <= 18)
            return false;
        shortcuts << QStringLiteral("%1+%2").arg(shift).arg(keyCode);
        return true;
    }
    void SelectionChanged() override { ++selectionChanges; }
};

const std::uint8_t Diagonal[8] = { 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01 };
const std::uint8_t Bar[8] = { 0, 0, 0xFF, 0, 0, 0xFF, 0, 0 };

// 8 x 8: 0x41 a diagonal, 0x42 blank, 0x43 undefined, 0x44 two bars, 0x60 to 0x62 blank.
BitmapFont Font8(CodeMeaning meaning = CodeMeaning::Windows1252)
{
    BitmapFont font(8, 8, meaning);
    font.SetGlyphBytes(0x41, Diagonal);
    font.SetGlyphBytes(0x44, Bar);
    for (const char32_t code : { 0x41, 0x42, 0x44, 0x60, 0x61, 0x62 })
        font.Define(code);
    return font;
}

using Range = std::optional<std::pair<int, int>>; // first and last code

// The grid as the geometry rules draw it: every cell from the store, the selected ones on the
// selection's paper, and the highlight box.
QImage Picture(const BitmapFont &font, Range range, int box, char32_t page = 0)
{
    // Built without crosses, because each cell is painted here in a fixed order: selection paper
    // first, then the cross or glyph on top. The ring comes last, or the paper would cover it.
    ExpectedPicker expected(font.Width(), font.Height(), false);
    for (int c = 0; c < 256; ++c) {
        // The range and the box are given as cells 0 to 255, while the font is asked for full
        // codes: cell 0x41 on page 0x100 is code 0x141.
        const char32_t code = page + char32_t(c);
        const bool selected = range && c >= range->first && c <= range->second;
        if (selected)
            expected.Inside(c, ColorSelection);
        // An undefined character inside the range keeps its cross, drawn on the selection's paper.
        if (!font.IsDefined(code)) {
            expected.Cross(c);
            continue;
        }
        const std::span<const std::uint8_t> bytes = font.GlyphBytes(code);
        // Rows are padded to whole bytes, so 8 pixels take one byte and 16 take two.
        const int rowBytes = (font.Width() + 7) / 8;
        expected.Glyph(
            c,
            [&](int x, int y) {
                // The leftmost pixel is the highest bit. With 16-wide glyphs, pixel (10, 3) is in
                // byte 3 * 2 + 1 = 7, bit 7 - 2 = 5.
                return (bytes[std::size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
            },
            selected ? ColorSelection : ColorWhite);
    }
    // A negative box stands for no ring.
    if (box >= 0)
        expected.Ring(box);
    return expected.image();
}

struct RangeFixture
{
    Document doc;
    WindowPlaces places;
    PickerState state;
    RecordingHost host;
    // Turns null when a closed picker is deleted, so the destructor's delete is harmless
    // afterwards.
    QPointer<frmCharPicker> picker;

    explicit RangeFixture(const BitmapFont &font = Font8())
    {
        doc.Replace(font, QString());
        picker = new frmCharPicker(doc, state, places, host, nullptr);
    }
    ~RangeFixture() { delete picker; }

    const QImage &Image() const { return picker->picSelect->image(); }
    Range Selected() const
    {
        if (!state.Range)
            return std::nullopt;
        // Reduced to cells of the page, so a range on a later page compares like one on the first.
        // First comes before Last even when the range grew upwards from its anchor.
        return std::pair(int(state.Range->First() % 256), int(state.Range->Last() % 256));
    }
    static QPoint CellPoint(int code) { return QPoint(19 * (code % 16) + 9, 19 * (code / 16) + 9); }
    void Click(int code, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(picker->picSelect, Qt::LeftButton, mods, CellPoint(code));
        QTest::mouseRelease(picker->picSelect, Qt::LeftButton, mods, CellPoint(code));
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(picker->picSelect, Qt::Key(key), mods);
    }
};

} // namespace

// Lets QtTest keep a Range in a column of test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Range)

class TestPickerRange : public QObject
{
    Q_OBJECT
private slots:
    void shiftArrowsGrowARangeFromTheCurrentCharacter_data();
    void shiftArrowsGrowARangeFromTheCurrentCharacter();
    void plainClickAndArrowEndTheRange();
    void ctrlASelectsEveryDefinedCharacter_data();
    void ctrlASelectsEveryDefinedCharacter();
    void rangeLivesOnItsPage();
    void changesShowOnTheSelectedPaper();
    void keysThePickerLeavesGoToTheMainWindow_data();
    void keysThePickerLeavesGoToTheMainWindow();
    void hidingOrClosingEndsTheRange();
};

// Up from 0x41 goes to 0x31 and takes in the whole run of codes between, not a column. In the
// mixed row, left at column 0 is refused, then up and right lead from 0x40 to 0x30 and 0x31. A
// range that shrinks to one cell counts as none.
void TestPickerRange::shiftArrowsGrowARangeFromTheCurrentCharacter_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("keys"); // each with Shift held
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("box");

    const int left = Qt::Key_Left;
    const int right = Qt::Key_Right;
    QTest::newRow("right twice") << 0x41 << QList{ right, right } << Range({ 0x41, 0x43 }) << 0x43;
    QTest::newRow("up: every code between")
        << 0x41 << QList{ int(Qt::Key_Up) } << Range({ 0x31, 0x41 }) << 0x31;
    QTest::newRow("down") << 0x41 << QList{ int(Qt::Key_Down) } << Range({ 0x41, 0x51 }) << 0x51;
    QTest::newRow("left refused at column 0, up, right")
        << 0x40 << QList{ left, int(Qt::Key_Up), right } << Range({ 0x31, 0x40 }) << 0x31;
    QTest::newRow("back to the start: no range") << 0x41 << QList{ right, left } << Range() << 0x41;
    QTest::newRow("refused at the edge") << 0x4F << QList{ right } << Range() << 0x4F;
    QTest::newRow("never onto cell 0") << 0x01 << QList{ left } << Range() << 0x01;
}

void TestPickerRange::shiftArrowsGrowARangeFromTheCurrentCharacter()
{
    QFETCH(int, current);
    QFETCH(QList<int>, keys);
    QFETCH(Range, range);
    QFETCH(int, box);
    // Selected cells are told apart from every other colour the grid uses.
    for (const QRgb other : { ColorWhite, ColorBlack, ColorLightGrey, ColorGrey, ColorRed })
        QVERIFY(ColorSelection != other);

    RangeFixture f;
    f.picker->ShowCurrentChar(char32_t(current));
    for (const int key : keys)
        f.Key(key, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), range);
    // The anchor stays on the starting character, whichever way the range grew.
    if (range)
        QCOMPARE(f.state.Range->anchor, char32_t(current));
    QCOMPARE(16 * f.state.MarkY + f.state.MarkX, box);
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), range, box));
    // Growing a range moves the box but leaves the current character as it was.
    QCOMPARE(f.state.Current, std::optional<char32_t>(current));
    QVERIFY(f.host.shortcuts.isEmpty());
}

// Shift+click stretches the range from the current character to the clicked cell, and a plain
// click or arrow ends it.
void TestPickerRange::plainClickAndArrowEndTheRange()
{
    RangeFixture f;
    f.picker->ShowCurrentChar(0x41);
    f.Click(0x44, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), Range({ 0x41, 0x44 }));
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range({ 0x41, 0x44 }), 0x44));
    QCOMPARE(f.host.selectionChanges, 1);
    // The keys go on from the end the mouse chose.
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), Range({ 0x41, 0x45 }));

    // A plain click highlights one cell as ever: no trace of the range is left.
    f.Click(0x60);
    QCOMPARE(f.Selected(), Range());
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range(), 0x60));
    // One notification each for the Shift+click, for Shift+Right and for the click that ended the
    // range.
    QCOMPARE(f.host.selectionChanges, 3);

    // A new range grows from the current character, not from the cell clicked since.
    f.Click(0x62, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), Range({ 0x41, 0x62 }));
    // The arrow does two things at once: it ends the range and moves the box from 0x62 to 0x61.
    f.Key(Qt::Key_Left);
    QCOMPARE(f.Selected(), Range());
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range(), 0x61));
}

// The range runs from the first to the last defined character that can be chosen, with any gaps
// included, and the box ends on the last one. A single such character gets the box but no range.
void TestPickerRange::ctrlASelectsEveryDefinedCharacter_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("meaning");
    QTest::addColumn<QList<int>>("defined");
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("box");

    const int cp1252 = int(CodeMeaning::Windows1252);
    // Character 0 of a Windows-1252 font cannot be chosen in the picker, nor selected.
    QTest::newRow("8 x 8, gaps and code 0")
        << QSize(8, 8) << cp1252 << QList{ 0x00, 0x20, 0x41, 0x7E } << Range({ 0x20, 0x7E })
        << 0x7E;
    QTest::newRow("16 x 16, glyphs filling their cells")
        << QSize(16, 16) << cp1252 << QList{ 0x12, 0x13, 0xFF } << Range({ 0x12, 0xFF }) << 0xFF;
    QTest::newRow("Unicode: code 0 counts") << QSize(8, 8) << int(CodeMeaning::Unicode)
                                            << QList{ 0x00, 0x05 } << Range({ 0x00, 0x05 }) << 0x05;
    QTest::newRow("one defined: no range")
        << QSize(8, 8) << cp1252 << QList{ 0x41 } << Range() << 0x41;
}

void TestPickerRange::ctrlASelectsEveryDefinedCharacter()
{
    QFETCH(QSize, cell);
    QFETCH(int, meaning);
    QFETCH(QList<int>, defined);
    QFETCH(Range, range);
    QFETCH(int, box);
    BitmapFont font(cell.width(), cell.height(), CodeMeaning(meaning));
    for (const int code : defined) {
        // The pattern 0xA5 mixes set and clear bits, so the selection's paper shows between the
        // ink even where a 16 x 16 glyph fills its cell.
        font.SetGlyphBytes(
            char32_t(code), std::vector<std::uint8_t>(std::size_t(font.BytesPerChar()), 0xA5));
        font.Define(char32_t(code));
    }
    RangeFixture f(font);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.Selected(), range);
    COMPARE_IMAGE(f.Image(), Picture(font, range, box));
    QVERIFY(f.host.shortcuts.isEmpty());
}

void TestPickerRange::rangeLivesOnItsPage()
{
    BitmapFont font = Font8(CodeMeaning::Unicode);
    // Puts one defined character on the second page, whose codes start at 0x100.
    font.Define(0x141);
    RangeFixture f(font);
    f.picker->ShowCurrentChar(0x41);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), Range({ 0x41, 0x43 }));

    // Undo and redo make a code of the range current: the range stays.
    f.picker->ShowCurrentChar(0x42);
    QCOMPARE(f.Selected(), Range({ 0x41, 0x43 }));
    // Shift with the page keys does nothing: a range never leaves its page.
    f.Key(Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(f.picker->PageStart(), char32_t(0));
    QCOMPARE(f.Selected(), Range({ 0x41, 0x43 }));
    // Another current character ends it.
    f.picker->ShowCurrentChar(0x60);
    QCOMPARE(f.Selected(), Range());
    COMPARE_IMAGE(f.Image(), Picture(font, Range(), 0x60));

    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), Range({ 0x60, 0x61 }));
    f.Key(Qt::Key_PageDown);
    QCOMPARE(f.picker->PageStart(), char32_t(0x100));
    // Turning the page ends the range instead of carrying it over to other codes.
    QVERIFY(!f.state.Range);
    COMPARE_IMAGE(f.Image(), Picture(font, Range(), 0x41, 0x100));
    // The current character is on another page: nothing to grow from.
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(!f.state.Range);
    // Ctrl+A selects on the page shown all the same.
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!f.state.Range); // one defined character
    // The box goes to that one character all the same: column 1, row 4 is cell 0x41, code 0x141.
    QCOMPARE(f.state.MarkX, std::uint8_t(1));
    QCOMPARE(f.state.MarkY, std::uint8_t(4));
}

// Edits to the font redraw single pixels or glyphs, and each such path has to know whether the
// cell is selected. Comparing with a full drawing after every step shows any cell left on the
// wrong paper.
void TestPickerRange::changesShowOnTheSelectedPaper()
{
    RangeFixture f;
    f.picker->ShowCurrentChar(0x41);
    f.Click(0x44, Qt::ShiftModifier);

    // A pixel cleared in a selected glyph shows the selection's paper.
    f.doc.StrokePixel(0x41, 0, 0, false);
    // The diagonal's first row is 0x80, so the call above removes ink at x = 0 and this one adds
    // some at x = 7.
    f.doc.StrokePixel(0x41, 7, 0, true);
    f.doc.EndStroke();
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range({ 0x41, 0x44 }), 0x44));

    // 0x43 is left out because it is still undefined; its cross must stay as it is between the
    // inverted glyphs.
    const char32_t codes[] = { 0x41, 0x42, 0x44 };
    QVERIFY(f.doc.TransformGlyphs(codes, GlyphTransform::Invert, QStringLiteral("Invert")));
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range({ 0x41, 0x44 }), 0x44));

    // Blank squares and single glyphs, as the editor draws them.
    f.doc.Define(0x43);
    f.doc.SetGlyph(0x43, Bar, QStringLiteral("Paste"));
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range({ 0x41, 0x44 }), 0x44));

    // The highlight box moved within the range leaves the selection's paper behind.
    f.picker->SelectChar(2, 4);
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range({ 0x41, 0x44 }), 0x42));
}

// The first number adds up the modifiers: 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl+Shift+H
// gives "3+72". A modifier can change who handles a key, as with plain Left and Alt+Left.
// Shift+PgDown is not passed on, although the picker does nothing with it.
void TestPickerRange::keysThePickerLeavesGoToTheMainWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("forwarded"); // shift state + virtual-key code, or empty

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "2+67";
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "2+90";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "0+46";
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << "4+37";
    QTest::newRow("Ctrl+Shift+H") << int(Qt::Key_H) << (ctrl | shift) << "3+72";
    QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << ctrl << "2+34";
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "0+112";
    // The picker's own keys.
    QTest::newRow("Right") << int(Qt::Key_Right) << none << "";
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << "";
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << none << "";
    QTest::newRow("Shift+PgDown") << int(Qt::Key_PageDown) << shift << "";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "";
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "";
}

void TestPickerRange::keysThePickerLeavesGoToTheMainWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, forwarded);
    RangeFixture f;
    f.picker->ShowCurrentChar(0x41);
    f.Key(key, Qt::KeyboardModifiers(modifiers));
    // The whole list is compared, so a key must be passed on exactly once or not at all.
    QCOMPARE(f.host.shortcuts, forwarded.isEmpty() ? QStringList() : QStringList{ forwarded });
}

void TestPickerRange::hidingOrClosingEndsTheRange()
{
    RangeFixture f;
    f.picker->ShowCurrentChar(0x41);
    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    f.Key(Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(f.state.Range);
    f.picker->HidePicker();
    QVERIFY(!f.state.Range);
    // Hiding takes away the selection's paper but keeps the ring on 0x51, where Shift+Down had
    // moved it.
    COMPARE_IMAGE(f.Image(), Picture(f.doc.Font(), Range(), 0x51));

    f.picker->ShowPicker();
    QVERIFY(QTest::qWaitForWindowExposed(f.picker));
    f.Key(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(f.state.Range);
    // Taken just before closing, so the check at the end sees the one notification that closing
    // causes. After close() the test reads state and host, not the picker, which may be deleted by
    // then.
    const int changes = f.host.selectionChanges;
    QVERIFY(f.picker->close());
    QVERIFY(!f.state.Range);
    QCOMPARE(f.host.selectionChanges, changes + 1);
}

// Creates the QApplication that the picker's window needs; the generated meta-object code follows
// because the test class is declared in this .cpp file.
QTEST_MAIN(TestPickerRange)
#include "tst_pickerrange.moc"
