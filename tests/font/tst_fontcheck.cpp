#include "charmap.h"
#include "fontcheck.h"

#include <QtTest>

#include <functional>

using namespace vesk;

using FontEdit = std::function<void(BitmapFont &)>;
Q_DECLARE_METATYPE(FontEdit)

class TestFontCheck : public QObject
{
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void windows1252BothWays();
    void characterMapThroughTable();
};

namespace {

// Gives the code a glyph of its own: the code's bits from the top left, a full bottom row.
void DrawDistinct(BitmapFont &font, char32_t code)
{
    font.Define(code);
    for (int bit = 0; bit < 8; ++bit)
        font.WritePixel(code, bit % font.Width(), bit / font.Width(), (code >> (7 - bit)) & 1);
    for (int x = 0; x < font.Width(); ++x)
        font.WritePixel(code, x, font.Height() - 1, true);
}

void CopyGlyph(BitmapFont &font, char32_t from, char32_t to)
{
    font.Define(to);
    const std::vector<std::uint8_t> bytes(
        font.GlyphBytes(from).begin(), font.GlyphBytes(from).end());
    font.SetGlyphBytes(to, bytes);
}

// Every printable ASCII character with a glyph of its own, space blank: nothing to find.
BitmapFont CleanFont(int width, CodeMeaning meaning)
{
    BitmapFont font(width, 8, meaning);
    font.Define(0x20);
    for (char32_t c = 0x21; c <= 0x7E; ++c)
        DrawDistinct(font, c);
    if (meaning == CodeMeaning::GlyphIndex) {
        for (char32_t c = 0x20; c <= 0x7E; ++c)
            font.SetUnicodeEntries(c, { { std::u32string(1, c), false } });
    }
    return font;
}

} // namespace

void TestFontCheck::findings_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<CodeMeaning>("meaning");
    QTest::addColumn<FontEdit>("edit");
    QTest::addColumn<QStringList>("lines");

    const auto w1252 = CodeMeaning::Windows1252;
    const auto unicode = CodeMeaning::Unicode;
    const auto positions = CodeMeaning::GlyphIndex;
    QTest::newRow("clean") << 8 << w1252 << FontEdit([](BitmapFont &) {}) << QStringList{};
    QTest::newRow("empty font") << 8 << w1252 << FontEdit([](BitmapFont &f) { f = BitmapFont(); })
                                << QStringList{};
    QTest::newRow("space inked") << 8 << w1252
                                 << FontEdit([](BitmapFont &f) { f.WritePixel(0x20, 3, 3, true); })
                                 << QStringList{ "0x20: the space character is not blank" };
    QTest::newRow("space undefined")
        << 8 << unicode << FontEdit([](BitmapFont &f) { f.Remove(0x20); })
        << QStringList{ "0x20: Space is not defined" };
    QTest::newRow("space undefined in Windows-1252")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { f.Remove(0x20); }) << QStringList{};
    // Bytes left behind by a cut record do not make a character defined.
    QTest::newRow("undefined with bytes")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { f.Undefine(0x41); })
        << QStringList{ "0x41: Latin Capital Letter A is not defined" };
    QTest::newRow("empty and missing, by code") << 8 << unicode << FontEdit([](BitmapFont &f) {
        f.ClearGlyph(0x7E);
        f.Remove(0x21);
    }) << QStringList{ "0x21: Exclamation Mark is not defined", "0x7E: Tilde is empty" };
    // Bits past a 4-wide cell are kept in the bytes but never drawn.
    QTest::newRow("ink only in the padding is empty") << 4 << w1252 << FontEdit([](BitmapFont &f) {
        f.ClearGlyph(0x41);
        f.SetGlyphBytes(0x41, std::vector<std::uint8_t>(8, 0x0F));
    }) << QStringList{ "0x41: Latin Capital Letter A is empty" };
    QTest::newRow("O drawn as zero")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x30, 0x4F); })
        << QStringList{ "0x4F: Latin Capital Letter O has the same glyph as 0x30 (Digit Zero)" };
    QTest::newRow("accent forgotten")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x65, 0xE9); })
        << QStringList{
               "0xE9: Latin Small Letter E with Acute has the same glyph as 0x65 (Latin Small "
               "Letter E)"
           };
    QTest::newRow("same pixels, other advance") << 8 << unicode << FontEdit([](BitmapFont &f) {
        CopyGlyph(f, 0x30, 0x4F);
        f.SetAdvance(0x4F, 7);
        f.WritePixel(0x4F, 7, 0, false);
        f.WritePixel(0x30, 7, 0, false);
        f.WritePixel(0x4F, 7, 7, false);
        f.WritePixel(0x30, 7, 7, false);
    }) << QStringList{};
    QTest::newRow("soft hyphen as hyphen")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x2D, 0xAD); }) << QStringList{};
    QTest::newRow("Greek Alpha as A")
        << 8 << unicode << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x41, 0x391); })
        << QStringList{};
    QTest::newRow("Windows-1252 low quote as comma")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x2C, 0x82); }) << QStringList{};
    QTest::newRow("ink beyond the advance") << 8 << unicode << FontEdit([](BitmapFont &f) {
        f.SetAdvance(0x41, 5);
        f.SetAdvance(0x42, 1);
        f.ClearGlyph(0x42);
        f.WritePixel(0x42, 0, 0, true);
    }) << QStringList{ "0x41: ink beyond the advance width of 5 pixels" };
    QTest::newRow("console font, clean")
        << 8 << positions << FontEdit([](BitmapFont &) {}) << QStringList{};
    QTest::newRow("console font without a table")
        << 8 << positions << FontEdit([](BitmapFont &f) {
               f.SetHasUnicodeTable(false);
               f.Remove(0x7E);
           })
        << QStringList{
               "font: console font without a Unicode table: the console can only guess which "
               "glyph draws which character",
               "0x7E: Tilde is not defined",
           };
    QTest::newRow("console font, character not in the table")
        << 8 << positions << FontEdit([](BitmapFont &f) { f.SetUnicodeEntries(0x41, {}); })
        << QStringList{ "font: Latin Capital Letter A has no glyph in the Unicode table" };
    // The table, not the position, says which character a glyph draws.
    QTest::newRow("console font, table moves A") << 8 << positions << FontEdit([](BitmapFont &f) {
        f.SetUnicodeEntries(0x41, {});
        DrawDistinct(f, 0x141);
        f.ClearGlyph(0x141);
        f.SetUnicodeEntries(0x141, { { U"A", false } });
    }) << QStringList{ "0x141: Latin Capital Letter A is empty" };
}

void TestFontCheck::findings()
{
    QFETCH(int, width);
    QFETCH(CodeMeaning, meaning);
    QFETCH(FontEdit, edit);
    QFETCH(QStringList, lines);

    BitmapFont font = CleanFont(width, meaning);
    edit(font);
    QStringList got;
    for (const Finding &finding : CheckFont(font))
        got.append(QString::fromStdString(FindingLine(finding)));
    QCOMPARE(got, lines);
}

void TestFontCheck::windows1252BothWays()
{
    QCOMPARE(Cp1252ToUnicode(0x80), U'\u20AC');
    QCOMPARE(Cp1252ToUnicode(0x81), char32_t(0x81));
    QCOMPARE(Cp1252ToUnicode(0x9F), U'\u0178');
    QCOMPARE(Cp1252ToUnicode(0xE9), char32_t(0xE9));
    for (int code = 0; code < 256; ++code)
        QCOMPARE(UnicodeToCp1252(Cp1252ToUnicode(std::uint8_t(code))),
            std::optional<std::uint8_t>(code));
    QCOMPARE(UnicodeToCp1252(0x100), std::nullopt);
    // Latin-1's C1 controls that Windows-1252 puts letters on have no byte there.
    QCOMPARE(UnicodeToCp1252(0x80), std::nullopt);
}

void TestFontCheck::characterMapThroughTable()
{
    BitmapFont font(8, 8, CodeMeaning::GlyphIndex);
    font.Define(1);
    font.Define(2);
    font.SetUnicodeEntries(1, { { U"a\u0301", true }, { U"\u00E1", false } });
    font.SetUnicodeEntries(2, { { U"\u00E1", false }, { U"b", true } });
    const CharacterMap map(font);
    QCOMPARE(map.CodeOf(U'\u00E1'), std::optional<char32_t>(1)); // the first glyph keeps it
    QCOMPARE(map.CodeOf(U'b'), std::nullopt); // a one-point sequence is not the character
    QCOMPARE(map.CodeOf(U'a'), std::nullopt);
    QCOMPARE(map.CharacterOf(1), std::optional<char32_t>(U'\u00E1'));
    QCOMPARE(map.CharacterOf(3), std::nullopt);

    font.SetHasUnicodeTable(false);
    const CharacterMap direct(font);
    QCOMPARE(direct.CodeOf(U'A'), std::optional<char32_t>(0x41));
    QCOMPARE(direct.CharacterOf(0x41), std::optional<char32_t>(U'A'));
}

QTEST_GUILESS_MAIN(TestFontCheck)
#include "tst_fontcheck.moc"
