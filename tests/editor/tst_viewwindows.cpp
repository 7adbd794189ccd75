/*
 * Drives the editor's main window through QtTest and checks the two windows its View menu opens,
 * the sample text and the font check. A test builds an EditorFixture, calls NewFont(1) for an 8 x
 * 8 font, opens a window by menu, key or direct call, and then compares what it shows with the
 * document. ExistingSample() and ExistingCheck() return null until a window has been opened, so
 * they serve as the test for existence. Settings go to a temporary directory and are cleared
 * before each test, so no test depends on another's.
 */
#include "checkwindow.h"
#include "commandtable.h"
#include "editorfixture.h"
#include "sampleview.h"
#include "samplewindow.h"
#include "textrender.h"

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>

using namespace vesk;

class TestViewWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void viewMenu();
    void everyKeyRunsOneCommand();
    void sampleFollowsDrawingUndoNewAndOpen();
    void clickInTheSampleMakesItsGlyphCurrent();
    void doubleClickedFindingMakesItsGlyphCurrent();
    void windowsCloseWithTheMainWindowAndKeepTheirPlaces();

private:
    // Holds the redirected settings and the font file one test writes; the directory is removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// The reference picture is rendered afresh from the document's font and the window's own text and
// scale, so it follows any change to these. QImage's comparison also looks at the format, hence
// the conversion to RGB32.
QImage Expected(const Document &doc, const SampleWindow &sample)
{
    return RenderText(doc.Font(), sample.txtSample->toPlainText(), sample.spnScale->value())
        .convertToFormat(QImage::Format_RGB32);
}

// A key on the grid, as after a click there: an opened window has taken the focus.
void GridKey(EditorFixture &f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(f.window->picEdit, key, modifiers);
}

} // namespace

void TestViewWindows::initTestCase()
{
    // A failed check here makes QtTest skip the test functions, so init() does not clear settings
    // outside the temporary directory.
    QVERIFY(m_dir.isValid());
    // setPath affects only QSettings objects made later, so both calls must come before the first
    // one. The default constructor used in init() also needs the two names set below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("settings"));
    QCoreApplication::setOrganizationName(QStringLiteral("vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
}

void TestViewWindows::init() { QSettings().clear(); }

void TestViewWindows::viewMenu()
{
    EditorFixture f;
    frmMain &w = *f.window;
    const QList<QAction *> bar = w.menuBar()->actions();
    QCOMPARE(bar.size(), 7);
    QCOMPARE(bar[2]->menu(), w.mnuGlyph);
    QCOMPARE(bar[3]->menu(), w.mnuTools);
    QCOMPARE(bar[4]->menu(), w.mnuFont);
    QCOMPARE(bar[5]->menu(), w.mnuView);
    QCOMPARE(bar[5]->text(), QStringLiteral("&View"));
    QCOMPARE(bar[6]->menu(), w.mnuHelp);
    // The zoom and the finding commands follow, each group after a separator.
    const QList<QAction *> items = w.mnuView->actions();
    // Two window commands, a separator, three zoom commands, a separator and three finding
    // commands: 2 + 1 + 3 + 1 + 3 = 10, which puts the separators at 2 and 6.
    QCOMPARE(items.size(), 10);
    QVERIFY(items[2]->isSeparator());
    QVERIFY(items[6]->isSeparator());
    QCOMPARE(items[0], w.ActionFor(Command::SampleText));
    QCOMPARE(items[0]->text(), QStringLiteral("&Sample Text\tCtrl+T"));
    QCOMPARE(items[1], w.ActionFor(Command::CheckFont));
    QCOMPARE(items[1]->text(), QStringLiteral("&Check Font"));

    // Nothing to show before the first font; the keys do nothing then.
    QVERIFY(!items[0]->isEnabled());
    QVERIFY(!items[1]->isEnabled());
    f.Key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!w.ExistingSample());

    // Neither window exists until it is opened.
    w.NewFont(1);
    f.Press(Qt::LeftButton, 5, 5);
    f.Release(Qt::LeftButton, 5, 5);
    QVERIFY(items[0]->isEnabled());
    QVERIFY(items[1]->isEnabled());
    QVERIFY(!w.ExistingSample());
    QVERIFY(!w.ExistingCheck());

    f.Key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(w.ExistingSample());
    QVERIFY(QTest::qWaitForWindowExposed(w.ExistingSample()));
    QCOMPARE(w.ExistingSample()->windowTitle(), QStringLiteral("Sample Text"));
    items[1]->trigger();
    QVERIFY(w.ExistingCheck());
    QVERIFY(QTest::qWaitForWindowExposed(w.ExistingCheck()));
    QCOMPARE(w.ExistingCheck()->windowTitle(), QStringLiteral("Check Font"));

    // Asked again, the same windows come back.
    QPointer<SampleWindow> sample = w.ExistingSample();
    sample->hide();
    GridKey(f, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w.ExistingSample(), sample.data());
    QVERIFY(sample->isVisible());
}

void TestViewWindows::everyKeyRunsOneCommand()
{
    // A key given to two commands would run only the first.
    for (const CommandRow &row : Commands()) {
        for (const KeyBinding key : { row.key, row.otherKey }) {
            // A key code of 0 means the row has no such binding. When two rows share a key, the
            // lookup can return just one of their commands, so the comparison fails for the other
            // row.
            if (key.keyCode != 0)
                QCOMPARE(ShortcutCommand(key.keyCode, key.shift), row.command);
        }
    }
}

void TestViewWindows::sampleFollowsDrawingUndoNewAndOpen()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.ShowSampleText();
    SampleWindow *sample = w.ExistingSample();
    // The text covers a repeated glyph, a character the new font does not define, and a second
    // line.
    sample->txtSample->setPlainText(QStringLiteral("!!A\n!"));
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));

    // A drag on the grid of "!", then its undo.
    f.Press(Qt::LeftButton, 25, 25);
    f.Move(Qt::LeftButton, 45, 25);
    f.Move(Qt::LeftButton, 45, 65);
    f.Release(Qt::LeftButton, 45, 65);
    // The 8 x 8 grid has a pitch of 20, so the drag's end at (45, 65) is pixel (45 / 20, 65 / 20)
    // = (2, 3).
    QVERIFY(f.doc.Font().PixelIsSet(0x21, 2, 3));
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));
    GridKey(f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.doc.Font().PixelIsSet(0x21, 2, 3));
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));

    // New of another size, then Open.
    GridKey(f, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Width(), 16);
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));
    // The widget must take the new image's size too, since a change of cell size changes the
    // picture's dimensions.
    QCOMPARE(sample->picSample->size(), sample->Sheet().Image().size());

    const QString path = m_dir.filePath("a.vkf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A 4 x 8 font: three size bytes, one record of the code 0x41 and its 8 row bytes, then the
    // closing 0xFF.
    file.write(QByteArray::fromHex("0408084160909090F0909000FF"));
    // Closing flushes the buffered bytes; the editor reads the file while this object is still in
    // scope.
    file.close();
    // The answer must be in place before Ctrl+O asks for a file.
    f.dialogs.fileAnswers = { path };
    GridKey(f, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Width(), 4);
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));
    QCOMPARE(sample->picSample->size(), sample->Sheet().Image().size());
}

void TestViewWindows::clickInTheSampleMakesItsGlyphCurrent()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.ShowSampleText();
    SampleWindow *sample = w.ExistingSample();
    QVERIFY(QTest::qWaitForWindowExposed(sample));
    sample->txtSample->setPlainText(QStringLiteral("!A"));
    // At scale 2 an 8-pixel cell is 16 pixels wide, so x = 20 below falls in the second character
    // and x = 3 in the first.
    sample->spnScale->setValue(2);

    // A, without a glyph yet, is a box; choosing it defines it, and the box goes.
    QTest::mouseClick(sample->picSample, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    QCOMPARE(w.CurrentChar, char32_t(0x41));
    QVERIFY(f.doc.Font().IsDefined(0x41));
    QCOMPARE(w.txtCharEdit->text(), QStringLiteral("0x41"));
    QCOMPARE(sample->Sheet().Image(), Expected(f.doc, *sample));
    QTest::mouseClick(sample->picSample, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(w.CurrentChar, char32_t(0x21));
}

void TestViewWindows::doubleClickedFindingMakesItsGlyphCurrent()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.ShowCheckFont();
    CheckWindow *check = w.ExistingCheck();
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QListWidget *list = check->lstFindings;
    // The new font's "!" is blank and nothing else is defined.
    QCOMPARE(list->item(0)->text(), QStringLiteral("0x21: Exclamation Mark is empty"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("0x22: Quotation Mark is not defined"));

    f.Press(Qt::LeftButton, 25, 25);
    f.Release(Qt::LeftButton, 25, 25);
    // Inking one pixel removes the finding for "!", and the next one moves up to row 0. The check
    // retries because the list may be updated only once events have run.
    QTRY_COMPARE(list->item(0)->text(), QStringLiteral("0x22: Quotation Mark is not defined"));
    // Taken after the list has changed. visualItemRect gives viewport coordinates, so the mouse
    // events go to the viewport, not to the list itself.
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(w.CurrentChar, char32_t(0x22));
    QCOMPARE(w.txtCharEdit->text(), QStringLiteral("0x22"));
    // Choosing the character defined it as a blank glyph, so its finding changes from "not
    // defined" to "empty".
    QTRY_COMPARE(list->item(0)->text(), QStringLiteral("0x22: Quotation Mark is empty"));
}

void TestViewWindows::windowsCloseWithTheMainWindowAndKeepTheirPlaces()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.ShowSampleText();
    w.ShowCheckFont();
    QPointer<SampleWindow> sample = w.ExistingSample();
    QPointer<CheckWindow> check = w.ExistingCheck();
    QVERIFY(QTest::qWaitForWindowExposed(sample));
    QVERIFY(QTest::qWaitForWindowExposed(check));
    // At first: the sample right of the main window, the check below it.
    const QRect main = w.frameGeometry();
    // QRect::right() is left + width - 1, so the added 1 gives the first column outside the frame:
    // left 100 and width 400 give right 499 and a window at 500. bottom() works the same way.
    QCOMPARE(sample->frameGeometry().topLeft(), QPoint(main.right() + 1, main.top()));
    QCOMPARE(check->frameGeometry().topLeft(), QPoint(main.left(), main.bottom() + 1));

    sample->move(230, 140);
    check->move(40, 320);
    w.Quit();
    QVERIFY(!w.isVisible());
    // The windows may be deleted only when the event loop runs, so these checks wait for the
    // pointers to become null.
    QTRY_VERIFY(sample.isNull());
    QTRY_VERIFY(check.isNull());
    QVERIFY(f.places.SamplePlaced);
    QCOMPARE(QPointF(f.places.SampleLeft, f.places.SampleTop), QPointF(230, 140));
    QVERIFY(f.places.CheckPlaced);
    QCOMPARE(QPointF(f.places.CheckLeft, f.places.CheckTop), QPointF(40, 320));

    // The next main window opens them where they were left.
    frmMain next(f.doc, f.places, f.dialogs);
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.ShowSampleText();
    next.ShowCheckFont();
    QCOMPARE(next.ExistingSample()->frameGeometry().topLeft(), QPoint(230, 140));
    QCOMPARE(next.ExistingCheck()->frameGeometry().topLeft(), QPoint(40, 320));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestViewWindows)
#include "tst_viewwindows.moc"
