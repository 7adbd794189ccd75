/*
 * Checks the raw and PNG sheet formats, in which a glyph is known only by its position. Most
 * readings go through DecodeFontAs, which names the format and takes a cell size whose zeros ask
 * for a guess; the last test uses DecodeFont, which has to find the format itself. Reading tests
 * build bytes or a QImage and compare pictures of the glyphs, while writing tests compare the
 * encoded bytes, the pixels Qt loads from them, or the font read back. Failures are compared by
 * message text, so the wording of the errors is part of what is tested.
 */
#include "fontformat.h"
#include "formattesting.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace vesk;

// Raw ROMs and PNG sheets: glyphs by position from code 0, the cell size given by the caller.
// The sheets here are drawn and read by Qt, apart from our libpng code; ImageMagick judges both
// formats in tst_formatjudges.
class TestSheetFormats : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the private slots in the order they are declared. A slot ending in `_data` is
    // not a test of its own: it fills the table of rows for the test of the same name, which then
    // runs once for each row.
    void rawReadsGlyphsInOrder();
    void rawGuessesTheHeight_data();
    void rawGuessesTheHeight();
    void rawMalformed_data();
    void rawMalformed();
    void rawWritesEveryCodeFromZero();
    void positionLosses();
    void pngReadsInkDarkerThanMidGrey();
    void pngGuessesSixteenBySixteenCells();
    void pngMalformed_data();
    void pngMalformed();
    void pngWritesBlackOnWhite();
    void pngRoundTrips_data();
    void pngRoundTrips();
    void pngRecognisedByItsSignature();
};

namespace {

const FontFormat &Raw() { return *FindFormat("raw"); }
const FontFormat &Png() { return *FindFormat("png"); }

// The buffer writes straight into `bytes`, so there is nothing to copy out after the image is
// saved.
QByteArray PngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Turns a result into text for success as well as failure. When a file that should be refused is
// read after all, the comparison shows "read" against the expected message, and no error is asked
// for where there is none.
QString Message(const Result<BitmapFont> &r)
{
    return r.Ok() ? QString("read") : QString::fromStdString(r.Error().Message());
}

} // namespace

// FC is 11111100, so its first six bits give ######, and 84 is 10000100, which gives #....#. The
// FF that ends the second glyph has two bits beyond the width: the picture does not show them, but
// the encoded bytes must still equal the file.
void TestSheetFormats::rawReadsGlyphsInOrder()
{
    // 6 x 3 cells, one byte a row: bits beyond the width stay as the file has them.
    const QByteArray file = QByteArray::fromHex("FC8400"
                                                "0078FF"
                                                "000000");
    const auto font = DecodeFontAs(Raw(), ViewOf(file), { .width = 6, .height = 3 });
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Meaning(), CodeMeaning::GlyphIndex);
    QCOMPARE(font->DefinedCount(), std::size_t(3));
    QCOMPARE(Picture(*font, 0), "######|#....#|......");
    QCOMPARE(Picture(*font, 1), "......|.####.|######");
    // A glyph of zero bytes is defined and blank. The format cannot tell an empty position from a
    // blank glyph, so reading takes each position in the file as a glyph.
    QVERIFY(font->IsDefined(2));
    QVERIFY(font->GlyphIsBlank(2));
    QCOMPARE(font->Advance(1), 6);
    const auto back = EncodeFont(*font, Raw());
    QVERIFY(back.Ok());
    QCOMPARE(QBytes(*back), file);

    // 16 wide: two bytes a row, the left one first.
    const auto wide = DecodeFontAs(Raw(), ViewOf(QByteArray::fromHex("8001")), { 16, 1 });
    QVERIFY(wide.Ok());
    QCOMPARE(Picture(*wide, 0), "#..............#");
}

void TestSheetFormats::rawGuessesTheHeight_data()
{
    // The guess assumes 256 glyphs: 3584 bytes / 256 = 14 rows of one byte. With a width of 16 a
    // row takes two bytes, so 8192 / 256 / 2 = 16 rows.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedHeight");
    QTest::newRow("8 x 8") << 2048 << 0 << 8;
    QTest::newRow("8 x 16") << 4096 << 0 << 16;
    QTest::newRow("8 x 14") << 3584 << 0 << 14;
    QTest::newRow("16 wide given") << 8192 << 16 << 16;
}

void TestSheetFormats::rawGuessesTheHeight()
{
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, expectedHeight);
    // A zero width stands for 8 pixels and a zero height asks for the guess. The filling byte is
    // of no account, as only the size of the file decides.
    const auto font = DecodeFontAs(Raw(), ViewOf(QByteArray(size, '\x01')), { width, 0 });
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Width(), width == 0 ? 8 : width);
    QCOMPARE(font->Height(), expectedHeight);
    QCOMPARE(font->DefinedCount(), std::size_t(256));
}

void TestSheetFormats::rawMalformed_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << 0 << 8 << 8 << "Raw font: the file is empty";
    // 1,000 / 256 is not whole, so no height fits. The next row divides evenly, 16,640 / 256 = 65,
    // but is one row above the limit of 64.
    QTest::newRow("no guess") << 1000 << 0 << 0
                              << "Raw font: the cell size is needed: 1,000 bytes are not 256 "
                                 "glyphs 8 pixels wide of 1 to 64 rows";
    QTest::newRow("too high to guess")
        << 256 * 65 << 0 << 0
        << "Raw font: the cell size is needed: 16,640 bytes are not 256 glyphs 8 pixels wide of "
           "1 to 64 rows";
    // A row of 12 pixels takes two bytes, so a 12 x 8 glyph takes 16, and 100 / 16 leaves a
    // remainder.
    QTest::newRow("not whole glyphs")
        << 100 << 12 << 8
        << "Raw font: 100 bytes are not a whole number of 12 x 8 glyphs of 16 bytes";
    // 1,040 bytes are not whole glyphs of this cell either: 65 pixels need 9 bytes a row, 72 a
    // glyph. The expected message therefore also fixes the order of the checks, the cell's limits
    // before the file's length.
    QTest::newRow("cell too wide")
        << 1040 << 65 << 8 << "Raw font: a cell of 65 x 8 is not within 1 x 1 to 64 x 64";
    // A 1 x 1 glyph takes one byte, so 65,537 bytes are one glyph more than the codes 0 to 0xFFFF.
    QTest::newRow("too many glyphs")
        << 65537 << 1 << 1 << "Raw font: 65,537 glyphs are more than the 65,536 codes it can hold";
}

void TestSheetFormats::rawMalformed()
{
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    const auto font = DecodeFontAs(Raw(), ViewOf(QByteArray(size, '\0')), { width, height });
    // The whole message is compared, including the thousands separators in its numbers.
    QCOMPARE(Message(font), message);
}

// The highest defined code up to 0xFFFF sets the length: here 3, so four glyphs of two bytes come
// out. Codes 0 and 2 are written as zeros to keep code 3 in its place, and the AA bytes stored
// under the undefined code 2 must not reach the file.
void TestSheetFormats::rawWritesEveryCodeFromZero()
{
    BitmapFont font(8, 2, CodeMeaning::Unicode);
    Draw(font, 1, "#.......|.......#");
    Draw(font, 3, "########|........");
    font.SetGlyphBytes(2, std::vector<std::uint8_t>{ 0xAA, 0xAA }); // stored, not defined
    Draw(font, 0x10000, "########|########"); // beyond what positions hold
    const auto bytes = EncodeFont(font, Raw());
    QVERIFY(bytes.Ok());
    QCOMPARE(QBytes(*bytes),
        QByteArray::fromHex("0000"
                            "8001"
                            "0000"
                            "FF00"));
}

void TestSheetFormats::positionLosses()
{
    // Codes without a glyph up to the last, or the end of the last sheet row, come back blank;
    // codes above 0xFFFF, advance widths and meaning are the framework's usual losses.
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    Draw(font, 0x41, "#", 4);
    Draw(font, 0x43, "#");
    Draw(font, 0x10000, "#");
    // Only the texts are taken, in the order the check lists them, so the comparison below fixes
    // that order too.
    const auto texts = [](const WriteCheck &c) {
        QStringList t;
        for (const Loss &l : c.losses)
            t << QString::fromStdString(l.text);
        return t;
    };
    // The last code within reach is 0x43, which makes 68 positions, 0 to 67. Two of them have
    // glyphs, so 66 are blank.
    const WriteCheck raw = CheckWrite(font, Raw());
    QVERIFY(!raw.refusal);
    QCOMPARE(texts(raw),
        QStringList(
            { "1 glyph above code 0xFFFF", "the advance widths of 1 glyph (they become 8 wide)",
                "what the codes mean: Unicode code points are read as glyph positions",
                "66 codes without a glyph (they read back as blank glyphs)" }));
    // A sheet ends with a whole row of 16 cells. Code 0x43 lies in the fifth row, so there are 80
    // cells, and 80 - 2 = 78 are blank.
    const WriteCheck png = CheckWrite(font, Png());
    QCOMPARE(texts(png).last(), "78 codes without a glyph (they read back as blank glyphs)");

    // Nothing to lay out at all, or a sheet too large to read back, is refused.
    BitmapFont high(8, 8);
    // The only glyph lies above 0xFFFF, so no position is left to write.
    Draw(high, 0x10000, "#");
    QCOMPARE(QString::fromStdString(CheckWrite(high, Raw()).refusal->Message()),
        "Raw font: there is no glyph to write at codes 0 to 0xFFFF");
    QVERIFY(!EncodeFont(high, Png()).Ok());
    // One glyph at 0xFFFF is enough to ask for all 65,536 cells: 16 x 64 = 1,024 pixels across and
    // 4,096 x 64 = 262,144 down, four times the limit. The check refuses this from the sizes
    // alone.
    BitmapFont huge(64, 64);
    Draw(huge, 0xFFFF, "#");
    QCOMPARE(QString::fromStdString(CheckWrite(huge, Png()).refusal->Message()),
        "PNG sheet: a sheet of 1,024 x 262,144 pixels would be larger than 67,108,864 pixels");
}

void TestSheetFormats::pngReadsInkDarkerThanMidGrey()
{
    // Two rows of 16 cells of 2 x 1: grey levels on both sides of the middle, colours by their
    // lightness, transparency laid on white.
    QImage sheet(32, 2, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    sheet.setPixel(0, 0, qRgb(127, 127, 127)); // cell 0: ink, then paper
    sheet.setPixel(1, 0, qRgb(128, 128, 128));
    sheet.setPixel(2, 0, qRgb(255, 0, 0)); // cell 1: red is dark, yellow light
    sheet.setPixel(3, 0, qRgb(255, 255, 0));
    sheet.setPixel(4, 0, qRgba(0, 0, 0, 0)); // cell 2: transparent black, then opaque black
    sheet.setPixel(5, 0, qRgba(0, 0, 0, 255));
    sheet.setPixel(31, 1, qRgb(0, 0, 0)); // cell 31: its right pixel
    // The sheet is 32 pixels wide, which gives 16 cells of 2, and 2 high, which gives two rows of
    // cells. Pixel (31, 1) is thus the right one of cell 31. Grey 127 is ink and 128 is paper, the
    // two levels next to the threshold.
    const auto font = DecodeFontAs(Png(), ViewOf(PngOf(sheet)), { 2, 1 });
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Meaning(), CodeMeaning::GlyphIndex);
    QCOMPARE(font->DefinedCount(), std::size_t(32));
    QCOMPARE(Picture(*font, 0), "#.");
    QCOMPARE(Picture(*font, 1), "#.");
    QCOMPARE(Picture(*font, 2), ".#");
    QCOMPARE(Picture(*font, 3), "..");
    QCOMPARE(Picture(*font, 31), ".#");
    // Palette and 1-bit images read the same.
    const auto mono
        = DecodeFontAs(Png(), ViewOf(PngOf(sheet.convertToFormat(QImage::Format_Mono))), { 2, 1 });
    // Only cell 31 is compared here: Qt by default dithers when it reduces an image to one bit, so
    // the greys and colours of the first cells need not come out as they went in.
    QVERIFY2(mono.Ok(), qPrintable(Message(mono)));
    QCOMPARE(Picture(*mono, 31), ".#");
}

// Without a cell size the sheet is divided into 16 x 16 cells: 128 / 16 = 8 wide and 256 / 16 = 16
// high. The single black pixel at the bottom right must land in the last pixel, (7, 15), of code
// 255, which shows that cells run across first and then down.
void TestSheetFormats::pngGuessesSixteenBySixteenCells()
{
    QImage sheet(128, 256, QImage::Format_Grayscale8);
    sheet.fill(255);
    sheet.setPixel(127, 255, 0);
    const auto font = DecodeFontAs(Png(), ViewOf(PngOf(sheet)));
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Width(), 8);
    QCOMPARE(font->Height(), 16);
    QCOMPARE(font->DefinedCount(), std::size_t(256));
    QVERIFY(font->PixelIsSet(255, 7, 15));
}

void TestSheetFormats::pngMalformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("message");
    // A valid sheet for 3 x 3 cells: 16 cells across and 3 rows. The rows that use it unharmed
    // differ only in the cell size asked for.
    QImage sheet(48, 9, QImage::Format_Grayscale8);
    sheet.fill(255);
    const QByteArray good = PngOf(sheet);
    QTest::newRow("not PNG") << QByteArray("GIF89a") << 3 << 3 << "PNG sheet: not a PNG image";
    // The signature and the header chunk take 33 bytes, so 40 bytes still look like a PNG and the
    // fault is met only further on.
    QTest::newRow("cut short") << good.left(40) << 3 << 3 << "PNG sheet: ";
    // The closing IEND chunk takes 12 bytes, so spoiling 20 also reaches the end of the chunk
    // before it.
    QTest::newRow("damaged data") << good.left(good.size() - 20) + QByteArray(20, 'x') << 3 << 3
                                  << "PNG sheet: ";
    QTest::newRow("not 16 cells wide")
        << good << 4 << 3
        << "PNG sheet: a sheet of 48 x 9 pixels is not 16 cells of 4 x 3 a row, "
           "whole rows";
    QTest::newRow("not whole rows")
        << good << 3 << 2
        << "PNG sheet: a sheet of 48 x 9 pixels is not 16 cells of 3 x 2 a row, "
           "whole rows";
    // 48 divides by 16 but 9 does not, so there is no cell height to guess.
    QTest::newRow("no guess") << good << 0 << 0
                              << "PNG sheet: the cell size is needed: a sheet of 48 x 9 pixels is "
                                 "not 16 x 16 cells";
    // The guess itself succeeds, 1,040 / 16 = 65 both ways, and the result is then held to the
    // same limit as a size that is given.
    QTest::newRow("cell too large")
        << PngOf(QImage(16 * 65, 65 * 16, QImage::Format_Mono)) << 0 << 0
        << "PNG sheet: a cell of 65 x 65 is not within 1 x 1 to 64 x 64";
    // 4,097 rows of 16 cells are 65,552, just over the 65,536 codes.
    QTest::newRow("too many codes") << PngOf(QImage(16, 4097, QImage::Format_Mono)) << 1 << 1
                                    << "PNG sheet: a sheet of 16 x 4,097 pixels holds more than "
                                       "it can read";
}

void TestSheetFormats::pngMalformed()
{
    QFETCH(QByteArray, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    const auto font = DecodeFontAs(Png(), ViewOf(file), { width, height });
    QVERIFY(!font.Ok());
    // libpng words its own faults: only the start of those is ours.
    QVERIFY2(Message(font).startsWith(message), qPrintable(Message(font)));
    // The rows that expect only the bare prefix still need a reason after it; an empty one fails
    // here.
    QVERIFY(Message(font).size() > QString("PNG sheet: ").size());
}

// Code 17 is the second cell of the second row, so its ink starts at x = 3 and y = 2. The sheet is
// 16 x 3 = 48 pixels wide, which leaves 45 of paper after the first cell and 42 after the second.
void TestSheetFormats::pngWritesBlackOnWhite()
{
    BitmapFont font(3, 2, CodeMeaning::GlyphIndex);
    Draw(font, 0, "#..|..#");
    Draw(font, 17, ".#.|###");
    const auto bytes = EncodeFont(font, Png());
    QVERIFY(bytes.Ok());
    QImage image;
    QVERIFY(image.loadFromData(QBytes(*bytes), "PNG"));
    QCOMPARE(image.size(), QSize(48, 4)); // two rows of cells, the second filled up blank
    image = image.convertToFormat(QImage::Format_Grayscale8);
    QString ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            // Each pixel must be pure black or pure white; a grey would otherwise pass as paper.
            QVERIFY(grey == 0 || grey == 255);
            ink += grey == 0 ? '#' : '.';
        }
        ink += '|';
    }
    const QString paper(45, '.');
    QCOMPARE(ink,
        "#.." + paper + "|..#" + paper + "|" // code 0 in the first cell
            + "....#." + paper.left(42) + "|...###" + paper.left(42) + "|"); // code 17
}

void TestSheetFormats::pngRoundTrips_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("8 x 16") << 8 << 16;
    QTest::newRow("5 x 7") << 5 << 7;
    QTest::newRow("64 x 3") << 64 << 3;
}

// The seed comes from the cell size, so a failing row fails again with the same glyphs. The one
// font goes through both formats, and each time the caller has to give the cell size again. A
// width of 5 tests rows that do not fill a byte.
void TestSheetFormats::pngRoundTrips()
{
    QFETCH(int, width);
    QFETCH(int, height);
    std::mt19937 rng(width + height);
    BitmapFont font = RandomFont(width, height, rng, false, CodeMeaning::GlyphIndex);
    // A code without a glyph would come back as a defined blank one and count as a difference.
    for (char32_t c = 0; c < 0x100; ++c)
        font.Define(c); // every cell of the sheet is a glyph
    const auto bytes = EncodeFont(font, Png());
    QVERIFY(bytes.Ok());
    const auto back = DecodeFontAs(Png(), *bytes, { width, height });
    QVERIFY2(back.Ok(), qPrintable(Message(back)));
    QVERIFY2(GlyphDifference(*back, font).isEmpty(), qPrintable(GlyphDifference(*back, font)));
    const auto raw = EncodeFont(font, Raw());
    QVERIFY(raw.Ok());
    const auto fromRaw = DecodeFontAs(Raw(), *raw, { width, height });
    QVERIFY(fromRaw.Ok());
    QVERIFY2(
        GlyphDifference(*fromRaw, font).isEmpty(), qPrintable(GlyphDifference(*fromRaw, font)));
}

// The extension `dat` says nothing, so the format must come from the content. Raw bytes have no
// signature: the same 2,048 zeros are read as `vga.rom` and refused as `vga.dat`.
void TestSheetFormats::pngRecognisedByItsSignature()
{
    QImage sheet(128, 128, QImage::Format_Grayscale8);
    sheet.fill(255);
    const auto font = DecodeFont(ViewOf(PngOf(sheet)), "sheet.dat");
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Source().format, std::string("png"));
    // Raw fonts are known by their extension only.
    const auto raw = DecodeFont(ViewOf(QByteArray(2048, '\0')), "vga.rom");
    QVERIFY(raw.Ok());
    QCOMPARE(raw->Source().format, std::string("raw"));
    QVERIFY(!DecodeFont(ViewOf(QByteArray(2048, '\0')), "vga.dat").Ok());
}

// These tests run without an application object. The moc file is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(TestSheetFormats)
#include "tst_sheetformats.moc"
