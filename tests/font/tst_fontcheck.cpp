/*
 * Edits small fonts and compares the findings with expected lines or with a fresh full check.
 * CheckFont looks at a whole font at once; FontChecker is given the font once by Reset, then told
 * by Update which codes changed, and must end up with the same findings. Most fonts start from
 * CleanFont, which has nothing to report, so a finding can be traced to the edit. The code page
 * conversion and CharacterMap, which link codes to characters, are tested separately.
 */
#include "charmap.h"
#include "fontcheck.h"

#include <QtTest>

#include <functional>
#include <random>

using namespace vesk;

using FontEdit = std::function<void(BitmapFont &)>;
// Test data columns pass their values through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(FontEdit)

class TestFontCheck : public QObject
{
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void windows1252BothWays();
    void characterMapThroughTable();
    void keptUpToDateAsFullCheck_data();
    void keptUpToDateAsFullCheck();
    void looksOnlyAtWhatChanged();
};

namespace {

// Gives the code a glyph of its own: the code's bits from the top left, a full bottom row.
void DrawDistinct(BitmapFont &font, char32_t code)
{
    // Only the low eight bits are drawn, the highest first, wrapping at the cell's width. 0x41
    // sets bits 1 and 7: pixels 1 and 7 of the top row at width 8, but (1, 0) and (3, 1) at width
    // 4. Codes 256 apart therefore look the same.
    font.Define(code);
    for (int bit = 0; bit < 8; ++bit)
        font.WritePixel(code, bit % font.Width(), bit / font.Width(), (code >> (7 - bit)) & 1);
    // The full row gives ink even to a code whose low byte is 0, such as 0x100, which would
    // otherwise count as empty.
    for (int x = 0; x < font.Width(); ++x)
        font.WritePixel(code, x, font.Height() - 1, true);
}

// Copies the pixels but not the advance; a caller that wants a complete duplicate sets the advance
// as well.
void CopyGlyph(BitmapFont &font, char32_t from, char32_t to)
{
    font.Define(to);
    // The bytes go through a vector of their own, so SetGlyphBytes is never handed a range inside
    // the font it is changing, even when both codes are the same.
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
    // Here a code is only a position, so each one needs a table entry naming its character before
    // the check can tell what it draws.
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
    // The edit replaces the whole font, which works because it gets a reference. A font with no
    // glyphs gives no findings, not one for each missing character.
    QTest::newRow("empty font") << 8 << w1252 << FontEdit([](BitmapFont &f) { f = BitmapFont(); })
                                << QStringList{};
    QTest::newRow("space inked") << 8 << w1252
                                 << FontEdit([](BitmapFont &f) { f.WritePixel(0x20, 3, 3, true); })
                                 << QStringList{ "0x20: the space character is not blank" };
    QTest::newRow("space undefined")
        << 8 << unicode << FontEdit([](BitmapFont &f) { f.Remove(0x20); })
        << QStringList{ "0x20: Space is not defined" };
    // The same edit is reported for a Unicode font, in the row above, but not for this encoding.
    QTest::newRow("space undefined in Windows-1252")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { f.Remove(0x20); }) << QStringList{};
    // Bytes left behind by a cut record do not make a character defined.
    QTest::newRow("undefined with bytes")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { f.Undefine(0x41); })
        << QStringList{ "0x41: Latin Capital Letter A is not defined" };
    QTest::newRow("empty and missing, by code") << 8 << unicode << FontEdit([](BitmapFont &f) {
        // The higher code is edited first, so the expected lines show that findings are ordered by
        // code and not by edit.
        f.ClearGlyph(0x7E);
        f.Remove(0x21);
    }) << QStringList{ "0x21: Exclamation Mark is not defined", "0x7E: Tilde is empty" };
    // Bits past a 4-wide cell are kept in the bytes but never drawn.
    QTest::newRow("ink only in the padding is empty") << 4 << w1252 << FontEdit([](BitmapFont &f) {
        f.ClearGlyph(0x41);
        // At width 4 the pixels are the upper four bits of each byte, so 0x0F in all eight rows
        // sets padding alone.
        f.SetGlyphBytes(0x41, std::vector<std::uint8_t>(8, 0x0F));
    }) << QStringList{ "0x41: Latin Capital Letter A is empty" };
    // Of two equal glyphs the higher code gets the finding and names the lower one, so a pair is
    // reported once.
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
        // The bottom row reaches x = 7, which an advance of 7 leaves outside. Column 7 is cleared
        // in both glyphs, so no ink finding appears and the advance stays the only difference.
        f.WritePixel(0x4F, 7, 0, false);
        f.WritePixel(0x30, 7, 0, false);
        f.WritePixel(0x4F, 7, 7, false);
        f.WritePixel(0x30, 7, 7, false);
    }) << QStringList{};
    // In this row and the next two the copied glyph belongs to a character that is normally drawn
    // alike, so equal pixels are accepted.
    QTest::newRow("soft hyphen as hyphen")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x2D, 0xAD); }) << QStringList{};
    QTest::newRow("Greek Alpha as A")
        << 8 << unicode << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x41, 0x391); })
        << QStringList{};
    QTest::newRow("Windows-1252 low quote as comma")
        << 8 << w1252 << FontEdit([](BitmapFont &f) { CopyGlyph(f, 0x2C, 0x82); }) << QStringList{};
    QTest::newRow("ink beyond the advance") << 8 << unicode << FontEdit([](BitmapFont &f) {
        // The bottom row inks x = 0 to 7, so pixels 5 to 7 lie beyond this advance. 0x42 is the
        // limit case: an advance of 1 with its one pixel at x = 0 is still inside.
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
               // Without a table the position is taken as the character, so a missing 0x7E is
               // still reported as Tilde, after the finding about the font itself.
               f.Remove(0x7E);
           })
        << QStringList{
               "font: console font without a Unicode table: the console can only guess which "
               "glyph draws which character",
               "0x7E: Tilde is not defined",
           };
    // The glyph stays at 0x41, but no entry leads to it. With no position to name, the finding
    // belongs to the font.
    QTest::newRow("console font, character not in the table")
        << 8 << positions << FontEdit([](BitmapFont &f) { f.SetUnicodeEntries(0x41, {}); })
        << QStringList{ "font: Latin Capital Letter A has no glyph in the Unicode table" };
    // The table, not the position, says which character a glyph draws.
    QTest::newRow("console font, table moves A") << 8 << positions << FontEdit([](BitmapFont &f) {
        f.SetUnicodeEntries(0x41, {});
        DrawDistinct(f, 0x141);
        // DrawDistinct has defined the position and clearing leaves it so; the glyph is therefore
        // empty, not missing.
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
    // The whole list is compared, so an extra finding or a different order fails too.
    QCOMPARE(got, lines);
}

void TestFontCheck::windows1252BothWays()
{
    QCOMPARE(Cp1252ToUnicode(0x80), U'\u20AC');
    // Windows-1252 assigns nothing to 0x81, so it maps to itself; that lets the loop below take
    // all 256 bytes there and back.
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
    // The sequence comes first in the list, yet CharacterOf(1) has to pass over it and give the
    // single character.
    font.SetUnicodeEntries(1, { { U"a\u0301", true }, { U"\u00E1", false } });
    font.SetUnicodeEntries(2, { { U"\u00E1", false }, { U"b", true } });
    const CharacterMap map(font);
    QCOMPARE(map.CodeOf(U'\u00E1'), std::optional<char32_t>(1)); // the first glyph keeps it
    QCOMPARE(map.CodeOf(U'b'), std::nullopt); // a one-point sequence is not the character
    QCOMPARE(map.CodeOf(U'a'), std::nullopt);
    QCOMPARE(map.CharacterOf(1), std::optional<char32_t>(U'\u00E1'));
    QCOMPARE(map.CharacterOf(3), std::nullopt);

    // The entries set above no longer count: codes now stand for characters directly, in a map
    // built after the change.
    font.SetHasUnicodeTable(false);
    const CharacterMap direct(font);
    QCOMPARE(direct.CodeOf(U'A'), std::optional<char32_t>(0x41));
    QCOMPARE(direct.CharacterOf(0x41), std::optional<char32_t>(U'A'));
}

namespace {

QStringList Lines(const std::vector<Finding> &findings)
{
    QStringList lines;
    for (const Finding &f : findings)
        lines << QString::fromStdString(FindingLine(f));
    return lines;
}

// A console font whose table gives Latin-1 letters, two positions for "A", and sequences.
BitmapFont TableFont()
{
    BitmapFont font = CleanFont(8, CodeMeaning::GlyphIndex);
    // These positions get entries but no glyph is drawn for them here; the random edits may fill
    // them later.
    for (char32_t c = 0xA1; c <= 0xFF; ++c)
        font.SetUnicodeEntries(c, { { std::u32string(1, c), false } });
    font.SetUnicodeEntries(0x100, { { U"A", false } });
    font.SetUnicodeEntries(0x101, { { U"e\u0301", true }, { U"\u00E9", false } });
    return font;
}

} // namespace

void TestFontCheck::keptUpToDateAsFullCheck_data()
{
    QTest::addColumn<FontEdit>("make");
    QTest::addColumn<int>("lastCode");
    QTest::addColumn<unsigned>("seed");
    // The lambda holds its own copy of the font and assigns it over the one it is given, so a
    // ready-made font fits in a FontEdit column.
    const auto with = [](BitmapFont font) { return FontEdit([font](BitmapFont &f) { f = font; }); };
    QTest::newRow("Windows-1252") << with(CleanFont(8, CodeMeaning::Windows1252)) << 0xFF << 1u;
    QTest::newRow("Unicode, narrow cell")
        << with(CleanFont(5, CodeMeaning::Unicode)) << 0x17F << 2u;
    QTest::newRow("Unicode, wide cell") << with(CleanFont(16, CodeMeaning::Unicode)) << 0x17F << 3u;
    QTest::newRow("console font with a table") << with(TableFont()) << 0x1FF << 4u;
    QTest::newRow("console font without a table")
        << with(BitmapFont(8, 8, CodeMeaning::GlyphIndex)) << 0x1FF << 5u;
}

void TestFontCheck::keptUpToDateAsFullCheck()
{
    QFETCH(FontEdit, make);
    QFETCH(int, lastCode);
    QFETCH(unsigned, seed);
    // A placeholder: make replaces it completely, size and meaning included.
    BitmapFont font(1, 1, CodeMeaning::Unicode);
    make(font);
    FontChecker checker;
    // Update takes codes and no font, so the checker goes on reading this one; the font has to
    // outlive it and be edited in place.
    checker.Reset(font);
    QCOMPARE(Lines(checker.Findings()), Lines(CheckFont(font)));

    // Edits of every kind, piled on each other, most of them where the check looks: printable
    // ASCII and Latin-1, and copies that make glyphs alike.
    std::mt19937 random(seed);
    // Gives 0 to below - 1, so below must be at least 1.
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    const auto code = [&]() -> char32_t {
        // One time in four any code from 0 to lastCode, otherwise 0x20 to 0xFF (0x20 + 0xDF).
        return pick(4) == 0 ? char32_t(pick(lastCode + 1)) : char32_t(0x20 + pick(0xE0));
    };
    for (int step = 0; step < 300; ++step) {
        std::vector<char32_t> changed{ code() };
        // A copy, not a reference: the last case appends to changed, which may move its elements.
        const char32_t c = changed.front();
        switch (pick(8)) {
        case 0:
        case 1:
            font.WritePixel(c, pick(font.Width()), pick(font.Height()), pick(3) != 0);
            break;
        case 2: {
            const char32_t from = code();
            CopyGlyph(font, from, c);
            // With the advance copied too, the glyphs become true duplicates; pixels alone would
            // not be enough.
            font.SetAdvance(c, font.Advance(from));
            break;
        }
        case 3:
            font.ClearGlyph(c);
            break;
        case 4:
            font.Define(c);
            break;
        case 5:
            font.Undefine(c);
            break;
        case 6:
            // Ranges from 1 to the full width, never 0.
            font.SetAdvance(c, 1 + pick(font.Width()));
            break;
        // Reached only when pick(8) gives 7, since 0 to 6 have cases of their own.
        default: {
            // Several glyphs at once, as a range paste or undo changes them.
            for (int i = 1; i < 4; ++i) {
                // The same code may be drawn more than once, so Update also has to cope with
                // repeats in its list.
                changed.push_back(code());
                CopyGlyph(font, c, changed.back());
            }
            break;
        }
        }
        // Called after the edits and with every code they touched; one left out could keep an
        // outdated finding.
        checker.Update(changed);
        const std::vector<Finding> full = CheckFont(font);
        QCOMPARE(Lines(checker.Findings()), Lines(full));
        // Compares the findings themselves, as equal lines of text need not mean equal findings.
        QVERIFY(checker.Findings() == full);
    }
}

void TestFontCheck::looksOnlyAtWhatChanged()
{
    BitmapFont font = CleanFont(8, CodeMeaning::Unicode);
    // Adds 4,096 glyphs, so an update that scanned the whole font would stand far apart from the
    // counts of 1 and 2 expected below.
    for (char32_t c = 0x100; c < 0x1100; ++c)
        DrawDistinct(font, c);
    FontChecker checker;
    checker.Reset(font);
    QVERIFY(checker.GlyphsExamined() >= font.GlyphCount());
    // A stroke on "A": "A" alone.
    font.WritePixel(U'A', 3, 3, true);
    const char32_t a = U'A';
    checker.Update(std::span(&a, 1));
    // The count covers the latest call alone; after Reset's thousands a running total could not be
    // 1.
    QCOMPARE(checker.GlyphsExamined(), std::size_t(1));
    // "B" made like "A": both, since "B" now names "A"; and "A" changed again: "A" and "B".
    CopyGlyph(font, U'A', U'B');
    const char32_t b = U'B';
    checker.Update(std::span(&b, 1));
    QCOMPARE(checker.GlyphsExamined(), std::size_t(2));
    QCOMPARE(Lines(checker.Findings()), Lines(CheckFont(font)));
    // Two empty lists would also be equal, so this makes sure that the duplicate was really found.
    QVERIFY(!checker.Findings().empty());
    font.WritePixel(U'A', 4, 4, true);
    checker.Update(std::span(&a, 1));
    // The new stroke makes "A" differ from "B", so the finding on "B" has to go although only "A"
    // was passed in.
    QCOMPARE(checker.GlyphsExamined(), std::size_t(2));
    QCOMPARE(Lines(checker.Findings()), Lines(CheckFont(font)));
}

QTEST_GUILESS_MAIN(TestFontCheck)
#include "tst_fontcheck.moc"
