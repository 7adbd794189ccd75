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
    void plainArrayReadsBack_data();
    void plainArrayReadsBack();
    void readsAPlainArrayWithoutDefines();
    void malformed_data();
    void malformed();
    void exportsRefuseWhatTheyCannotHold();
    void writesGfxAndU8x8();
};

namespace {

const FontFormat &C() { return *FindFormat("c"); }

QByteArray Write(const BitmapFont &font, const char *format, const char *symbol = "")
{
    const auto bytes = EncodeFont(font, *FindFormat(format), { .symbolName = symbol });
    return bytes ? QBytes(*bytes) : QByteArray("failed: ") + bytes.Error().Message().c_str();
}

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
    font.SetGlyphBytes('B', std::vector<std::uint8_t>{ 0xFF, 0xFF }); // not defined: blank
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
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        font.Define(c); // every code of the span is a glyph
    if (width % 8 != 0) // bits beyond the width are kept too
        font.SetGlyphBytes('~', std::vector<std::uint8_t>(std::size_t(font.BytesPerChar()), 0xFF));
    const QByteArray text = Write(font, "c");
    const auto back = DecodeFontAs(C(), ViewOf(text));
    QVERIFY2(back.Ok(), qPrintable(Message(back)));
    QVERIFY2(GlyphDifference(*back, font).isEmpty(), qPrintable(GlyphDifference(*back, font)));
    QVERIFY(std::ranges::equal(back->GlyphBytes('~'), font.GlyphBytes('~')));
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
    const auto font = DecodeFontAs(C(), ViewOf(text));
    QVERIFY2(font.Ok(), qPrintable(Message(font)));
    QCOMPARE(font->Width(), 8);
    QCOMPARE(font->Height(), 4);
    QCOMPARE(Picture(*font, 0), "...##...|..####..|.#....#.|########");
    QCOMPARE(Picture(*font, 1), "........|.......#|#.......|.......#");
    QCOMPARE(font->DefinedCount(), std::size_t(2));
    // Found by its extension, .h too.
    const auto byName = DecodeFont(ViewOf(text), "font.h");
    QVERIFY(byName.Ok());
    QCOMPARE(byName->Source().format, std::string("c"));
}

void TestCFormats::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray()
                           << "C source line 1: an array of unsigned char expected, the file ends";
    QTest::newRow("no array") << QByteArray("int x = 3;\n")
                              << "C source line 1: an array of unsigned char expected";
    QTest::newRow("one dimension")
        << QByteArray("const unsigned char f[2] = { 1, 2 };")
        << "C source line 1: a second dimension, the bytes of a glyph expected";
    QTest::newRow("zero bytes") << QByteArray("const unsigned char f[2][0] = {};")
                                << "C source line 1: the bytes of a glyph must be 1 to 512";
    QTest::newRow("open comment") << QByteArray("\n/* font\n")
                                  << "C source line 2: the comment is not closed";
    QTest::newRow("no initialiser")
        << QByteArray("const unsigned char f[1][1];") << "C source line 1: '=' expected";
    QTest::newRow("size of another cell")
        << QByteArray("#define F_WIDTH 12\nconst unsigned char f[1][3] = {{1,2,3}};")
        << "C source: 3 bytes a glyph are not a 12 x 1 cell";
    QTest::newRow("cell too large") << QByteArray("#define F_WIDTH 65\nconst unsigned char "
                                                  "f[1][9] = {{1,2,3,4,5,6,7,8,9}};")
                                    << "C source: F_WIDTH and F_HEIGHT do not give a cell within "
                                       "1 x 1 to 64 x 64";
    QTest::newRow("first too high") << QByteArray("#define F_FIRST 0x10000\nconst unsigned char "
                                                  "f[1][1] = {{1}};")
                                    << "C source: F_FIRST is beyond 0xFFFF";
    QTest::newRow("short glyph") << QByteArray("const unsigned char f[2][2] = {\n{1,2},\n{3}};")
                                 << "C source line 3: glyph 2 has 1 bytes, not 2";
    QTest::newRow("byte too large") << QByteArray("const unsigned char f[1][2] = {{1,\n256}};")
                                    << "C source line 2: a byte is a number from 0 to 255";
    QTest::newRow("not a number") << QByteArray("const unsigned char f[1][2] = {{1, x}};")
                                  << "C source line 1: byte 2 of 2 expected";
    QTest::newRow("bad octal") << QByteArray("const unsigned char f[1][2] = {{1, 09}};")
                               << "C source line 1: a byte is a number from 0 to 255";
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
    QCOMPARE(Write(font, "u8x8"),
        QByteArray("failed: C source, u8x8 font: it holds only cells of 8 x 8, not 8 x 16"));
    QCOMPARE(
        Write(font, "c", "2font"), QByteArray("failed: C source: \"2font\" is not a C identifier"));
    QCOMPARE(Write(font, "gfx", "my font"),
        QByteArray("failed: Adafruit-GFX font: \"my font\" is not a C identifier"));
    BitmapFont empty(8, 8);
    for (const char *format : { "c", "gfx", "u8x8" })
        QVERIFY(CheckWrite(empty, *FindFormat(format)).refusal.has_value());
    // More bitmap than GFX's 16-bit offsets reach.
    BitmapFont big(64, 64);
    for (char32_t c = 0; c < 129; ++c) { // 512 bytes each: the last starts at 65,536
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
    Draw(font, '!', "........|...#....|...#....|........|...#....|........|........|........", 5);
    Draw(font, '#', "........|........|........|........|........|........|........|##......");
    const QByteArray gfx = Write(font, "gfx", "f");
    QVERIFY2(gfx.contains("const uint8_t f_Bitmaps[] PROGMEM = {\n"
                          "    /* 0x21 '!' */\n"
                          "    0xD0,\n"
                          "    /* 0x23 '#' */\n"
                          "    0xC0,\n"
                          "};\n"),
        gfx.constData());
    QVERIFY2(gfx.contains("const GFXglyph f_Glyphs[] PROGMEM = {\n"
                          "    { 0, 1, 4, 5, 3, -6 }, /* 0x21 '!' */\n"
                          "    { 1, 0, 0, 8, 0, 0 }, /* 0x22 '\"' */\n"
                          "    { 1, 2, 1, 8, 0, 0 }, /* 0x23 '#' */\n"
                          "};\n"),
        gfx.constData());
    QVERIFY2(gfx.contains("const GFXfont f PROGMEM = { (uint8_t *)f_Bitmaps, (GFXglyph *)f_Glyphs, "
                          "0x0021, 0x0023, 8 };\n"),
        gfx.constData());
    const QByteArray u8x8 = Write(font, "u8x8", "f");
    QVERIFY2(u8x8.contains("const uint8_t f[28] U8X8_FONT_SECTION(\"f\") = {\n"
                           "    0x21, 0x23, 1, 1, /* first, last, tiles */\n"
                           "    0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, /* 0x21 '!' */\n"
                           "    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, /* 0x22 '\"' */\n"
                           "    0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, /* 0x23 '#' */\n"
                           "};\n"),
        u8x8.constData());
}

QTEST_APPLESS_MAIN(TestCFormats)
#include "tst_cformats.moc"
