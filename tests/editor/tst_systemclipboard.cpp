/*
 * Exercises Copy and Paste against the system clipboard: tests put text or images there as another
 * program would, send keys to an editor and compare the grid, the menu and what the clipboard
 * holds. Paste has two possible sources, the editor's last copy and another program's offer, and
 * the newer one wins. Text that is no glyph still counts as newer, so Paste then does nothing
 * instead of falling back on the editor's copy. All tests share the one clipboard, so it is
 * emptied around each of them.
 */
#include "editorfixture.h"
#include "gridimage.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>

using namespace vesk;

// Lets a PixelSet be a column of test data. The macro has to stand outside any namespace and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(gridimage::PixelSet)

namespace {

// Fetched on each call, since the clipboard can be used only once the application object exists.
QClipboard &Clipboard() { return *QGuiApplication::clipboard(); }

// What another program puts on the clipboard.
void OfferText(const QString &text)
{
    // The clipboard takes ownership of the object in setMimeData, here and in OfferImage, so it
    // must not be deleted.
    auto *mime = new QMimeData;
    mime->setText(text);
    Clipboard().setMimeData(mime);
}

void OfferImage(const QImage &image)
{
    auto *mime = new QMimeData;
    mime->setImageData(image);
    Clipboard().setMimeData(mime);
}

// Black where x equals y on white. Cut down or padded from the top left corner it is still a
// diagonal, which keeps the expected pixels simple for any side.
QImage Diagonal(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white ground has to be painted first.
    image.fill(Qt::white);
    for (int i = 0; i < side; ++i)
        image.setPixel(i, i, qRgb(0, 0, 0));
    return image;
}

// A new 8 x 8 font with pixel (1, 0) of character 0x21 drawn.
void NewWithOnePixel(EditorFixture &f)
{
    f.Key(Qt::Key_E, Qt::ControlModifier);
    f.Press(Qt::LeftButton, 30, 10);
    f.Release(Qt::LeftButton, 30, 10);
}

} // namespace

class TestSystemClipboard : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each row of data too, so no row sees what the one
    // before it offered.
    void init() { Clipboard().clear(); }
    void cleanup() { Clipboard().clear(); }
    void copyOffersImageAndTextArt();
    void pasteTakesWhatAnotherProgramOffered_data();
    void pasteTakesWhatAnotherProgramOffered();
    void pasteIsEnabledByEitherClipboard();
    void ownCopyWinsWhenItIsNewer();
    void copyOffersTheGlyphsWidth_data();
    void copyOffersTheGlyphsWidth();
    void otherTextThatIsNoGlyphPastesNothing_data();
    void otherTextThatIsNoGlyphPastesNothing();
};

void TestSystemClipboard::copyOffersImageAndTextArt()
{
    EditorFixture f;
    NewWithOnePixel(f);
    f.Key(Qt::Key_C, Qt::ControlModifier);

    // A dot is paper and # is ink, and each row ends in a newline, the last one included.
    const QString art = ".#......\n" + QString("........\n").repeated(7);
    QCOMPARE(Clipboard().text(), art);
    const QMimeData *mime = Clipboard().mimeData();
    QVERIFY(mime);
    // The glyph is offered both as PNG bytes and as image data; both are decoded and must show the
    // same pixels.
    const QImage png = QImage::fromData(mime->data("image/png"), "PNG");
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    for (const QImage &i : { png, image }) {
        QCOMPARE(i.size(), QSize(8, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(i.pixel(x, y), x == 1 && y == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    // The editor's own offer is no other program's: Paste takes the editor's copy as it stands.
    f.window->EditChar(0x41);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    CompareViews(*f.window, 8, 8, Only(1, 0));

    // The text art, coming back from elsewhere, makes the same glyph.
    f.Key(Qt::Key_Delete);
    // The same text as before, but now it is another program's offer, so the glyph has to be read
    // from the characters. The glyph was deleted first, so pixels left from the earlier paste
    // cannot pass for the result.
    OfferText(art);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    CompareViews(*f.window, 8, 8, Only(1, 0));
}

void TestSystemClipboard::pasteTakesWhatAnotherProgramOffered_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<PixelSet>("after");

    const PixelSet diagonal = [](int x, int y) { return x == y; };
    // X and @ are ink just like #. The rows are 3, 3 and 1 characters long, and the cells they do
    // not reach stay blank, leaving ink at (2, 0) and (0, 2).
    QTest::newRow("text art, short and narrow")
        << "..X\n...\n@" << QImage()
        << PixelSet([](int x, int y) { return (x == 2 && y == 0) || (x == 0 && y == 2); });
    // Twelve rows of ten characters, of which the top left 8 x 8 are used: even rows have ink at x
    // = 0 and odd rows at x = 1, hence x == y % 2.
    QTest::newRow("text art, cropped")
        << QString("#.........\n.#........\n").repeated(6) << QImage()
        << PixelSet([](int x, int y) { return x == y % 2; });
    QTest::newRow("image of the cell size") << QString() << Diagonal(8) << diagonal;
    QTest::newRow("image too big, cropped") << QString() << Diagonal(30) << diagonal;
    // Small images are not stretched: the three pixels keep their places and the rest of the cell
    // is blank.
    QTest::newRow("image too small, padded")
        << QString() << Diagonal(3) << PixelSet([](int x, int y) { return x == y && x < 3; });
}

void TestSystemClipboard::pasteTakesWhatAnotherProgramOffered()
{
    QFETCH(QString, text);
    QFETCH(QImage, image);
    QFETCH(PixelSet, after);

    EditorFixture f;
    NewWithOnePixel(f);
    // The editor's copy is made first, so the offer that follows has to win over it.
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.window->EditChar(0x41);
    if (image.isNull())
        OfferText(text);
    else
        OfferImage(image);
    QVERIFY(f.window->mnuEPaste->isEnabled());
    const int steps = f.doc.History().count();
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.window->CurrentChar, U'\x41');
    CompareViews(*f.window, 8, 8, after);
    // However many pixels change, a paste is a single undo step.
    QCOMPARE(f.doc.History().count(), steps + 1);
    QCOMPARE(f.window->mnuEUndo->text(), QString("&Undo Paste\tCtrl+Z"));
}

void TestSystemClipboard::pasteIsEnabledByEitherClipboard()
{
    EditorFixture f;
    OfferText("#");
    QVERIFY(!f.window->mnuEPaste->isEnabled()); // no font to paste into
    f.Key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(f.window->mnuEPaste->isEnabled());
    // Prose disables Paste here because the editor has no copy yet; with one, as in
    // otherTextThatIsNoGlyphPastesNothing, the item stays enabled.
    OfferText("just words");
    QVERIFY(!f.window->mnuEPaste->isEnabled());
    // An offer that holds a null image counts as no image.
    OfferImage(QImage());
    QVERIFY(!f.window->mnuEPaste->isEnabled());
    OfferImage(Diagonal(2));
    QVERIFY(f.window->mnuEPaste->isEnabled());
    Clipboard().clear();
    QVERIFY(!f.window->mnuEPaste->isEnabled());
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(f.window->mnuEPaste->isEnabled());
    // A new font forgets the editor's copy, also where it still stands on the clipboard.
    f.Key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(!f.window->mnuEPaste->isEnabled());
}

void TestSystemClipboard::ownCopyWinsWhenItIsNewer()
{
    EditorFixture f;
    NewWithOnePixel(f);
    // Offered before Ctrl+C, the reverse of pasteTakesWhatAnotherProgramOffered. If the older
    // image won, the grid would show a diagonal.
    OfferImage(Diagonal(8));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.window->EditChar(0x41);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    CompareViews(*f.window, 8, 8, Only(1, 0));
}

void TestSystemClipboard::copyOffersTheGlyphsWidth_data()
{
    QTest::addColumn<int>("advance");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("the whole cell") << 8 << ".#......";
    QTest::newRow("narrower than the cell") << 3 << ".#.";
    // The drawn pixel is at x = 1, outside a width of one column, so the copy holds paper only.
    QTest::newRow("one column") << 1 << ".";
}

void TestSystemClipboard::copyOffersTheGlyphsWidth()
{
    QFETCH(int, advance);
    QFETCH(QString, firstRow);
    EditorFixture f;
    NewWithOnePixel(f);
    // Set on the character that was drawn, and before Copy, which cuts the glyph to this width.
    f.doc.SetAdvance(0x21, advance);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(
        Clipboard().text(), firstRow + "\n" + (QString(".").repeated(advance) + "\n").repeated(7));
    const QMimeData *mime = Clipboard().mimeData();
    QVERIFY(mime);
    const QImage png = QImage::fromData(mime->data("image/png"), "PNG");
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    for (const QImage &i : { png, image }) {
        QCOMPARE(i.size(), QSize(advance, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < advance; ++x)
                QCOMPARE(i.pixel(x, y), x == 1 && y == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
}

void TestSystemClipboard::otherTextThatIsNoGlyphPastesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("prose") << "Hello, world";
    // The other characters would make a glyph; the tab alone rules the text out.
    QTest::newRow("a tab") << "#.\t#.\n";
    QTest::newRow("no ink and no paper dot") << "   \n   ";
}

void TestSystemClipboard::otherTextThatIsNoGlyphPastesNothing()
{
    QFETCH(QString, text);
    EditorFixture f;
    NewWithOnePixel(f);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.window->EditChar(0x41);
    OfferText(text);
    // Enabled because the editor has a copy of its own, though Paste will not use it while newer
    // text is on the clipboard.
    QVERIFY(f.window->mnuEPaste->isEnabled());
    const int steps = f.doc.History().count();
    f.Key(Qt::Key_V, Qt::ControlModifier);
    // Neither the text nor the editor's older copy: the glyph stays blank, and the user is told.
    CompareViews(*f.window, 8, 8, [](int, int) { return false; });
    QCOMPARE(f.doc.History().count(), steps);
    QVERIFY(f.window->lblMessage->isVisible());
    QCOMPARE(f.window->lblMessage->text(),
        QStringLiteral("The clipboard holds text that is not a glyph"));
    // The message takes the place of the position readout, so only one of them is visible at a
    // time.
    QVERIFY(!f.window->lblPos->isVisible());
    // The pointer on the grid brings the readouts back.
    f.Move(Qt::NoButton, 30, 10);
    QVERIFY(!f.window->lblMessage->isVisible());
    QVERIFY(f.window->lblPos->isVisible());
    QCOMPARE(f.window->lblPos->text(), QStringLiteral("X: 1   Y: 0"));
}

QTEST_MAIN(TestSystemClipboard)
#include "tst_systemclipboard.moc"
