#include "sfnt/pixeloutline.h"
#include "sfnt/sfntread.h"

#include <QtTest>

#include <set>

using namespace vesk;
using sfnt::Bytes;
using sfnt::Point;

// Pixels merged into TrueType contours: drawn back with the nonzero rule they are the pixels,
// each once; outer contours run clockwise and holes counter-clockwise; no contour touches
// another or itself; a point stands only where a contour turns; and the glyf bytes say the
// same points.
class TestPixelOutline : public QObject
{
    Q_OBJECT
private slots:
    void contoursArePixels_data();
    void contoursArePixels();
};

namespace {

constexpr int Unit = 8;

// "#.|.#" -> rows from the top, the leftmost pixel in the top bit.
std::vector<std::uint64_t> Rows(const QString &picture, int &width)
{
    std::vector<std::uint64_t> rows;
    width = 0;
    for (const QString &line : picture.split('|')) {
        width = std::max(width, int(line.size()));
        std::uint64_t row = 0;
        for (int x = 0; x < line.size(); ++x) {
            if (line[x] == '#')
                row |= std::uint64_t{ 1 } << (63 - x);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<Point>> Contours(const sfnt::Outline &o)
{
    std::vector<std::vector<Point>> out;
    std::size_t start = 0;
    for (const std::uint16_t end : o.ends) {
        out.emplace_back(o.points.begin() + std::ptrdiff_t(start), o.points.begin() + end + 1);
        start = end + 1u;
    }
    return out;
}

// Twice the signed area: negative for a clockwise contour (y up).
long long Area2(const std::vector<Point> &c)
{
    long long sum = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Point &a = c[i], &b = c[(i + 1) % c.size()];
        sum += (long long)a.x * b.y - (long long)b.x * a.y;
    }
    return sum;
}

// The nonzero rule's winding number of the contours around (x, y), in doubled units so that a
// pixel's centre is a whole number.
int Winding(const std::vector<std::vector<Point>> &contours, long long x2, long long y2)
{
    int winding = 0;
    for (const auto &c : contours) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Point &a = c[i], &b = c[(i + 1) % c.size()];
            const long long ax = 2 * a.x, ay = 2 * a.y, bx = 2 * b.x, by = 2 * b.y;
            const long long side = (bx - ax) * (y2 - ay) - (x2 - ax) * (by - ay);
            if (ay <= y2 && by > y2 && side > 0)
                ++winding;
            else if (ay > y2 && by <= y2 && side < 0)
                --winding;
        }
    }
    return winding;
}

// The points of a simple glyph as its flags and deltas give them back.
std::vector<Point> Decode(const Bytes &glyf, std::vector<int> &ends)
{
    sfnt::Reader r(glyf);
    const int contours = r.S16();
    r.Skip(8);
    ends.clear();
    for (int i = 0; i < contours; ++i)
        ends.push_back(int(r.U16()));
    r.Skip(r.U16());
    const std::size_t n = ends.empty() ? 0 : std::size_t(ends.back()) + 1;
    std::vector<unsigned> flags;
    while (flags.size() < n && r.Ok()) {
        const unsigned f = r.U8();
        flags.push_back(f);
        if (f & 0x08) {
            for (unsigned k = r.U8(); k > 0; --k)
                flags.push_back(f);
        }
    }
    std::vector<Point> points(n, Point{ 0, 0 });
    for (int axis = 0; axis < 2; ++axis) {
        const unsigned isShort = axis == 0 ? 0x02 : 0x04, same = axis == 0 ? 0x10 : 0x20;
        int at = 0;
        for (std::size_t i = 0; i < n && i < flags.size(); ++i) {
            int delta = 0;
            if (flags[i] & isShort)
                delta = (flags[i] & same) ? int(r.U8()) : -int(r.U8());
            else if (!(flags[i] & same))
                delta = r.S16();
            at += delta;
            (axis == 0 ? points[i].x : points[i].y) = at;
        }
    }
    if (!r.Ok() || r.At() != glyf.size() || flags.size() != n)
        return {};
    for (const unsigned f : flags) {
        if (!(f & 0x01))
            return {};
    }
    return points;
}

} // namespace

void TestPixelOutline::contoursArePixels_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("holes");
    QTest::newRow("single pixel") << "#" << 1 << 0;
    QTest::newRow("2 x 2 block") << "##|##" << 1 << 0;
    QTest::newRow("ring with a hole") << "###|#.#|###" << 1 << 1;
    QTest::newRow("diagonal corners") << "#.|.#" << 2 << 0;
    QTest::newRow("other diagonal") << ".#|#." << 2 << 0;
    QTest::newRow("checkerboard") << "#.#.|.#.#|#.#.|.#.#" << 8 << 0;
    QTest::newRow("U-shape") << "#.#|#.#|###" << 1 << 0;
    // One contour that comes back to a corner it passed: a C closing at a corner.
    QTest::newRow("loop closing at a corner") << ".##.|.#.#|.###" << 1 << 0;
    // One hole in two parts meeting at a corner.
    QTest::newRow("hole pinched at a corner") << "####|#.##|##.#|####" << 1 << 1;
    QTest::newRow("ring of corners") << ".#.|#.#|.#." << 4 << 0;
    QTest::newRow("nested rings") << "#####|#...#|#.#.#|#...#|#####" << 2 << 1;
    QTest::newRow("blank") << "...|..." << 0 << 0;
    QTest::newRow("full 64 wide") << QString(64, '#') + '|' + QString(64, '#') + '|'
            + QString(32, '#') + QString(32, '.')
                                  << 1 << 0;
    QTest::newRow("far from the origin")
        << QString(40, '.') + "##|" + QString(40, '.') + "#." << 1 << 0;
}

void TestPixelOutline::contoursArePixels()
{
    QFETCH(QString, picture);
    QFETCH(int, outer);
    QFETCH(int, holes);
    int width = 0;
    const std::vector<std::uint64_t> rows = Rows(picture, width);
    const int height = int(rows.size());
    const int ascent = height - 1; // one row below the baseline
    sfnt::Outline outline;
    sfnt::TraceOutline(rows, width, Unit, ascent, outline);
    const auto contours = Contours(outline);

    int clockwise = 0, counter = 0;
    std::set<std::pair<int, int>> seen;
    for (const auto &c : contours) {
        QVERIFY(c.size() >= 4);
        const long long area = Area2(c);
        QVERIFY(area != 0);
        (area < 0 ? clockwise : counter) += 1;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Point &a = c[(i + c.size() - 1) % c.size()], &b = c[i],
                        &d = c[(i + 1) % c.size()];
            // No point twice, in this contour or another: nothing touches.
            QVERIFY2(seen.insert({ b.x, b.y }).second,
                qPrintable(QString("(%1, %2) twice").arg(b.x).arg(b.y)));
            // Each point a turn.
            const long long cross
                = (long long)(b.x - a.x) * (d.y - b.y) - (long long)(b.y - a.y) * (d.x - b.x);
            QVERIFY2(cross != 0, qPrintable(QString("(%1, %2) on a line").arg(b.x).arg(b.y)));
            // Edges run along the grid, but for the cut corners.
            const int dx = std::abs(d.x - b.x), dy = std::abs(d.y - b.y);
            QVERIFY(dx == 0 || dy == 0 || (dx == sfnt::CornerCut && dy == sfnt::CornerCut));
        }
    }
    QCOMPARE(clockwise, outer);
    QCOMPARE(counter, holes);

    // Filled, the contours give each pixel of the picture once and nothing else.
    for (int r = -1; r <= height; ++r) {
        for (int x = -1; x <= width; ++x) {
            const bool ink = r >= 0 && r < height && x >= 0 && x < width
                && (rows[std::size_t(r)] >> (63 - x) & 1);
            const int w
                = Winding(contours, 2LL * x * Unit + Unit, 2LL * (ascent - r) * Unit - Unit);
            QVERIFY2(w == (ink ? -1 : 0),
                qPrintable(QString("pixel (%1, %2): winding %3").arg(x).arg(r).arg(w)));
        }
    }

    // The glyf entry holds the same contours, its box the ink's.
    Bytes glyf;
    sfnt::AppendGlyph(outline, glyf);
    if (contours.empty()) {
        QVERIFY(glyf.empty());
        return;
    }
    std::vector<int> ends;
    const std::vector<Point> decoded = Decode(glyf, ends);
    QVERIFY(decoded == outline.points);
    QCOMPARE(ends, std::vector<int>(outline.ends.begin(), outline.ends.end()));
    sfnt::Reader box(glyf, 2);
    int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    for (const Point &p : outline.points) {
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    QCOMPARE(box.S16(), xMin);
    QCOMPARE(box.S16(), yMin);
    QCOMPARE(box.S16(), xMax);
    QCOMPARE(box.S16(), yMax);
}

QTEST_GUILESS_MAIN(TestPixelOutline)
#include "tst_pixeloutline.moc"
