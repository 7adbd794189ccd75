/*
 * Drives the main editor window and checks that its character picker follows it, both in what it
 * draws and in when it is shown, hidden or destroyed. Each test builds its own EditorFixture;
 * those that need a picker make or open a font and fetch the picker with ExistingPicker. Its image
 * is compared with one built step by step in an ExpectedPicker. Answers to questions are queued in
 * f.dialogs before the call that asks, and the remembered position is read from f.places.
 */
#include "../picker/pickerimage.h"
#include "charpicker.h"
#include "editorfixture.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vesk;

namespace {

// The picker as New leaves it: crosses everywhere but a blank, highlighted "!".
ExpectedPicker AfterNew(int width)
{
    ExpectedPicker expected(width);
    expected.Blank(0x21);
    expected.Ring(0x21);
    return expected;
}

// Middle of a character's cell in the picker, which has 16 cells to a row, 19 pixels apart. For
// 0x41, which is 65, that is column 1 and row 4, so (28, 85).
QPoint CellPoint(int code) { return QPoint(19 * (code % 16) + 9, 19 * (code / 16) + 9); }

void ClickButton(frmMain &w) { QTest::mouseClick(w.cmdCharList, Qt::LeftButton); }

} // namespace

class TestPickerWiring : public QObject
{
    Q_OBJECT
private slots:
    void noPickerBeforeTheFirstFont();
    void newDrawsTheHiddenPicker_data();
    void newDrawsTheHiddenPicker();
    void newRedrawsAfterEdits();
    void pixelEditReachesHiddenThumbnail_data();
    void pixelEditReachesHiddenThumbnail();
    void editCharBlanksNewCharacterAndMovesHighlight();
    void openRedrawsThePicker_data();
    void openRedrawsThePicker();
    void pasteAndClearRedrawTheCell();
    void buttonShowsAndHidesPicker();
    void closeBoxThenReopen();
    void doubleClickOnCrossDefinesCharacter();
    void closingMainWindowClosesPicker();
    void closingMainWindowWithoutPicker();
    void cancelledCloseKeepsPicker();
};

void TestPickerWiring::noPickerBeforeTheFirstFont()
{
    EditorFixture f;
    // ExistingPicker reports the picker without making one, so null means that building the main
    // window alone did not create it.
    QVERIFY(!f.window->ExistingPicker());
    QVERIFY(!f.window->cmdCharList->isEnabled());
}

void TestPickerWiring::newDrawsTheHiddenPicker_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("width");
    QTest::newRow("4x8") << 0 << 4;
    QTest::newRow("8x8") << 1 << 8;
    QTest::newRow("16x16") << 2 << 16;
}

void TestPickerWiring::newDrawsTheHiddenPicker()
{
    QFETCH(int, preset);
    QFETCH(int, width);
    EditorFixture f;
    f.window->NewFont(preset);
    frmCharPicker *picker = f.window->ExistingPicker();
    QVERIFY(picker);
    QVERIFY(picker->isHidden());
    QCOMPARE(picker->parentWidget(), f.window.get());
    COMPARE_IMAGE(picker->picSelect->image(), AfterNew(width).image());
    QVERIFY(f.window->cmdCharList->isEnabled());
}

void TestPickerWiring::newRedrawsAfterEdits()
{
    EditorFixture f;
    f.window->NewFont(1);
    frmCharPicker *picker = f.window->ExistingPicker();
    f.Press(Qt::LeftButton, 10, 10);
    f.Release(Qt::LeftButton, 10, 10);
    // Defines a second character and moves the highlight to it. The redraw has to bring back the
    // cross at 0x41 and put the highlight on 0x21 again.
    f.window->EditChar(0x41);
    f.dialogs.messageAnswers = { MessageAnswer::No }; // do not save the changes
    f.window->NewFont(2);
    QCOMPARE(f.window->ExistingPicker(), picker); // the same window, drawn again
    COMPARE_IMAGE(picker->picSelect->image(), AfterNew(16).image());
}

void TestPickerWiring::pixelEditReachesHiddenThumbnail_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("4x8 right band") << 0 << QPoint(150, 145) << QPoint(3, 7);
    // The numbers fit 20 screen pixels to a font pixel at 8 x 8: 45 / 20 gives column 2 and 65 /
    // 20 gives row 3. At 16 x 16 they fit 10, so x = 85 gives column 8.
    QTest::newRow("8x8") << 1 << QPoint(45, 65) << QPoint(2, 3);
    QTest::newRow("16x16") << 2 << QPoint(85, 3) << QPoint(8, 0);
}

void TestPickerWiring::pixelEditReachesHiddenThumbnail()
{
    QFETCH(int, preset);
    QFETCH(QPoint, click);
    QFETCH(QPoint, pixel);
    EditorFixture f;
    f.window->NewFont(preset);
    const frmCharPicker *picker = f.window->ExistingPicker();
    ExpectedPicker expected = AfterNew(f.Store().FontWidth);
    const QPoint at = expected.GlyphOrigin(0x21) + pixel;

    f.Press(Qt::LeftButton, click.x(), click.y());
    f.Release(Qt::LeftButton, click.x(), click.y());
    QVERIFY(picker->isHidden());
    expected.Pixel(at, ColorBlack);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
    // Changing one pixel refreshes that pixel alone, not the cell or the whole picture.
    QCOMPARE(picker->picSelect->lastRefresh(), QRect(at, QSize(1, 1)));

    f.Press(Qt::RightButton, click.x(), click.y());
    f.Release(Qt::RightButton, click.x(), click.y());
    expected.Pixel(at, ColorWhite);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
}

void TestPickerWiring::editCharBlanksNewCharacterAndMovesHighlight()
{
    EditorFixture f;
    f.window->NewFont(0);
    f.window->EditChar(0x41);
    ExpectedPicker expected(4);
    expected.Blank(0x21);
    expected.Blank(0x41);
    expected.Ring(0x41);
    COMPARE_IMAGE(f.window->ExistingPicker()->picSelect->image(), expected.image());

    // A character already defined keeps its thumbnail.
    f.Press(Qt::LeftButton, 45, 5);
    // Leaving 0x41 and coming back would wipe its pixel if EditChar blanked every character it is
    // given.
    f.window->EditChar(0x21);
    f.window->EditChar(0x41);
    // In the 4 pixel wide font the click at x = 45 lands in column 0, not in column 2 as at 8 x 8.
    expected.Pixel(expected.GlyphOrigin(0x41), ColorBlack);
    COMPARE_IMAGE(f.window->ExistingPicker()->picSelect->image(), expected.image());
}

void TestPickerWiring::openRedrawsThePicker_data()
{
    QTest::addColumn<bool>("fontBefore");
    QTest::newRow("first font") << false;
    QTest::newRow("after an edited 16 x 16 font") << true;
}

void TestPickerWiring::openRedrawsThePicker()
{
    QFETCH(bool, fontBefore);
    EditorFixture f;
    // The second row starts from a picker already drawn for a larger font, so leftovers of the old
    // cells would show up in the comparison.
    if (fontBefore) {
        f.window->NewFont(2);
        f.Press(Qt::LeftButton, 5, 5);
        // With the edit marked as saved, OpenFont has no save question to ask, and no answer is
        // queued for one.
        f.doc.MarkSaved();
    }
    // A 4 x 8 font with "A" and "~" defined.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.vkf"));
    const char bytes[] = { 0x04, 0x08, 0x08, 0x41, 0x60, char(0x90), char(0x90), char(0xF0),
        char(0x90), char(0x90), 0x00, 0x00, 0x7E, 0x00, 0x50, char(0xA0), 0x00, 0x00, 0x00, 0x00,
        0x00, char(0xFF) };
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes, sizeof bytes), qint64(sizeof bytes));
    // QFile buffers its writes, so the file must be closed before the editor reads it.
    file.close();
    f.dialogs.fileAnswers = { path };
    f.window->OpenFont();
    QCOMPARE(f.window->CurrentChar, char32_t(0x41));

    const frmCharPicker *picker = f.window->ExistingPicker();
    QVERIFY(picker);
    QVERIFY(picker->isHidden());
    ExpectedPicker expected(4);
    expected.Blank(0x41);
    expected.GlyphBytes(0x41, { 0x60, 0x90, 0x90, 0xF0, 0x90, 0x90 });
    expected.Blank(0x7E);
    expected.GlyphBytes(0x7E, { 0x00, 0x50, 0xA0 });
    expected.Ring(0x41);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
}

void TestPickerWiring::pasteAndClearRedrawTheCell()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    f.Press(Qt::LeftButton, 5, 5); // pixel (0, 0)
    f.Press(Qt::LeftButton, 155, 155); // pixel (7, 7)
    // Copy has to come before EditChar because it takes the current character: here 0x21, whose
    // glyph is then pasted into 0x41.
    w.Copy();
    w.EditChar(0x41);
    w.Paste();
    const frmCharPicker *picker = w.ExistingPicker();
    ExpectedPicker expected(8);
    for (int c : { 0x21, 0x41 }) {
        expected.Blank(c);
        expected.Glyph(c, [](int x, int y) { return x == y && (x == 0 || x == 7); });
    }
    expected.Ring(0x41);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
    // Paste can change any pixel of the glyph, so the refresh covers all 8 x 8 of them, unlike the
    // single pixel of a click.
    QCOMPARE(picker->picSelect->lastRefresh(), QRect(expected.GlyphOrigin(0x41), QSize(8, 8)));

    w.Clear();
    expected.Blank(0x41);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
    // Clear empties the glyph but keeps the character defined, so its cell goes blank and gets no
    // cross.
    QVERIFY(f.Store().CharDefined[0x41]);
}

void TestPickerWiring::buttonShowsAndHidesPicker()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    ClickButton(w);
    frmCharPicker *picker = w.ExistingPicker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Hide Character Picker"));
    const QRect main = w.frameGeometry();
    // The first time, the picker goes directly below the main window, left edges aligned. The sum
    // of y and height is used because QRect::bottom() is one less: y = 100 and height = 300 give
    // 400, not 399.
    QCOMPARE(picker->frameGeometry().topLeft(), QPoint(main.x(), main.y() + main.height()));
    QVERIFY(f.places.PickerPlaced);

    picker->move(main.left() + 40, main.top() + 30);
    ClickButton(w);
    QVERIFY(picker->isHidden());
    QCOMPARE(w.ExistingPicker(), picker);
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Show Character Picker"));
    QCOMPARE(f.places.PickerLeft, float(main.left() + 40));
    QCOMPARE(f.places.PickerTop, float(main.top() + 30));

    // Hidden, it still follows the editor; shown again, it is where it was.
    f.Press(Qt::LeftButton, 5, 5);
    // Moving the main window tells the two placements apart: the picker must return to its own old
    // place, not go below the main window again.
    w.move(w.pos() + QPoint(70, 60));
    ClickButton(w);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCOMPARE(picker->frameGeometry().topLeft(), QPoint(main.left() + 40, main.top() + 30));
    ExpectedPicker expected = AfterNew(8);
    expected.Pixel(expected.GlyphOrigin(0x21), ColorBlack);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
}

void TestPickerWiring::closeBoxThenReopen()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2);
    ClickButton(w);
    // The close box destroys the picker, while the button merely hides it. The QPointer turns null
    // when that happens; a plain pointer would dangle.
    QPointer<frmCharPicker> picker = w.ExistingPicker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    picker->move(320, 330);
    QVERIFY(picker->close());
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Show Character Picker"));
    // The deletion comes through the event loop after close() returns, so the check retries
    // instead of testing once.
    QTRY_VERIFY(picker.isNull());
    QVERIFY(!w.ExistingPicker());

    ClickButton(w);
    picker = w.ExistingPicker();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Hide Character Picker"));
    QCOMPARE(picker->frameGeometry().topLeft(), QPoint(320, 330));
    // The grid is drawn again, the highlight box waits for the next selection.
    ExpectedPicker expected(16);
    expected.Blank(0x21);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
    w.EditChar(0x22);
    expected.Blank(0x22);
    expected.Ring(0x22);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
}

void TestPickerWiring::doubleClickOnCrossDefinesCharacter()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    ClickButton(w);
    frmCharPicker *picker = w.ExistingPicker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The picker must be active first, or the later check that the main window takes over would
    // prove nothing.
    QTRY_COMPARE(QApplication::activeWindow(), picker);

    const QPoint p = CellPoint(0x41);
    QTest::mousePress(picker->picSelect, Qt::LeftButton, {}, p);
    QTest::mouseRelease(picker->picSelect, Qt::LeftButton, {}, p);
    QVERIFY(!f.Store().CharDefined[0x41]); // a single click only highlights
    QCOMPARE(w.CurrentChar, char32_t(0x21));
    QTest::mouseDClick(picker->picSelect, Qt::LeftButton, {}, p);
    QTest::mouseRelease(picker->picSelect, Qt::LeftButton, {}, p);

    QCOMPARE(w.CurrentChar, char32_t(0x41));
    QVERIFY(f.Store().CharDefined[0x41]);
    // Defining an empty character this way does not count as a change to save.
    QVERIFY(!w.Dirty());
    ExpectedPicker expected(8);
    expected.Blank(0x21);
    expected.Blank(0x41);
    expected.Ring(0x41);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());
    // Activation arrives from the window system later, so this waits for it.
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    QVERIFY(picker->isVisible());
}

void TestPickerWiring::closingMainWindowClosesPicker()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(0);
    ClickButton(w);
    QPointer<frmCharPicker> picker = w.ExistingPicker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    picker->move(210, 220);
    w.Quit();
    QVERIFY(!w.isVisible());
    QCOMPARE(f.places.PickerLeft, 210.0f);
    QCOMPARE(f.places.PickerTop, 220.0f);
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Show Character Picker"));
    QTRY_VERIFY(picker.isNull());
}

void TestPickerWiring::closingMainWindowWithoutPicker()
{
    EditorFixture f;
    QVERIFY(f.window->close());
    QVERIFY(!f.window->ExistingPicker()); // closing does not create one
    // With no picker there is no position to store, so the defaults remain and PickerPlaced stays
    // false.
    QCOMPARE(f.places.PickerLeft, 0.0f);
    QVERIFY(!f.places.PickerPlaced);
}

void TestPickerWiring::cancelledCloseKeepsPicker()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    // The edit makes the font modified, without which close() would have nothing to ask.
    f.Press(Qt::LeftButton, 5, 5);
    ClickButton(w);
    QPointer<frmCharPicker> picker = w.ExistingPicker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    f.dialogs.messageAnswers = { MessageAnswer::Cancel };
    QVERIFY(!w.close());
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    // Runs pending events, so that a deletion posted by mistake would happen now and clear the
    // QPointer before it is checked.
    QTest::qWait(0);
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Hide Character Picker"));
}

QTEST_MAIN(TestPickerWiring)
#include "tst_pickerwiring.moc"
