/*
 * Drives the six drawing tools through the editor window with real key and mouse events and
 * compares the glyph that results with a separate calculation. A fixture opens a font, picks the
 * tool by its shortcut and turns glyph cells into mouse positions. Each test then checks the
 * stored bytes and, in many cases, the drawn views, the undo count and the undo caption. Expected
 * pictures are predicates over x and y, built from plain pixel sets, so one expectation serves
 * both the byte check and the view check. The flood fill is also tested without a window, against
 * a simple search on random glyphs.
 */
#include "editorfixture.h"
#include "glyphclipboard.h"
#include "gridimage.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

#include <cmath>
#include <deque>
#include <random>
#include <set>

using namespace vesk;

Q_DECLARE_METATYPE(gridimage::PixelSet)

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The tools as the rules state them, written out here apart from the editor.

// One pixel per column at the nearest row (per row at the nearest column when steeper than 45
// degrees), halves rounded towards the larger coordinate.
Pixels RuleLine(QPoint a, QPoint b)
{
    Pixels p;
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    // The larger distance decides which axis is stepped, and a tie goes to x. With y as the
    // stepped axis dy cannot be zero, because its size then exceeds that of dx.
    if (std::abs(dx) >= std::abs(dy)) {
        for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x) {
            // dx is zero here only when both ends are the same pixel, since a vertical line goes
            // to the other branch. The test avoids dividing zero by zero, and the line is then
            // that one pixel.
            const double y = dx == 0 ? a.y() : a.y() + double(x - a.x()) * dy / dx;
            // Adding 0.5 and taking the floor sends halves upwards whichever end comes first. From
            // (0, 0) to (10, 5), column 1 gives 0.5 and lands on row 1. An ordinary round would
            // send negative halves the other way.
            p.insert({ x, int(std::floor(y + 0.5)) });
        }
    } else {
        for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y) {
            // From (9, 12) to (6, 0), row 10 gives 9 + (-2 * -3) / -12 = 8.5, which becomes column
            // 9. The multiplication comes first and is exact, so halves stay exact and both drag
            // directions give the same set.
            const double x = a.x() + double(y - a.y()) * dx / dy;
            p.insert({ int(std::floor(x + 0.5)), y });
        }
    }
    return p;
}

// The corners may come in any order and both are part of the shape. When they share a row or a
// column every pixel lies on an edge, so the outline and the filled form are the same.
Pixels RuleRectangle(QPoint a, QPoint b, bool filled)
{
    Pixels p;
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (filled || x == left || x == right || y == top || y == bottom)
                p.insert({ x, y });
    return p;
}

// Glyph bytes of a 16 x 16 cell: two bytes a row, leftmost pixel in the high bit.
std::vector<std::uint8_t> Bytes16(const PixelSet &isSet)
{
    // The buffer starts as paper and only ink is written. Pixel (9, 1) goes to byte 1 * 2 + 9 / 8
    // = 3 with the mask 0x80 >> 1 = 0x40.
    std::vector<std::uint8_t> bytes(32, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (isSet(x, y))
                bytes[std::size_t(y * 2 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    return bytes;
}

// Turns a pixel set into the predicate form that the byte and view checks take. The set is
// captured by value, so the predicate stays valid after a temporary set has gone.
PixelSet SetOf(const Pixels &p)
{
    return [p](int x, int y) { return p.count({ x, y }) != 0; };
}

// A 16 x 16 font on '!', with the tool chosen by its key.
struct ToolFixture : EditorFixture
{
    explicit ToolFixture(int toolKey)
    {
        // The font has to exist before the tool is used, and the constructor leaves the window
        // ready for the first drag.
        Key(Qt::Key_N, Qt::ControlModifier);
        Key(toolKey, Qt::ControlModifier);
    }
    // Area pixel of a glyph cell's middle.
    QPoint At(int x, int y) const
    {
        // The layout is asked for at each call, so a position follows the grid as it is at that
        // moment. Positions taken before the grid changes should not be reused after it. Half a
        // pitch puts the point well inside the cell, away from the grid lines.
        const GridLayout &g = window->GridShown();
        return { g.left + g.pitch * x + g.pitch / 2, g.top + g.pitch * y + g.pitch / 2 };
    }
    // Takes glyph cells, not pixels, and plays a full press, two moves and a release. The
    // modifiers go with the press and the release only; the moves carry just the button.
    void Drag(
        Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint a = At(from.x(), from.y());
        const QPoint b = At(to.x(), to.y());
        QTest::mousePress(window->picEdit, button, mods, AreaPoint(window->picEdit, a.x(), a.y()));
        // Through a point between, as a hand drags.
        const QPoint mid = At((from.x() + 3 * to.x()) / 4, (from.y() + 3 * to.y()) / 4);
        // The middle point lies three quarters of the way, with whole-number division: from (1, 1)
        // to (13, 6) it is cell (10, 4). A tool that kept what it showed at this point would leave
        // stray pixels in the result.
        Move(button, mid.x(), mid.y());
        Move(button, b.x(), b.y());
        QTest::mouseRelease(
            window->picEdit, button, mods, AreaPoint(window->picEdit, b.x(), b.y()));
    }
    std::vector<std::uint8_t> Glyph() const
    {
        const auto bytes = doc.Font().GlyphBytes(0x21);
        std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
        // A shorter store is padded with zero bytes, so the result can always be compared with the
        // 32 bytes of a 16 x 16 cell.
        v.resize(32);
        return v;
    }
    // Writes through the document and not through the window, so it needs no tool. Tests that
    // count history steps read the count after this call, which keeps the setup out of the
    // comparison.
    void SetGlyph(const PixelSet &isSet)
    {
        doc.SetGlyph(0x21, Bytes16(isSet), QStringLiteral("Paste"));
    }
};

} // namespace

// QTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name without the ending, so
// the two names must be changed together.
class TestTools : public QObject
{
    Q_OBJECT
private slots:
    void toolsMenu();
    void lines_data();
    void lines();
    void linePreviewChangesNothing();
    void rectangles_data();
    void rectangles();
    void fillRing_data();
    void fillRing();
    void fillRegionMatchesSearch_data();
    void fillRegionMatchesSearch();
    void toolsLeaveColumnsPastTheAdvance();
    void selection_data();
    void selection();
    void selectionClipboard();
    void escapeAndOtherToolsDropTheSelection();
};

void TestTools::toolsMenu()
{
    // The plain fixture is used because the tool at start is part of the check, and ToolFixture
    // would already have changed it.
    EditorFixture f;
    frmMain &w = *f.window;
    const QList<QAction *> items = w.mnuTools->actions();
    const char *captions[] = { "&Pencil\tCtrl+1", "&Line\tCtrl+2", "&Rectangle\tCtrl+3",
        "&Filled Rectangle\tCtrl+4", "F&ill\tCtrl+5", "&Select\tCtrl+6" };
    const char *names[] = { "Pencil", "Line", "Rectangle", "Filled Rectangle", "Fill", "Select" };
    QCOMPARE(items.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(items[i]->text(), QString::fromLatin1(captions[i]));
        QVERIFY(items[i]->isCheckable());
        QCOMPARE(items[i]->isChecked(), i == 0); // the pencil at every start
    }
    QCOMPARE(w.CurrentTool(), Tool::Pencil);
    QCOMPARE(w.lblTool->text(), QStringLiteral("Pencil"));
    w.NewFont(2);
    // Counting down makes the first key leave the pencil, and each later key picks a tool other
    // than the current one, so no pass can succeed by doing nothing. The loop relies on the digit
    // keys having consecutive codes and on the Tool values following the menu order.
    for (int i = 5; i >= 0; --i) {
        f.Key(Qt::Key_1 + i, Qt::ControlModifier);
        QCOMPARE(int(w.CurrentTool()), i);
        QCOMPARE(w.lblTool->text(), QString::fromLatin1(names[i]));
        for (int j = 0; j < 6; ++j)
            QCOMPARE(items[j]->isChecked(), j == i);
    }
}

void TestTools::lines_data()
{
    // Most slopes appear in both directions, because the pixels must not depend on which end the
    // drag starts from. The two rows with halves hold the cases where the rounding rule decides
    // the pixel.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("shallow right down") << QPoint(1, 1) << QPoint(13, 6);
    QTest::newRow("shallow left up") << QPoint(13, 6) << QPoint(1, 1);
    QTest::newRow("shallow right up") << QPoint(2, 12) << QPoint(15, 3);
    QTest::newRow("shallow left down") << QPoint(15, 3) << QPoint(2, 12);
    QTest::newRow("steep down right") << QPoint(3, 0) << QPoint(8, 14);
    QTest::newRow("steep up left") << QPoint(8, 14) << QPoint(3, 0);
    QTest::newRow("steep up right") << QPoint(4, 15) << QPoint(11, 2);
    QTest::newRow("steep down left") << QPoint(11, 2) << QPoint(4, 15);
    QTest::newRow("halves, shallow") << QPoint(0, 0) << QPoint(10, 5);
    QTest::newRow("halves, steep") << QPoint(9, 12) << QPoint(6, 0);
    QTest::newRow("diagonal") << QPoint(15, 0) << QPoint(0, 15);
    QTest::newRow("horizontal") << QPoint(2, 7) << QPoint(14, 7);
    QTest::newRow("one pixel") << QPoint(5, 5) << QPoint(5, 5);
}

void TestTools::lines()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    ToolFixture f(Qt::Key_2);
    const Pixels line = RuleLine(from, to);
    // The left button draws ink on a blank glyph.
    const int before = f.doc.History().count();
    f.Drag(Qt::LeftButton, from, to);
    QCOMPARE(f.Glyph(), Bytes16(SetOf(line)));
    CompareViews(*f.window, 16, 16, SetOf(line));
    QCOMPARE(f.doc.History().count(), before + 1);
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo Line\tCtrl+Z"));

    // The right button draws paper through ink, the same pixels either way.
    f.SetGlyph([](int, int) { return true; });
    // The ends are swapped against the first drag, yet the same set is expected to turn to paper.
    f.Drag(Qt::RightButton, to, from);
    QCOMPARE(f.Glyph(), Bytes16([&](int x, int y) { return !line.count({ x, y }); }));
    // A single undo must bring back the full cell, which shows that the erased line was one step
    // as well.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Glyph(), Bytes16([](int, int) { return true; }));
}

void TestTools::linePreviewChangesNothing()
{
    ToolFixture f(Qt::Key_2);
    frmMain &w = *f.window;
    // The line starts at a and is pulled to b, then to c. Only the line from a to c may reach the
    // glyph.
    const QPoint a = f.At(1, 2);
    const QPoint b = f.At(12, 9);
    const QPoint c = f.At(3, 14);
    f.Press(Qt::LeftButton, a.x(), a.y());
    f.Move(Qt::LeftButton, b.x(), b.y());
    // Shown while dragging, and nothing written yet.
    QCOMPARE(w.picEdit->image(), ExpectedGrid(16, 16, SetOf(RuleLine({ 1, 2 }, { 12, 9 }))));
    // The picture already shows the line while the stored bytes are still blank, so the preview
    // lives in the view alone until the button is released.
    QCOMPARE(f.Glyph(), std::vector<std::uint8_t>(32, 0));
    QVERIFY(!f.doc.IsModified());
    // The next step shows the new line alone.
    f.Move(Qt::LeftButton, c.x(), c.y());
    QCOMPARE(w.picEdit->image(), ExpectedGrid(16, 16, SetOf(RuleLine({ 1, 2 }, { 3, 14 }))));
    f.Release(Qt::LeftButton, c.x(), c.y());
    QCOMPARE(f.Glyph(), Bytes16(SetOf(RuleLine({ 1, 2 }, { 3, 14 }))));
    // The font is new and nothing else has edited it, so the release accounts for the only step.
    QCOMPARE(f.doc.History().count(), 1);
}

void TestTools::rectangles_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("name");
    const QPoint tl(2, 3);
    const QPoint br(12, 9);
    const QPoint tr(12, 3);
    const QPoint bl(2, 9);
    // The keys are cast to int because a value streamed into a QTest row must have exactly the
    // type of its column.
    for (const auto &[key, name] : { std::pair{ int(Qt::Key_3), "Rectangle" },
             std::pair{ int(Qt::Key_4), "Filled Rectangle" } }) {
        QTest::addRow("%s, top left first", name) << key << tl << br << name;
        QTest::addRow("%s, bottom right first", name) << key << br << tl << name;
        QTest::addRow("%s, top right first", name) << key << tr << bl << name;
        QTest::addRow("%s, bottom left first", name) << key << bl << tr << name;
        // A drag from right to left in a single row, which should give the five pixels from column
        // 0 to column 4 for both tools.
        QTest::addRow("%s, one row", name) << key << QPoint(4, 6) << QPoint(0, 6) << name;
    }
}

void TestTools::rectangles()
{
    QFETCH(int, key);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, name);
    ToolFixture f(key);
    // The key stands for the tool here too: only Ctrl+4 expects the inside to be filled.
    const Pixels box = RuleRectangle(from, to, key == Qt::Key_4);
    f.Drag(Qt::LeftButton, from, to);
    QCOMPARE(f.Glyph(), Bytes16(SetOf(box)));
    CompareViews(*f.window, 16, 16, SetOf(box));
    // The glyph was blank and the history empty before the drag, so one step is expected and one
    // undo leads back to 32 zero bytes.
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo %1\tCtrl+Z").arg(name));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Glyph(), std::vector<std::uint8_t>(32, 0));
}

void TestTools::fillRing_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside") << QPoint(7, 7) << true;
    QTest::newRow("outside") << QPoint(0, 15) << false;
}

void TestTools::fillRing()
{
    QFETCH(QPoint, click);
    QFETCH(bool, inside);
    ToolFixture f(Qt::Key_5);
    // A ring with a one-pixel gap at a corner: 4-connected filling does not leak through it.
    const Pixels ring = [] {
        Pixels p = RuleRectangle({ 3, 3 }, { 11, 10 }, false);
        // The missing corner (11, 10) touches the interior only diagonally, at (10, 9). Its other
        // neighbours are the ink pixels (10, 10) and (11, 9) and the paper outside, so it belongs
        // to the outer region.
        p.erase({ 11, 10 });
        return p;
    }();
    // The interior proper, columns 4 to 10 and rows 4 to 9, without the ring's own pixels.
    const auto inRing = [](int x, int y) { return x > 3 && x < 11 && y > 3 && y < 10; };
    f.SetGlyph(SetOf(ring));
    const int before = f.doc.History().count();
    const QPoint p = f.At(click.x(), click.y());
    f.Press(Qt::LeftButton, p.x(), p.y());
    f.Release(Qt::LeftButton, p.x(), p.y());
    // The ring stays ink in both rows of the table. A click inside adds the interior, and a click
    // outside adds everything around the ring, the gap included.
    const PixelSet filled = [&](int x, int y) {
        return ring.count({ x, y }) || (inRing(x, y) == inside && !(x == 11 && y == 10 && inside));
    };
    QCOMPARE(f.Glyph(), Bytes16(filled));
    CompareViews(*f.window, 16, 16, filled);
    QCOMPARE(f.doc.History().count(), before + 1);
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo Fill\tCtrl+Z"));

    // The right button on ink gives its region back to paper: on the ring alone, the ring.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Glyph(), Bytes16(SetOf(ring)));
    // Cell (7, 3) lies on the top edge. Even without its corner the ring is one connected piece,
    // so a single click clears all of it and the glyph ends blank.
    const QPoint r = f.At(7, 3);
    f.Press(Qt::RightButton, r.x(), r.y());
    f.Release(Qt::RightButton, r.x(), r.y());
    QCOMPARE(f.Glyph(), std::vector<std::uint8_t>(32, 0));
}

void TestTools::toolsLeaveColumnsPastTheAdvance()
{
    ToolFixture f(Qt::Key_5);
    // Ink beyond the advance of 10 stays as it is, whatever the tools do left of it.
    f.SetGlyph([](int x, int y) { return x == 13 && y < 8; });
    // The cell stays 16 wide while the advance leaves columns 0 to 9 for the tools. Column 13
    // keeps its upper eight pixels as a witness.
    f.doc.SetAdvance(0x21, 10);
    const QPoint p = f.At(0, 0);
    f.Press(Qt::LeftButton, p.x(), p.y());
    f.Release(Qt::LeftButton, p.x(), p.y());
    // Columns 10 to 12 must stay paper: the fill may not run past the advance even where the
    // colour matches.
    QCOMPARE(f.Glyph(), Bytes16([](int x, int y) { return x < 10 || (x == 13 && y < 8); }));
    f.Key(Qt::Key_4, Qt::ControlModifier);
    // A drag past the advance stops at its last column.
    f.Drag(Qt::RightButton, { 1, 12 }, { 15, 15 });
    // The drag covers columns 1 to 15 of rows 12 to 15, but only columns 1 to 9 turn to paper.
    // Column 0 lies left of the drag and keeps its ink.
    QCOMPARE(f.Glyph(), Bytes16([](int x, int y) {
        return (x < 10 && !(x >= 1 && y >= 12)) || (x == 13 && y < 8);
    }));
}

void TestTools::selection_data()
{
    // The offset is how far the block travels, and a null offset means that it stays in place.
    // With keepSource false the old position turns to paper, which for a null offset is the whole
    // effect of clearing.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("keepSource");
    QTest::addColumn<bool>("flip");
    QTest::newRow("moved") << "drag"
                           << "Select" << QPoint(6, 5) << false << false;
    // The block lands on columns 14 to 18 and rows -1 to 2. Only its first two columns and last
    // three rows are still inside the cell, and the rest is dropped.
    QTest::newRow("moved off the edge") << "drag"
                                        << "Select" << QPoint(12, -3) << false << false;
    QTest::newRow("copied") << "ctrl drag"
                            << "Select" << QPoint(5, 7) << true << false;
    QTest::newRow("moved by a key") << "right"
                                    << "Select" << QPoint(1, 0) << false << false;
    QTest::newRow("moved up by a key") << "up"
                                       << "Select" << QPoint(0, -1) << false << false;
    QTest::newRow("cleared") << "delete"
                             << "Clear" << QPoint() << false << false;
    QTest::newRow("flipped") << "flip"
                             << "Flip Horizontally" << QPoint() << true << true;
}

void TestTools::selection()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QPoint, offset);
    QFETCH(bool, keepSource);
    QFETCH(bool, flip);
    ToolFixture f(Qt::Key_6);
    // A pattern inside the selection (2, 2)-(6, 5) and ink outside it.
    const auto start = [](int x, int y) {
        // The diagonal pattern is not symmetric, so a block that is shifted or mirrored wrongly
        // does not look right by chance. Row 14 lies outside every place the block moves to and
        // must survive each action.
        return (x >= 2 && x <= 6 && y >= 2 && y <= 5 && (x + 2 * y) % 3 == 0) || (y == 14);
    };
    f.SetGlyph(start);
    // Built from two corner points, both inclusive, so the block is 5 wide and 4 high.
    const QRect sel(QPoint(2, 2), QPoint(6, 5));
    // Dragged from the bottom right corner to the top left, while the selection must still come
    // out with its corners in order.
    f.Drag(Qt::LeftButton, { 6, 5 }, { 2, 2 });
    QCOMPARE(f.window->GridSelection(), std::optional<QRect>(sel));
    QCOMPARE(f.Glyph(), Bytes16(start)); // selecting changes nothing
    const int before = f.doc.History().count();

    // Both drags begin inside the selection, which makes them move the block instead of selecting
    // anew. The start need not be ink: (3, 3) is ink in the pattern and (4, 2) is paper.
    if (action == QLatin1String("drag"))
        f.Drag(Qt::LeftButton, { 3, 3 }, QPoint(3, 3) + offset);
    else if (action == QLatin1String("ctrl drag"))
        f.Drag(Qt::LeftButton, { 4, 2 }, QPoint(4, 2) + offset, Qt::ControlModifier);
    else if (action == QLatin1String("right"))
        f.Key(Qt::Key_Right);
    else if (action == QLatin1String("up"))
        f.Key(Qt::Key_Up);
    else if (action == QLatin1String("delete"))
        f.Key(Qt::Key_Delete);
    else if (action == QLatin1String("flip"))
        f.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);

    const PixelSet expected = [&](int x, int y) {
        // Mirrors within the selection and not within the cell: 2 + 6 - x takes column 2 to column
        // 6.
        if (flip && sel.contains(x, y))
            return start(sel.left() + sel.right() - x, y);
        // The landing place is tested before the cleared source, because the two can overlap.
        // After one step to the right, (3, 2) lies in both and must show the ink that came from
        // (2, 2), not paper.
        const QPoint from = QPoint(x, y) - offset;
        if (!offset.isNull() && sel.contains(from))
            return start(from.x(), from.y());
        if (sel.contains(x, y) && !keepSource)
            return false;
        return start(x, y);
    };
    QCOMPARE(f.Glyph(), Bytes16(expected));
    QCOMPARE(f.doc.History().count(), before + 1);
    // Once the selection's outline is gone, the grid shows the glyph as always.
    f.Key(Qt::Key_Escape);
    CompareViews(*f.window, 16, 16, [&](int x, int y) { return expected(x, y); });
    // The caption is read after Escape, so dropping the selection must not have become a step of
    // its own.
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo %1\tCtrl+Z").arg(name));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Glyph(), Bytes16(start));
}

void TestTools::selectionClipboard()
{
    ToolFixture f(Qt::Key_6);
    const auto start = [](int x, int y) { return (x == 1 && y <= 2) || (x == 3 && y == 0); };
    f.SetGlyph(start);
    f.Drag(Qt::LeftButton, { 0, 0 }, { 3, 2 });
    // Copy offers the selected block, 4 x 3, as text art and as an image.
    f.Key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object, and it may go away when the contents change, so it is
    // examined before the next key.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), QStringLiteral(".#.#\n.#..\n.#..\n"));
    QCOMPARE(qvariant_cast<QImage>(mime->imageData()).size(), QSize(4, 3));
    // Cut takes it out as one step.
    f.Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.Glyph(), std::vector<std::uint8_t>(32, 0));
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo Cut\tCtrl+Z"));
    // Paste writes it at the top left of another selection.
    f.Drag(Qt::LeftButton, { 10, 10 }, { 11, 11 });
    f.Key(Qt::Key_V, Qt::ControlModifier);
    // The limits at 10 are needed because start has no lower bound on y: without them column 11
    // would be expected as ink in the rows above the block too.
    QCOMPARE(f.Glyph(),
        Bytes16([&](int x, int y) { return x >= 10 && y >= 10 && start(x - 10, y - 10); }));
    QCOMPARE(f.window->mnuEUndo->text(), QStringLiteral("&Undo Paste\tCtrl+Z"));
    // After the paste the selection covers the new block. This QRect is given by position and
    // size, so it spans columns 10 to 13 and rows 10 to 12.
    QCOMPARE(f.window->GridSelection(), std::optional<QRect>(QRect(10, 10, 4, 3)));
}

void TestTools::escapeAndOtherToolsDropTheSelection()
{
    ToolFixture f(Qt::Key_6);
    frmMain &w = *f.window;
    // The picture of an empty grid with no outline, used to see that the selection leaves nothing
    // behind on the screen.
    const QImage blank = ExpectedGrid(16, 16, [](int, int) { return false; });
    f.Drag(Qt::LeftButton, { 1, 1 }, { 4, 3 });
    QVERIFY(w.GridSelection());
    // The dashed outline lies on the grid lines around the squares.
    QVERIFY(w.picEdit->image() != blank);
    QCOMPARE(w.picEdit->image().pixel(10, 10), ColorBlack);
    f.Key(Qt::Key_Escape);
    QVERIFY(!w.GridSelection());
    QCOMPARE(w.picEdit->image(), blank);
    f.Drag(Qt::LeftButton, { 1, 1 }, { 4, 3 });
    // Switching to the pencil has to drop the selection just as Escape does.
    f.Key(Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!w.GridSelection());
    QCOMPARE(w.picEdit->image(), blank);
    // Without a selection the transforms act on the whole glyph again.
    f.SetGlyph(Only(0, 0));
    f.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    // The mirror now runs over all 16 columns, so column 0 goes to 15. Had the old selection still
    // counted, pixel (0, 0) would have stayed where it was.
    QCOMPARE(f.Glyph(), Bytes16(Only(15, 0)));
    QVERIFY(!f.doc.Font().PixelIsSet(0x21, 0, 0));
}

void TestTools::fillRegionMatchesSearch_data()
{
    // The width is the glyph's own, while columns is how far the fill may reach. They differ in
    // one row, where columns 17 to 23 exist in the glyph but are out of bounds. A width of 64 uses
    // every bit of a row's word.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("inkPercent");
    QTest::newRow("64 wide, runs reaching both edges") << 64 << 64 << 35;
    QTest::newRow("64 wide, sparse ink") << 64 << 64 << 10;
    QTest::newRow("13 wide, rows of two bytes") << 13 << 13 << 45;
    QTest::newRow("advance short of the cell") << 24 << 17 << 40;
    QTest::newRow("one column") << 1 << 1 << 50;
}

// The row-at-a-time fill against a pixel-by-pixel search of the 4-connected region, from many
// starts on random glyphs.
void TestTools::fillRegionMatchesSearch()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, inkPercent);
    const int height = 40;
    // The seed comes from the table row, 6435 for the first, and the generator's sequence is fixed
    // by the C++ standard, so a failing glyph can be produced again.
    std::mt19937 random(std::uint32_t(width * 100 + inkPercent));
    PixelBlock glyph(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            glyph.Set(x, y, int(random() % 100) < inkPercent);
    // Seven shares no factor with any of the widths, so the starts drift across the columns from
    // row to row instead of testing the same few.
    for (int start = 0; start < width * height; start += 7) {
        const Cell from{ start % width, start / width };
        std::vector<std::uint64_t> expected(std::size_t(height), 0);
        // A start beyond the usable columns expects an empty region. With 24 wide and 17 columns,
        // start 21 is cell (21, 0), and all rows stay zero.
        if (from.x < columns) {
            const bool ink = glyph.Get(from.x, from.y);
            std::deque<Cell> queue{ from };
            // Each row is one 64-bit word with column 0 in the top bit. The start is marked before
            // the search so that a neighbour cannot queue it again.
            expected[std::size_t(from.y)] |= 1ULL << (63 - from.x);
            while (!queue.empty()) {
                const Cell c = queue.front();
                queue.pop_front();
                for (const Cell n : { Cell{ c.x - 1, c.y }, Cell{ c.x + 1, c.y },
                         Cell{ c.x, c.y - 1 }, Cell{ c.x, c.y + 1 } }) {
                    // The bounds come first, so Get is not called for a cell outside the block.
                    if (n.x < 0 || n.y < 0 || n.x >= columns || n.y >= height
                        || glyph.Get(n.x, n.y) != ink)
                        continue;
                    std::uint64_t &row = expected[std::size_t(n.y)];
                    const std::uint64_t bit = 1ULL << (63 - n.x);
                    // A pixel is marked when it enters the queue, not when it leaves. Each one is
                    // therefore queued once at most, and the search ends.
                    if (!(row & bit)) {
                        row |= bit;
                        queue.push_back(n);
                    }
                }
            }
        }
        QCOMPARE(FillRegion(glyph, columns, from), expected);
    }
    // Painting the region turns exactly its pixels over and leaves the padding bits alone.
    PixelBlock painted = glyph;
    const std::vector<std::uint64_t> region = FillRegion(glyph, columns, { 0, 0 });
    // The colour opposite to the start pixel. The region has the start's colour throughout, so
    // painting must change every pixel in it.
    const bool ink = !glyph.Get(0, 0);
    PaintRegion(painted, region, ink);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool in = (region[std::size_t(y)] >> (63 - x)) & 1;
            // Runs over the full width and not just the usable columns, so a change beyond the
            // advance would show as well.
            QCOMPARE(painted.Get(x, y), in ? ink : glyph.Get(x, y));
        }
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t last = painted.Bytes()[std::size_t(y * rowBytes + rowBytes - 1)];
        // Counts the bits of the last byte that hold pixels. A width of 13 takes two bytes and
        // uses 5 bits of the second, so the mask 0xFF >> 5 = 0x07 covers the padding. A width of
        // 64 uses all 8, and the mask is zero.
        const int used = width - 8 * (rowBytes - 1);
        QCOMPARE(last & (0xFF >> used), 0);
    }
}

// The test class is declared in a source file and not in a header, so the generated meta-object
// code has to be included here, after the class.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
