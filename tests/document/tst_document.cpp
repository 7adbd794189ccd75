#include "document.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vesk;

namespace {

FontStore NewFont(int preset)
{
    FontStore font;
    font.ApplyPreset(preset);
    font.CharDefined[0x21] = true;
    return font;
}

Glyph Pattern(int seed)
{
    Glyph g;
    for (int i = 0; i < MaxBytesPerChar; ++i)
        g[i] = static_cast<std::uint8_t>(seed * 29 + i * 13);
    return g;
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void strokeStepsMergeUntilTheStrokeEnds();
    void signalsNameTheChangedPixels_data();
    void signalsNameTheChangedPixels();
    void modifiedFollowsTheSavedPoint();
    void replaceStartsAFreshHistory();
    void wholeGlyphEditsMoveAllBytes();
    void undoAndRedoReportTheCharacter();
};

void TestDocument::strokeStepsMergeUntilTheStrokeEnds()
{
    Document doc;
    doc.Replace(NewFont(1), QString());
    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, 1, 0, true);
    doc.StrokePixel(0x21, 1, 0, true); // already black: part of the stroke, no change
    QCOMPARE(doc.History().count(), 1);
    // Another character is another step, even inside one stroke.
    doc.StrokePixel(0x41, 7, 7, true);
    QCOMPARE(doc.History().count(), 2);
    doc.EndStroke();
    doc.StrokePixel(0x41, 6, 7, true);
    QCOMPARE(doc.History().count(), 3);
    doc.EndStroke();

    doc.Undo();
    doc.Undo();
    QCOMPARE(int(doc.Font().FontData[0x41][7]), 0);
    QCOMPARE(int(doc.Font().FontData[0x21][0]), 0xC0);
    doc.Undo();
    QCOMPARE(int(doc.Font().FontData[0x21][0]), 0);
    QVERIFY(!doc.IsModified());
}

void TestDocument::signalsNameTheChangedPixels_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QRect>("step");
    QTest::addColumn<QRect>("whole");
    QTest::newRow("4 x 8") << 0 << QRect(3, 7, 1, 1) << QRect(0, 0, 4, 8);
    QTest::newRow("16 x 16") << 2 << QRect(15, 15, 1, 1) << QRect(0, 0, 16, 16);
}

void TestDocument::signalsNameTheChangedPixels()
{
    QFETCH(int, preset);
    QFETCH(QRect, step);
    QFETCH(QRect, whole);
    Document doc;
    doc.Replace(NewFont(preset), QString());
    QSignalSpy changed(&doc, &Document::GlyphChanged);

    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, step.x(), step.y(), true);
    doc.StrokePixel(0x21, step.x(), step.y(), true); // no change: no signal
    doc.EndStroke();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][1].toRect(), step);
    doc.Undo();
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed[2][1].toRect(), QRect(QPoint(0, 0), step.bottomRight()));

    // A whole-glyph edit names the whole glyph, even when nothing changed.
    doc.ClearGlyph(0x21, QStringLiteral("Clear"));
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed[3][0].value<std::uint8_t>(), std::uint8_t(0x21));
    QCOMPARE(changed[3][1].toRect(), whole);
    QVERIFY(doc.IsModified());
}

void TestDocument::modifiedFollowsTheSavedPoint()
{
    Document doc;
    doc.Replace(NewFont(1), QStringLiteral("a.vkf"));
    QSignalSpy modified(&doc, &Document::ModifiedChanged);
    doc.StrokePixel(0x21, 2, 2, true);
    doc.EndStroke();
    QVERIFY(doc.IsModified());
    doc.MarkSaved();
    QVERIFY(!doc.IsModified());
    doc.StrokePixel(0x21, 3, 3, true);
    doc.EndStroke();
    doc.Undo();
    QVERIFY(!doc.IsModified());
    doc.Undo();
    QVERIFY(doc.IsModified());
    // A new edit from before the saved point can never return to it.
    doc.StrokePixel(0x21, 4, 4, true);
    doc.EndStroke();
    doc.Undo();
    QVERIFY(doc.IsModified());
    const QList<bool> expected{ true, false, true, false, true };
    QCOMPARE(modified.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(modified[i][0].toBool(), expected[i]);
}

void TestDocument::replaceStartsAFreshHistory()
{
    Document doc;
    doc.Replace(NewFont(1), QString());
    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, 1, 0, true);
    FontStore other = NewFont(2);
    other.FontData[0x21][1] = 0x80;
    doc.Replace(other, QStringLiteral("b.vkf"));
    QVERIFY(!doc.CanUndo());
    QVERIFY(!doc.IsModified());
    QCOMPARE(doc.FileName(), QStringLiteral("b.vkf"));
    QVERIFY(doc.Font() == other);
    // The stroke that was open ended with the font it drew on.
    doc.StrokePixel(0x21, 0, 0, true);
    QCOMPARE(doc.History().count(), 1);
    QCOMPARE(int(doc.Font().FontData[0x21][0]), 0x80);
    QCOMPARE(int(doc.Font().FontData[0x21][1]), 0x80);
}

void TestDocument::wholeGlyphEditsMoveAllBytes()
{
    Document doc;
    doc.Replace(NewFont(1), QString());
    // In an 8 x 8 font bytes 8 to 31 are not shown, but they travel with the glyph.
    doc.SetGlyph(0x30, Pattern(3), QStringLiteral("Paste"));
    QCOMPARE(doc.Font().FontData[0x30], Pattern(3));
    QCOMPARE(doc.UndoText(), QStringLiteral("Paste"));
    doc.SetGlyph(0x30, Pattern(4), QStringLiteral("Paste"));
    doc.ClearGlyph(0x30, QStringLiteral("Cut"));
    QCOMPARE(doc.Font().FontData[0x30], Glyph{});
    doc.Undo();
    QCOMPARE(doc.Font().FontData[0x30], Pattern(4));
    QCOMPARE(doc.RedoText(), QStringLiteral("Cut"));
    doc.Undo();
    QCOMPARE(doc.Font().FontData[0x30], Pattern(3));
    doc.Redo();
    doc.Redo();
    QCOMPARE(doc.Font().FontData[0x30], Glyph{});
}

void TestDocument::undoAndRedoReportTheCharacter()
{
    Document doc;
    doc.Replace(NewFont(1), QString());
    QSignalSpy revisited(&doc, &Document::CharacterRevisited);
    doc.SetGlyph(0x41, Pattern(1), QStringLiteral("Paste"));
    doc.StrokePixel(0x42, 0, 0, true);
    doc.Undo();
    doc.Undo();
    doc.Redo();
    doc.Undo();
    doc.Undo(); // nothing left: no report
    QCOMPARE(revisited.size(), 4);
    const int expected[] = { 0x42, 0x41, 0x41, 0x41 };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(revisited[i][0].value<std::uint8_t>(), std::uint8_t(expected[i]));
    // Defining a character is no step of the history and leaves the font unmodified.
    doc.Define(0x50);
    QVERIFY(doc.Font().CharDefined[0x50]);
    QVERIFY(!doc.IsModified());
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
