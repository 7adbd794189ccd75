/*
 * Each test builds a small BitmapFont in memory, passes it to the encoder, decoder, planner or
 * size measurement, and compares the outcome with literal C text or with a font worked out
 * independently. Errors are compared as text as well, through two helpers that fold success and
 * failure into one string. Round trips go from font to text to font and then back to text, so a
 * difference between writer and reader shows in one direction or the other. Random fonts are
 * seeded from fixed numbers or the cell size, so a failing case can be run again unchanged. No
 * state is shared between the tests.
 */
#include "cexport.h"
#include "fileservice.h"
#include "fontformat.h"
#include "formattesting.h"

#include <QtTest>

using namespace vesk;

// C sources: our plain byte array, read and written; Adafruit-GFX and u8x8 exports. gcc and a
// drawing program of the test judge the exports in tst_formatjudges.
class TestCFormats : public QObject
{
    Q_OBJECT
private slots:
    void writesThePlainArray();
    // Qt Test pairs slots by name: the one ending in _data fills a table first, then its partner
    // runs once for each row. Renaming one of them alone breaks the pairing.
    void plainArrayReadsBack_data();
    void plainArrayReadsBack();
    void readsAPlainArrayWithoutDefines();
    void malformed_data();
    void malformed();
    void exportsRefuseWhatTheyCannotHold();
    void writesGfxAndU8x8();
    void writesLayoutsSubsetsAndTables();
    void optionsReadBack_data();
    void optionsReadBack();
    void planNarrowsToTheSubset();
    void codeRanges_data();
    void codeRanges();
    void previewAndSize();
};

namespace {

// The result of FindFormat is dereferenced directly, so the id has to be one that it knows.
const FontFormat &C() { return *FindFormat("c"); }

// A failed encode comes back as "failed: " plus the message instead of stopping the test, so the
// same QCOMPARE can check written text and refusals.
QByteArray Write(const BitmapFont &font, const char *format, const char *symbol = "")
{
    const auto bytes = EncodeFont(font, *FindFormat(format), { .symbolName = symbol });
    return bytes ? QBytes(*bytes) : QByteArray("failed: ") + bytes.Error().Message().c_str();
}

// Success gives the word "read", so input that should be rejected but is decoded shows up as
// "read" against the expected message.
QString Message(const Result<BitmapFont> &r)
{
    return r.Ok() ? QString("read") : QString::fromStdString(r.Error().Message());
}

} // namespace

void TestCFormats::writesThePlainArray()
{
    BitmapFont font(3, 2, CodeMeaning::Unicode);
    Draw(font, 'A', "#.#|.#.");
    Draw(font, 'C', "###|#..");
    // 'B' lies between the two defined codes, so the array has to hold a row for it to keep glyph
    // n at first + n. Its bits are set here to prove that the writer goes by the defined state and
    // not by the stored bytes.
    font.SetGlyphBytes('B', std::vector<std::uint8_t>{ 0xFF, 0xFF }); // not defined: blank
    // "#.#" is 101 in the top three bits, which is 0xA0, and ".#." is 010, which is 0x40. The
    // symbol name is kept as given for the array and put in upper case for the defines.
    QCOMPARE(Write(font, "c", "tiny"),
        QByteArray("/* 3 x 2 font: glyph n is code TINY_FIRST + n, rows from the top, 1 byte a "
                   "row, the leftmost pixel in the most significant bit. */\n"
                   "#define TINY_WIDTH 3\n"
                   "#define TINY_HEIGHT 2\n"
                   "#define TINY_FIRST 0x41\n"
                   "\n"
                   "const unsigned char tiny[3][2] = {\n"
                   "    { /* 0x41 'A' */\n"
                   "        0xA0, /* #.# */\n"
                   "        0x40, /* .#. */\n"
                   "    },\n"
                   "    { /* 0x42 'B' */\n"
                   "        0x00, /* ... */\n"
                   "        0x00, /* ... */\n"
                   "    },\n"
                   "    { /* 0x43 'C' */\n"
                   "        0xE0, /* ### */\n"
                   "        0x80, /* #.. */\n"
                   "    },\n"
                   "};\n"));
}

void TestCFormats::plainArrayReadsBack_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The sizes cover a row that fills one byte, a row that fills half a byte, a row of two bytes
    // with four spare bits, and the widest row of eight bytes.
    QTest::newRow("8 x 8") << 8 << 8;
    QTest::newRow("4 x 8") << 4 << 8;
    QTest::newRow("12 x 5") << 12 << 5;
    QTest::newRow("64 x 2") << 64 << 2;
}

void TestCFormats::plainArrayReadsBack()
{
    QFETCH(int, width);
    QFETCH(int, height);
    std::mt19937 rng(width * 7 + height);
    BitmapFont font = RandomFont(width, height, rng, false, CodeMeaning::GlyphIndex);
    // The plain array stores only a first code and a run of glyphs, so an undefined code inside
    // the run would read back as a defined blank and count as a difference.
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        font.Define(c); // every code of the span is a glyph
    // At 12 pixels the low four bits of every second byte lie outside the cell. Filling the glyph
    // with 0xFF sets them, and the comparison of raw bytes further down checks that they survive.
    // Widths of 8 and 64 leave no spare bits, so those rows skip this.
    if (width % 8 != 0) // bits beyond the width are kept too
        font.SetGlyphBytes('~', std::vector<std::uint8_t>(std::size_t(font.BytesPerChar()), 0xFF));
    const QByteArray text = Write(font, "c");
    const auto back = DecodeFontAs(C(), ViewOf(text));
    QVERIFY2(back.Ok(), qPrintable(Message(back)));
    QVERIFY2(GlyphDifference(*back, font).isEmpty(), qPrintable(GlyphDifference(*back, font)));
    QVERIFY(std::ranges::equal(back->GlyphBytes('~'), font.GlyphBytes('~')));
    // Writing the decoded font again has to give the same text, which also covers what a
    // comparison of glyphs does not look at, such as the first code and the layout of the file.
    QCOMPARE(Write(*back, "c"), text);
}

void TestCFormats::readsAPlainArrayWithoutDefines()
{
    // A hand-written 8-wide array: rows of one byte, codes from 0; numbers in every base.
    const QByteArray text = "#include <avr/pgmspace.h>\n"
                            "// two glyphs\n"
                            "static const unsigned char PROGMEM_font[][4] PROGMEM = {\n"
                            "  {0x18, 0X3cU, 0102, 255}, /* A */\n"
                            "  {0, 1ul, 0x80, 0x01}\n"
                            "};\n";
    // With no defines to go by, the 4 in the second dimension is taken as four rows of one byte,
    // hence 8 x 4. The octal 0102 is 66, or 0x42, and draws ".#....#."; the suffixes U and ul are
    // accepted and do not change the value. The empty first dimension leaves the count to the
    // glyphs found.
    const auto font = DecodeFontAs(C(), ViewOf(text));
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Width(), 8);
    QCOMPARE(font->Height(), 4);
    QCOMPARE(Picture(*font, 0), "...##...|..####..|.#....#.|########");
    QCOMPARE(Picture(*font, 1), "........|.......#|#.......|.......#");
    QCOMPARE(font->DefinedCount(), std::size_t(2));
    // Found by its extension, .h too.
    const auto byName = DecodeFont(ViewOf(text), "font.h");
    // This path is given no format, only a file name, so the source format recorded in the font
    // shows which reader was picked.
    QVERIFY(byName.Ok());
    QCOMPARE(byName->Source().format, std::string("c"));
}

void TestCFormats::malformed_data()
{
    // The expected text is compared whole, including the source line, so several inputs contain
    // line breaks to prove that the line is counted. Messages about the cell or the first code,
    // which come from the defines, carry no line.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray()
                           << "C source line 1: an array of unsigned char expected, the file ends";
    QTest::newRow("no array") << QByteArray("int x = 3;\n")
                              << "C source line 1: an array of unsigned char expected";
    QTest::newRow("one dimension")
        << QByteArray("const unsigned char f[2] = { 1, 2 };")
        << "C source line 1: a second dimension, the bytes of a glyph expected";
    // The upper limit of 512 is the largest cell, 64 x 64 pixels at eight pixels a byte.
    QTest::newRow("zero bytes") << QByteArray("const unsigned char f[2][0] = {};")
                                << "C source line 1: the bytes of a glyph must be 1 to 512";
    // The line reported is the one where the comment opens, not the one where the text runs out.
    QTest::newRow("open comment") << QByteArray("\n/* font\n")
                                  << "C source line 2: the comment is not closed";
    QTest::newRow("no initialiser")
        << QByteArray("const unsigned char f[1][1];") << "C source line 1: '=' expected";
    // A width of 12 needs two bytes a row. Three bytes hold one whole row with one byte left over,
    // so the cell is taken as 12 x 1 and the size does not match.
    QTest::newRow("size of another cell")
        << QByteArray("#define F_WIDTH 12\nconst unsigned char f[1][3] = {{1,2,3}};")
        << "C source: 3 bytes a glyph are not a 12 x 1 cell";
    // The array has the nine bytes that a row of 65 pixels needs, so the limit on the cell is what
    // rejects it and not a mismatch of sizes.
    QTest::newRow("cell too large") << QByteArray("#define F_WIDTH 65\nconst unsigned char "
                                                  "f[1][9] = {{1,2,3,4,5,6,7,8,9}};")
                                    << "C source: F_WIDTH and F_HEIGHT do not give a cell within "
                                       "1 x 1 to 64 x 64";
    QTest::newRow("first too high") << QByteArray("#define F_FIRST 0x10000\nconst unsigned char "
                                                  "f[1][1] = {{1}};")
                                    << "C source: F_FIRST is beyond 0xFFFF";
    // Glyphs are counted from 1 in the message, so the second initialiser is glyph 2.
    QTest::newRow("short glyph") << QByteArray("const unsigned char f[2][2] = {\n{1,2},\n{3}};")
                                 << "C source line 3: glyph 2 has 1 bytes, not 2";
    QTest::newRow("byte too large") << QByteArray("const unsigned char f[1][2] = {{1,\n256}};")
                                    << "C source line 2: a byte is a number from 0 to 255";
    QTest::newRow("not a number") << QByteArray("const unsigned char f[1][2] = {{1, x}};")
                                  << "C source line 1: byte 2 of 2 expected";
    // The leading zero makes this an octal number, and 9 is not an octal digit.
    QTest::newRow("bad octal") << QByteArray("const unsigned char f[1][2] = {{1, 09}};")
                               << "C source line 1: a byte is a number from 0 to 255";
    // A count given in the first dimension has to match the initialisers. C itself would fill the
    // missing third glyph with zeros, but the reader does not.
    QTest::newRow("count differs") << QByteArray("const unsigned char f[3][1] = {{1},{2}};")
                                   << "C source line 1: the array holds 2 glyphs, not 3";
    QTest::newRow("no glyph") << QByteArray("const unsigned char f[][1] = {};")
                              << "C source line 1: the array holds no glyph";
    QTest::newRow("cut short") << QByteArray("const unsigned char f[1][2] = {{1, 2")
                               << "C source line 1: '}' expected, the file ends";
    QTest::newRow("no semicolon") << QByteArray("const unsigned char f[1][1] = {{1}}\n")
                                  << "C source line 2: ';' expected, the file ends";
}

void TestCFormats::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QCOMPARE(Message(DecodeFontAs(C(), ViewOf(text))), message);
}

void TestCFormats::exportsRefuseWhatTheyCannotHold()
{
    BitmapFont font(8, 16);
    Draw(font, 'A', "#");
    // Each exporter puts its own name at the front of the refusal, so the prefix differs between
    // the formats here.
    QCOMPARE(Write(font, "u8x8"),
        QByteArray("failed: C source, u8x8 font: it holds only cells of 8 x 8, not 8 x 16"));
    QCOMPARE(
        Write(font, "c", "2font"), QByteArray("failed: C source: \"2font\" is not a C identifier"));
    QCOMPARE(Write(font, "gfx", "my font"),
        QByteArray("failed: Adafruit-GFX font: \"my font\" is not a C identifier"));
    BitmapFont empty(8, 8);
    // A font without a single defined glyph has no first or last code to write, and all three
    // formats refuse it when checked, before anything is encoded.
    for (const char *format : { "c", "gfx", "u8x8" })
        QVERIFY(CheckWrite(empty, *FindFormat(format)).refusal.has_value());
    // More bitmap than GFX's 16-bit offsets reach.
    BitmapFont big(64, 64);
    for (char32_t c = 0; c < 129; ++c) { // 512 bytes each: the last starts at 65,536
        // Every pixel is set, so cutting the glyph to its ink cannot make it smaller. A sparse
        // glyph would shrink and the total would stay below the limit.
        big.SetGlyphBytes(c, std::vector<std::uint8_t>(512, 0xFF));
        big.Define(c);
    }
    QCOMPARE(QString::fromStdString(CheckWrite(big, *FindFormat("gfx")).refusal->Message()),
        "Adafruit-GFX font: the glyph bitmaps take more than the 65,535 bytes its offsets reach");
}

void TestCFormats::writesGfxAndU8x8()
{
    // 8 x 8, baseline one row up: the GFX bitmap is trimmed to the ink and measured from the
    // baseline; u8x8 tiles are columns, the top pixel in the lowest bit.
    BitmapFont font(8, 8);
    // The ink is one column wide, at column 3, in rows 1, 2 and 4. The last argument is the
    // advance, 5 here, while '#' below is drawn without one and keeps the cell width of 8.
    Draw(font, '!', "........|...#....|...#....|........|...#....|........|........|........", 5);
    Draw(font, '#', "........|........|........|........|........|........|........|##......");
    const QByteArray gfx = Write(font, "gfx", "f");
    // GFX packs the pixels of the ink box as one run of bits. For '!' the four rows read 1101,
    // padded to 0xD0; for '#' the two pixels read 11, padded to 0xC0. Code 0x22 has no glyph and
    // adds no bytes.
    QVERIFY2(gfx.contains("const uint8_t f_Bitmaps[] PROGMEM = {\n"
                          "    /* 0x21 '!' */\n"
                          "    0xD0,\n"
                          "    /* 0x23 '#' */\n"
                          "    0xC0,\n"
                          "};\n"),
        gfx.constData());
    // The fields are bitmap offset, width, height, advance, x offset and y offset. The baseline is
    // row 7, so ink that starts in row 1 gets 1 - 7 = -6 and ink in row 7 gets 0. The code without
    // a glyph has an empty box but still advances by the cell width.
    QVERIFY2(gfx.contains("const GFXglyph f_Glyphs[] PROGMEM = {\n"
                          "    { 0, 1, 4, 5, 3, -6 }, /* 0x21 '!' */\n"
                          "    { 1, 0, 0, 8, 0, 0 }, /* 0x22 '\"' */\n"
                          "    { 1, 2, 1, 8, 0, 0 }, /* 0x23 '#' */\n"
                          "};\n"),
        gfx.constData());
    // The two codes are the first and last of the run, and the closing 8 is the line height, taken
    // from the cell.
    QVERIFY2(gfx.contains("const GFXfont f PROGMEM = { (uint8_t *)f_Bitmaps, (GFXglyph *)f_Glyphs, "
                          "0x0021, 0x0023, 8 };\n"),
        gfx.constData());
    const QByteArray u8x8 = Write(font, "u8x8", "f");
    // Column 3 of '!' has rows 1, 2 and 4 set, which is 2 + 4 + 16 = 0x16. Row 7 of '#' is the top
    // bit, 0x80, in columns 0 and 1. The array length is 4 header bytes plus 3 tiles of 8 bytes,
    // 28 in all. The advance of 5 does not appear, since each glyph takes one whole tile.
    QVERIFY2(u8x8.contains("const uint8_t f[28] U8X8_FONT_SECTION(\"f\") = {\n"
                           "    0x21, 0x23, 1, 1, /* first, last, tiles */\n"
                           "    0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, /* 0x21 '!' */\n"
                           "    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, /* 0x22 '\"' */\n"
                           "    0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, /* 0x23 '#' */\n"
                           "};\n"),
        u8x8.constData());
}

void TestCFormats::writesLayoutsSubsetsAndTables()
{
    // Two characters not in one run, columns with the top pixel in the lowest bit, widths.
    BitmapFont font(3, 2, CodeMeaning::Unicode);
    // An advance that differs from the cell width of 3 is what makes the writer add the widths
    // table.
    Draw(font, 'A', "#.#|.#.", 2);
    Draw(font, 'B', "###|###");
    Draw(font, 'C', "###|#..");
    WriteOptions options{ .symbolName = "tiny" };
    options.c.layout = CByteLayout::ColumnsLsb;
    // The text is out of order and names C twice. The file has to hold each code once in ascending
    // order, because the binary search in tiny_index depends on a sorted code table. Leaving out B
    // breaks the run, so that table is needed at all.
    options.c.text = U"CAC";
    // For 'A' the columns from the left are top only, bottom only and top only. With the top pixel
    // in the lowest bit these are 0x01, 0x02 and 0x01. The comments beside the bytes show a column
    // lying on its side, top pixel first.
    QCOMPARE(QBytes(*EncodeFont(font, C(), options)),
        QByteArray("/* 3 x 2 font: glyph n is code tiny_CODES[n] (tiny_index(code) gives n, -1 for "
                   "a code not written), columns from the left, 1 byte a column (pages of 8 rows, "
                   "the top page first), the topmost pixel of a page in the least significant "
                   "bit. tiny_WIDTHS[n] is its advance. */\n"
                   "#include <stdint.h>\n"
                   "\n"
                   "#define TINY_WIDTH 3\n"
                   "#define TINY_HEIGHT 2\n"
                   "#define TINY_COUNT 2\n"
                   "#define TINY_COLUMNS_LSB 1\n"
                   "\n"
                   "const unsigned char tiny[2][3] = {\n"
                   "    { /* 0x41 'A' */\n"
                   "        0x01, /* #. */\n"
                   "        0x02, /* .# */\n"
                   "        0x01, /* #. */\n"
                   "    },\n"
                   "    { /* 0x43 'C' */\n"
                   "        0x03, /* ## */\n"
                   "        0x01, /* #. */\n"
                   "        0x01, /* #. */\n"
                   "    },\n"
                   "};\n"
                   "const uint16_t tiny_CODES[2] = {\n"
                   "    65, 67,\n"
                   "};\n"
                   "const uint8_t tiny_WIDTHS[2] = {\n"
                   "    2, 3,\n"
                   "};\n"
                   "\n"
                   "int tiny_index(uint32_t code)\n"
                   "{\n"
                   "    int low = 0;\n"
                   "    int high = TINY_COUNT - 1;\n"
                   "    while (low <= high) {\n"
                   "        const int middle = low + (high - low) / 2;\n"
                   "        const uint32_t here = tiny_CODES[middle];\n"
                   "        if (here < code)\n"
                   "            low = middle + 1;\n"
                   "        else if (here > code)\n"
                   "            high = middle - 1;\n"
                   "        else\n"
                   "            return middle;\n"
                   "    }\n"
                   "    return -1;\n"
                   "}\n"));
    // Cut to the ink: B's box is the whole cell, A's loses nothing, C's none either; the
    // starts are bytes into the one array.
    options.c.text = U"ABC";
    options.c.trim = true;
    options.c.layout = CByteLayout::RowsLsb;
    // 'A' is drawn again with a single pixel at column 1, row 1, so that its ink box is smaller
    // than the cell and its offsets are not zero.
    Draw(font, 'A', "...|.#.", 2);
    const QByteArray trimmed = QBytes(*EncodeFont(font, C(), options));
    // An offsets row holds the left edge, top edge, width and height of the ink box. The starts
    // have one entry more than there are glyphs, so glyph n ends where n + 1 starts: 'B' takes
    // bytes 1 and 2, and the last entry equals the array length of 5.
    QVERIFY2(trimmed.contains("const unsigned char tiny[5] = {\n"
                              "    /* 0x41 'A' */\n"
                              "    0x01, /* # */\n"
                              "    /* 0x42 'B' */\n"
                              "    0x07, /* ### */\n"
                              "    0x07, /* ### */\n"
                              "    /* 0x43 'C' */\n"
                              "    0x07, /* ### */\n"
                              "    0x01, /* #.. */\n"
                              "};\n"
                              "const uint8_t tiny_OFFSETS[3][4] = {\n"
                              "    { 1, 1, 1, 1 }, /* 0x41 'A' */\n"
                              "    { 0, 0, 3, 2 }, /* 0x42 'B' */\n"
                              "    { 0, 0, 3, 2 }, /* 0x43 'C' */\n"
                              "};\n"
                              "const uint16_t tiny_STARTS[4] = {\n"
                              "    0, 1, 3, 5,\n"
                              "};\n"),
        trimmed.constData());
    // A, B and C are consecutive, so a first code replaces the code table even though the codes
    // were asked for as a subset.
    QVERIFY(trimmed.contains("#define TINY_FIRST 0x41\n"));
    QVERIFY(trimmed.contains("#define TINY_TRIMMED 1\n"));
    // The subtraction is unsigned, so a code below the first wraps to a huge value and one
    // comparison rejects both ends. Code 0x40 gives 0xFFFFFFFF, which is not below 3.
    QVERIFY(trimmed.contains("    return code - TINY_FIRST < (uint32_t)TINY_COUNT ? (int)(code - "
                             "TINY_FIRST) : -1;\n"));
}

namespace {

// The font as an export with the options should read back, worked out here from the font:
// the codes asked for that have a glyph (or every code from the first to the last, blank where
// there is none), each as wide as the file's widths table says.
BitmapFont ExpectedBack(const BitmapFont &font, const CExportOptions &c)
{
    std::vector<char32_t> codes;
    bool proportional = false;
    for (const char32_t code : font.Codes()) {
        // Codes above 0xFFFF cannot be stored in the array, so they must not appear in the
        // expected font or influence the widths.
        if (!font.IsDefined(code) || code > 0xFFFF)
            continue;
        // Without a subset every glyph is wanted. Otherwise a code is wanted if either the text or
        // one of the ranges names it, and being named by both makes no difference.
        bool wanted = !c.Subset() || c.text.find(code) != std::u32string::npos;
        for (const CodeSpan &r : c.ranges)
            wanted = wanted || (code >= r.first && code <= r.last);
        if (wanted) {
            codes.push_back(code);
            // Only codes that will be written count here. A narrow glyph outside the subset does
            // not cause a widths table.
            proportional = proportional || font.Advance(code) != font.Width();
        }
    }
    const bool widths = proportional;
    BitmapFont back(font.Width(), font.Height(), CodeMeaning::GlyphIndex);
    // A code without a glyph is still defined, with no pixels set, because the reader cannot tell
    // a filler from a glyph that was drawn blank.
    const auto add = [&](char32_t code) {
        back.Define(code);
        if (font.IsDefined(code)) {
            back.SetGlyphBytes(code, font.GlyphBytes(code));
            back.SetAdvance(code, widths ? font.Advance(code) : font.Width());
        }
    };
    // A subset comes back with just its own codes, since gaps are not filled when a code table or
    // a shorter run is written.
    if (c.Subset()) {
        for (const char32_t code : codes)
            add(code);
    } else {
        // The first and last entries bound the run, so this needs at least one code in the list
        // and the codes in ascending order.
        for (char32_t code = codes.front(); code <= codes.back(); ++code)
            add(code);
    }
    return back;
}

} // namespace

void TestCFormats::optionsReadBack_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<bool>("trim");
    // Each layout gets the same five rows: everything, a text, ranges, trimming, and text and
    // ranges and trimming together.
    for (const CByteLayout layout : CByteLayouts) {
        const QString name = QString::fromLatin1(LayoutName(layout).data());
        const int l = int(layout);
        QTest::addRow("%s", qPrintable(name)) << l << QString() << QString() << false;
        QTest::addRow("%s text", qPrintable(name))
            << l << "Hello, w\u00e9rld \u20ac" << QString() << false;
        // This mixes hexadecimal and decimal numbers and uneven spacing; 233 is the single code
        // 0xE9.
        QTest::addRow("%s ranges", qPrintable(name))
            << l << QString() << "0x30-0x39, 0x41-0x46,233" << false;
        QTest::addRow("%s trim", qPrintable(name)) << l << QString() << QString() << true;
        // '!' is 0x21 and so is asked for by the text and by the first range, which must not write
        // it twice. The second range runs far beyond the codes that an array can hold.
        QTest::addRow("%s text ranges trim", qPrintable(name)) << l << "~!"
                                                               << "0x20-0x21,0xA0-0x10FFFF" << true;
    }
}

void TestCFormats::optionsReadBack()
{
    QFETCH(int, layout);
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    QFETCH(bool, trim);
    const WriteOptions options = CExportOptionsOf(layout, text, ranges, trim);
    // Neither cell fills whole bytes. At 12 x 20 a row takes two bytes and a column three, so the
    // order of bytes within a line matters; at 5 x 7 both fit in one byte.
    for (const auto &[width, height] : { std::pair{ 12, 20 }, std::pair{ 5, 7 } }) {
        std::mt19937 rng(width * 7 + height + layout);
        BitmapFont font = RandomFont(width, height, rng, true, CodeMeaning::GlyphIndex);
        if (width % 8 != 0) // bits beyond the width are no pixels in the other layouts
            Draw(font, '~', QString("#").repeated(width) + "|" + QString(".").repeated(width));
        const auto bytes = EncodeFont(font, C(), options);
        QVERIFY2(bytes.Ok(), bytes.Ok() ? "" : bytes.Error().Message().c_str());
        const QByteArray written = QBytes(*bytes);
        // The default layout writes no define for itself. Any other is named by one, which the
        // reader needs because the text is all that it is given. A name such as columns-lsb
        // becomes COLUMNS_LSB.
        if (CByteLayout(layout) != CByteLayout::RowsMsb)
            QVERIFY(written.contains("#define F_"
                + QByteArray(LayoutName(CByteLayout(layout)).data()).toUpper().replace('-', '_')
                + " 1\n"));
        const auto back = DecodeFontAs(C(), *bytes);
        QVERIFY2(back.Ok(), qPrintable(Message(back)));
        const BitmapFont expected = ExpectedBack(font, options.c);
        QVERIFY2(GlyphDifference(*back, expected).isEmpty(),
            qPrintable(GlyphDifference(*back, expected)));
        // The font read back, written again the same way, is the same file.
        QCOMPARE(QBytes(*EncodeFont(*back, C(), options)), written);
    }
}

void TestCFormats::planNarrowsToTheSubset()
{
    BitmapFont font(8, 8, CodeMeaning::GlyphIndex);
    Draw(font, 'A', "#", 5);
    Draw(font, 'B', "##");
    Draw(font, 0x1F600, "###"); // beyond what a C array's codes reach
    const FormatChoice choice{ &C(), std::nullopt };
    WriteOptions options;
    // The text asks for B before A and for one character that the font does not have. The missing
    // one leads to a note, not to a loss or a refusal.
    options.c.text = U"BA\u20ac";
    WritePlan plan = PlanWrite(font, choice, options, "/tmp/out.c");
    QVERIFY(!plan.check.refusal);
    // Only what is written is judged: nothing above 0xFFFF is lost, the widths go in a table.
    QVERIFY(plan.check.losses.empty());
    QCOMPARE(plan.check.notes,
        std::vector<std::string>{ "no glyph for 1 character of the text: U+20AC '\u20ac'" });
    QCOMPARE(plan.font.DefinedCount(), std::size_t(2));
    // The plan's ranges now describe what will be written: the two codes joined into one ascending
    // span, without the missing character.
    QCOMPARE(plan.options.c.ranges, (std::vector<CodeSpan>{ { 'A', 'B' } }));
    const auto back = DecodeFontAs(C(), *EncodePlanned(plan));
    QVERIFY(back.Ok());
    // The advance of 5 can only have come through the widths table, as the cell is 8 wide.
    QCOMPARE(back->Advance('A'), 5);
    QCOMPARE(Picture(*back, 'B'), Picture(font, 'B'));

    // Without options the plain array loses the code above 0xFFFF; A's width goes in a table.
    plan = PlanWrite(font, choice, {}, "/tmp/out.c");
    // The single loss is the glyph at 0x1F600, which counts now that no subset excludes it.
    QCOMPARE(plan.check.losses.size(), std::size_t(1));
    options.c.text = U"\u20ac";
    plan = PlanWrite(font, choice, options, "/tmp/out.c");
    QVERIFY(plan.check.refusal);
    QCOMPARE(QString::fromStdString(plan.check.refusal->Message()),
        "C source: none of the characters and codes asked for has a glyph");
    // A refused plan does not encode, so a caller that ignores the refusal gets an error and no
    // file.
    QVERIFY(!EncodePlanned(plan).Ok());
    options.c.text.clear();
    // This range does include the glyph at 0x1F600, yet nothing in it can be written. The note
    // counts only up to 0xFFFF: 65,535 - 67 + 1 = 65,469 codes.
    options.c.ranges = { { 0x43, 0x10FFFF } };
    plan = PlanWrite(font, choice, options, "/tmp/out.c");
    QVERIFY(plan.check.refusal);
    QCOMPARE(
        plan.check.notes, std::vector<std::string>{ "no glyph for 65,469 codes of the ranges" });
}

void TestCFormats::codeRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed"); // first-last ... or the problem
    // A lone code becomes a span with equal ends, the spans stay in the order typed, and spaces
    // around the dash and an upper-case 0X are accepted.
    QTest::newRow("ranges") << "0x20-0x7E,65, 0XA0 - 0xff"
                            << "32-126 65-65 160-255";
    QTest::newRow("last code") << "0x10FFFF"
                               << "1114111-1114111";
    // Input that is blank as a whole has its own message, unlike an empty part between two commas
    // in the next row.
    QTest::newRow("empty") << " "
                           << "no code given";
    QTest::newRow("empty part")
        << "1,,2"
        << "'' is not a code or a span of codes (0x20-0x7E) from 0 to 0x10FFFF";
    QTest::newRow("beyond Unicode")
        << "0x110000"
        << "'0x110000' is not a code or a span of codes (0x20-0x7E) from 0 to 0x10FFFF";
    // Characters do not stand for their codes here; only numbers are accepted.
    QTest::newRow("word")
        << "A-Z"
        << "'A-Z' is not a code or a span of codes (0x20-0x7E) from 0 to 0x10FFFF";
    QTest::newRow("backwards") << "0x7E-0x20"
                               << "'0x7E-0x20' ends before it starts";
}

void TestCFormats::codeRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    std::string problem;
    const auto ranges = ParseCodeRanges(text.toStdString(), &problem);
    QStringList got;
    if (ranges) {
        for (const CodeSpan &r : *ranges)
            got << QString("%1-%2").arg(uint(r.first)).arg(uint(r.last));
    }
    // The spans are joined as text, so the parsed column can hold either the expected spans or the
    // expected problem.
    QCOMPARE(ranges ? got.join(' ') : QString::fromStdString(problem), parsed);
}

void TestCFormats::previewAndSize()
{
    // What the dialog shows is what the file holds: the size of its arrays and the first glyph's
    // lines.
    std::mt19937 rng(3);
    const BitmapFont font = RandomFont(12, 20, rng, true, CodeMeaning::GlyphIndex);
    for (const CByteLayout layout : CByteLayouts) {
        for (const bool trim : { false, true }) {
            CExportOptions c{
                .layout = layout, .text = U"0123456789:;", .ranges = {}, .trim = trim
            };
            // The text and the range leave gaps between the codes, so every export in this loop
            // needs a code table.
            c.ranges = { { 0xA0, 0xFF } };
            const CExportSize size = MeasureCExport(font, c);
            const QByteArray file = QBytes(*EncodeFont(font, C(), { .symbolName = "f", .c = c }));
            QCOMPARE(size.glyphs, std::size_t(15)); // 0x30-0x3B, 0xA0, 0xE9, 0xFF
            const QByteArray glyphArray = file.mid(file.indexOf("const unsigned char f["));
            // The opening "const unsigned char f[" is 22 characters long, so this picks out the
            // first dimension. It depends on the one-letter symbol name.
            const QByteArray declared = glyphArray.mid(22, glyphArray.indexOf(']') - 22);
            // Untrimmed, the first dimension counts glyphs and has to be multiplied by the bytes
            // of each. Trimmed, the array is flat and its only dimension is already the total in
            // bytes.
            const std::size_t perGlyph = trim ? 1 : LayoutBytes(layout, 12, 20);
            QCOMPARE(std::size_t(declared.toULong()) * perGlyph, size.glyphBytes);
            // Codes take two bytes and widths one, so 15 glyphs need 45. Trimming adds four offset
            // bytes a glyph and 16 two-byte starts, which makes 45 + 60 + 32 = 137.
            const std::size_t tables = 2 * 15 + 15 + (trim ? 4 * 15 + 2 * 16 : 0);
            QCOMPARE(size.tableBytes, tables);
            // The preview is the first glyph's lines as the file has them.
            const QByteArray preview = QByteArray::fromStdString(FirstGlyphText(font, c));
            QVERIFY(!preview.isEmpty());
            QByteArray lines;
            for (const QByteArray &line : preview.split('\n')) {
                // The preview has no indentation, so it is put back before the comparison: eight
                // spaces inside the braces of a glyph, four in the flat trimmed array. The empty
                // piece that split leaves after a final line break is dropped.
                if (!line.isEmpty())
                    lines += (trim ? "    " : "        ") + line + "\n";
            }
            // Joining the lines to the comment of the first glyph proves that they come from 0x30
            // and not from a later glyph with the same bytes.
            QVERIFY2(file.contains("/* 0x30 '0' */\n" + lines), preview.constData());
        }
    }
}

// This main creates no application object, so a test added here cannot rely on one. The include
// after it is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestCFormats)
#include "tst_cformats.moc"
