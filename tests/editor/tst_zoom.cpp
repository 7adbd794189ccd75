// View > Zoom In, Zoom Out and Normal Size on the default desktop screen (offscreen-screen.json,
// 1920 x 1200): the pitch steps, the window growing with the grid and then the grid scrolling,
// and the size rule's pixels at Normal Size.
#include "editorfixture.h"
#include "gridimage.h"

#include <QAction>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

using namespace vesk;

class TestZoom : public QObject
{
    Q_OBJECT
private slots:
    void init() { QSettings().clear(); }
    void cleanup() { QSettings().clear(); }
    void pitchSteps();
    void normalSizeGivesTheSizeRulePixels_data();
    void normalSizeGivesTheSizeRulePixels();
    void zoomIsKeptPerCellSize();
    void windowGrowsThenTheGridScrolls();
    void drawingOnAZoomedGrid();
};

void TestZoom::pitchSteps()
{
    EditorFixture f;
    frmMain &w = *f.window;
    QAction *in = w.ActionFor(Command::ZoomIn);
    QAction *out = w.ActionFor(Command::ZoomOut);
    QAction *normal = w.ActionFor(Command::ZoomNormal);
    QCOMPARE(in->text(), QStringLiteral("Zoom &In\tCtrl++"));
    QCOMPARE(out->text(), QStringLiteral("Zoom &Out\tCtrl+-"));
    QCOMPARE(normal->text(), QStringLiteral("&Normal Size\tCtrl+0"));
    // Nothing to zoom before the first font.
    QVERIFY(!in->isEnabled() && !out->isEnabled() && !normal->isEnabled());

    f.Key(Qt::Key_N, Qt::ControlModifier); // 16 x 16 at the size rule's pitch of 10
    QCOMPARE(w.GridShown().pitch, 10);
    const std::vector<int> up{ 12, 16, 20, 24, 32, 40, 48, 64 };
    for (std::size_t i = 0; i < up.size(); ++i) {
        // Ctrl+= and Ctrl++ both zoom in.
        f.Key(i % 2 ? Qt::Key_Plus : Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(w.GridShown().pitch, up[i]);
        QCOMPARE(w.picEdit->areaSize(), QSize(16 * up[i], 16 * up[i]));
    }
    QVERIFY(!in->isEnabled());
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.GridShown().pitch, 64);
    const std::vector<int> down{ 48, 40, 32, 24, 20, 16, 12, 10, 8, 6, 5, 4, 3, 2 };
    for (const int pitch : down) {
        f.Key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(w.GridShown().pitch, pitch);
        // The grid stays centred in at least 160 x 160.
        QCOMPARE(
            w.picEdit->areaSize(), QSize(std::max(160, 16 * pitch), std::max(160, 16 * pitch)));
        QCOMPARE(w.GridShown().left, (w.picEdit->areaSize().width() - 16 * pitch) / 2);
    }
    QVERIFY(!out->isEnabled());
    QVERIFY(in->isEnabled());
    f.Key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.GridShown().pitch, 10);

    // A size whose rule gives a pitch between the steps goes to the steps around it.
    w.NewFontOfSize(12, 12);
    QCOMPARE(w.GridShown().pitch, 13);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.GridShown().pitch, 16);
    f.Key(Qt::Key_0, Qt::ControlModifier);
    f.Key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w.GridShown().pitch, 12);
}

void TestZoom::normalSizeGivesTheSizeRulePixels_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QSize>("cell");
    QTest::newRow("4 x 8") << int(Qt::Key_F) << QSize(4, 8);
    QTest::newRow("8 x 8") << int(Qt::Key_E) << QSize(8, 8);
    QTest::newRow("16 x 16") << int(Qt::Key_N) << QSize(16, 16);
}

void TestZoom::normalSizeGivesTheSizeRulePixels()
{
    QFETCH(int, key);
    QFETCH(QSize, cell);
    EditorFixture f;
    frmMain &w = *f.window;
    f.Key(key, Qt::ControlModifier);
    const QSize client = w.centralWidget()->size();
    f.Press(Qt::LeftButton, 25, 25);
    f.Release(Qt::LeftButton, 25, 25);
    const int pitch = Pitch(cell.width(), cell.height());
    const GridLayout g = w.GridShown();
    const auto drawn = Only((25 - g.left) / pitch, (25 - g.top) / pitch);
    CompareViews(w, cell.width(), cell.height(), drawn);

    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(w.GridShown().pitch > pitch);
    QVERIFY(w.picEdit->image() != ExpectedGrid(cell.width(), cell.height(), drawn));
    f.Key(Qt::Key_Minus, Qt::ControlModifier);
    f.Key(Qt::Key_0, Qt::ControlModifier);
    // Every pixel, the places of the controls and the window's size as the size rule has them.
    QCOMPARE(w.GridShown().pitch, pitch);
    CompareViews(w, cell.width(), cell.height(), drawn);
    QCOMPARE(w.picEdit->geometry(), QRect(133, 9, 164, 164));
    QTRY_COMPARE(w.centralWidget()->size(), client);
    QVERIFY(!w.sbEditH->isVisible() && !w.sbEditV->isVisible());
    QVERIFY(
        !QSettings().contains(QStringLiteral("zoom/%1x%2").arg(cell.width()).arg(cell.height())));
}

void TestZoom::zoomIsKeptPerCellSize()
{
    {
        EditorFixture f;
        frmMain &w = *f.window;
        w.NewFont(1);
        f.Key(Qt::Key_Equal, Qt::ControlModifier);
        f.Key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(w.GridShown().pitch, 32);
        // Another size has its own, the size rule's until zoomed.
        w.NewFont(2);
        QCOMPARE(w.GridShown().pitch, 10);
        w.NewFont(1);
        QCOMPARE(w.GridShown().pitch, 32);
    }
    // The next start keeps it too.
    EditorFixture again;
    again.window->NewFont(1);
    QCOMPARE(again.window->GridShown().pitch, 32);
    QCOMPARE(QSettings().value(QStringLiteral("zoom/8x8")).toInt(), 32);
    // A value that is no step is not taken.
    QSettings().setValue(QStringLiteral("zoom/16x16"), 7);
    again.window->NewFont(2);
    QCOMPARE(again.window->GridShown().pitch, 10);
}

void TestZoom::windowGrowsThenTheGridScrolls()
{
    EditorFixture f;
    frmMain &w = *f.window;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w.NewFontOfSize(64, 64);
    QCOMPARE(w.GridShown().pitch, 10);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    // Pitch 16: 1024 x 1024 fits on 1920 x 1200, and the window grows around it.
    QCOMPARE(w.GridShown().pitch, 16);
    QCOMPARE(w.picEdit->size(), QSize(1028, 1028));
    QTRY_COMPARE(w.centralWidget()->size(), QSize(133 + 1028 + 6, 9 + 1028 + 8 + 23));
    QVERIFY(!w.sbEditH->isVisible() && !w.sbEditV->isVisible());
    QVERIFY(screen.contains(w.frameGeometry()));

    // Pitch 20: 1280 high does not; the grid scrolls down in a window that fills the height.
    f.Key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.picEdit->areaSize(), QSize(1280, 1280));
    QVERIFY(w.sbEditV->isVisible());
    QVERIFY(!w.sbEditH->isVisible());
    QCOMPARE(w.picEdit->width(), 1284);
    QVERIFY(w.picEdit->height() < 1284);
    QCOMPARE(w.sbEditV->maximum(), 1280 - w.picEdit->viewSize().height());
    QTRY_VERIFY(screen.contains(w.frameGeometry()));
    QVERIFY(w.frameGeometry().height() > screen.height() - 40);
    QCOMPARE(w.picStatus->geometry().bottom(), w.centralWidget()->height() - 1);
    // Scrolling shows the grid's lower part.
    w.sbEditV->setValue(w.sbEditV->maximum());
    QCOMPARE(w.picEdit->scrollOffset(), QPoint(0, w.sbEditV->maximum()));

    // Back to the size rule: the window as the large cell always had it.
    f.Key(Qt::Key_0, Qt::ControlModifier);
    QVERIFY(!w.sbEditV->isVisible());
    QCOMPARE(w.picEdit->size(), QSize(644, 644));
    QTRY_COMPARE(w.centralWidget()->size(), QSize(133 + 644 + 6, 9 + 644 + 8 + 23));
}

void TestZoom::drawingOnAZoomedGrid()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(64, 64);
    for (int i = 0; i < 3; ++i)
        f.Key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.GridShown().pitch, 20);
    w.sbEditV->setValue(w.sbEditV->maximum());
    // The last row's square, reached through the scrolled view.
    const int y = 63 * 20 + 10;
    QVERIFY(
        w.picEdit->contentsRect().contains(EditorFixture::AreaPoint(w.picEdit, 5 * 20 + 10, y)));
    f.Press(Qt::LeftButton, 5 * 20 + 10, y);
    f.Release(Qt::LeftButton, 5 * 20 + 10, y);
    QVERIFY(f.doc.Font().PixelIsSet(0x21, 5, 63));
    QCOMPARE(w.picEdit->image().pixel(5 * 20 + 10, y), ColorBlack);
}

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
