/*
 * Pins down the text shown for a glyph. A name the font itself gives must win; otherwise
 * GlyphName() has to go by what the font's codes mean: CharNames() for Windows-1252,
 * UnicodeCharName() for Unicode, and the glyph's Unicode entries for glyph indices. The tests take
 * these sources one at a time, check the two name sources against each other, and end with the
 * order among them.
 */
#include "charnames.h"
#include "glyphnames.h"

#include <QtTest>

using namespace vesk;

class TestGlyphNames : public QObject
{
    Q_OBJECT
private slots:
    void windows1252NamesAreCharNames();
    void unicodeNamesInTheSameCase();
    void unicodeNames_data();
    void unicodeNames();
    void glyphIndexNames();
    void ownNamesComeFirst();
};

namespace {

// Windows-1252 0x80..0x9F as Unicode; 0 where the code page has no character.
const char32_t HighControls[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

void TestGlyphNames::windows1252NamesAreCharNames()
{
    // A font built with no meaning given goes by Windows-1252, so the 256 byte values take their
    // names from CharNames(); 0x100 is the first code past them.
    const BitmapFont font(8, 8);
    for (int c = 0; c < 256; ++c)
        QCOMPARE(GlyphName(font, char32_t(c)), std::string(CharNames(std::uint8_t(c))));
    QCOMPARE(GlyphName(font, 0x100), std::string("{undefined}"));
}

void TestGlyphNames::unicodeNamesInTheSameCase()
{
    // The hand-made Windows-1252 names and ICU's names, title-cased, agree on every character.
    for (int c = 0; c < 256; ++c) {
        // Outside 0x80..0x9F a Windows-1252 code equals its Unicode code point. Inside, the table
        // translates: 0x80 gives HighControls[0], which is U+20AC.
        char32_t u = char32_t(c);
        if (c >= 0x80 && c < 0xA0)
            u = HighControls[c - 0x80];
        // Passes over the five holes, such as 0x81, and also code 0, whose u is 0 without the
        // table.
        if (u == 0)
            continue;
        QCOMPARE(UnicodeCharName(u), std::string(CharNames(std::uint8_t(c))));
    }
}

void TestGlyphNames::unicodeNames_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("ideograph keeps its number") << 0x4E00u << "Cjk Unified Ideograph-4E00";
    QTest::newRow("beyond the basic plane") << 0x1F600u << "Grinning Face";
    QTest::newRow("digit inside a word") << 0x2460u << "Circled Digit One";
    QTest::newRow("of inside") << 0x1F5FDu << "Statue of Liberty";
    QTest::newRow("hyphenated") << 0x269Cu << "Fleur-De-Lis";
    // From here on the codes have no character name and get a label in braces, with at least four
    // hex digits: 0x85 gives U+0085, 0x10FFFF keeps its six.
    QTest::newRow("C1 control") << 0x85u << "{Control U+0085}";
    QTest::newRow("unassigned") << 0x378u << "{Unassigned U+0378}";
    QTest::newRow("private use") << 0xE000u << "{Private Use Area U+E000}";
    QTest::newRow("last code point") << 0x10FFFFu << "{Noncharacter U+10FFFF}";
    QTest::newRow("surrogate") << 0xD800u << "{Lead Surrogate U+D800}";
    QTest::newRow("beyond Unicode") << 0x110000u << "{Code Point U+110000}";
}

void TestGlyphNames::unicodeNames()
{
    QFETCH(uint, code);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(UnicodeCharName(char32_t(code))), name);
    // No glyph is defined in this font, so the name has to come from the code alone.
    const BitmapFont font(8, 16, CodeMeaning::Unicode);
    QCOMPARE(QString::fromStdString(GlyphName(font, char32_t(code))), name);
}

void TestGlyphNames::glyphIndexNames()
{
    BitmapFont font(8, 16, CodeMeaning::GlyphIndex);
    // The first entry decides: U+00C5 names 0x41 although a plain A follows. The entry of 0x42 is
    // a sequence of two code points, and only the first, the letter a, shows in the name.
    font.SetUnicodeEntries(0x41, { { U"\u00C5", false }, { U"A", false } });
    font.SetUnicodeEntries(0x42, { { U"a\u0301", true } });
    QCOMPARE(GlyphName(font, 0x41), std::string("Latin Capital Letter A with Ring Above"));
    QCOMPARE(GlyphName(font, 0x42), std::string("Latin Small Letter A"));
    // Without entries the index itself is shown, padded to two hex digits: 5 gives 0x05.
    QCOMPARE(GlyphName(font, 0x1A5), std::string("Glyph 0x1A5"));
    QCOMPARE(GlyphName(font, 5), std::string("Glyph 0x05"));
    QCOMPARE(GlyphName(font, 0x10FFFF), std::string("Glyph 0x10FFFF"));
}

void TestGlyphNames::ownNamesComeFirst()
{
    for (const CodeMeaning meaning :
        { CodeMeaning::Windows1252, CodeMeaning::Unicode, CodeMeaning::GlyphIndex }) {
        BitmapFont font(8, 16, meaning);
        font.Define(0x41);
        font.Define(0x42);
        font.Define(FirstWithoutCode);
        font.Define(FirstWithoutCode + 1);
        font.SetGlyphName(0x41, "A.alt");
        font.SetGlyphName(FirstWithoutCode, "ornament");
        QCOMPARE(GlyphName(font, 0x41), std::string("A.alt"));
        QCOMPARE(GlyphName(font, FirstWithoutCode), std::string("ornament"));
        // From FirstWithoutCode on there is no code to name a glyph by, so a fixed text stands in,
        // whatever the meaning.
        QCOMPARE(GlyphName(font, FirstWithoutCode + 1), std::string("{Unnamed glyph}"));
        // A glyph without a name of its own is named by its code, as before.
        QCOMPARE(GlyphName(font, 0x42), GlyphName(BitmapFont(8, 16, meaning), 0x42));
    }
}

QTEST_APPLESS_MAIN(TestGlyphNames)
#include "tst_glyphnames.moc"
