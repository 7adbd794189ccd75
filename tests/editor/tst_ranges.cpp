#include "charpicker.h"
#include "editorfixture.h"
#include "gridimage.h"

#include <QClipboard>
#include <QMimeData>

#include <array>

using namespace vesk;

Q_DECLARE_METATYPE(gridimage::PixelSet)

namespace {

using Bytes = std::array<std::uint8_t, 8>;

// An 8 x 8 glyph from its pixels, leftmost pixel in the high bit.
Bytes BytesOf(const PixelSet &isSet)
{
    Bytes bytes{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (isSet(x, y))
                bytes[std::size_t(y)] |= std::uint8_t(0x80 >> x);
    return bytes;
}

Bytes GlyphOf(const Document &doc, char32_t code)
{
    Bytes bytes{};
    const auto glyph = doc.Font().GlyphBytes(code);
    std::copy_n(glyph.begin(), std::min(glyph.size(), bytes.size()), bytes.begin());
    return bytes;
}

// An 8 x 8 font: pixel (1, 0) in 0x41, 0x42 and 0x44, 0x43 undefined, 0x41 current. The
// picker holds the range 0x41 to 0x44, made with Shift+Right there.
struct RangeEditor : EditorFixture
{
    frmCharPicker *picker = nullptr;

    explicit RangeEditor(const std::array<int, 3> &advances = { 8, 8, 8 })
    {
        BitmapFont font(8, 8);
        const std::array<char32_t, 3> codes{ 0x41, 0x42, 0x44 };
        for (std::size_t i = 0; i < codes.size(); ++i) {
            font.SetGlyphBytes(codes[i], BytesOf(Only(1, 0)));
            font.Define(codes[i]);
            font.SetAdvance(codes[i], advances[i]);
        }
        window->AdoptFont(font, QString());
        picker = window->ExistingPicker();
        QVERIFY(picker);
        for (int i = 0; i < 3; ++i)
            PickerKey(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(window->Selection(), (CodeRange{ 0x41, 0x44 }));
    }

    // A key pressed while the picker has the focus.
    void PickerKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(picker->picSelect, Qt::Key(key), mods);
    }
};

} // namespace

class TestRanges : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QGuiApplication::clipboard()->clear(); }
    void transformOfARangeIsOneStep_data();
    void transformOfARangeIsOneStep();
    void rotationsTakeTheSquareGlyphs();
    void clearAndCutOfARange_data();
    void clearAndCutOfARange();
    void copyOffersTheRangeAsARow();
    void pasteWritesTheRangeFromTheCurrentCharacter();
    void pickerKeysRunTheMainWindowsCommands();
};

void TestRanges::transformOfARangeIsOneStep_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<PixelSet>("after");

    QTest::newRow("invert") << int(Qt::Key_I) << int(Qt::ControlModifier) << "Invert"
                            << PixelSet([](int x, int y) { return x != 1 || y != 0; });
    QTest::newRow("flip horizontally")
        << int(Qt::Key_H) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Flip Horizontally"
        << Only(6, 0);
    QTest::newRow("rotate clockwise")
        << int(Qt::Key_R) << int(Qt::ControlModifier) << "Rotate Clockwise" << Only(7, 1);
    QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::AltModifier) << "Shift Up"
                              << Only(1, 7);
}

void TestRanges::transformOfARangeIsOneStep()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, name);
    QFETCH(PixelSet, after);
    RangeEditor f;
    const BitmapFont before = f.doc.Font();

    f.PickerKey(key, Qt::KeyboardModifiers(modifiers));
    for (const char32_t code : { 0x41, 0x42, 0x44 })
        QCOMPARE(GlyphOf(f.doc, code), BytesOf(after));
    // An undefined character in the range is left out of the font.
    QVERIFY(!f.doc.Font().HasGlyph(0x43));
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.window->mnuEUndo->text(), "&Undo " + name + "\tCtrl+Z");
    CompareViews(*f.window, 8, 8, after);

    f.PickerKey(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.doc.Font() == before);
    QVERIFY(!f.window->Dirty());
    CompareViews(*f.window, 8, 8, Only(1, 0));
    // Undo showed a character of the range: the range stays for the next command.
    QCOMPARE(f.window->Selection(), (CodeRange{ 0x41, 0x44 }));
    f.PickerKey(Qt::Key_Y, Qt::ControlModifier);
    for (const char32_t code : { 0x41, 0x42, 0x44 })
        QCOMPARE(GlyphOf(f.doc, code), BytesOf(after));
}

void TestRanges::rotationsTakeTheSquareGlyphs()
{
    // 0x41 and 0x42 are 7 pixels wide, 0x44 is square.
    RangeEditor f({ 7, 7, 8 });
    QAction *rotate = f.window->ActionFor(Command::RotateClockwise);
    QVERIFY(rotate->isEnabled());
    f.PickerKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(GlyphOf(f.doc, 0x41), BytesOf(Only(1, 0)));
    QCOMPARE(GlyphOf(f.doc, 0x42), BytesOf(Only(1, 0)));
    QCOMPARE(GlyphOf(f.doc, 0x44), BytesOf(Only(7, 1)));
    QCOMPARE(f.doc.History().count(), 1);

    // Without the square glyph the range has nothing to rotate, and the items say so.
    f.PickerKey(Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(!rotate->isEnabled());
    QVERIFY(!f.window->ActionFor(Command::RotateAnticlockwise)->isEnabled());
    f.PickerKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.doc.History().count(), 1);
    f.PickerKey(Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(rotate->isEnabled());
}

void TestRanges::clearAndCutOfARange_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("name");
    QTest::newRow("clear") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "Clear";
    QTest::newRow("cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << "Cut";
}

void TestRanges::clearAndCutOfARange()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, name);
    RangeEditor f;
    const BitmapFont before = f.doc.Font();
    const QImage picture = f.picker->picSelect->image();

    f.PickerKey(key, Qt::KeyboardModifiers(modifiers));
    for (const char32_t code : { 0x41, 0x42, 0x44 }) {
        QVERIFY(f.doc.Font().GlyphIsBlank(code));
        QVERIFY(f.doc.Font().IsDefined(code));
    }
    QVERIFY(!f.doc.Font().HasGlyph(0x43));
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.window->mnuEUndo->text(), "&Undo " + name + "\tCtrl+Z");
    CompareViews(*f.window, 8, 8, [](int, int) { return false; });
    QCOMPARE(f.window->mnuEPaste->isEnabled(), name == "Cut");

    f.PickerKey(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.doc.Font() == before);
    QCOMPARE(f.picker->picSelect->image(), picture);
}

void TestRanges::copyOffersTheRangeAsARow()
{
    RangeEditor f;
    f.PickerKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.doc.History().count(), 0);

    // Every code of the range keeps its place; the undefined one is blank.
    std::vector<std::uint8_t> clip(32, 0);
    for (const int i : { 0, 1, 3 })
        clip[std::size_t(8 * i)] = 0x40;
    QCOMPARE(f.window->clipData(), clip);

    const QString art = ".#.......#...............#......\n"
        + QString(32, QLatin1Char('.')).append(QLatin1Char('\n')).repeated(7);
    QCOMPARE(QGuiApplication::clipboard()->text(), art);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    const QImage png = QImage::fromData(mime->data("image/png"), "PNG");
    QCOMPARE(png.size(), QSize(32, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(png.pixel(x, y) == qRgb(0, 0, 0), y == 0 && x % 8 == 1 && x / 8 != 2);
}

void TestRanges::pasteWritesTheRangeFromTheCurrentCharacter()
{
    RangeEditor f;
    f.PickerKey(Qt::Key_C, Qt::ControlModifier);
    f.window->EditChar(0x60);
    QCOMPARE(f.window->Selection(), (CodeRange{ 0x60, 0x60 }));
    const BitmapFont before = f.doc.Font();
    const QImage picture = f.picker->picSelect->image();

    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.window->mnuEUndo->text(), QString("&Undo Paste\tCtrl+Z"));
    for (const char32_t code : { 0x60, 0x61, 0x63 }) {
        QCOMPARE(GlyphOf(f.doc, code), BytesOf(Only(1, 0)));
        QVERIFY(f.doc.Font().IsDefined(code));
    }
    // The gap of the copied range stays as it was.
    QVERIFY(!f.doc.Font().HasGlyph(0x62));
    CompareViews(*f.window, 8, 8, Only(1, 0));
    // The new characters' cells show their glyphs as a full redraw does.
    const QImage pasted = f.picker->picSelect->image();
    f.picker->DrawCharsOnGrid();
    f.picker->SelectCode(0x60);
    QCOMPARE(pasted, f.picker->picSelect->image());

    // Undo takes the characters it defined out of the font again, crosses and all.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.doc.Font() == before);
    QCOMPARE(f.picker->picSelect->image(), picture);
    f.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.picker->picSelect->image(), pasted);

    // Near the last code the paste stops there.
    f.window->EditChar(0xFE);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(GlyphOf(f.doc, 0xFE), BytesOf(Only(1, 0)));
    QCOMPARE(GlyphOf(f.doc, 0xFF), BytesOf(Only(1, 0)));
    QCOMPARE(f.doc.Font().LastCode(), std::optional<char32_t>(0xFF));
}

void TestRanges::pickerKeysRunTheMainWindowsCommands()
{
    RangeEditor f;
    // The code box keeps the keys typed into it, but not those pressed in the picker.
    f.window->txtCharEdit->setFocus();
    f.PickerKey(Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.window->txtCharEdit->text(), QString("0x41"));
    f.PickerKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.doc.History().index(), 0);

    // Disabled commands stay disabled: nothing was copied yet.
    f.PickerKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.doc.History().index(), 0);
    // Keys of the grid's keyboard drawing are no shortcuts: pressed in the picker they draw
    // nothing.
    f.PickerKey(Qt::Key_Space);
    f.PickerKey(Qt::Key_Backspace);
    QCOMPARE(f.doc.History().index(), 0);
    QCOMPARE(GlyphOf(f.doc, 0x41), BytesOf(Only(1, 0)));

    // A plain arrow ends the range; Ctrl+A is the picker's, and selects again.
    f.PickerKey(Qt::Key_Left);
    QCOMPARE(f.window->Selection(), (CodeRange{ 0x41, 0x41 }));
    f.PickerKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.window->Selection(), (CodeRange{ 0x41, 0x44 }));
    QCOMPARE(int(f.window->CurrentChar), 0x41);
}

QTEST_MAIN(TestRanges)
#include "tst_ranges.moc"
