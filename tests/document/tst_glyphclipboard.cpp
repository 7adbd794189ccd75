/*
 * Checks how glyph bytes leave as text art or as an image, and how either comes back as the bytes
 * of one glyph. TextArtOf and ImageOf set a range of glyphs side by side, while GlyphFromTextArt
 * and GlyphFromImage fill a target cell from the top left, cropping what is too big and padding
 * what is too small with paper. The target's bytes go in as well, because the unused low bits of a
 * row are taken from them. The tables write glyphs as art, where '|' sets the padding bits apart
 * from the visible ones and '-' stands for a blank row.
 */
#include "glyphclipboard.h"

#include "../font/artbytes.h"

#include <QBuffer>
#include <QtTest>

using namespace vesk;
using namespace testart;

namespace {

// Glyphs one after the other, as a range is copied.
Bytes Joined(std::initializer_list<Bytes> glyphs)
{
    // Glyph bytes have no header or separator, so a range is plain concatenation, and the cell
    // size alone tells where a glyph ends.
    Bytes out;
    for (const Bytes &g : glyphs)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

// Test art's pixels as an image, one character a pixel: '#' black, anything else white.
QImage ImageFromRows(const QStringList &rows, QImage::Format format = QImage::Format_RGB32)
{
    // The first row sets the width, so the other rows must be at least as long. An empty list
    // gives a null image.
    QImage image(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Drawn as RGB32 and converted last, because setPixel takes a colour table index and not a
    // colour on an indexed format such as Format_Mono.
    return image.convertToFormat(format);
}

} // namespace

// The first tests go outward, the next ones inward, and the last chains both directions. They
// share no state; a slot with _data fills the table for the test of the same name.
class TestGlyphClipboard : public QObject
{
    Q_OBJECT
private slots:
    void textArtOf_data();
    void textArtOf();
    void imageOfHasOnePixelAPixel();
    void glyphFromTextArt_data();
    void glyphFromTextArt();
    void glyphFromImage_data();
    void glyphFromImage();
    void roundTrips_data();
    void roundTrips();
};

void TestGlyphClipboard::textArtOf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("glyphs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<int>>("shown"); // the glyphs' advance widths; none: the cell

    // The four bits after '|' are ink in some rows, and none of them may reach the text, which is
    // 4 characters wide.
    QTest::newRow("4x8 hides the low nibble")
        << 4 << 8 << QStringList{ "#..#|#### .##.|#... - - - - - ####|.#.#" }
        << "#..#\n.##.\n....\n....\n....\n....\n....\n####\n"
        << QList<int>{};
    // The ink of the first row sits at x 7 and x 8, the last bit of one byte and the first of the
    // next.
    QTest::newRow("16x16 crosses the byte")
        << 16 << 16
        << QStringList{ ".......##....... - - - - - - - - - - - - - - #..............#" }
        << ".......##.......\n" + QString("................\n").repeated(14) + "#..............#\n"
        << QList<int>{};
    // Ten columns: the first rows "#...." and ".#..." join to "#.....#...", with no gap between
    // the glyphs.
    QTest::newRow("a range of 5x7 glyphs side by side")
        << 5 << 7 << QStringList{ "#....|### - - - - - ....#", ".#...|### - - - - - ...#." }
        << "#.....#...\n" + QString("..........\n").repeated(5) + "....#...#.\n"
        << QList<int>{};
    // The cell has ink at x 11 and x 15 too, beyond the advance of 6, and it is cut off with the
    // rest of the cell.
    QTest::newRow("a glyph narrower than its cell shows its advance")
        << 16 << 2 << QStringList{ "#....#.....#...# ######.........#" } << "#....#\n######\n"
        << QList<int>{ 6 };
    // Advances 3 and 4 make seven columns: "#.." and ".#.." join to "#...#..". In the last row the
    // first glyph's ink at x 4 is cut off, and only the second glyph's remains, at 3 + 3 = 6.
    QTest::newRow("a range, each glyph as wide as it advances")
        << 5 << 7 << QStringList{ "#....|### - - - - - ....#", ".#...|### - - - - - ...#." }
        << "#...#..\n" + QString(".......\n").repeated(5) + "......#\n"
        << QList<int>{ 3, 4 };
    QTest::newRow("the whole cell at full advance")
        << 5 << 7 << QStringList{ "#....|### - - - - - ....#" }
        << "#....\n" + QString(".....\n").repeated(5) + "....#\n"
        << QList<int>{ 5 };
}

// One table serves both outputs: the expected text is compared as it stands, then read as the
// pixels that the image must have.
void TestGlyphClipboard::textArtOf()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, glyphs);
    QFETCH(QString, expected);
    QFETCH(QList<int>, shown);

    Bytes bytes;
    for (const QString &g : glyphs) {
        const Bytes one = FromArt(g, width, height);
        QVERIFY(!one.empty());
        bytes = Joined({ bytes, one });
    }
    // Stays empty when the row lists no advances, and each glyph then shows its whole cell.
    const std::vector<int> widths(shown.begin(), shown.end());
    QCOMPARE(TextArtOf(bytes, width, height, widths), expected);
    // The image shows the same pixels.
    const QImage image = ImageOf(bytes, width, height, widths);
    // The text ends with a line break, and skipping empty parts keeps that from counting as one
    // more row.
    const QStringList rows = expected.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(image.size(), QSize(int(rows.first().size()), height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), rows[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
}

// One image pixel for one glyph pixel, with no scaling and no border, and a null image when there
// is nothing to draw.
void TestGlyphClipboard::imageOfHasOnePixelAPixel()
{
    // Two 4 x 8 glyphs whose invisible low nibbles are all ink.
    const Bytes a = FromArt("#..#|#### .##.|#### - - - - - ####|####", 4, 8);
    const Bytes b = FromArt("....|#### ...#|#### - - - - - #...|####", 4, 8);
    const QImage image = ImageOf(Joined({ a, b }), 4, 8);
    QCOMPARE(image.size(), QSize(8, 8));
    const QStringList expected = { "#..#....", ".##....#", "........", "........", "........",
        "........", "........", "#####..." };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(
                image.pixel(x, y), expected[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));

    QVERIFY(ImageOf({}, 4, 8).isNull());
    // A 4 x 8 glyph takes 8 bytes, one a row, so 7 bytes hold no whole glyph.
    QVERIFY(ImageOf(Bytes(7, 0xFF), 4, 8).isNull()); // less than one glyph
    QVERIFY(ImageOf(a, 0, 8).isNull());
}

void TestGlyphClipboard::glyphFromTextArt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    // The glyph being pasted over. Its padding bits have to come back unchanged, while its visible
    // pixels are replaced and not merged.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected"); // empty: refused

    // Full of ink, with padding that is neither all set nor all clear, so both leftover ink and
    // touched padding would show.
    const QString full4 = "####|.#.# ####|.#.# ####|.#.# ####|.#.# ####|.#.# ####|.#.# ####|.#.# "
                          "####|.#.#";
    // '#', 'X', '@' and '*' all count as ink. In the first row "#..X" over the old padding gives
    // "#..#|.#.#".
    QTest::newRow("exact fit, every ink character, padding kept")
        << 4 << 8 << "#..X\n.@*.\n....\n....\n....\n....\n....\n#..#\n"
        << full4
        << "#..#|.#.# .##.|.#.# ....|.#.# ....|.#.# ....|.#.# ....|.#.# ....|.#.# "
           "#..#|.#.#";
    QTest::newRow("short and narrow art is padded with paper")
        << 4 << 8 << "##\n#" << full4
        << "##..|.#.# #...|.#.# ....|.#.# ....|.#.# ....|.#.# ....|.#.# ....|.#.# "
           "....|.#.#";
    // The art is 9 x 8 and the cell 5 x 7, so the diagonal leaves the cell after the fifth row,
    // and the full last row falls below it.
    QTest::newRow("big art is cropped from the top left")
        << 5 << 7
        << "#.......#\n.#.......\n..#......\n...#.....\n....#....\n.....#...\n"
           "......#..\n#########\n"
        << "- - - - - - -"
        << "#.... .#... ..#.. ...#. ....# ..... .....";
    // CR LF has to count as one break. Taken as two, it would put a blank row between the first
    // and the second.
    QTest::newRow("CR LF and CR line breaks, spaces as paper")
        << 8 << 8 << "#      #\r\n ###### \r  #  #  \r\n"
        << "- - - - - - - -"
        << "#......# .######. ..#..#.. - - - - -";
    QTest::newRow("an empty line is a row of paper") << 8 << 8 << "########\n\n########"
                                                     << "- - - - - - - -"
                                                     << "######## ........ ######## - - - - -";
    // Text without any ink is still art when it has dots, unlike the text of spaces refused below.
    QTest::newRow("all paper clears the glyph")
        << 8 << 8 << "........\n........\n"
        << "######## ######## ######## ######## ######## ######## ######## ########"
        << "- - - - - - - -";
    QTest::newRow("16x16 from one line") << 16 << 16 << "*..............*"
                                         << "- - - - - - - - - - - - - - - -"
                                         << "#..............# - - - - - - - - - - - - - - -";

    // The refused rows need a target that fits the cell, so that the text alone is the reason for
    // the refusal.
    const QString blank = "- - - - - - - -";
    QTest::newRow("refused: empty") << 8 << 8 << "" << blank << QString();
    QTest::newRow("refused: only line breaks") << 8 << 8 << "\n\n\r\n" << blank << QString();
    QTest::newRow("refused: only spaces") << 8 << 8 << "   \n  " << blank << QString();
    QTest::newRow("refused: prose") << 8 << 8 << "Hello, world" << blank << QString();
    // The X alone would be ink. The other letters are neither ink nor paper, and they rule the
    // whole text out.
    QTest::newRow("refused: prose with an X") << 8 << 8 << "Xmas" << blank << QString();
    QTest::newRow("refused: a tab") << 8 << 8 << "#.#\t#.#" << blank << QString();
    QTest::newRow("refused: a control character") << 8 << 8 << "#.#\x01" << blank << QString();
    // The length is passed because a plain literal would end at the NUL and leave only "#.", which
    // would not test it.
    QTest::newRow("refused: a NUL")
        << 8 << 8 << QString::fromLatin1("#.\0#", 4) << blank << QString();
    QTest::newRow("refused: no ink and no dots") << 8 << 8 << "aaaa\naaaa" << blank << QString();
    // Dots in one line and dashes in the next: the text has to keep to one character for paper.
    QTest::newRow("refused: paper of two kinds") << 8 << 8 << "#.#.\n#-#-" << blank << QString();
    // A character beyond the BMP arrives in a QString as two code units, neither of which is ink
    // or paper.
    QTest::newRow("refused: outside the BMP")
        << 8 << 8 << QString::fromUtf8("#.\xF0\x9F\x98\x80") << blank << QString();
}

// Pastes the text over the given glyph and compares all of its bits, the padding included, with
// the expected art.
void TestGlyphClipboard::glyphFromTextArt()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, expected);

    const Bytes in = FromArt(before, width, height);
    QVERIFY(!in.empty());
    const auto out = GlyphFromTextArt(text, in, width, height);
    // IsTextArt has to agree with the conversion on each row, so that text it accepts is text that
    // can be pasted.
    QCOMPARE(IsTextArt(text), !expected.isEmpty());
    if (expected.isEmpty()) {
        QVERIFY(!out);
        return;
    }
    QVERIFY(out);
    const Bytes want = FromArt(expected, width, height);
    QVERIFY(!want.empty());
    QCOMPARE(ToArt(*out, width, height), ToArt(want, width, height));
    // A glyph of another cell is no target.
    QVERIFY(!GlyphFromTextArt(text, Bytes(in.size() + 1), width, height));
}

void TestGlyphClipboard::glyphFromImage_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected"); // empty: refused

    const QStringList diagonal8 = { "#.......", ".#......", "..#.....", "...#....", "....#...",
        ".....#..", "......#.", ".......#" };
    const QString diagonalArt = "#....... .#...... ..#..... ...#.... ....#... .....#.. "
                                "......#. .......#";
    QTest::newRow("exact size") << 8 << 8 << ImageFromRows(diagonal8) << "- - - - - - - -"
                                << diagonalArt;
    QTest::newRow("1-bit image") << 8 << 8 << ImageFromRows(diagonal8, QImage::Format_Mono)
                                 << "- - - - - - - -" << diagonalArt;
    QTest::newRow("8-bit grey image")
        << 8 << 8 << ImageFromRows(diagonal8, QImage::Format_Grayscale8) << "- - - - - - - -"
        << diagonalArt;
    // Only the first four columns and all eight rows fit, so the ink from the fifth row on is
    // lost. The first row becomes "#...|..##": new pixels on the left, the target's padding on the
    // right.
    QTest::newRow("too big: cropped from the top left")
        << 4 << 8 << ImageFromRows(diagonal8) << "####|..## - - - - - - ....|#..."
        << "#...|..## .#..|.... ..#.|.... ...#|.... - - - ....|#...";
    // The target's first two rows are full of ink, so it shows that the area outside the 2 x 2
    // image is cleared and not left as it was.
    QTest::newRow("too small: padded with paper")
        << 16 << 16 << ImageFromRows({ "##", "#." })
        << "################ ################ - - - - - - - - - - - - - -"
        << "##.............. #............... - - - - - - - - - - - - - -";

    // Shades, colours and transparency, one a column: mid grey is the last paper.
    QImage shades(8, 1, QImage::Format_ARGB32);
    // Grey 127 is ink and 128 is paper. Transparent pixels are laid over white first: black at
    // alpha 200 leaves 55 and is ink, at alpha 100 it leaves 155 and is paper, and at alpha 0 only
    // the white remains.
    const QRgb row[]
        = { qRgb(127, 127, 127), qRgb(128, 128, 128), qRgb(0, 0, 200), qRgb(255, 255, 0),
              qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 200), qRgba(0, 0, 0, 100), qRgb(255, 0, 0) };
    for (int x = 0; x < 8; ++x)
        shades.setPixel(x, 0, row[x]);
    QTest::newRow("darker than mid grey over white") << 8 << 1 << shades << "........"
                                                     << "#.#..#.#";
    // This format stores colours already multiplied by their alpha, so reading its raw values as
    // plain colours would make the fully transparent pixel black.
    QTest::newRow("premultiplied alpha reads the same")
        << 8 << 1 << shades.convertToFormat(QImage::Format_ARGB32_Premultiplied) << "........"
        << "#.#..#.#";

    QTest::newRow("refused: null image") << 8 << 8 << QImage() << "- - - - - - - -" << QString();
}

// The same checks as for text: the visible pixels come from the image, the padding from the
// target, and an empty expectation means a refusal.
void TestGlyphClipboard::glyphFromImage()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QImage, image);
    QFETCH(QString, before);
    QFETCH(QString, expected);

    const Bytes in = FromArt(before, width, height);
    QVERIFY(!in.empty());
    const auto out = GlyphFromImage(image, in, width, height);
    if (expected.isEmpty()) {
        QVERIFY(!out);
        return;
    }
    QVERIFY(out);
    const Bytes want = FromArt(expected, width, height);
    QVERIFY(!want.empty());
    QCOMPARE(ToArt(*out, width, height), ToArt(want, width, height));
    // One byte short of the cell is refused, where the text test tries one byte too many.
    QVERIFY(!GlyphFromImage(image, Bytes(in.size() - 1), width, height));
}

void TestGlyphClipboard::roundTrips_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("4x8") << 4 << 8;
    QTest::newRow("8x8") << 8 << 8;
    QTest::newRow("16x16") << 16 << 16;
    // Three padding bits a row here. The rows that fill their bytes have none, so this size and
    // 4x8 are the ones where padding could be lost.
    QTest::newRow("5x7") << 5 << 7;
    QTest::newRow("64x64") << 64 << 64;
}

// Sends a range of two glyphs out and expects the first one back, bit for bit, by way of text, an
// image and PNG bytes.
void TestGlyphClipboard::roundTrips()
{
    QFETCH(int, width);
    QFETCH(int, height);

    // Whole bytes a row: 7 bytes for 5x7 and 512 for 64x64. The fill sets padding bits too: the
    // first byte, 11, is 00001 in the five visible bits and 011 in the padding.
    Bytes glyph(std::size_t(RowBytesOf(width) * height));
    for (std::size_t i = 0; i < glyph.size(); ++i)
        glyph[i] = std::uint8_t(i * 37 + 11);
    // A second glyph with other bytes. It lands to the right of the first, and cropping to one
    // cell has to drop it.
    Bytes other(glyph.size());
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = std::uint8_t(i * 53 + 5);
    // The target's padding bits are the glyph's own, so the whole glyph must come back.
    const Bytes range = Joined({ glyph, other });

    const auto fromText = GlyphFromTextArt(TextArtOf(range, width, height), glyph, width, height);
    QVERIFY(fromText);
    QCOMPARE(ToArt(*fromText, width, height), ToArt(glyph, width, height));

    const QImage image = ImageOf(range, width, height);
    // No advances are passed, so both glyphs take their full cell and the image is exactly two
    // cells wide.
    QCOMPARE(image.size(), QSize(2 * width, height));
    const auto fromImage = GlyphFromImage(image, glyph, width, height);
    QVERIFY(fromImage);
    QCOMPARE(ToArt(*fromImage, width, height), ToArt(glyph, width, height));

    // As PNG bytes, the way the image travels between programs.
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save can use it, and the bytes then collect in
    // png.
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));
    // PNG keeps pixels without loss, though the image may come back in another format than it was
    // saved from, so the result must depend on the colours alone.
    const auto fromPng = GlyphFromImage(QImage::fromData(png, "PNG"), glyph, width, height);
    QVERIFY(fromPng);
    QCOMPARE(ToArt(*fromPng, width, height), ToArt(glyph, width, height));
}

// No QGuiApplication is needed, since QImage and its PNG support work without one, and so these
// tests run without a display.
QTEST_GUILESS_MAIN(TestGlyphClipboard)
#include "tst_glyphclipboard.moc"
