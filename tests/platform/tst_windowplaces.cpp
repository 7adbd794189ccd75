/*
 * Checks window geometry as plain arithmetic on rectangles. Each _data function fills a table, and
 * the function of the same name then runs once per row, fetching the columns by name. The rows go
 * from a frame that only needs shifting, to a choice between corners, to a window whose content
 * must scroll. Frames are measured against one Area, which ends just before x = 1280 and y = 1024.
 */
#include "windowplaces.h"

#include <QtTest>

using namespace vesk;

// Where windows open, on rectangles alone: the screen's area, the frames to keep clear and the
// places offered.
class TestWindowPlaces : public QObject
{
    Q_OBJECT
private slots:
    void movedInside_data();
    void movedInside();
    void chooseFrame_data();
    void chooseFrame();
    void scrolledSize_data();
    void scrolledSize();
};

namespace {

// A 1280 x 1024 screen less a 32-pixel panel along its top.
const QRect Area(0, 32, 1280, 992);

} // namespace

void TestWindowPlaces::movedInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("inside stays") << QRect(100, 200, 300, 300) << QRect(100, 200, 300, 300);
    QTest::newRow("touching the edges stays") << QRect(0, 32, 1280, 992) << QRect(0, 32, 1280, 992);
    QTest::newRow("past the bottom moves up")
        << QRect(100, 900, 561, 601) << QRect(100, 1024 - 601, 561, 601);
    QTest::newRow("past the right moves left")
        << QRect(1000, 100, 484, 364) << QRect(1280 - 484, 100, 484, 364);
    QTest::newRow("under the panel moves down")
        << QRect(10, 0, 200, 100) << QRect(10, 32, 200, 100);
    QTest::newRow("left of the screen moves right")
        << QRect(-50, 300, 200, 100) << QRect(0, 300, 200, 100);
    QTest::newRow("from a larger screen, far off")
        << QRect(2500, 1500, 305, 345) << QRect(1280 - 305, 1024 - 345, 305, 345);
    // Bringing the bottom to 1024 would put the top at -176, so the top edge wins: y ends at 32
    // and the lower part hangs out.
    QTest::newRow("higher than the area keeps its top")
        << QRect(50, 400, 300, 1200) << QRect(50, 32, 300, 1200);
    QTest::newRow("wider than the area keeps its left")
        << QRect(300, 40, 1500, 100) << QRect(0, 40, 1500, 100);
}

void TestWindowPlaces::movedInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);
    QCOMPARE(MovedInside(frame, Area), expected);
}

void TestWindowPlaces::chooseFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("corners");
    // The order ranks the rectangles. For the 600 x 600 window, x = 0 and x = 400 both overlap the
    // first one, so x = 680 wins although it covers 320 x 400 pixels of the second.
    QTest::addColumn<QList<QRect>>("keepClear");
    QTest::addColumn<QRect>("expected");

    // main ends just before x = 797 and y = 704, so windows at (797, 320) and (488, 704) touch it
    // without sharing a pixel, which counts as clear.
    const QRect main(488, 320, 309, 384);
    const QSize check(424, 244);
    const QRect pickerBelow(488, 704, 565, 320);
    QTest::newRow("the usual place when it is free")
        << check << QList<QPoint>{ QPoint(488, 704), QPoint(797, 320) } << QList<QRect>{ main }
        << QRect(QPoint(488, 704), check);
    QTest::newRow("moved inside, then still clear")
        << check << QList<QPoint>{ QPoint(488, 900) } << QList<QRect>{ main }
        << QRect(QPoint(488, 1024 - 244), check);
    QTest::newRow("the picker below the main window: the next place")
        << check << QList<QPoint>{ QPoint(488, 704), QPoint(797, 320) }
        << QList<QRect>{ pickerBelow, main } << QRect(QPoint(797, 320), check);
    // The corner at x = 1000 is first moved in to 1280 - 484 = 796, where it still shares one
    // column with main. The second ends just before 4 + 484 = 488, where main begins.
    QTest::newRow("a place that covers the main window gives way")
        << QSize(484, 364) << QList<QPoint>{ QPoint(1000, 320), QPoint(4, 320) }
        << QList<QRect>{ main } << QRect(QPoint(4, 320), QSize(484, 364));
    // Nowhere clear of everything: the picker is kept clear, the main window covered least.
    QTest::newRow("the picker first, the main window next")
        << QSize(600, 600) << QList<QPoint>{ QPoint(0, 32), QPoint(680, 32), QPoint(400, 32) }
        << QList<QRect>{ QRect(0, 32, 600, 600), QRect(600, 32, 400, 400) }
        << QRect(QPoint(680, 32), QSize(600, 600));
    QTest::newRow("no corners: the area's top left")
        << check << QList<QPoint>{} << QList<QRect>{ main } << QRect(QPoint(0, 32), check);
}

void TestWindowPlaces::chooseFrame()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, corners);
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QRect, expected);
    const QRect frame = ChooseFrame(
        size, { corners.begin(), corners.end() }, Area, { keepClear.begin(), keepClear.end() });
    QCOMPARE(frame, expected);
    // A failed QCOMPARE returns, so this is reached with frame equal to expected and holds the
    // table itself to frames inside Area.
    QVERIFY(Area.contains(frame));
}

void TestWindowPlaces::scrolledSize_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("fits") << QSize(305, 345) << QSize(1276, 960) << QSize(305, 345);
    QTest::newRow("exactly fits") << QSize(561, 601) << QSize(561, 601) << QSize(561, 601);
    QTest::newRow("too high: a bar at the side")
        << QSize(1073, 1113) << QSize(1276, 960) << QSize(1073 + 15, 960);
    QTest::newRow("too wide: a bar below")
        << QSize(1073, 500) << QSize(800, 960) << QSize(800, 500 + 15);
    // The height calls for a side bar, and 1270 + 15 = 1285 no longer fits in 1276, so the width
    // is held to the room too.
    QTest::newRow("the side bar makes it too wide")
        << QSize(1270, 1113) << QSize(1276, 960) << QSize(1276, 960);
    QTest::newRow("too large both ways") << QSize(1073, 1113) << QSize(700, 700) << QSize(700, 700);
}

void TestWindowPlaces::scrolledSize()
{
    QFETCH(QSize, content);
    QFETCH(QSize, room);
    QFETCH(QSize, expected);
    // The 15 is the bar thickness that the table's expected sizes add; the two must change
    // together.
    QCOMPARE(ScrolledSize(content, room, 15), expected);
}

QTEST_MAIN(TestWindowPlaces)
#include "tst_windowplaces.moc"
