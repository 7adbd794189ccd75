/*
 * Checks Surface pixel by pixel: which pixels its drawing calls touch, how they are clipped, and
 * how the border shifts widget positions against area positions. The drawing tests need no visible
 * window, since they read the image back through Inked; only the mouse test shows the widget.
 */
#include "colors.h"
#include "surface.h"

#include <QSignalSpy>
#include <QtTest>

#include <set>
#include <utility>

using namespace vesk;

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the surface that is not the background.
static Pixels Inked(const Surface &s)
{
    // A set makes the comparison independent of the order in which pixels were drawn.
    Pixels p;
    for (int y = 0; y < s.image().height(); ++y)
        for (int x = 0; x < s.image().width(); ++x)
            if (s.pixel(x, y) != ColorWhite)
                p.insert({ x, y });
    return p;
}

class TestSurface : public QObject
{
    Q_OBJECT
private slots:
    void lineLeavesOutItsEnd_data();
    void lineLeavesOutItsEnd();
    void boxesIncludeBothCorners();
    void drawingIsClippedToTheArea();
    void sunkenBorderFramesTheArea();
    void mouseIsReportedInAreaPixels();
};

void TestSurface::lineLeavesOutItsEnd_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<Pixels>("expected");
    // The start is drawn and the end is not: x runs 1, 2, 3 and stops before 4.
    QTest::newRow("horizontal") << QPoint(1, 2) << QPoint(4, 2)
                                << Pixels{ { 1, 2 }, { 2, 2 }, { 3, 2 } };
    QTest::newRow("vertical up") << QPoint(3, 4) << QPoint(3, 1)
                                 << Pixels{ { 3, 4 }, { 3, 3 }, { 3, 2 } };
    QTest::newRow("diagonal down")
        << QPoint(2, 2) << QPoint(5, 5) << Pixels{ { 2, 2 }, { 3, 3 }, { 4, 4 } };
    QTest::newRow("diagonal up") << QPoint(2, 5) << QPoint(5, 2)
                                 << Pixels{ { 2, 5 }, { 3, 4 }, { 4, 3 } };
    QTest::newRow("empty") << QPoint(3, 3) << QPoint(3, 3) << Pixels{};
}

void TestSurface::lineLeavesOutItsEnd()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(Pixels, expected);
    Surface s(nullptr, QSize(10, 10), false, ColorWhite);
    s.Line(a.x(), a.y(), b.x(), b.y(), ColorRed);
    QCOMPARE(Inked(s), expected);
    // Inked only tells that a pixel is not white, so the colour is checked separately.
    for (const auto &[x, y] : expected)
        QCOMPARE(s.pixel(x, y), ColorRed);
}

void TestSurface::boxesIncludeBothCorners()
{
    Surface s(nullptr, QSize(10, 10), false, ColorWhite);
    // The last two sizes are distances to the far corner, which is included: x 2..4 and y 3..4,
    // six pixels.
    s.FillBox(2, 3, 2, 1, ColorBlack);
    QCOMPARE(Inked(s), (Pixels{ { 2, 3 }, { 3, 3 }, { 4, 3 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));
    s.Clear();
    // Only the outline is drawn, so (2,2) and (3,2) inside it stay white.
    s.Box(1, 1, 3, 2, ColorGrey);
    QCOMPARE(Inked(s),
        (Pixels{ { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 1, 2 }, { 4, 2 }, { 1, 3 }, { 2, 3 },
            { 3, 3 }, { 4, 3 } }));
    QCOMPARE(s.pixel(4, 3), ColorGrey);
}

void TestSurface::drawingIsClippedToTheArea()
{
    Surface s(nullptr, QSize(4, 4), false, ColorWhite);
    s.FillBox(-5, -5, 6, 6, ColorBlack); // covers (0,0)..(1,1) of the area
    s.Line(-2, 3, 10, 3, ColorBlack);
    // Column 4 is one past the last, 3, so nothing is drawn.
    s.Plot(4, 0, ColorBlack);
    s.Plot(-1, 0, ColorBlack);
    QCOMPARE(Inked(s),
        (Pixels{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 } }));
}

void TestSurface::sunkenBorderFramesTheArea()
{
    Surface s(nullptr, QSize(160, 160), true, ColorWhite);
    // The border takes 2 pixels on each side: 160 + 2 + 2 = 164.
    QCOMPARE(s.size(), QSize(164, 164));
    QCOMPARE(s.areaRect(), QRect(2, 2, 160, 160));
    s.RefreshBox(81, 1, 8, 8);
    // Refreshes are kept in area pixels, without the border offset, and a distance of 8 covers 9
    // pixels.
    QCOMPARE(s.lastRefresh(), QRect(81, 1, 9, 9));
}

void TestSurface::mouseIsReportedInAreaPixels()
{
    Surface s(nullptr, QSize(160, 160), true, ColorWhite);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QSignalSpy down(&s, &Surface::MouseDown);
    // The press is given in widget pixels. Taking off the border of 2 turns (87,5) into (85,3).
    QTest::mousePress(&s, Qt::RightButton, Qt::ShiftModifier, QPoint(87, 5));
    QCOMPARE(down.size(), 1);
    // The signal carries the button, the shift mask, then x and y; the right button is 2.
    QCOMPARE(down.at(0).at(0).toInt(), 2);
    QCOMPARE(down.at(0).at(1).toInt(), 1);
    QCOMPARE(down.at(0).at(2).toDouble(), 85.0);
    QCOMPARE(down.at(0).at(3).toDouble(), 3.0);
}

QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
