#include "document.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace vesk;

namespace {

BitmapFont NewFont(int width, int height)
{
    BitmapFont font(width, height);
    font.Define(0x21);
    return font;
}

std::vector<std::uint8_t> Pattern(int seed, int size)
{
    std::vector<std::uint8_t> g(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed * 29 + i * 13);
    return g;
}

int Byte(const Document &doc, char32_t code, int index)
{
    const auto bytes = doc.Font().GlyphBytes(code);
    return bytes.empty() ? 0 : bytes[static_cast<std::size_t>(index)];
}

// What the document reported, as it came: each glyph change, the characters that went into the
// font and out of it, and the modified state at each change of the history (repeats dropped).
struct ChangeLog
{
    std::vector<GlyphChange> changes;
    std::vector<char32_t> defined;
    std::vector<char32_t> undefined;
    std::vector<bool> modified;

    explicit ChangeLog(Document &doc)
    {
        QObject::connect(
            &doc, &Document::GlyphsChanged, &m_context, [this, &doc](const GlyphChange &c) {
                changes.push_back(c);
                for (const char32_t code : c.entered)
                    (doc.Font().IsDefined(code) ? defined : undefined).push_back(code);
            });
        QObject::connect(&doc, &Document::HistoryChanged, &m_context, [this, &doc] {
            if (modified.empty() || modified.back() != doc.IsModified())
                modified.push_back(doc.IsModified());
        });
    }

private:
    QObject m_context; // the connections end with the log
};

std::vector<std::uint8_t> BytesOf(const Document &doc, char32_t code)
{
    const auto bytes = doc.Font().GlyphBytes(code);
    std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
    v.resize(static_cast<std::size_t>(doc.Font().BytesPerChar()));
    return v;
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
    void recoveredFontIsModifiedWithNothingToUndo();
    void wholeGlyphEditsMoveAllBytes();
    void undoAndRedoReportTheCharacter();
    void editsDefineTheCharacterAndUndoTakesItOut_data();
    void editsDefineTheCharacterAndUndoTakesItOut();
    void clearingAnUndefinedCharacterAddsNothing();
};

void TestDocument::strokeStepsMergeUntilTheStrokeEnds()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QString());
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
    QCOMPARE(Byte(doc, 0x41, 7), 0);
    QCOMPARE(Byte(doc, 0x21, 0), 0xC0);
    doc.Undo();
    QCOMPARE(Byte(doc, 0x21, 0), 0);
    QVERIFY(!doc.IsModified());
}

void TestDocument::signalsNameTheChangedPixels_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QRect>("step");
    QTest::newRow("4 x 8") << QSize(4, 8) << QRect(3, 7, 1, 1);
    QTest::newRow("16 x 16") << QSize(16, 16) << QRect(15, 15, 1, 1);
    QTest::newRow("12 x 24") << QSize(12, 24) << QRect(11, 20, 1, 1);
}

void TestDocument::signalsNameTheChangedPixels()
{
    QFETCH(QSize, cell);
    QFETCH(QRect, step);
    const QRect whole(QPoint(0, 0), cell);
    Document doc;
    doc.Replace(NewFont(cell.width(), cell.height()), QString());
    const ChangeLog log(doc);
    const auto &changed = log.changes;

    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, step.x(), step.y(), true);
    doc.StrokePixel(0x21, step.x(), step.y(), true); // no change: no signal
    doc.EndStroke();
    QCOMPARE(changed.size(), std::size_t(2));
    QCOMPARE(changed[1].pixels, step);
    doc.Undo();
    QCOMPARE(changed.size(), std::size_t(3));
    QCOMPARE(changed[2].pixels, QRect(QPoint(0, 0), step.bottomRight()));

    // A whole-glyph edit names the whole glyph, even when nothing changed.
    doc.ClearGlyph(0x21, QStringLiteral("Clear"));
    QCOMPARE(changed.size(), std::size_t(4));
    QCOMPARE(changed[3].codes, std::vector<char32_t>{ 0x21 });
    QCOMPARE(changed[3].pixels, whole);
    QVERIFY(doc.IsModified());
}

void TestDocument::modifiedFollowsTheSavedPoint()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QStringLiteral("a.vkf"));
    const ChangeLog log(doc);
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
    QCOMPARE(log.modified, (std::vector<bool>{ true, false, true, false, true }));
}

void TestDocument::replaceStartsAFreshHistory()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QString());
    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, 1, 0, true);
    BitmapFont other = NewFont(16, 16);
    other.WritePixel(0x21, 8, 0, true);
    doc.Replace(other, QStringLiteral("b.vkf"));
    QVERIFY(!doc.CanUndo());
    QVERIFY(!doc.IsModified());
    QCOMPARE(doc.FileName(), QStringLiteral("b.vkf"));
    QVERIFY(doc.Font() == other);
    // The stroke that was open ended with the font it drew on.
    doc.StrokePixel(0x21, 0, 0, true);
    QCOMPARE(doc.History().count(), 1);
    QCOMPARE(Byte(doc, 0x21, 0), 0x80);
    QCOMPARE(Byte(doc, 0x21, 1), 0x80);
}

void TestDocument::recoveredFontIsModifiedWithNothingToUndo()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QStringLiteral("a.vkf"));
    ChangeLog log(doc);
    doc.StrokePixel(0x21, 0, 0, true);
    QVERIFY(doc.StrokeOpen());
    doc.Undo(); // back to the saved state, with a stroke that ends on the way
    QVERIFY(!doc.StrokeOpen());
    log.modified.clear();

    doc.MarkModified();
    QVERIFY(doc.IsModified());
    QCOMPARE(log.modified, std::vector<bool>{ true });
    QVERIFY(!doc.CanUndo());
    doc.MarkSaved();
    QVERIFY(!doc.IsModified());
    QCOMPARE(log.modified, (std::vector<bool>{ true, false }));
}

void TestDocument::wholeGlyphEditsMoveAllBytes()
{
    Document doc;
    doc.Replace(NewFont(12, 24), QString());
    // A 12-wide row is two bytes: the low nibble of the second is kept as given.
    const int size = 48;
    doc.SetGlyph(0x30, Pattern(3, size), QStringLiteral("Paste"));
    QCOMPARE(BytesOf(doc, 0x30), Pattern(3, size));
    QCOMPARE(doc.UndoText(), QStringLiteral("Paste"));
    doc.SetGlyph(0x30, Pattern(4, size), QStringLiteral("Paste"));
    doc.ClearGlyph(0x30, QStringLiteral("Cut"));
    QCOMPARE(BytesOf(doc, 0x30), std::vector<std::uint8_t>(size, 0));
    doc.Undo();
    QCOMPARE(BytesOf(doc, 0x30), Pattern(4, size));
    QCOMPARE(doc.RedoText(), QStringLiteral("Cut"));
    doc.Undo();
    QCOMPARE(BytesOf(doc, 0x30), Pattern(3, size));
    doc.Redo();
    doc.Redo();
    QCOMPARE(BytesOf(doc, 0x30), std::vector<std::uint8_t>(size, 0));
}

void TestDocument::undoAndRedoReportTheCharacter()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QString());
    doc.SetGlyph(0x41, Pattern(1, 8), QStringLiteral("Paste"));
    doc.StrokePixel(0x42, 0, 0, true);
    QCOMPARE(doc.Undo(), std::optional<char32_t>(0x42));
    QCOMPARE(doc.Undo(), std::optional<char32_t>(0x41));
    QCOMPARE(doc.Redo(), std::optional<char32_t>(0x41));
    QCOMPARE(doc.Undo(), std::optional<char32_t>(0x41));
    QCOMPARE(doc.Undo(), std::optional<char32_t>()); // nothing left: no report
    // Defining a character is no step of the history and leaves the font unmodified.
    doc.Define(0x50);
    QVERIFY(doc.Font().IsDefined(0x50));
    QVERIFY(!doc.IsModified());
}

void TestDocument::editsDefineTheCharacterAndUndoTakesItOut_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("cutRecord"); // the code holds bytes but is not defined
    for (const char *edit : { "Drawing", "Paste", "Invert", "Width" }) {
        QTest::addRow("%s", edit) << edit << false;
        QTest::addRow("%s, cut record", edit) << edit << true;
    }
}

void TestDocument::editsDefineTheCharacterAndUndoTakesItOut()
{
    QFETCH(QString, edit);
    QFETCH(bool, cutRecord);
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    font.SetGlyphBytes(0x41, Pattern(1, 8));
    font.Define(0x41);
    if (cutRecord)
        font.SetGlyphBytes(0x42, Pattern(2, 8));
    const BitmapFont before = font;
    Document doc;
    doc.Replace(font, QStringLiteral("a.hex"));
    const ChangeLog log(doc);

    if (edit == "Drawing") {
        doc.StrokePixel(0x42, 0, 0, true);
        doc.StrokePixel(0x42, 1, 0, true);
        doc.EndStroke();
    } else if (edit == "Paste") {
        doc.SetGlyph(0x42, Pattern(3, 8), edit);
    } else if (edit == "Invert") {
        QVERIFY(doc.TransformGlyphs(std::vector<char32_t>{ 0x42 }, GlyphTransform::Invert, edit));
    } else {
        doc.SetAdvance(0x42, 5);
    }
    QVERIFY(doc.Font().IsDefined(0x42));
    QCOMPARE(doc.History().count(), 1);
    QVERIFY(doc.IsModified());
    QCOMPARE(log.defined, std::vector<char32_t>{ 0x42 });
    const BitmapFont edited = doc.Font();

    doc.Undo();
    QVERIFY(!doc.Font().IsDefined(0x42));
    QVERIFY(doc.Font() == before); // a code without bytes holds none again
    QVERIFY(!doc.IsModified());
    QCOMPARE(log.undefined, std::vector<char32_t>{ 0x42 });
    doc.Redo();
    QVERIFY(doc.Font() == edited);
    QCOMPARE(log.defined, (std::vector<char32_t>{ 0x42, 0x42 }));
}

void TestDocument::clearingAnUndefinedCharacterAddsNothing()
{
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    font.Define(0x41);
    Document doc;
    doc.Replace(font, QString());
    doc.ClearGlyph(0x42, QStringLiteral("Clear"));
    doc.ClearGlyph(0x42, QStringLiteral("Cut"));
    QVERIFY(doc.Font() == font);
    QVERIFY(!doc.CanUndo());
    QVERIFY(!doc.IsModified());
    // A defined glyph is cleared as always, also when it is blank already.
    doc.ClearGlyph(0x41, QStringLiteral("Clear"));
    QCOMPARE(doc.History().count(), 1);
    QVERIFY(doc.Font().IsDefined(0x41));
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
