#include "checklist.h"
#include "checkwindow.h"
#include "document.h"
#include "windowplaces.h"

#include <QListWidget>
#include <QtTest>

using namespace vesk;

class TestCheckWindow : public QObject
{
    Q_OBJECT
private slots:
    void rowsOfEveryKind();
    void listFollowsTheFont();
    void doubleClickChoosesTheGlyph();
    void checksOnlyTheChangedGlyphs();
};

namespace {

// Gives the code a glyph of its own: the code's bits in the top row, a full bottom row.
void DrawDistinct(BitmapFont &font, char32_t code)
{
    font.Define(code);
    for (int x = 0; x < 8; ++x) {
        font.WritePixel(code, x, 0, (code >> (7 - x)) & 1);
        font.WritePixel(code, x, 7, true);
    }
}

// Printable ASCII at its own codes, each glyph its own, the space blank: nothing to find.
BitmapFont CleanFont(CodeMeaning meaning = CodeMeaning::Windows1252)
{
    BitmapFont font(8, 8, meaning);
    font.Define(0x20);
    for (char32_t c = 0x21; c <= 0x7E; ++c)
        DrawDistinct(font, c);
    return font;
}

// A console font without a table that has a finding of every other kind too.
BitmapFont FlawedFont()
{
    BitmapFont font = CleanFont(CodeMeaning::GlyphIndex);
    font.WritePixel(0x20, 3, 3, true);
    font.Undefine(0x41);
    font.ClearGlyph(0x42);
    font.SetAdvance(0x43, 4);
    const std::vector<std::uint8_t> zero(
        font.GlyphBytes(0x30).begin(), font.GlyphBytes(0x30).end());
    font.SetGlyphBytes(0x4F, zero);
    return font;
}

// The lines `vesk-font-editor check` prints for FlawedFont.
const QStringList FlawedLines{
    "font: console font without a Unicode table: the console can only guess which glyph draws "
    "which character",
    "0x20: the space character is not blank",
    "0x41: Latin Capital Letter A is not defined",
    "0x42: Latin Capital Letter B is empty",
    "0x43: ink beyond the advance width of 4 pixels",
    "0x4F: Latin Capital Letter O has the same glyph as 0x30 (Digit Zero)",
};

QStringList ListedRows(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows.append(list.item(i)->text());
    return rows;
}

} // namespace

void TestCheckWindow::rowsOfEveryKind()
{
    const std::vector<CheckRow> rows = CheckRows(FlawedFont());
    QStringList texts;
    QList<int> codes;
    for (const CheckRow &row : rows) {
        texts.append(row.text);
        codes.append(row.code ? int(*row.code) : -1);
    }
    QCOMPARE(texts, FlawedLines);
    QCOMPARE(codes, (QList<int>{ -1, 0x20, 0x41, 0x42, 0x43, 0x4F }));

    const std::vector<CheckRow> clean = CheckRows(CleanFont());
    QCOMPARE(clean.size(), std::size_t(1));
    QCOMPARE(clean[0].text, QStringLiteral("No problems found"));
    QCOMPARE(clean[0].code, std::nullopt);
}

void TestCheckWindow::listFollowsTheFont()
{
    Document document;
    document.Replace(FlawedFont(), QString());
    WindowPlaces places;
    CheckWindow window(document, places, nullptr);
    QCOMPARE(ListedRows(*window.lstFindings), FlawedLines);

    // A fix through the history, its undo, and another font.
    window.lstFindings->setCurrentRow(5);
    std::vector<std::uint8_t> b(8, 0);
    b[3] = 0x18;
    document.SetGlyph(0x42, b, QStringLiteral("Paste"));
    QTRY_COMPARE(window.lstFindings->count(), FlawedLines.size() - 1);
    QVERIFY(!ListedRows(*window.lstFindings).contains(FlawedLines[3]));
    QCOMPARE(window.lstFindings->currentItem()->text(), FlawedLines[5]);
    document.Undo();
    QTRY_COMPARE(ListedRows(*window.lstFindings), FlawedLines);
    // A paste that defines the missing A, and its undo, which takes it out again.
    const std::vector<char32_t> a{ 0x41 };
    document.SetGlyphs(a, b, QStringLiteral("Paste"), true);
    QTRY_VERIFY(!ListedRows(*window.lstFindings).contains(FlawedLines[2]));
    document.Undo();
    QTRY_COMPARE(ListedRows(*window.lstFindings), FlawedLines);

    document.Replace(CleanFont(), QString());
    QTRY_COMPARE(ListedRows(*window.lstFindings), QStringList{ "No problems found" });
    // A drag that takes the last ink of a glyph.
    for (int x = 0; x < 8; ++x) {
        document.StrokePixel(0x21, x, 0, false);
        document.StrokePixel(0x21, x, 7, false);
    }
    document.EndStroke();
    QTRY_COMPARE(ListedRows(*window.lstFindings), QStringList{ "0x21: Exclamation Mark is empty" });
}

void TestCheckWindow::doubleClickChoosesTheGlyph()
{
    Document document;
    document.Replace(FlawedFont(), QString());
    WindowPlaces places;
    CheckWindow window(document, places, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chosen(&window, &CheckWindow::CharacterChosen);
    QListWidget *list = window.lstFindings;
    const auto doubleClick = [&](int row) {
        // As the platform reports it: a click, then the second press as a double-click.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };

    doubleClick(2);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).value<char32_t>(), char32_t(0x41));
    // The finding about the whole font names no glyph.
    doubleClick(0);
    QCOMPARE(chosen.count(), 0);

    document.Replace(CleanFont(), QString());
    QTRY_COMPARE(list->count(), 1);
    doubleClick(0);
    QCOMPARE(chosen.count(), 0);
}

void TestCheckWindow::checksOnlyTheChangedGlyphs()
{
    Document document;
    document.Replace(FlawedFont(), QString());
    WindowPlaces places;
    CheckWindow window(document, places, nullptr);
    QVERIFY(window.Checker().GlyphsExamined() > 90);
    // The list after the check caught up, and what a fresh check of the whole font lists.
    const auto listedAsFullCheck = [&] {
        window.Refresh();
        QStringList full;
        for (const CheckRow &row : CheckRows(document.Font()))
            full.append(row.text);
        return ListedRows(*window.lstFindings) == full;
    };
    // One pixel of a stroke: that glyph alone is looked at again.
    document.StrokePixel(0x45, 2, 2, true);
    QVERIFY(listedAsFullCheck());
    QCOMPARE(window.Checker().GlyphsExamined(), std::size_t(1));
    document.StrokePixel(0x45, 2, 3, true);
    document.EndStroke();
    QVERIFY(listedAsFullCheck());
    // A width, a range pasted, undo and redo of each: still the whole check's findings.
    document.SetAdvance(0x46, 3);
    QVERIFY(listedAsFullCheck());
    const std::vector<char32_t> range{ 0x47, 0x48, 0x49 };
    document.SetGlyphs(range, std::vector<std::uint8_t>(24, 0x81), QStringLiteral("Paste"), true);
    QVERIFY(listedAsFullCheck());
    QCOMPARE(window.Checker().GlyphsExamined(), std::size_t(3));
    for (int i = 0; i < 3; ++i) {
        document.Undo();
        QVERIFY(listedAsFullCheck());
    }
    for (int i = 0; i < 3; ++i) {
        document.Redo();
        QVERIFY(listedAsFullCheck());
    }
    // A new font is checked whole.
    document.Replace(CleanFont(), QString());
    QVERIFY(listedAsFullCheck());
    QVERIFY(window.Checker().GlyphsExamined() > 90);
}

QTEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
