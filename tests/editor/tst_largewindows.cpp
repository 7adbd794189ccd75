// The windows of large fonts on a 1280 x 1024 screen (offscreen-1280x1024.json): every window
// opens inside the screen, a picker too large for it scrolls, and the tool windows keep clear of
// the picker.
#include "editorfixture.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace vesk;

class TestLargeWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsOpenInsideTheScreen_data();
    void windowsOpenInsideTheScreen();
    void placesFromALargerScreenComeInside();
    void zoomedGridScrolls();
};

namespace {

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void ShowEveryWindow(frmMain &w)
{
    QTest::mouseClick(w.cmdCharList, Qt::LeftButton);
    w.ShowSampleText();
    w.ShowCheckFont();
    w.help().ShowHelp(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.ExistingPicker()));
    QVERIFY(QTest::qWaitForWindowExposed(w.ExistingSample()));
    QVERIFY(QTest::qWaitForWindowExposed(w.ExistingCheck()));
    QVERIFY(QTest::qWaitForWindowExposed(w.help().window()));
}

} // namespace

void TestLargeWindows::initTestCase()
{
    // The test's premise: the screen the test's configuration gives, with nothing taken off.
    QCOMPARE(Screen(), QRect(0, 0, 1280, 1024));
}

void TestLargeWindows::windowsOpenInsideTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // A 16 x 32 picker is 561 x 601 and fits; a 64 x 64 one is 1073 x 1113 and does not.
    QTest::newRow("16 x 32") << 16 << 32 << false;
    QTest::newRow("64 x 64") << 64 << 64 << true;
}

void TestLargeWindows::windowsOpenInsideTheScreen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(width, height);
    ShowEveryWindow(w);

    const QRect screen = Screen();
    frmCharPicker *picker = w.ExistingPicker();
    const QList<QWidget *> windows{ &w, picker, w.ExistingSample(), w.ExistingCheck(),
        w.help().window() };
    for (const QWidget *window : windows)
        QVERIFY2(screen.contains(window->frameGeometry()), qPrintable(window->objectName()));
    // Beside a picker that fits there is room for the others; one as large as the screen leaves
    // none, and they cover it no more than their usual places would.
    const QRect main = w.frameGeometry();
    const QRect pickerFrame = picker->frameGeometry();
    const auto covered = [&pickerFrame](const QRect &frame) {
        const QRect both = frame.intersected(pickerFrame);
        return both.isEmpty() ? 0 : both.width() * both.height();
    };
    const QRect sample = w.ExistingSample()->frameGeometry();
    const QRect check = w.ExistingCheck()->frameGeometry();
    if (!scrolls) {
        QCOMPARE(covered(sample), 0);
        QCOMPARE(covered(check), 0);
    }
    QVERIFY(covered(sample) <= covered(
                MovedInside(QRect(QPoint(main.right() + 1, main.top()), sample.size()), screen)));
    QVERIFY(covered(check) <= covered(
                MovedInside(QRect(QPoint(main.left(), main.bottom() + 1), check.size()), screen)));
    QVERIFY(covered(sample) < sample.width() * sample.height());

    const int grid = PickerLayoutOf(width, height).GridSize();
    QCOMPARE(picker->picSelect->size(), QSize(grid, grid));
    auto *scroll = picker->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
    if (!scrolls) {
        QCOMPARE(picker->size(), QSize(grid, grid + PickerStatusHeight));
        return;
    }
    QVERIFY(picker->height() < grid + PickerStatusHeight);
    // The highlighted cell is scrolled into view: the last one is at the grid's bottom right.
    w.EditChar(0xFF);
    const QRect cell(grid - PickerLayoutOf(width, height).pitch,
        grid - PickerLayoutOf(width, height).pitch, PickerLayoutOf(width, height).pitch,
        PickerLayoutOf(width, height).pitch);
    const QRect shown(
        -picker->picSelect->mapTo(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
    QVERIFY2(shown.contains(cell),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));
    // And the mouse still picks the cell it points at.
    const QPoint middle = cell.center();
    QTest::mouseDClick(picker->picSelect, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(picker->picSelect, Qt::LeftButton, {}, middle);
    QCOMPARE(w.CurrentChar, char32_t(0xFF));
}

void TestLargeWindows::placesFromALargerScreenComeInside()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(16, 32);
    // Left on a 2560 x 1440 screen, bottom right.
    for (auto [left, top, placed] :
        { PlaceEntry{ f.places.PickerLeft, f.places.PickerTop, f.places.PickerPlaced },
            PlaceEntry{ f.places.SampleLeft, f.places.SampleTop, f.places.SamplePlaced },
            PlaceEntry{ f.places.CheckLeft, f.places.CheckTop, f.places.CheckPlaced },
            PlaceEntry{ f.places.HelpLeft, f.places.HelpTop, f.places.HelpPlaced } }) {
        left = 2000;
        top = 1100;
        placed = true;
    }
    ShowEveryWindow(w);
    const QRect screen = Screen();
    for (const QWidget *window : QList<QWidget *>{
             w.ExistingPicker(), w.ExistingSample(), w.ExistingCheck(), w.help().window() }) {
        const QRect frame = window->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(window->objectName()));
        // Moved no further than it takes: against the screen's right and bottom edges.
        QCOMPARE(frame.bottomRight(), screen.bottomRight());
    }
}

void TestLargeWindows::zoomedGridScrolls()
{
    QSettings().clear();
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(64, 64);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    // Pitch 16: a grid 1024 high is more than 1024 - the window's rows around it, 1024 wide is
    // less than 1280 - the left column; the window grows to the screen, the grid scrolls down.
    QCOMPARE(w.GridShown().pitch, 16);
    QVERIFY(w.sbEditV->isVisible());
    QVERIFY(!w.sbEditH->isVisible());
    QCOMPARE(w.picEdit->viewSize().width(), 1024);
    QVERIFY(w.picEdit->viewSize().height() < 1024);
    QCOMPARE(w.sbEditV->maximum(), 1024 - w.picEdit->viewSize().height());
    QCOMPARE(w.sbEditV->geometry().left(), w.picEdit->geometry().right() + 1);
    QTRY_VERIFY(Screen().contains(w.frameGeometry()));
    QCOMPARE(w.centralWidget()->width(), 133 + 1028 + w.sbEditV->width() + 6);
    QSettings().clear();
}

QTEST_MAIN(TestLargeWindows)
#include "tst_largewindows.moc"
