#include "fontformat.h"
#include "formattesting.h"

#include <QtTest>

using namespace vesk;

// The BDF reader and writer on hand-made files; the X tools and FontForge judge our output in
// tst_formatjudges.
class TestBdfFormat : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared. A slot whose name ends in _data is not a
    // test itself: it runs before the slot of the same name without the ending and fills the table
    // that one fetches from, so the two names must stay in step.
    void readsBoxesIntoTheCell();
    void inkBeyondTheBoundingBoxGrowsTheCell();
    void rowsReadAlikeInEveryLayout_data();
    void rowsReadAlikeInEveryLayout();
    void meaningFromTheCharacterSet_data();
    void meaningFromTheCharacterSet();
    void malformed_data();
    void malformed();
    void messageLinesAreGrouped();
    void glyphStorageIsBounded_data();
    void glyphStorageIsBounded();
    void writesFullCellsAndTheNeededProperties();
    void writesBackThePropertiesRead();
    void propertiesCannotStartALine_data();
    void propertiesCannotStartALine();
    void roundTrips_data();
    void roundTrips();
    void recognisedByContent();
};

namespace {

// The result of the lookup is dereferenced at once, so the tests need a format registered under
// the id bdf.
const FontFormat &Bdf() { return *FindFormat("bdf"); }

// Naming the format skips recognition by content, so a text with a bad first line still reaches
// the BDF reader and gives its message. recognisedByContent goes through DecodeFont instead.
Result<BitmapFont> Read(const QByteArray &text) { return DecodeFontAs(Bdf(), ViewOf(text)); }

// A refused write comes back as text that starts with "failed: ". A comparison then shows the
// reason in its output, and reading that text fails as well, since it does not start with
// STARTFONT.
QByteArray Write(const BitmapFont &font)
{
    const auto bytes = EncodeFont(font, Bdf());
    return bytes ? QBytes(*bytes) : QByteArray("failed: ") + bytes.Error().Message().c_str();
}

// A header of five lines with a 4 x 8 box, then the glyph lines from line 6.
QByteArray WithHeader(const char *glyphs, int chars = 1)
{
    // chars is only what the CHARS line claims, so a test can make it differ from the glyphs
    // given. ENDFONT is not added: a caller that wants a complete file appends it, and the others
    // test a file that ends early.
    return "STARTFONT 2.1\nFONT test\nSIZE 8 72 72\nFONTBOUNDINGBOX 4 8 0 -1\nCHARS "
        + QByteArray::number(chars) + "\n" + glyphs;
}

const char *const GoodGlyph = "STARTCHAR a\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\n"
                              "BBX 4 2 0 0\nBITMAP\nF0\n90\nENDCHAR\n";

} // namespace

void TestBdfFormat::readsBoxesIntoTheCell()
{
    // Boxes trimmed to the ink, offsets on both sides of the origin, stray bits beyond a box,
    // a glyph without a code, an empty box, comments and blank lines, CRLF line ends.
    const QByteArray file = "STARTFONT 2.1\r\n"
                            "COMMENT made by hand\r\n"
                            "FONT -test-box-medium-r-normal--8-80-75-75-P-50-ISO10646-1\r\n"
                            "SIZE 8 75 75\r\n"
                            "FONTBOUNDINGBOX 6 8 -1 -2\r\n"
                            "STARTPROPERTIES 4\r\n"
                            "FAMILY_NAME \"Box \"\"quoted\"\"\"\r\n"
                            "FONT_ASCENT 6\r\n"
                            "FONT_DESCENT 2\r\n"
                            "CHARSET_REGISTRY \"ISO10646\"\r\n"
                            "ENDPROPERTIES\r\n"
                            "CHARS 4\r\n"
                            "STARTCHAR A\r\nENCODING 65\r\nSWIDTH 500 0\r\nDWIDTH 4 0\r\n"
                            "BBX 3 3 1 0\r\nBITMAP\r\nE0\r\nBF\r\ne0\r\nENDCHAR\r\n"
                            "\r\n"
                            "STARTCHAR nothing\r\nENCODING -1\r\nSWIDTH 500 0\r\nDWIDTH 4 0\r\n"
                            "BBX 2 1 0 0\r\nBITMAP\r\nC0\r\nENDCHAR\r\n"
                            "STARTCHAR g\r\nENCODING 103\r\nSWIDTH 500 0\r\nDWIDTH 5 0\r\n"
                            "BBX 6 4 -1 -2\r\nBITMAP\r\n84\r\n7C\r\n04\r\nFC\r\nENDCHAR\r\n"
                            "STARTCHAR space\r\nENCODING 32\r\nSWIDTH 500 0\r\nDWIDTH 3 0\r\n"
                            "BBX 0 0 0 0\r\nBITMAP\r\nENDCHAR\r\n"
                            "ENDFONT\r\n";
    // The box 6 8 -1 -2 makes a cell of columns -1 to 4 and rows 5 down to -2. A's box 3 3 1 0
    // therefore starts at cell column 1 - (-1) = 2 and covers heights 2 to 0, which are cell rows
    // 3 to 5 from the top. Its middle row BF is 10111111, of which a box three wide keeps 101.
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Width(), 6);
    QCOMPARE(font->Height(), 8);
    QCOMPARE(font->Meaning(), CodeMeaning::Unicode);
    QCOMPARE(font->DefinedCount(), std::size_t(4));
    // The glyph without a code is kept after every code point, with its name.
    QCOMPARE(font->WithoutCodeCount(), std::size_t(1));
    // ENCODING -1 says that the glyph has no code, so it is looked up under the first value set
    // aside for such glyphs.
    QCOMPARE(font->GlyphNameOf(FirstWithoutCode), std::string_view("nothing"));
    QCOMPARE(font->GlyphNameOf('g'), std::string_view("g"));
    // The baseline is two rows above the cell's bottom.
    QCOMPARE(font->Ascent(), 6);
    QCOMPARE(font->Source().comments, std::vector<std::string>{ "made by hand" });
    // The origin is one column into the cell and two rows above its bottom.
    QCOMPARE(Picture(*font, 'A'), "......|......|......|..###.|..#.#.|..###.|......|......");
    // The box 6 4 -1 -2 starts at the cell's own corner, so g fills the lowest four rows from
    // column 0. Its first row 84 is 10000100, and the six bits used give #....#.
    QCOMPARE(Picture(*font, 'g'), "......|......|......|......|#....#|.#####|.....#|######");
    QCOMPARE(Picture(*font, ' '), "......|......|......|......|......|......|......|......");
    // Advances count from the cell's left edge: DWIDTH plus the column of the origin.
    QCOMPARE(font->Advance('A'), 5);
    // DWIDTH 5 plus the origin's column 1 gives 6. The space has an empty box and still keeps its
    // advance, 3 + 1 = 4.
    QCOMPARE(font->Advance('g'), 6);
    QCOMPARE(font->Advance(' '), 4);

    const SourceInfo &s = font->Source();
    QCOMPARE(s.format, std::string("bdf"));
    QCOMPARE(s.fontName, std::string("-test-box-medium-r-normal--8-80-75-75-P-50-ISO10646-1"));
    // Values are kept as they stand in the file, with the outer quotes and the doubled inner ones.
    // That keeps a string apart from an integer when the font is written back, and the order of
    // the properties is kept too.
    const std::vector<FontProperty> properties{ { "FAMILY_NAME", "\"Box \"\"quoted\"\"\"" },
        { "FONT_ASCENT", "6" }, { "FONT_DESCENT", "2" }, { "CHARSET_REGISTRY", "\"ISO10646\"" } };
    QVERIFY(s.properties == properties);
    // The four numbers of FONTBOUNDINGBOX come first, then the three of SIZE.
    QVERIFY(s.bdf == (BdfSource{ 6, 8, -1, -2, 8, 75, 75 }));
}

void TestBdfFormat::rowsReadAlikeInEveryLayout_data()
{
    // Each entry spells the same two bitmap rows, F0 and 90, so one expected picture serves the
    // whole table.
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("plain") << QByteArray("F0\n90\n");
    QTest::newRow("carriage returns") << QByteArray("F0\r\n90\r\n");
    QTest::newRow("blanks around") << QByteArray("  F0\t\n90 \n");
    QTest::newRow("blank line between") << QByteArray("F0\n\n  \n90\n");
    // The second row has more digits than a 64-bit number can hold. Only the first four bits fall
    // in the box, so the length must not overflow anything and the last F must not show.
    QTest::newRow("lower case, more digits") << QByteArray("f0\n9000000000000000000F\n");
    // In a box four wide the upper half of each byte counts: F7 gives F and 9F gives 9, the same
    // pixels as the plain rows.
    QTest::newRow("bits beyond the box") << QByteArray("F7\n9F\n");
}

// Rows as tools write them take a shorter path than rows with blanks or breaks around them; both
// give the same pixels.
void TestBdfFormat::rowsReadAlikeInEveryLayout()
{
    QFETCH(QByteArray, rows);
    // SWIDTH and DWIDTH are left out, which the reader accepts. ENCODING and BBX are not optional
    // in this way, as malformed_data shows.
    const QByteArray glyph = "STARTCHAR a\nENCODING 65\nBBX 4 2 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
    const auto font = Read(WithHeader((glyph + "ENDFONT\n").constData()));
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    // The header's box 4 8 0 -1 spans heights 6 down to -1. A glyph box two rows high at offset 0
    // covers heights 1 and 0, which are cell rows 5 and 6, with one blank row below the baseline.
    QCOMPARE(Picture(*font, 'A'), "....|....|....|....|....|####|#..#|....");
}

void TestBdfFormat::inkBeyondTheBoundingBoxGrowsTheCell()
{
    // The font claims a 4 x 8 box, but one glyph inks a column to its right and a row below:
    // the cell grows to keep every pixel. Blank rows of a box outside the cell change nothing.
    const auto font = Read(WithHeader("STARTCHAR a\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\n"
                                      "BBX 5 3 0 -2\nBITMAP\n00\n08\n80\nENDCHAR\n"
                                      "STARTCHAR b\nENCODING 66\nSWIDTH 500 0\nDWIDTH 4 0\n"
                                      "BBX 2 12 0 -1\nBITMAP\n00\n00\n00\n00\n00\n00\n00\n00\n"
                                      "00\n00\n00\nC0\nENDCHAR\nENDFONT\n",
        2));
    // Glyph a has its ink 08 in column 4 at height -1 and its ink 80 in column 0 at height -2. The
    // claimed cell ends at column 3 and height -1, so it gains one column and one row: 5 x 9.
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Width(), 5);
    QCOMPARE(font->Height(), 9);
    QCOMPARE(Picture(*font, 'A'), ".....|.....|.....|.....|.....|.....|.....|....#|#....");
    // The box of b is twelve rows high from height -1 up to 10, well above the cell, but its upper
    // eleven rows are blank and are dropped. The one inked row, C0, is at height -1, which is row
    // 7 of the grown cell.
    QCOMPARE(Picture(*font, 'B'), ".....|.....|.....|.....|.....|.....|.....|##...|.....");
    // Growth to the right and downwards leaves the origin in column 0, so the advance is still the
    // DWIDTH of 4.
    QCOMPARE(font->Advance('A'), 4);
}

void TestBdfFormat::meaningFromTheCharacterSet_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<CodeMeaning>("meaning");
    QTest::newRow("none") << QByteArray() << CodeMeaning::Unicode;
    QTest::newRow("ISO10646") << QByteArray(
        "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n")
                              << CodeMeaning::Unicode;
    QTest::newRow("Latin-1 is the first 256 code points")
        << QByteArray("CHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\n")
        << CodeMeaning::Unicode;
    // The spelling differs on purpose from microsoft and cp1252, which the writer gives a new
    // font, so this holds the reader to more than the writer's own text.
    QTest::newRow("cp1252") << QByteArray(
        "CHARSET_REGISTRY \"Microsoft\"\nCHARSET_ENCODING \"CP1252\"\n")
                            << CodeMeaning::Windows1252;
    // Latin-2 has other characters than Unicode at many codes from 0xA0 up, so its codes must not
    // be taken for code points.
    QTest::newRow("Latin-2 keeps its own codes")
        << QByteArray("CHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"2\"\n")
        << CodeMeaning::GlyphIndex;
    QTest::newRow("KOI8-R") << QByteArray("CHARSET_REGISTRY \"KOI8\"\nCHARSET_ENCODING \"R\"\n")
                            << CodeMeaning::GlyphIndex;
}

void TestBdfFormat::meaningFromTheCharacterSet()
{
    QFETCH(QByteArray, properties);
    QFETCH(CodeMeaning, meaning);
    // The count after STARTPROPERTIES must equal the number of lines in the block or the reader
    // refuses the file. One line feed ends each property, so this gives 2, or 0 for the row
    // without properties.
    const int count = int(properties.count('\n'));
    const QByteArray file = "STARTFONT 2.1\nFONT x\nSIZE 8 72 72\nFONTBOUNDINGBOX 4 8 0 -1\n"
                            "STARTPROPERTIES "
        + QByteArray::number(count) + "\n" + properties + "ENDPROPERTIES\nCHARS 1\n" + GoodGlyph
        + "ENDFONT\n";
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Meaning(), meaning);
    // Written back, the character set says the same.
    const auto again = Read(Write(*font));
    // This covers the write as well, because a refused write returns text that cannot be read.
    QVERIFY(again.Ok());
    QCOMPARE(again->Meaning(), meaning);
}

void TestBdfFormat::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // A QByteArray copy, because two plain C strings cannot be joined with + in the rows below.
    const QByteArray glyph = GoodGlyph;
    QTest::newRow("empty") << QByteArray() << "BDF line 1: STARTFONT expected, the file ends";
    QTest::newRow("not BDF") << QByteArray("hello\n") << "BDF line 1: STARTFONT expected";
    QTest::newRow("version") << QByteArray("STARTFONT 3.0\n")
                             << "BDF line 1: version 3.0 is not 2.1";
    QTest::newRow("header ends") << QByteArray("STARTFONT 2.1\nFONT x\n")
                                 << "BDF line 3: CHARS expected, the file ends";
    QTest::newRow("bad size") << QByteArray("STARTFONT 2.1\nSIZE 8 0 72\n")
                              << "BDF line 2: SIZE needs three numbers above 0";
    QTest::newRow("box without height") << QByteArray("STARTFONT 2.1\nFONTBOUNDINGBOX 4 0 0 0\n")
                                        << "BDF line 2: FONTBOUNDINGBOX needs a width and a "
                                           "height above 0 and two offsets";
    QTest::newRow("box word") << QByteArray("STARTFONT 2.1\nFONTBOUNDINGBOX 4 8 0 x\n")
                              << "BDF line 2: FONTBOUNDINGBOX needs a width and a "
                                 "height above 0 and two offsets";
    QTest::newRow("no box") << QByteArray("STARTFONT 2.1\nFONT x\nCHARS 0\nENDFONT\n")
                            << "BDF line 3: FONTBOUNDINGBOX expected before CHARS";
    QTest::newRow("unknown keyword")
        << QByteArray("STARTFONT 2.1\nFONTNAME x\n") << "BDF line 2: unknown keyword FONTNAME";
    QTest::newRow("property count")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nENDPROPERTIES\n")
        << "BDF line 4: STARTPROPERTIES says 2, found 1";
    QTest::newRow("property without value")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT\nENDPROPERTIES\n")
        << "BDF line 3: property FONT_ASCENT has no value";
    QTest::newRow("open quote") << QByteArray(
        "STARTFONT 2.1\nSTARTPROPERTIES 1\nFAMILY_NAME \"Box\nENDPROPERTIES\n")
                                << "BDF line 3: the value of FAMILY_NAME lacks its closing quote";
    QTest::newRow("property name not an identifier")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT-ASCENT 7\nENDPROPERTIES\n")
        << "BDF line 3: property name FONT-ASCENT is not an identifier of letters, digits and _";
    // The escape character is shown as ? in the message. Printed as it is, the sequence in this
    // name would clear a terminal.
    QTest::newRow("property name with a control character")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nA\x1b[2J 7\nENDPROPERTIES\n")
        << "BDF line 3: property name A?[2J is not an identifier of letters, digits and _";
    // A carriage return before a line feed is part of the line end, as in the CRLF file of the
    // first test. Inside a value it is refused, because a program that breaks lines there would
    // take the rest of the value for a line of its own.
    QTest::newRow("carriage return inside a value")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nCOPYRIGHT \"x\rtouch y\"\nENDPROPERTIES\n")
        << "BDF line 3: the value of COPYRIGHT holds a line break or another control character";
    // The blank after the escape is needed: with the b directly behind it, C++ would read the two
    // as one longer hexadecimal escape and the control character would be gone.
    QTest::newRow("control character inside a value")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nNOTICE a\x0b b\nENDPROPERTIES\n")
        << "BDF line 3: the value of NOTICE holds a line break or another control character";
    QTest::newRow("properties end")
        << QByteArray("STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 7\n")
        << "BDF line 4: ENDPROPERTIES expected, the file ends";
    QTest::newRow("cell too large") << QByteArray("STARTFONT 2.1\nFONTBOUNDINGBOX 65 8 0 0\nCHARS "
                                                  "0\nENDFONT\n")
                                    << "BDF: a cell of 65 x 8 pixels is larger than 64 x 64";
    QTest::newRow("no ENCODING") << WithHeader("STARTCHAR a\nSWIDTH 500 0\n")
                                 << "BDF line 7: ENCODING expected";
    QTest::newRow("ENCODING word")
        << WithHeader("STARTCHAR a\nENCODING A\n") << "BDF line 7: ENCODING needs a number";
    // 1114112 is 0x110000, the first number past the last code point.
    QTest::newRow("code beyond Unicode")
        << WithHeader("STARTCHAR a\nENCODING 1114112\n")
        << "BDF line 7: ENCODING 1114112 is not a code from 0 to 0x10FFFF";
    // -1 is accepted as the mark of a glyph without a code; other negative numbers have no
    // meaning.
    QTest::newRow("negative code") << WithHeader("STARTCHAR a\nENCODING -2\n")
                                   << "BDF line 7: ENCODING -2 is not a code from 0 to 0x10FFFF";
    QTest::newRow("code twice") << WithHeader(glyph + glyph + "ENDFONT\n", 2)
                                << "BDF line 16: a second glyph for code 0x41";
    QTest::newRow("no BBX") << WithHeader("STARTCHAR a\nENCODING 65\nDWIDTH 4 0\nBITMAP\n")
                            << "BDF line 9: BBX expected before BITMAP";
    QTest::newRow("bad BBX") << WithHeader("STARTCHAR a\nENCODING 65\nBBX 4 -1 0 0\n")
                             << "BDF line 8: BBX needs a width, a height and two offsets";
    QTest::newRow("box too large") << WithHeader("STARTCHAR a\nENCODING 65\nBBX 4 65 0 0\n")
                                   << "BDF line 8: a glyph box of 4 x 65 is larger than 64 x 64";
    QTest::newRow("DWIDTH one number") << WithHeader("STARTCHAR a\nENCODING 65\nDWIDTH 4\n")
                                       << "BDF line 8: DWIDTH needs two numbers";
    QTest::newRow("unknown glyph keyword")
        << WithHeader("STARTCHAR a\nENCODING 65\nWIDTH 4\n") << "BDF line 8: BITMAP expected";
    QTest::newRow("row not hex") << WithHeader(
        "STARTCHAR a\nENCODING 65\nBBX 4 2 0 0\nBITMAP\nF0\nG0\nENDCHAR\n")
                                 << "BDF line 11: a bitmap row is hexadecimal digits";
    QTest::newRow("row of two words")
        << WithHeader("STARTCHAR a\nENCODING 65\nBBX 4 2 0 0\nBITMAP\nF0\nF0 F0\nENDCHAR\n")
        << "BDF line 11: a bitmap row is hexadecimal digits";
    QTest::newRow("missing row") << WithHeader(
        "STARTCHAR a\nENCODING 65\nBBX 4 3 0 0\nBITMAP\nF0\n90\nENDCHAR\n")
                                 << "BDF line 12: bitmap row 3 of 3 expected";
    QTest::newRow("extra row") << WithHeader(
        "STARTCHAR a\nENCODING 65\nBBX 4 1 0 0\nBITMAP\nF0\n90\nENDCHAR\n")
                               << "BDF line 11: ENDCHAR expected";
    QTest::newRow("ends in a glyph") << WithHeader("STARTCHAR a\nENCODING 65\nBBX 4 1 0 0\n")
                                     << "BDF line 9: BITMAP expected, the file ends";
    QTest::newRow("ends in the bitmap")
        << WithHeader("STARTCHAR a\nENCODING 65\nBBX 4 2 0 0\nBITMAP\nF0")
        << "BDF line 11: bitmap row 2 of 2 expected, the file ends";
    QTest::newRow("no ENDFONT") << WithHeader(GoodGlyph)
                                << "BDF line 15: ENDFONT expected, the file ends";
    QTest::newRow("stray line") << WithHeader("ENCODING 65\n")
                                << "BDF line 6: STARTCHAR or ENDFONT expected";
    QTest::newRow("fewer glyphs than CHARS")
        << WithHeader(glyph + "ENDFONT\n", 2) << "BDF line 15: CHARS says 2 glyphs, found 1";
    QTest::newRow("more glyphs than CHARS")
        << WithHeader(glyph + glyph, 1) << "BDF line 15: more glyphs than the 1 CHARS says";
    // The glyph's own box is only 1 x 1, but its pixel lies in column 64, so the cell would need
    // 65 columns. The limit has to be checked again after the cell has grown.
    QTest::newRow("ink grows the cell too large")
        << WithHeader("STARTCHAR a\nENCODING 65\nBBX 1 1 64 0\nBITMAP\n80\nENDCHAR\nENDFONT\n")
        << "BDF: a cell of 65 x 8 pixels is larger than 64 x 64";
    // The number is beyond 64 bits. It must be refused like a word, not wrapped or cut to some
    // offset that happens to fit.
    QTest::newRow("huge number") << QByteArray("STARTFONT 2.1\nFONTBOUNDINGBOX 4 8 0 "
                                               "99999999999999999999\n")
                                 << "BDF line 2: FONTBOUNDINGBOX needs a width and a "
                                    "height above 0 and two offsets";
}

void TestBdfFormat::malformed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const auto font = Read(file);
    QVERIFY(!font.Ok());
    // The whole message is compared, so its wording and its line number are both part of what is
    // tested.
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
}

// `count` empty glyphs in a box of side x side, the first inked `inkAt` pixels right of and above
// the box's corner instead.
QByteArray EmptyBoxes(int side, int count, int inkAt)
{
    QByteArray text = "STARTFONT 2.1\nFONT x\nSIZE 8 72 72\nFONTBOUNDINGBOX "
        + QByteArray::number(side) + ' ' + QByteArray::number(side) + " 0 0\nCHARS "
        + QByteArray::number(count) + '\n';
    // The codes run from 0 without a gap, so no glyph is refused as a duplicate; a count of 65,537
    // ends with code 65,536, which is still valid.
    for (int code = 0; code < count; ++code) {
        text += "STARTCHAR u\nENCODING " + QByteArray::number(code) + "\nBBX ";
        // The choice covers everything up to the end of the statement: + binds tighter than ?:, so
        // each branch supplies the rest of the BBX line and its BITMAP line. With inkAt 63 the
        // first glyph reads "1 1 63 63" and one row, 80.
        text += code == 0 && inkAt > 0 ? "1 1 " + QByteArray::number(inkAt) + ' '
                + QByteArray::number(inkAt) + "\nBITMAP\n80\n"
                                       : QByteArray("0 0 0 0\nBITMAP\n");
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

void TestBdfFormat::glyphStorageIsBounded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // Empty boxes cost the file a few bytes and the font a whole cell each.
    QTest::newRow("every code of the first 65,536 at 64 x 64") << EmptyBoxes(64, 65536, 0) << "";
    // A cell of 64 x 64 pixels takes 512 bytes at one bit a pixel, and 65,536 of them take exactly
    // 33,554,432. The row before this one therefore sits on the limit, and one more glyph passes
    // it.
    QTest::newRow("one glyph more")
        << EmptyBoxes(64, 65537, 0)
        << "BDF: 65,537 glyphs of 64 x 64 pixels take more than the 33,554,432 bytes a font may "
           "take";
    // At the claimed 8 x 8 the glyphs would take 8 bytes each, about half a mebibyte. The pixel at
    // 63, 63 grows the cell to 64 x 64 for all of them, so the bound must be checked with the
    // final cell.
    QTest::newRow("ink grows the cell")
        << EmptyBoxes(8, 65537, 63)
        << "BDF: 65,537 glyphs of 64 x 64 pixels take more than the 33,554,432 bytes a font may "
           "take";
}

void TestBdfFormat::glyphStorageIsBounded()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const auto font = Read(file);
    // An empty message stands for a file that must be read.
    if (message.isEmpty()) {
        QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
        QCOMPARE(font->DefinedCount(), std::size_t(65536));
        return;
    }
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
}

void TestBdfFormat::messageLinesAreGrouped()
{
    QByteArray file = "STARTFONT 2.1\nFONTBOUNDINGBOX 4 8 0 -1\nCHARS 1\n";
    for (int i = 0; i < 1200; ++i)
        file += "COMMENT padding\n";
    file += "STARTCHAR a\nSWIDTH 500 0\n";
    const auto font = Read(file);
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), "BDF line 1,205: ENCODING expected");
}

void TestBdfFormat::writesFullCellsAndTheNeededProperties()
{
    // A new 4 x 8 font: every glyph a full cell at the origin, the baseline one row up, stray
    // bits beyond the width masked, and the properties bdftopcf and FontForge need.
    BitmapFont font(4, 8);
    Draw(font, 'A', ".##.|#..#|####|#..#|#..#|....|....|....");
    // One byte a row, as the cell is four wide. FF and 9F have bits set past the fourth column,
    // and the expected text has F0 and 90.
    font.SetGlyphBytes('B', std::vector<std::uint8_t>{ 0xFF, 0, 0, 0, 0, 0, 0, 0x9F });
    font.Define('B');
    font.SetAdvance('B', 3);
    font.Define(0x100); // beyond Windows-1252: still written
    // The advances are 4, 3 and 4. They differ, so SPACING is P, and their mean 3.67 in tenths of
    // a pixel rounds to 37, which the FONT name repeats. SWIDTH is in thousandths of the size: 3
    // of 8 pixels gives 375 and 4 gives 500.
    QCOMPARE(Write(font),
        QByteArray("STARTFONT 2.1\n"
                   "FONT -misc-untitled-medium-r-normal--8-80-72-72-P-37-microsoft-cp1252\n"
                   "SIZE 8 72 72\n"
                   "FONTBOUNDINGBOX 4 8 0 -1\n"
                   "STARTPROPERTIES 10\n"
                   "FONT_ASCENT 7\n"
                   "FONT_DESCENT 1\n"
                   "PIXEL_SIZE 8\n"
                   "POINT_SIZE 80\n"
                   "RESOLUTION_X 72\n"
                   "RESOLUTION_Y 72\n"
                   "SPACING \"P\"\n"
                   "AVERAGE_WIDTH 37\n"
                   "CHARSET_REGISTRY \"microsoft\"\n"
                   "CHARSET_ENCODING \"cp1252\"\n"
                   "ENDPROPERTIES\n"
                   "CHARS 3\n"
                   "STARTCHAR char65\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 8 0 -1\n"
                   "BITMAP\n60\n90\nF0\n90\n90\n00\n00\n00\nENDCHAR\n"
                   "STARTCHAR char66\nENCODING 66\nSWIDTH 375 0\nDWIDTH 3 0\nBBX 4 8 0 -1\n"
                   "BITMAP\nF0\n00\n00\n00\n00\n00\n00\n90\nENDCHAR\n"
                   "STARTCHAR char256\nENCODING 256\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 8 0 -1\n"
                   "BITMAP\n00\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\n"
                   "ENDFONT\n"));
    // Equal advances below the cell are monospaced; glyph names follow Unicode codes.
    BitmapFont mono(16, 16, CodeMeaning::Unicode);
    Draw(mono, 0x263A, "#", 8);
    Draw(mono, 0x1F600, "#", 8);
    const QByteArray text = Write(mono);
    // Both glyphs advance 8 pixels in a cell 16 wide, and AVERAGE_WIDTH counts tenths, hence 80.
    QVERIFY(text.contains("\nSPACING \"M\"\nAVERAGE_WIDTH 80\n"));
    QVERIFY(text.contains("\nFONTBOUNDINGBOX 16 16 0 -2\n"));
    // Codes of up to four hexadecimal digits are named uni and the digits, longer ones u and the
    // digits, as the next check shows. ENCODING stays decimal: 0x263A is 9786.
    QVERIFY(text.contains("\nSTARTCHAR uni263A\nENCODING 9786\nSWIDTH 500 0\nDWIDTH 8 0\n"));
    QVERIFY(text.contains("\nSTARTCHAR u1F600\nENCODING 128512\n"));
    // A row 16 pixels wide takes two bytes, so a single pixel at the left is 8000.
    QVERIFY(text.contains("\nBITMAP\n8000\n0000\n"));
    QVERIFY(text.contains("CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"));
}

void TestBdfFormat::writesBackThePropertiesRead()
{
    // Several values disagree with the glyph on purpose: AVERAGE_WIDTH 99 where an advance of 3
    // gives 30, SPACING C, and a FONT_DESCENT that is a string instead of a number. They show
    // which values are kept and which are replaced.
    const QByteArray file = "STARTFONT 2.1\nFONT -x-y\nSIZE 10 75 100\nFONTBOUNDINGBOX 4 8 1 -3\n"
                            "STARTPROPERTIES 7\n"
                            "COPYRIGHT \"Public domain\"\n"
                            "FONT_ASCENT 6\n"
                            "SPACING \"C\"\n"
                            "AVERAGE_WIDTH 99\n"
                            "FONT_DESCENT \"two\"\n"
                            "CHARSET_REGISTRY \"ISO8859\"\n"
                            "CHARSET_ENCODING \"1\"\n"
                            "ENDPROPERTIES\nCHARS 1\n"
                            "STARTCHAR a\nENCODING 65\nSWIDTH 500 0\nDWIDTH 3 0\n"
                            "BBX 4 2 1 0\nBITMAP\nF0\n90\nENDCHAR\nENDFONT\n";
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    // As read: the box, the SIZE line, the properties and the glyph's own metrics and box stay,
    // what describes the glyphs too; only a value the tools cannot take is replaced.
    const QByteArray asRead = Write(*font);
    // There are still seven properties: an unedited font is not given those it lacks. The one
    // change is FONT_DESCENT, whose new value 3 agrees with the box's vertical offset of -3.
    QVERIFY2(
        asRead.startsWith("STARTFONT 2.1\nFONT -x-y\nSIZE 10 75 100\nFONTBOUNDINGBOX 4 8 1 -3\n"
                          "STARTPROPERTIES 7\n"
                          "COPYRIGHT \"Public domain\"\n"
                          "FONT_ASCENT 6\n"
                          "SPACING \"C\"\n"
                          "AVERAGE_WIDTH 99\n"
                          "FONT_DESCENT 3\n"
                          "CHARSET_REGISTRY \"ISO8859\"\n"
                          "CHARSET_ENCODING \"1\"\n"
                          "ENDPROPERTIES\n"),
        asRead.constData());
    // The glyph goes out in its own trimmed box of two rows, not as a full cell, because nothing
    // has changed it since it was read.
    QVERIFY2(asRead.contains("\nSTARTCHAR a\nENCODING 65\nSWIDTH 500 0\nDWIDTH 3 0\n"
                             "BBX 4 2 1 0\nBITMAP\nF0\n90\nENDCHAR\n"),
        asRead.constData());

    // Once a glyph is edited, its metrics and what describes the glyphs are worked out anew,
    // and the properties the tools need that the font lacks are added.
    BitmapFont edited = *font;
    // The edit is made on a copy, as the font as read is needed again below for its source
    // details. One pixel in the top left corner is enough to make the stored metrics and box out
    // of date.
    edited.WritePixel(65, 0, 0, true);
    const QByteArray text = Write(edited);
    // The four missing properties are appended after the seven read, whose order stays. SPACING
    // and AVERAGE_WIDTH now follow the glyph, and POINT_SIZE and the resolutions come from the
    // SIZE line: 10 points are 100 tenths. FONT_ASCENT is not worked out again and keeps its 6.
    QVERIFY2(text.startsWith("STARTFONT 2.1\nFONT -x-y\nSIZE 10 75 100\nFONTBOUNDINGBOX 4 8 1 -3\n"
                             "STARTPROPERTIES 11\n"
                             "COPYRIGHT \"Public domain\"\n"
                             "FONT_ASCENT 6\n"
                             "SPACING \"M\"\n"
                             "AVERAGE_WIDTH 30\n"
                             "FONT_DESCENT 3\n"
                             "CHARSET_REGISTRY \"ISO8859\"\n"
                             "CHARSET_ENCODING \"1\"\n"
                             "PIXEL_SIZE 8\n"
                             "POINT_SIZE 100\n"
                             "RESOLUTION_X 75\n"
                             "RESOLUTION_Y 100\n"
                             "ENDPROPERTIES\n"),
        text.constData());
    // SWIDTH depends on the point size and the horizontal resolution of the SIZE line: 3 x 1000 /
    // 10 x 72 / 75 = 288. The box is now the full cell from height 4 down to -3, so the new pixel
    // 80 is the first row and the old rows F0 and 90, at heights 1 and 0, are the fourth and
    // fifth.
    QVERIFY2(text.contains("\nSWIDTH 288 0\nDWIDTH 3 0\nBBX 4 8 1 -3\nBITMAP\n"
                           "80\n00\n00\nF0\n90\n00\n00\n00\nENDCHAR\n"),
        text.constData());

    // A cell of another size: the metrics are worked out again, the rest of the properties
    // stay, and a character set that no longer says what the codes mean is replaced.
    BitmapFont bigger(8, 16, CodeMeaning::GlyphIndex);
    // This gives the larger font the details of a 4 x 8 font, so the SIZE line, the box and the
    // character set all contradict it.
    bigger.Source() = font->Source();
    Draw(bigger, 65, "#");
    const QByteArray other = Write(bigger);
    // Ascent 14 and descent 2 add up to the 16 rows of the new cell, and SIZE falls back to 16 at
    // 72 dots an inch. FontSpecific replaces ISO8859-1, which would make the codes read back as
    // Unicode instead of glyph indexes.
    QVERIFY2(other.contains("\nSIZE 16 72 72\nFONTBOUNDINGBOX 8 16 0 -2\n"
                            "STARTPROPERTIES 11\n"
                            "COPYRIGHT \"Public domain\"\n"
                            "FONT_ASCENT 14\n"
                            "SPACING \"C\"\n"
                            "AVERAGE_WIDTH 80\n"
                            "FONT_DESCENT 2\n"
                            "CHARSET_REGISTRY \"FontSpecific\"\n"
                            "CHARSET_ENCODING \"0\"\n"
                            "PIXEL_SIZE 16\n"),
        other.constData());
}

void TestBdfFormat::propertiesCannotStartALine_data()
{
    // A property as an edit or a recovery copy may give it, and the line it is written as; an
    // empty line means the write is refused with the message.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("quoted string") << QByteArray("FAMILY_NAME") << QByteArray("\"Box \"\"q\"\"\"")
                                   << QByteArray("FAMILY_NAME \"Box \"\"q\"\"\"") << QString();
    // The number does not fit 32 bits and is still written without quotes, digit for digit.
    QTest::newRow("integers stay bare") << QByteArray("RAW_SIZE") << QByteArray("-12345678901")
                                        << QByteArray("RAW_SIZE -12345678901") << QString();
    QTest::newRow("string without quotes gets them") << QByteArray("touch") << QByteArray("/tmp/x")
                                                     << QByteArray("touch \"/tmp/x\"") << QString();
    QTest::newRow("quotes inside are doubled")
        << QByteArray("NOTICE") << QByteArray("say \"hi\"")
        << QByteArray("NOTICE \"say \"\"hi\"\"\"") << QString();
    // A value counts as already quoted only when its quotes are complete. This one is treated as
    // bare text: its quote is doubled and the whole is put in quotes, which gives three in a row
    // at the start.
    QTest::newRow("open quote is a quote inside") << QByteArray("NOTICE") << QByteArray("\"hi")
                                                  << QByteArray("NOTICE \"\"\"hi\"") << QString();
    QTest::newRow("line break in the value")
        << QByteArray("NOTICE") << QByteArray("x\ntouch /tmp/x") << QByteArray()
        << "BDF: the value of NOTICE holds a line break or another control character";
    // The line break shows as ? so that the message itself stays on one line.
    QTest::newRow("line break in the name")
        << QByteArray("A\ntouch") << QByteArray("1") << QByteArray()
        << "BDF: property name A?touch is not an identifier of letters, digits and _";
    QTest::newRow("name with a space") << QByteArray("rm -rf") << QByteArray("1") << QByteArray()
                                       << "BDF: property name rm -rf is not an identifier of "
                                          "letters, digits and _";
    // The name is a valid identifier, but on a line of its own it would end the property block
    // early.
    QTest::newRow("keyword as a name")
        << QByteArray("ENDPROPERTIES") << QByteArray("1") << QByteArray()
        << "BDF: property name ENDPROPERTIES is a keyword";
    // The expected line is not empty, so this is a write that succeeds: a property without any
    // value would be refused on reading, and a pair of quotes avoids that.
    QTest::newRow("empty value is an empty string")
        << QByteArray("NOTICE") << QByteArray() << QByteArray("NOTICE \"\"") << QString();
}

void TestBdfFormat::propertiesCannotStartALine()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    BitmapFont font(4, 8, CodeMeaning::Unicode);
    Draw(font, 65, "#");
    // The list is replaced as a whole, past any check made on reading, so the writer alone has to
    // catch a bad name or value.
    font.Source().properties = { { name.toStdString(), value.toStdString() } };
    const auto bytes = EncodeFont(font, Bdf());
    if (line.isEmpty()) {
        QVERIFY(!bytes.Ok());
        QCOMPARE(QString::fromStdString(bytes.Error().Message()), message);
        // The kind sets a font that cannot be written apart from a file that cannot be read.
        QCOMPARE(bytes.Error().kind, FormatErrorKind::CannotWrite);
        return;
    }
    QVERIFY2(bytes.Ok(), bytes.Ok() ? "" : bytes.Error().Message().c_str());
    const QByteArray text = QBytes(*bytes);
    // Eleven is this property and the ten that a new font is given, none of which has a name from
    // the table. Matching the count line together with the property also proves that the property
    // comes first in the block.
    QVERIFY2(text.contains("STARTPROPERTIES 11\n" + line + "\n"), text.constData());
    // Read back, the property is the one line written.
    const auto again = Read(text);
    QVERIFY2(again.Ok(), again.Ok() ? "" : again.Error().Message().c_str());
    // The reference points into the font held by again, which has to outlive it. The property was
    // written first, so it is the first one read.
    const FontProperty &read = again->Source().properties.front();
    QCOMPARE(QByteArray::fromStdString(read.name + ' ' + read.value), line);
}

void TestBdfFormat::roundTrips_data()
{
    // The widths cover part of a byte, whole bytes and one pixel more than two bytes, and 1 x 1
    // and 64 x 64 are the smallest and the largest cell.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("proportional");
    QTest::newRow("4 x 8") << 4 << 8 << false;
    QTest::newRow("5 x 7 proportional") << 5 << 7 << true;
    QTest::newRow("16 x 16") << 16 << 16 << false;
    QTest::newRow("17 x 3 proportional") << 17 << 3 << true;
    QTest::newRow("64 x 64") << 64 << 64 << false;
    QTest::newRow("1 x 1") << 1 << 1 << false;
}

void TestBdfFormat::roundTrips()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, proportional);
    // The seed comes from the size, 507 for 5 x 7, so a failing row gives the same font on the
    // next run.
    std::mt19937 rng(width * 100 + height);
    const BitmapFont font = RandomFont(width, height, rng, proportional);
    const QByteArray text = Write(font);
    const auto again = Read(text);
    QVERIFY2(again.Ok(), again.Ok() ? "" : again.Error().Message().c_str());
    // An empty text means that the glyphs are the same; otherwise it is the failure message. The
    // fonts are compared before the texts, since two equal texts alone would not show that the
    // pixels survived.
    QVERIFY2(GlyphDifference(*again, font).isEmpty(), qPrintable(GlyphDifference(*again, font)));
    QCOMPARE(again->Meaning(), font.Meaning());
    // What was read writes the same text again.
    QCOMPARE(Write(*again), text);
}

void TestBdfFormat::recognisedByContent()
{
    // The file is given the name font.txt, so its ending does not say BDF and the content has to.
    // A byte order mark or blank space in front must not hide the STARTFONT line.
    const QByteArray file = WithHeader(GoodGlyph) + "ENDFONT\n";
    for (const QByteArray &prefix :
        { QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\n  ") }) {
        const auto font = DecodeFont(ViewOf(prefix + file), "font.txt");
        QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
        QCOMPARE(font->Source().format, std::string("bdf"));
    }
    // The keyword has to match as a whole word: a longer word that begins with it is not BDF.
    QVERIFY(!DecodeFont(ViewOf("STARTFONTS 2.1\n"), "font.txt").Ok());
}

// No application object is created, as nothing here needs an event loop. The generated moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestBdfFormat)
#include "tst_bdfformat.moc"
