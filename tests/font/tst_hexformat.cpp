/*
 * Checks how the hex format is read and written, one glyph a line as code, colon and digits.
 * Broken lines must give an exact message with the line number, and good files must come back from
 * DecodeFontAs() or DecodeFont() and EncodeFont() in one usual form. Where a font holds more than
 * the format can, CheckWrite() has to list the losses, while a cell size it cannot hold makes
 * EncodeFont() fail.
 */
#include "fontfixtures.h"
#include "fontformat.h"

#include <QtTest>

using namespace vesk;

// GNU Unifont .hex in memory; unifont.hex itself and the Unifont tools are in tst_formatjudges.
class TestHexFormat : public QObject
{
    Q_OBJECT
private slots:
    void malformed_data();
    void malformed();
    void mixedWidthsRoundTrip();
    void toleratedInput();
    void writeRefusalsAndLosses();
};

namespace {

// Dereferences what FindFormat() returns, so every test here needs a format registered under this
// name.
const FontFormat &HexFormat() { return *FindFormat("hex"); }

ByteView View(const QByteArray &b)
{
    return { reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()) };
}

// An error comes back as text in place of the file, so the comparison in the calling test fails
// and prints the reason.
QByteArray Write(const BitmapFont &font)
{
    const auto bytes = EncodeFont(font, HexFormat());
    return bytes ? ToQByteArray(*bytes) : QByteArray("failed: ") + bytes.Error().Message().c_str();
}

// A narrow glyph has two digits a row, 16 x 2 = 32 in all, and a wide one four, 64 in all. The box
// is open at the bottom: its last row is 8001, like the other rows below the first.
const QByteArray Narrow = "00000000000000000000000000000000";
const QByteArray NarrowA = "0000000018242442427E424242420000";
const QByteArray WideBox = "FFFF800180018001800180018001800180018001800180018001800180018001";

} // namespace

void TestHexFormat::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("no colon") << "0041:" + NarrowA + "\n0042" + NarrowA + "\n"
                              << "Unifont line 2: ':' expected after the code point";
    QTest::newRow("no code") << ":" + NarrowA << "Unifont line 1: hexadecimal code point expected";
    QTest::newRow("code not hex") << "00G1:" + NarrowA
                                  << "Unifont line 1: hexadecimal code point expected";
    // Nine digits are refused for their number alone; the value would be just 0x41.
    QTest::newRow("long code") << "000000041:" + NarrowA
                               << "Unifont line 1: hexadecimal code point expected";
    QTest::newRow("beyond Unicode")
        << "110000:" + NarrowA << "Unifont line 1: code point 110000 is beyond Unicode";
    QTest::newRow("short glyph")
        << "0041:" + NarrowA.left(30)
        << "Unifont line 1: glyph of 30 characters: 32 or 64 hexadecimal digits expected";
    QTest::newRow("8-row glyph")
        << "0041:" + NarrowA.left(16)
        << "Unifont line 1: glyph of 16 characters: 32 or 64 hexadecimal digits expected";
    // The X takes the place of one digit, so the length stays 32 and the digit is what gets
    // reported, counted from 1.
    QTest::newRow("bad digit") << "0041:0000X" + NarrowA.mid(5)
                               << "Unifont line 1: glyph digit 5 is not hexadecimal";
    // The space makes up the 32 characters, so it is judged as a digit and not trimmed away.
    QTest::newRow("space before the end") << "0041:" + NarrowA.left(31) + " "
                                          << "Unifont line 1: glyph digit 32 is not hexadecimal";
}

void TestHexFormat::malformed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // The format is named outright, so a broken first line cannot make the file go unrecognised
    // and give another message.
    const auto font = DecodeFontAs(HexFormat(), View(file));
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
}

void TestHexFormat::mixedWidthsRoundTrip()
{
    const QByteArray file = "0041:" + NarrowA + "\n" + "2588:" + WideBox + "\n" + "1F600:" + WideBox
        + "\n" + "10FFFF:" + NarrowA + "\n";
    // Known by the shape of its first line, whatever the file is called.
    const auto font = DecodeFont(View(file), "glyphs.txt");
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Source().format, std::string("hex"));
    QCOMPARE(font->Width(), 16);
    QCOMPARE(font->Height(), 16);
    QCOMPARE(font->Meaning(), CodeMeaning::Unicode);
    QCOMPARE(font->DefinedCount(), std::size_t(4));
    // The cell is 16 wide for all glyphs; the advance alone remembers which of them were narrow,
    // and Write() below needs it to give the same file back.
    QCOMPARE(font->Advance(0x41), 8);
    QCOMPARE(font->Advance(0x2588), 16);
    // Unifont's baseline: 14 rows above it, 2 below.
    QCOMPARE(font->Ascent(), 14);
    QCOMPARE(font->Descent(), 2);
    // The narrow A: row 4 is 0x18, in the left byte of the 16-wide row.
    QCOMPARE(int(font->GlyphBytes(0x41)[8]), 0x18);
    QCOMPARE(int(font->GlyphBytes(0x41)[9]), 0);
    // Row 0 is FFFF and row 15 is 8001, so column 15 is set in both, while column 14 is clear in
    // the last.
    QVERIFY(font->PixelIsSet(0x2588, 15, 0));
    QVERIFY(font->PixelIsSet(0x2588, 15, 15));
    QVERIFY(!font->PixelIsSet(0x2588, 14, 15));
    QVERIFY(CheckWrite(*font, HexFormat()).losses.empty());
    QCOMPARE(Write(*font), file);

    // An 8 x 16 font writes every glyph narrow.
    BitmapFont narrow(8, 16, CodeMeaning::Unicode);
    // Defined but without ink: it still gets a line, with 32 zeros.
    narrow.Define(0x20);
    const QByteArray a = Hex(NarrowA);
    narrow.SetGlyphBytes(0x41, std::vector<std::uint8_t>(a.begin(), a.end()));
    narrow.Define(0x41);
    QCOMPARE(Write(narrow), "0020:" + Narrow + "\n0041:" + NarrowA + "\n");
}

void TestHexFormat::toleratedInput()
{
    // Lower-case digits, CR LF, blank lines, codes out of order and a repeated code (the later
    // one wins, as hex2bdf does): read, and written back in the usual form.
    const QByteArray file = "2588:" + WideBox.toLower() + "\r\n\n" + "41:" + Narrow + "\r\n"
        + "0041:" + NarrowA + "\n";
    // Three glyph lines make two glyphs, as 41 and 0041 are the same code. The blank one comes
    // first and is replaced by the A; writing sorts by code and pads 41 to four digits.
    const auto font = DecodeFontAs(HexFormat(), View(file));
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->GlyphCount(), std::size_t(2));
    QCOMPARE(Write(*font), "0041:" + NarrowA + "\n2588:" + WideBox + "\n");
    // An empty file is an empty font.
    const auto empty = DecodeFontAs(HexFormat(), {});
    QVERIFY(empty.Ok());
    QCOMPARE(empty->GlyphCount(), std::size_t(0));
}

void TestHexFormat::writeRefusalsAndLosses()
{
    // No cropping or padding to a size that fits: the whole font is refused.
    const BitmapFont small(8, 8, CodeMeaning::Unicode);
    const auto refused = EncodeFont(small, HexFormat());
    QVERIFY(!refused.Ok());
    QCOMPARE(QString::fromStdString(refused.Error().Message()),
        "GNU Unifont hex: it holds only cells of 8 x 16 or 16 x 16, not 8 x 8");
    QVERIFY(!EncodeFont(BitmapFont(12, 16, CodeMeaning::Unicode), HexFormat()).Ok());

    BitmapFont font(16, 16, CodeMeaning::Unicode);
    font.Define(0x41);
    font.SetAdvance(0x41, 12); // written 16 wide
    font.Define(0x42);
    font.SetAdvance(0x42, 8);
    font.WritePixel(0x42, 9, 3, true); // ink the narrow form drops
    font.WritePixel(0x43, 0, 0, true); // not defined: not written
    // Just two losses: 0x41 for its advance and 0x42 for its ink. The pixel in 0x43 is not
    // reported, since that glyph is not defined. The losses do not stop Write(), which makes 0x41
    // wide, with 64 digits, and 0x42 narrow, with 32.
    const WriteCheck check = CheckWrite(font, HexFormat());
    QCOMPARE(check.losses.size(), std::size_t(2));
    QCOMPARE(check.losses[0].text,
        std::string(
            "the advance widths of 1 glyph that are neither 8 nor 16 (they become 8 or 16)"));
    QCOMPARE(check.losses[1].kind, Loss::Kind::Pixels);
    QCOMPARE(check.losses[1].text, std::string("ink right of column 8 in 1 glyph at most 8 wide"));
    QCOMPARE(Write(font), "0041:" + QByteArray(64, '0') + "\n0042:" + Narrow + "\n");

    // The size fits here and the advance is left alone, so the meaning of the codes is the one
    // thing lost: 0x80 would be read back as U+0080 and not as the euro sign.
    BitmapFont codePage(16, 16);
    codePage.Define(0x80);
    const WriteCheck meaning = CheckWrite(codePage, HexFormat());
    QCOMPARE(meaning.losses.size(), std::size_t(1));
    QCOMPARE(meaning.losses[0].text,
        std::string(
            "what the codes mean: Windows-1252 characters are read as Unicode code points"));
}

QTEST_APPLESS_MAIN(TestHexFormat)
#include "tst_hexformat.moc"
