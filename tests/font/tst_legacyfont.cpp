/*
 * Checks the two conversions between a .vkf FontStore and the general BitmapFont. Stores, parsed
 * from hand-written bytes or generated at random, go through FromFontStore and come back through
 * ToFontStore, and the result has to equal the store it began as. In the other direction, fonts
 * with a trait the store has no place for have to come back as std::nullopt, not as a trimmed
 * store. The cases share no state, so they can run in any order.
 */
#include "fontfile.h"
#include "fontfixtures.h"
#include "legacyfont.h"

#include <QtTest>

using namespace vesk;

// The .vkf store and the general font convert both ways without losing anything.
class TestLegacyFont : public QObject
{
    Q_OBJECT
private slots:
    void fileBytesSurviveTheModel_data();
    void fileBytesSurviveTheModel();
    void randomStoresRoundTrip();
    void fontsTheStoreCannotHold_data();
    void fontsTheStoreCannotHold();
};

// The counts differ when a record is cut short: glyphCount takes in each glyph with stored bytes,
// definedCount only the complete ones. In the cut 8x8 case the third header byte asks for 8 bytes
// per glyph, but code 0x31 has just 2, so the counts are 1 and 2.
void TestLegacyFont::fileBytesSurviveTheModel_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("definedCount");
    QTest::addColumn<int>("glyphCount");
    // 4 x 8: the low nibble of every row is invisible but travels.
    QTest::newRow("4x8 low nibble bits") << Hex("040808"
                                                "41"
                                                "F00F8F1F2F3F4F5F"
                                                "42"
                                                "0102030405060708"
                                                "FF")
                                         << 2 << 2;
    QTest::newRow("8x8 cut record is stored, not defined") << Hex("080808"
                                                                  "30"
                                                                  "3C4242424242423C"
                                                                  "31"
                                                                  "1818")
                                                           << 1 << 2;
    QTest::newRow("16x16 glyph and a cut one") << Hex(
        "101020"
        "FE"
        "8001800180018001800180018001800180018001800180018001800180018001"
        "41"
        "FFFF") << 1 << 2;
    QTest::newRow("header only") << Hex("080808") << 0 << 0;
}

void TestLegacyFont::fileBytesSurviveTheModel()
{
    QFETCH(QByteArray, file);
    QFETCH(int, definedCount);
    QFETCH(int, glyphCount);
    FontStore store;
    QVERIFY(ReadFontBytes(store,
        { reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()) }));
    const BitmapFont font = FromFontStore(store);
    QCOMPARE(font.Width(), int(store.FontWidth));
    QCOMPARE(font.Height(), int(store.FontHeight));
    QCOMPARE(font.BytesPerChar(), int(store.BytesPerChar));
    QCOMPARE(font.Meaning(), CodeMeaning::Windows1252);
    QCOMPARE(int(font.DefinedCount()), definedCount);
    QCOMPARE(int(font.GlyphCount()), glyphCount);
    const auto back = ToFontStore(font);
    QVERIFY(back.has_value());
    QVERIFY2(*back == store, qPrintable(Difference(*back, store)));
    // Compared with the bytes written from the first store, not with the input file, so this shows
    // that both stores serialise alike.
    QCOMPARE(ToQByteArray(FontFileBytes(*back)), ToQByteArray(FontFileBytes(store)));
}

void TestLegacyFont::randomStoresRoundTrip()
{
    std::mt19937 rng(7);
    for (int preset = 0; preset < 3; ++preset) {
        FontStore store = RandomFont(preset, rng);
        // Zeroed before converting, because the last check of the loop compares whole stores and
        // the general font does not bring these bytes back.
        for (auto &glyph : store.FontData) // bytes past the glyph are no part of a font
            std::fill(glyph.begin() + store.BytesPerChar, glyph.end(), 0);
        const BitmapFont font = FromFontStore(store);
        for (int c = 0; c < CharCount; ++c) {
            QCOMPARE(font.IsDefined(char32_t(c)), store.CharDefined[c]);
            for (int y = 0; y < store.FontHeight; ++y) {
                for (int x = 0; x < store.FontWidth; ++x)
                    QCOMPARE(font.PixelIsSet(char32_t(c), x, y),
                        store.PixelIsSet(std::uint8_t(c), x, y));
            }
        }
        const auto back = ToFontStore(font);
        QVERIFY(back.has_value());
        QVERIFY2(*back == store, qPrintable(Difference(*back, store)));
    }
    // A store without a size is a font without one, and back.
    const FontStore none;
    QVERIFY(!FromFontStore(none).HasSize());
    // Compared as optionals, so an empty result, meaning refusal, fails here as well.
    QVERIFY(ToFontStore(FromFontStore(none)) == std::optional(none));
}

// Each font has one trait that a store cannot express. 0x100 is the first code that no longer fits
// in a byte, the narrow glyph advances 8 in a cell of 16, and the Unicode table is only a flag
// without entries, which is already enough for a refusal.
void TestLegacyFont::fontsTheStoreCannotHold_data()
{
    QTest::addColumn<BitmapFont>("font");
    const auto withGlyph = [](BitmapFont f, char32_t code) {
        f.Define(code);
        return f;
    };
    QTest::newRow("5 x 8") << BitmapFont(5, 8);
    QTest::newRow("8 x 16") << BitmapFont(8, 16);
    QTest::newRow("code 0x100") << withGlyph(BitmapFont(8, 8), 0x100);
    QTest::newRow("Unicode codes") << BitmapFont(8, 8, CodeMeaning::Unicode);
    BitmapFont narrow = withGlyph(BitmapFont(16, 16), 0x41);
    narrow.SetAdvance(0x41, 8);
    QTest::newRow("advance width") << narrow;
    BitmapFont table(8, 8);
    table.SetHasUnicodeTable(true);
    QTest::newRow("Unicode table") << table;
}

void TestLegacyFont::fontsTheStoreCannotHold()
{
    QFETCH(BitmapFont, font);
    QCOMPARE(ToFontStore(font), std::nullopt);
}

QTEST_APPLESS_MAIN(TestLegacyFont)
#include "tst_legacyfont.moc"
