/*
 * Checks drawing with the mouse on the glyph editor's pixel grid: which cell a point falls in,
 * which bit of the glyph it changes, what is repainted and whether the font counts as modified.
 * Apart from mouseToCell, which calls the geometry function directly, the tests drive a window
 * through an EditorFixture and compare stored bytes, images or labels afterwards. A new font makes
 * character 33 (0x21) current, which is why most byte checks read FontData[33]. Rows are stored
 * from the top down, with the leftmost pixel in the highest bit.
 */
#include "editorfixture.h"
#include "gridgeometry.h"
#include "gridimage.h"

#include <QLabel>

#include <functional>

using namespace vesk;

// QTest runs each slot as a test of its own, once per row of the matching _data slot where there
// is one. A test that needs a window builds a new fixture, so no font or undo history carries over
// to the next.
class TestGlyphEditor : public QObject
{
    Q_OBJECT
private slots:
    void newFontShowsBlankGrid_data();
    void newFontShowsBlankGrid();
    void leftClickSetsPixel_data();
    void leftClickSetsPixel();
    void pixelEditRepaintsOnlyWhatChanged();
    void quickSecondClickPaints();
    void rightDragLeavingTheGrid();
    void clickOnSetPixelOnlyMarksModified();
    void buttonCombinationsPaintNothing();
    void nothingHappensWithoutCharacter();
    void glyphZeroIsDrawnOutsideVkf_data();
    void glyphZeroIsDrawnOutsideVkf();
    void readoutShowsPointedCell();
    void mouseToCell_data();
    void mouseToCell();
    void editCharShowsStoredGlyph();
};

void TestGlyphEditor::newFontShowsBlankGrid_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The first number is the preset index given to NewFont, the other two the glyph size it must
    // produce.
    QTest::newRow("4x8") << 0 << 4 << 8;
    QTest::newRow("8x8") << 1 << 8 << 8;
    QTest::newRow("16x16") << 2 << 16 << 16;
}

void TestGlyphEditor::newFontShowsBlankGrid()
{
    QFETCH(int, preset);
    QFETCH(int, width);
    QFETCH(int, height);
    EditorFixture f;
    f.window->NewFont(preset);
    CompareViews(*f.window, width, height, [](int, int) { return false; });
}

void TestGlyphEditor::leftClickSetsPixel_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("mask");
    // At pitch 10, x 85 is column 8 and y 3 is row 0. A 16-wide row takes two bytes, so the byte
    // is 0 * 2 + 8 / 8 = 1 and the mask 0x80 >> (8 % 8) = 0x80. The last cell gives 15 * 2 + 1 =
    // 31 and 0x80 >> 7 = 0x01.
    QTest::newRow("16x16 at (85,3)") << 2 << QPoint(85, 3) << QPoint(8, 0) << 1 << 0x80;
    QTest::newRow("16x16 last cell") << 2 << QPoint(159, 159) << QPoint(15, 15) << 31 << 0x01;
    QTest::newRow("8x8 first cell") << 1 << QPoint(1, 1) << QPoint(0, 0) << 0 << 0x80;
    QTest::newRow("8x8 on a grid line") << 1 << QPoint(40, 60) << QPoint(2, 3) << 3 << 0x20;
    // A 4-wide glyph covers 80 units at pitch 20, with a band of 40 on either side. A click in a
    // band goes to the nearest column: x 5 to column 0, x 150 to column 3.
    QTest::newRow("4x8 left band") << 0 << QPoint(5, 45) << QPoint(0, 2) << 2 << 0x80;
    QTest::newRow("4x8 first glyph column") << 0 << QPoint(41, 1) << QPoint(0, 0) << 0 << 0x80;
    QTest::newRow("4x8 right band") << 0 << QPoint(150, 145) << QPoint(3, 7) << 7 << 0x10;
}

void TestGlyphEditor::leftClickSetsPixel()
{
    QFETCH(int, preset);
    QFETCH(QPoint, click);
    QFETCH(QPoint, pixel);
    QFETCH(int, byteIndex);
    QFETCH(int, mask);
    EditorFixture f;
    f.window->NewFont(preset);
    f.Press(Qt::LeftButton, click.x(), click.y());
    f.Release(Qt::LeftButton, click.x(), click.y());
    // All 32 bytes are compared, not only the expected one, so that a stray write elsewhere in the
    // glyph fails too.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(int(f.Store().FontData[33][i]), i == byteIndex ? mask : 0);
    QVERIFY(f.window->Dirty());
    const int width = f.Store().FontWidth;
    CompareViews(*f.window, width, f.Store().FontHeight, Only(pixel.x(), pixel.y()));
    QCOMPARE(f.window->lblPos->text(), QString()); // presses do not touch the readout
}

void TestGlyphEditor::pixelEditRepaintsOnlyWhatChanged()
{
    EditorFixture f;
    f.window->NewFont(2);
    f.Press(Qt::LeftButton, 85, 3);
    // Column 8 at pitch 10 starts at 80. The grid line there stays untouched, so the repaint
    // begins at 81 and is 9 wide. In the preview one glyph pixel is one screen pixel.
    QCOMPARE(f.window->picEdit->lastRefresh(), QRect(81, 1, 9, 9));
    QCOMPARE(f.window->picPreview->lastRefresh(), QRect(14, 7, 1, 1));
}

void TestGlyphEditor::quickSecondClickPaints()
{
    EditorFixture f;
    f.window->NewFont(2);
    f.Press(Qt::LeftButton, 5, 5);
    f.Release(Qt::LeftButton, 5, 5);
    // Two quick clicks a few pixels apart arrive as a press and a double-click.
    const QPointF second = EditorFixture::AreaPoint(f.window->picEdit, 5, 12);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, second, f.window->picEdit->mapToGlobal(second),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.window->picEdit, &dbl);
    QCOMPARE(int(f.Store().FontData[33][0]), 0x80);
    // At pitch 10, y 12 is row 1, and row 1 of a 16-wide glyph starts at byte 2.
    QCOMPARE(int(f.Store().FontData[33][2]), 0x80);
}

void TestGlyphEditor::rightDragLeavingTheGrid()
{
    EditorFixture f;
    f.window->NewFont(1);
    // All pixels start black, because the right button clears and a blank glyph would show no
    // change.
    f.Prepare([&](FixtureFont &s) { s.FontData[33].fill(0xFF); });
    f.window->EditChar(33);
    f.doc.MarkSaved();

    f.Press(Qt::RightButton, 159, 159); // pixel (7, 7)
    f.Release(Qt::RightButton, 159, 159);
    QCOMPARE(int(f.Store().FontData[33][7]), 0xFE);

    f.Press(Qt::RightButton, 130, 45); // pixel (6, 2)
    f.Move(Qt::RightButton, 170, 45); // beyond the right edge: (7, 2)
    // The press cleared column 6 (0x02) and the move column 7 (0x01), so 0xFF becomes 0xFC.
    QCOMPARE(int(f.Store().FontData[33][2]), 0xFC);
    f.Prepare([&](FixtureFont &s) {
        s.FontData[33][2] = 0xFF;
    }); // a change behind the editor's back shows a repeat
    f.Move(Qt::RightButton, 220, 45); // same clamped cell: nothing
    QCOMPARE(int(f.Store().FontData[33][2]), 0xFF);
    f.Move(Qt::RightButton, 220, 65); // row 3, still outside
    f.Move(Qt::RightButton, 220, 105); // row 5; row 4 was never reported
    f.Move(Qt::RightButton, 220, -30); // above the grid: row 0
    f.Release(Qt::RightButton, 220, -30);
    // Outside the grid the column stays clamped to 7, so each row reached loses only bit 0x01.
    // Cells skipped between two move events are not filled in, which leaves row 4 at 0xFF.
    QCOMPARE(int(f.Store().FontData[33][3]), 0xFE);
    QCOMPARE(int(f.Store().FontData[33][4]), 0xFF);
    QCOMPARE(int(f.Store().FontData[33][5]), 0xFE);
    QCOMPARE(int(f.Store().FontData[33][0]), 0xFE);
    QVERIFY(f.window->Dirty());
    QCOMPARE(f.window->lblPos->text(), QStringLiteral("X: 7   Y: 0"));
}

void TestGlyphEditor::clickOnSetPixelOnlyMarksModified()
{
    EditorFixture f;
    f.window->NewFont(1);
    f.Press(Qt::LeftButton, 10, 10);
    f.Release(Qt::LeftButton, 10, 10);
    f.doc.MarkSaved();
    // Leaves a known 1 x 1 rectangle as the last refresh. If the next press repainted its cell,
    // lastRefresh would hold that cell's rectangle instead.
    f.window->picEdit->RefreshBox(0, 0, 0, 0);
    f.Press(Qt::LeftButton, 12, 12);
    QVERIFY(f.window->Dirty());
    QCOMPARE(int(f.Store().FontData[33][0]), 0x80);
    QCOMPARE(f.window->picEdit->lastRefresh(), QRect(0, 0, 1, 1)); // nothing redrawn
    // Dragging into another cell that is already black also only marks the font modified.
    f.doc.MarkSaved();
    f.Move(Qt::LeftButton, 30, 12);
    f.Move(Qt::LeftButton, 12, 12);
    // The move to x 30 added column 1: 0x80 | 0x40 = 0xC0.
    QCOMPARE(int(f.Store().FontData[33][0]), 0xC0);
    QVERIFY(f.window->Dirty());
}

void TestGlyphEditor::buttonCombinationsPaintNothing()
{
    EditorFixture f;
    f.window->NewFont(1);
    f.Press(Qt::MiddleButton, 10, 10);
    // Neither this move nor the next may replace the cell recorded by the middle press. If (4, 4)
    // were recorded, the later left move to (10, 10) would count as entering a new cell and would
    // paint it.
    f.Move(Qt::LeftButton | Qt::RightButton, 50, 50);
    f.Move(Qt::MiddleButton, 90, 90);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(int(f.Store().FontData[33][i]), 0);
    QVERIFY(!f.window->Dirty());
    // The middle press recorded its cell: a left drag that stays in it paints nothing.
    f.Move(Qt::LeftButton, 10, 10);
    QCOMPARE(int(f.Store().FontData[33][0]), 0);
    f.Move(Qt::LeftButton, 30, 10);
    QCOMPARE(int(f.Store().FontData[33][0]), 0x40);
}

void TestGlyphEditor::nothingHappensWithoutCharacter()
{
    EditorFixture f;
    const QImage before = f.window->picEdit->image();
    f.Press(Qt::LeftButton, 30, 30);
    f.Move(Qt::LeftButton, 60, 60);
    QCOMPARE(f.window->picEdit->image(), before);
    QCOMPARE(f.window->lblPos->text(), QString());
    QVERIFY(!f.window->Dirty());

    // Character 0 made current later is shown, but the mouse leaves it alone.
    f.window->NewFont(1);
    f.window->EditChar(0);
    f.doc.MarkSaved();
    // The point (30, 30) is cell (1, 1) at pitch 20, so a pixel drawn by mistake would show in
    // byte 1, the one compared below.
    f.Press(Qt::LeftButton, 30, 30);
    f.Move(Qt::LeftButton, 60, 60);
    QCOMPARE(int(f.Store().FontData[0][1]), 0);
    QVERIFY(!f.window->Dirty());
    QCOMPARE(f.window->lblPos->text(), QString());
}

void TestGlyphEditor::glyphZeroIsDrawnOutsideVkf_data()
{
    QTest::addColumn<int>("meaning");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("console font: glyph positions") << int(CodeMeaning::GlyphIndex) << true;
    QTest::newRow("Unicode font") << int(CodeMeaning::Unicode) << true;
    QTest::newRow(".vkf: character 0 is not edited") << int(CodeMeaning::Windows1252) << false;
}

void TestGlyphEditor::glyphZeroIsDrawnOutsideVkf()
{
    QFETCH(int, meaning);
    QFETCH(bool, drawn);
    EditorFixture f;
    // An 8 x 8 font of 256 blank glyphs opens on glyph 0, as a console font does.
    BitmapFont font(8, 8, CodeMeaning(meaning));
    for (char32_t c = 0; c < 256; ++c)
        font.Define(c);
    f.window->AdoptFont(font, QStringLiteral("zero.psf"));
    QCOMPARE(f.window->CurrentChar, char32_t(0));

    // A drag from pixel (1, 1) to (2, 1), then Down and Space: the cursor starts where the
    // mouse last pointed.
    f.Press(Qt::LeftButton, 30, 30);
    f.Move(Qt::LeftButton, 50, 30);
    f.Release(Qt::LeftButton, 50, 30);
    QCOMPARE(f.window->lblPos->text(), drawn ? QStringLiteral("X: 2   Y: 1") : QString());
    f.Key(Qt::Key_Down);
    f.Key(Qt::Key_Space);

    // The drag sets (1, 1) and (2, 1). Down then moves the cursor from (2, 1) to (2, 2), where
    // Space sets the third pixel. When glyph 0 is not edited, no cell may be set.
    const PixelSet expected = [drawn](int x, int y) {
        return drawn && ((y == 1 && (x == 1 || x == 2)) || (x == 2 && y == 2));
    };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            QCOMPARE(f.doc.Font().PixelIsSet(0, x, y), expected(x, y));
    }
    QCOMPARE(f.window->picPreview->image(), ExpectedPreview(8, 8, expected));
    // The whole drag is one undo step and the Space key another.
    QCOMPARE(f.doc.History().count(), drawn ? 2 : 0);
    QCOMPARE(f.window->Dirty(), drawn);
}

void TestGlyphEditor::readoutShowsPointedCell()
{
    EditorFixture f;
    f.window->NewFont(2);
    f.Move(Qt::NoButton, 35, 125);
    QCOMPARE(f.window->lblPos->text(), QStringLiteral("X: 3   Y: 12"));
    // The readout survives a New.
    f.window->NewFont(0);
    // Row 12 does not exist in the new 4 x 8 font, so this shows that the text is kept as it was
    // and not worked out again for the new grid.
    QCOMPARE(f.window->lblPos->text(), QStringLiteral("X: 3   Y: 12"));
}

void TestGlyphEditor::mouseToCell_data()
{
    // The coordinates in the rows are written as 0.0 and not 0, since QTest insists that a value
    // has exactly its column's type.
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("cell");
    // The coordinate is rounded to a whole number first, ties going to the even one, and then
    // divided by the pitch: 19.5 becomes 20 and column 1, while 18.5 becomes 18 and column 0.
    QTest::newRow("8: half rounds to even, up") << 8 << 19.5 << 0.0 << QPoint(1, 0);
    QTest::newRow("8: half rounds to even, down") << 8 << 18.5 << 0.0 << QPoint(0, 0);
    QTest::newRow("8: just below a half") << 8 << 19.49 << 39.5 << QPoint(0, 2);
    QTest::newRow("8: far left and above") << 8 << -500.0 << -0.5 << QPoint(0, 0);
    // Even a coordinate far beyond the range of an int must end in the last cell.
    QTest::newRow("8: far right and below") << 8 << 1e12 << 400.0 << QPoint(7, 7);
    QTest::newRow("4: left band") << 4 << 0.0 << 0.0 << QPoint(0, 0);
    QTest::newRow("4: right band") << 4 << 159.0 << 100.0 << QPoint(3, 5);
    QTest::newRow("4: first glyph column") << 4 << 40.0 << 0.0 << QPoint(0, 0);
    QTest::newRow("4: second glyph column") << 4 << 60.0 << 0.0 << QPoint(1, 0);
    QTest::newRow("4: rows stop at 7") << 4 << 80.0 << 170.0 << QPoint(2, 7);
    QTest::newRow("16: pitch 10") << 16 << 85.0 << 3.0 << QPoint(8, 0);
    // Both ties round to 10, one upwards and one downwards, and 10 / 10 is 1.
    QTest::newRow("16: half to even") << 16 << 9.5 << 10.5 << QPoint(1, 1);
}

void TestGlyphEditor::mouseToCell()
{
    QFETCH(int, width);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPoint, cell);
    const int height = width == 16 ? 16 : 8;
    const auto c = MouseToCell(GridLayoutOf(width, height), width, x, y);
    QVERIFY(c.has_value());
    QCOMPARE(QPoint(c->x, c->y), cell);
    // Before the first font there is no grid to point at.
    QVERIFY(!MouseToCell(GridLayoutOf(0, 0), 0, x, y).has_value());
}

void TestGlyphEditor::editCharShowsStoredGlyph()
{
    EditorFixture f;
    f.window->NewFont(0);
    // The low nibble of a 4-wide row shows nothing.
    f.Prepare([&](FixtureFont &s) {
        // Only the high four bits of a byte are pixels here: 0x9F draws the same X..X as 0x90, and
        // 0x0F draws an empty row.
        s.FontData[0x41] = { 0x60, 0x90, 0x9F, 0xF0, 0x90, 0x90, 0x00, 0x0F };
    });
    f.window->EditChar(0x41);
    QCOMPARE(f.window->CurrentChar, char32_t(0x41));
    // After EditChar the character counts as defined, yet the font is not marked modified.
    QVERIFY(f.Store().CharDefined[0x41]);
    QVERIFY(!f.window->Dirty());
    const char *rows[] = { ".XX.", "X..X", "X..X", "XXXX", "X..X", "X..X", "....", "...." };
    CompareViews(*f.window, 4, 8, [&](int x, int y) { return rows[y][x] == 'X'; });
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestGlyphEditor)
#include "tst_glypheditor.moc"
