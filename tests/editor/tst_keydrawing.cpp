/*
 * Checks drawing from the keyboard: arrow keys move a red cursor ring over the grid, Space and
 * Backspace set and clear the cell under it, and Page Up and Page Down walk through the defined
 * characters. The expected picture is a plain grid, with the ring painted over it by
 * GridWithCursor when the cursor should be visible. The 8 x 8 font is started with Ctrl+E, so the
 * keys go through the window just as a user's would.
 */
#include "editorfixture.h"
#include "gridimage.h"

#include <QLabel>

using namespace vesk;

namespace {

// The 8 x 8 grid with the cursor's red ring around the inside of square (cx, cy): pitch 20, no
// side bands.
QImage GridWithCursor(const PixelSet &isSet, int cx, int cy)
{
    QImage img = ExpectedGrid(8, 8, isSet);
    // Grid lines lie on multiples of 20, so the inside of a square is 19 pixels wide. For cx = 1
    // the ring runs from 21 to 39, clear of the lines at 20 and 40.
    const int left = 20 * cx + 1;
    const int top = 20 * cy + 1;
    for (int i = 0; i < 19; ++i) {
        img.setPixel(left + i, top, ColorRed);
        img.setPixel(left + i, top + 18, ColorRed);
        img.setPixel(left, top + i, ColorRed);
        img.setPixel(left + 18, top + i, ColorRed);
    }
    return img;
}

} // namespace

class TestKeyDrawing : public QObject
{
    Q_OBJECT
private slots:
    void arrowsMoveTheCursorAndKeysDraw();
    void mouseAndFocusHideTheCursor();
    void pageKeysGoThroughDefinedCharacters();
};

void TestKeyDrawing::arrowsMoveTheCursorAndKeysDraw()
{
    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier); // New 8 x 8
    // Only(-1, -1) names a cell outside the grid, so it stands for an empty glyph. No ring is
    // shown until an arrow key is pressed.
    QCOMPARE(f.window->picEdit->image(), ExpectedGrid(8, 8, Only(-1, -1)));

    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Down);
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(-1, -1), 1, 1));
    f.Key(Qt::Key_Space);
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(1, 1), 1, 1));
    QCOMPARE(f.window->picPreview->image(), ExpectedPreview(8, 8, Only(1, 1)));
    QCOMPARE(f.doc.History().count(), 1);
    f.Key(Qt::Key_Backspace);
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(-1, -1), 1, 1));
    QCOMPARE(f.doc.History().count(), 2);

    // Shift+arrow draws the cell left and the cell reached, as one step.
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    const PixelSet line = [](int x, int y) { return y == 1 && (x == 1 || x == 2); };
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(line, 2, 1));
    QCOMPARE(f.doc.History().count(), 3);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back both cells of the Shift+arrow step but leaves the cursor where it was,
    // at (2, 1).
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(-1, -1), 2, 1));

    // The cursor stays inside the glyph.
    for (int i = 0; i < 3; ++i)
        f.Key(Qt::Key_Left);
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(-1, -1), 0, 1));
    QCOMPARE(f.window->lblPos->text(), QString("X: 0   Y: 1"));
}

void TestKeyDrawing::mouseAndFocusHideTheCursor()
{
    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier);
    f.Key(Qt::Key_Right);
    f.Press(Qt::LeftButton, 70, 70);
    f.Release(Qt::LeftButton, 70, 70);
    CompareViews(*f.window, 8, 8, Only(3, 3));

    f.Key(Qt::Key_Up);
    // The point (70, 70) is cell (3, 3), and Up leads from there to (3, 2). The cursor continues
    // from the click, not from the (1, 0) it had reached before.
    QCOMPARE(f.window->picEdit->image(), GridWithCursor(Only(3, 3), 3, 2));
    f.window->txtCharEdit->setFocus();
    QCOMPARE(f.window->picEdit->image(), ExpectedGrid(8, 8, Only(3, 3)));
    // Arrows in the code box are the box's own.
    f.Key(Qt::Key_Left);
    QCOMPARE(f.window->picEdit->image(), ExpectedGrid(8, 8, Only(3, 3)));
}

void TestKeyDrawing::pageKeysGoThroughDefinedCharacters()
{
    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier);
    // The characters are defined out of order on purpose: paging must follow the code order 0x21,
    // 0x41, 0x50. The new font itself defines 0x21.
    f.window->EditChar(0x50);
    f.window->EditChar(0x41);
    f.window->EditChar(0x21);
    f.window->picEdit->setFocus();
    f.Key(Qt::Key_PageDown);
    QCOMPARE(f.window->CurrentChar, U'\x41');
    f.Key(Qt::Key_PageDown);
    QCOMPARE(f.window->CurrentChar, U'\x50');
    f.Key(Qt::Key_PageDown); // the last defined character
    QCOMPARE(f.window->CurrentChar, U'\x50');
    f.Key(Qt::Key_PageUp);
    QCOMPARE(f.window->CurrentChar, U'\x41');
    QCOMPARE(f.window->txtCharEdit->text(), QString("0x41"));
}

QTEST_MAIN(TestKeyDrawing)
#include "tst_keydrawing.moc"
