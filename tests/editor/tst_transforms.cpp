/*
 * Checks the glyph transforms, from the menu shortcuts down to the document call that changes
 * several glyphs at once. The window tests draw one pixel, press a shortcut and compare the views,
 * the history and the undo caption with the expected result. The document tests work on bytes
 * chosen so that wrapping, the advance and the square-glyph rule each leave a visible mark. In
 * both, a transform must be one undo step however many glyphs it touches, and no step when it
 * applies to none.
 */
#include "editorfixture.h"
#include "gridimage.h"

#include <QSignalSpy>

using namespace vesk;

// Lets a predicate travel as a column of the test table, which stores its values by metatype. It
// has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(gridimage::PixelSet)

class TestTransforms : public QObject
{
    Q_OBJECT
private slots:
    void glyphMenuTransformsTheCurrentGlyph_data();
    void glyphMenuTransformsTheCurrentGlyph();
    void rotationNeedsASquareGlyph();
    void codeBoxKeepsItsKeys();
    void severalGlyphsAreOneStep();
    void viewsFollowSeveralGlyphs();
};

void TestTransforms::glyphMenuTransformsTheCurrentGlyph_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<PixelSet>("after");

    // Kept as plain int because the modifiers column is int and QTest insists on the exact type.
    // The test turns the value back into modifier flags.
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    // Pixel (1, 0) of an 8 x 8 glyph, wherever each transform takes it.
    QTest::newRow("invert") << int(Qt::Key_I) << ctrl << "Invert"
                            << PixelSet([](int x, int y) { return x != 1 || y != 0; });
    QTest::newRow("flip horizontally")
        << int(Qt::Key_H) << ctrlShift << "Flip Horizontally" << Only(6, 0);
    QTest::newRow("flip vertically")
        << int(Qt::Key_V) << ctrlShift << "Flip Vertically" << Only(1, 7);
    // In an 8 x 8 glyph a clockwise turn takes (x, y) to (7 - y, x), so (1, 0) goes to (7, 1). The
    // anticlockwise turn takes it to (y, 7 - x), which is (0, 6).
    QTest::newRow("rotate clockwise") << int(Qt::Key_R) << ctrl << "Rotate Clockwise" << Only(7, 1);
    QTest::newRow("rotate anticlockwise")
        << int(Qt::Key_R) << ctrlShift << "Rotate Anticlockwise" << Only(0, 6);
    QTest::newRow("shift up wraps") << int(Qt::Key_Up) << alt << "Shift Up" << Only(1, 7);
    QTest::newRow("shift down") << int(Qt::Key_Down) << alt << "Shift Down" << Only(1, 1);
    QTest::newRow("shift left") << int(Qt::Key_Left) << alt << "Shift Left" << Only(0, 0);
    QTest::newRow("shift right") << int(Qt::Key_Right) << alt << "Shift Right" << Only(2, 0);
}

void TestTransforms::glyphMenuTransformsTheCurrentGlyph()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, name);
    QFETCH(PixelSet, after);

    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier); // New 8 x 8
    // The squares of an 8 x 8 grid are 20 pixels wide, so (30, 10) is the middle of pixel (1, 0),
    // the one the table starts from.
    f.Press(Qt::LeftButton, 30, 10);
    f.Release(Qt::LeftButton, 30, 10);
    // Read after the click, so that only the transform itself is counted.
    const int steps = f.doc.History().count();

    f.Key(key, Qt::KeyboardModifiers(modifiers));
    CompareViews(*f.window, 8, 8, after);
    QCOMPARE(f.doc.History().count(), steps + 1);
    QCOMPARE(f.window->mnuEUndo->text(), "&Undo " + name + "\tCtrl+Z");
    QVERIFY(f.window->Dirty());

    // Undo has to return to the drawn pixel and not to the blank glyph, and redo has to give the
    // transformed picture again.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    CompareViews(*f.window, 8, 8, Only(1, 0));
    f.Key(Qt::Key_Y, Qt::ControlModifier);
    CompareViews(*f.window, 8, 8, after);
}

void TestTransforms::rotationNeedsASquareGlyph()
{
    EditorFixture f;
    QAction *cw = f.window->ActionFor(Command::RotateClockwise);
    QAction *acw = f.window->ActionFor(Command::RotateAnticlockwise);
    QVERIFY(!cw->isEnabled()); // no font yet

    f.Key(Qt::Key_F, Qt::ControlModifier); // New 4 x 8: never square
    QVERIFY(!cw->isEnabled());
    QVERIFY(!acw->isEnabled());
    QVERIFY(f.window->ActionFor(Command::Invert)->isEnabled());
    // The shortcut is pressed although the action is disabled, and neither the history nor the
    // modified state may react.
    f.Key(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.doc.History().count(), 0);
    QVERIFY(!f.window->Dirty());

    f.Key(Qt::Key_E, Qt::ControlModifier); // New 8 x 8
    QVERIFY(cw->isEnabled());
    QVERIFY(acw->isEnabled());
    // Square is judged by the advance and not by the cell: 7 columns by 8 rows cannot turn,
    // although the cell is still 8 x 8.
    f.Key(Qt::Key_BracketLeft, Qt::ControlModifier); // advance 7 of 8
    QVERIFY(!cw->isEnabled());
    f.Key(Qt::Key_BracketRight, Qt::ControlModifier);
    QVERIFY(cw->isEnabled());
    // Another character decides for itself.
    f.Key(Qt::Key_BracketLeft, Qt::ControlModifier);
    // Each character has its own advance. 0x41 still has 8 and may turn, while 0x21 stays at 7 and
    // disables the actions again on return.
    f.window->EditChar(0x41);
    QVERIFY(cw->isEnabled());
    f.window->EditChar(0x21);
    QVERIFY(!cw->isEnabled());
}

void TestTransforms::codeBoxKeepsItsKeys()
{
    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier);
    f.Press(Qt::LeftButton, 30, 10);
    f.Release(Qt::LeftButton, 30, 10);
    const int steps = f.doc.History().count();
    // With the focus in the code box neither shortcut may reach the glyph, and neither may change
    // the text in the box.
    f.window->txtCharEdit->setFocus();
    f.Key(Qt::Key_I, Qt::ControlModifier);
    f.Key(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(f.doc.History().count(), steps);
    QCOMPARE(f.window->txtCharEdit->text(), QString("0x21"));
    CompareViews(*f.window, 8, 8, Only(1, 0));
}

void TestTransforms::severalGlyphsAreOneStep()
{
    Document doc;
    BitmapFont font(8, 8);
    // Ink at (0, 0) only; the remaining seven bytes are zero. The other glyph has its single pixel
    // at (7, 7), to the right of its advance.
    const std::uint8_t a[8] = { 0x80 };
    const std::uint8_t b[8] = { 0, 0, 0, 0, 0, 0, 0, 0x01 };
    font.SetGlyphBytes(0x41, a);
    font.SetGlyphBytes(0x42, b);
    font.SetAdvance(0x42, 4); // shifts wrap inside the advance
    doc.Replace(font, QString());
    // Created after Replace, so the spy counts only what the transform sends.
    QSignalSpy changed(&doc, &Document::GlyphsChanged);

    // Given in descending order on purpose of the check below, which expects the signal to list
    // them ascending.
    const char32_t codes[] = { 0x42, 0x41 };
    QVERIFY(doc.TransformGlyphs(codes, GlyphTransform::ShiftLeft, "Shift Left"));
    QCOMPARE(doc.History().count(), 1);
    // Column 0 wraps to column 7 of the full advance, so 0x80 becomes 0x01.
    QCOMPARE(int(doc.Font().GlyphBytes(0x41)[0]), 0x01);
    // Bit 0x01 lies beyond the advance of 4 and stays.
    QCOMPARE(int(doc.Font().GlyphBytes(0x42)[7]), 0x01);
    // One signal names both, in ascending order.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<GlyphChange>().codes, (std::vector<char32_t>{ 0x41, 0x42 }));

    // One undo reverts both glyphs and returns a single code, the lower of the two, although it
    // was passed second.
    QCOMPARE(doc.Undo(), std::optional<char32_t>(U'\x41'));
    QCOMPARE(int(doc.Font().GlyphBytes(0x41)[0]), 0x80);
    QVERIFY(!doc.IsModified());

    // Rotation applies to the square glyph only; one that suits none is no step at all.
    QVERIFY(doc.TransformGlyphs(codes, GlyphTransform::RotateClockwise, "Rotate Clockwise"));
    // The turn takes (0, 0) to (7, 0). The other glyph is 4 by 8 by its advance and keeps its
    // byte, and the call still reports success because one glyph changed.
    QCOMPARE(int(doc.Font().GlyphBytes(0x41)[0]), 0x01);
    QCOMPARE(int(doc.Font().GlyphBytes(0x42)[7]), 0x01);
    const char32_t narrow[] = { 0x42 };
    const int steps = doc.History().count();
    QVERIFY(!doc.TransformGlyphs(narrow, GlyphTransform::RotateClockwise, "Rotate Clockwise"));
    QCOMPARE(doc.History().count(), steps);
}

void TestTransforms::viewsFollowSeveralGlyphs()
{
    EditorFixture f;
    f.Key(Qt::Key_E, Qt::ControlModifier);
    // Visiting 0x41 and returning gives the picker a second character to draw while 0x21 stays the
    // current one.
    f.window->EditChar(0x41);
    f.window->EditChar(0x21);
    f.Press(Qt::LeftButton, 30, 10);
    f.Release(Qt::LeftButton, 30, 10);
    frmCharPicker *picker = f.window->ExistingPicker();
    QVERIFY(picker);

    const char32_t codes[] = { 0x21, 0x41 };
    QVERIFY(f.doc.TransformGlyphs(codes, GlyphTransform::Invert, "Invert"));
    CompareViews(*f.window, 8, 8, [](int x, int y) { return x != 1 || y != 0; });
    // The picker drew both thumbnails as a full redraw draws them.
    const QImage shown = picker->picSelect->image();
    picker->DrawCharsOnGrid();
    // The selection is set again after the redraw so that both pictures mark the same character.
    picker->SelectCode(0x21);
    QCOMPARE(shown, picker->picSelect->image());
    // Undoes the change and expects another picture. Without this, the comparison above would also
    // pass if the picker had not reacted at all. It comes last because it alters the document.
    QVERIFY(shown != [&] {
        f.doc.Undo();
        return picker->picSelect->image();
    }());
}

QTEST_MAIN(TestTransforms)
#include "tst_transforms.moc"
