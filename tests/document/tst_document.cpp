/*
 * Drives a Document through edits, undo, redo, saving and replacement, and compares the font, the
 * history and the signals with what each step should leave. A test builds a BitmapFont and hands
 * it to Replace; where signals matter it attaches a ChangeLog only afterwards, so that the log
 * begins with the first edit and not with the loading. Strokes arrive pixel by pixel and form one
 * step until EndStroke, an undo or another character ends them, while the other edits are a step
 * each. Comparing the whole font with a copy taken before the edits shows that undo leaves nothing
 * behind.
 */
#include "document.h"
#include "fontinfo.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace vesk;

namespace {

// The one character is defined but gets no bytes here, so strokes on 0x21 change pixels only,
// while a stroke on another code also has to define it.
BitmapFont NewFont(int width, int height)
{
    BitmapFont font(width, height);
    font.Define(0x21);
    return font;
}

// Bytes that tell seeds and positions apart: Pattern(1, 8) starts 29, 42, 55 and Pattern(2, 8)
// starts 58, 71, 84. Values wrap at 256 through the cast.
std::vector<std::uint8_t> Pattern(int seed, int size)
{
    std::vector<std::uint8_t> g(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed * 29 + i * 13);
    return g;
}

// Gives 0 for a code that holds no bytes, so a blank glyph and a missing one look the same here.
// Tests that must tell them apart compare whole fonts. The index has to lie within the glyph.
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

    // The log must not outlive the document, since both handlers keep a reference to it. Declaring
    // the log after the document gives that order.
    explicit ChangeLog(Document &doc)
    {
        // An entered code is sorted by what the font says while the signal runs, so this relies on
        // the font being changed before the signal goes out. After an undo the same code is found
        // undefined and goes to the other list.
        QObject::connect(
            &doc, &Document::GlyphsChanged, &m_context, [this, &doc](const GlyphChange &c) {
                changes.push_back(c);
                for (const char32_t code : c.entered)
                    (doc.Font().IsDefined(code) ? defined : undefined).push_back(code);
            });
        // The first signal is recorded whatever the state. After that only a flip is, so two edits
        // in a row on an unsaved document leave a single true.
        QObject::connect(&doc, &Document::HistoryChanged, &m_context, [this, &doc] {
            if (modified.empty() || modified.back() != doc.IsModified())
                modified.push_back(doc.IsModified());
        });
    }

private:
    // Declared last and so destroyed first: the connections are gone before the vectors their
    // handlers write to.
    QObject m_context; // the connections end with the log
};

// Always a full glyph: a code without bytes comes back as BytesPerChar zeros, and so equals a
// blank glyph in a comparison.
std::vector<std::uint8_t> BytesOf(const Document &doc, char32_t code)
{
    const auto bytes = doc.Font().GlyphBytes(code);
    std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
    v.resize(static_cast<std::size_t>(doc.Font().BytesPerChar()));
    return v;
}

} // namespace

// Qt Test calls the private slots in the order declared, and runs a test once for each row that
// the slot of the same name with _data adds. Each test makes its own Document, so none depends on
// another having run.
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
    void fontWideEditsAreStepsOfTheirOwn();
    void refusedPropertiesChangeNothing_data();
    void refusedPropertiesChangeNothing();
    void renamesAreCheckedAndUndone_data();
    void renamesAreCheckedAndUndone();
    void glyphsWithoutACodeAreNoCodeToType();
};

// Counts history steps while a stroke is open, when it changes character and after it ends, then
// undoes them one by one to show which pixels each step held.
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
    // Without this the next pixel, on the same character 0x41, would join the step before it and
    // the count would stay at 2.
    doc.EndStroke();
    doc.StrokePixel(0x41, 6, 7, true);
    QCOMPARE(doc.History().count(), 3);
    doc.EndStroke();

    // The two undos take back the pixels at x 6 and x 7 of character 0x41, one step each. The
    // first stroke on 0x21 is still there: x 0 and x 1 are the two top bits, 0x80 + 0x40 = 0xC0.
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
    // The second pixel lies short of the last row, so the box reported on undo is 12 x 21 and
    // differs from the whole cell. In the rows above the pixel is the far corner, where the two
    // are equal.
    QTest::newRow("12 x 24") << QSize(12, 24) << QRect(11, 20, 1, 1);
}

// Checks the rectangle that comes with a change: one pixel for a stroke step, the box around all
// pixels of the stroke for its undo, and the full cell for a whole-glyph edit.
void TestDocument::signalsNameTheChangedPixels()
{
    QFETCH(QSize, cell);
    QFETCH(QRect, step);
    const QRect whole(QPoint(0, 0), cell);
    Document doc;
    doc.Replace(NewFont(cell.width(), cell.height()), QString());
    const ChangeLog log(doc);
    // A reference, not a copy: it grows as the document sends signals.
    const auto &changed = log.changes;

    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, step.x(), step.y(), true);
    doc.StrokePixel(0x21, step.x(), step.y(), true); // no change: no signal
    doc.EndStroke();
    QCOMPARE(changed.size(), std::size_t(2));
    QCOMPARE(changed[1].pixels, step);
    doc.Undo();
    QCOMPARE(changed.size(), std::size_t(3));
    // The undone step held the pixel at 0, 0 and the one in the table, and one signal covers both.
    // QRect takes its corner as inclusive, so a corner of 11, 20 makes a box 12 wide and 21 high.
    QCOMPARE(changed[2].pixels, QRect(QPoint(0, 0), step.bottomRight()));

    // A whole-glyph edit names the whole glyph, even when nothing changed.
    doc.ClearGlyph(0x21, QStringLiteral("Clear"));
    QCOMPARE(changed.size(), std::size_t(4));
    QCOMPARE(changed[3].codes, std::vector<char32_t>{ 0x21 });
    QCOMPARE(changed[3].pixels, whole);
    // The undo had brought the document back to its unmodified state, so it is the clearing that
    // makes it modified, although the glyph was blank already.
    QVERIFY(doc.IsModified());
}

// The saved point is a place in the history, not a flag: undo and redo can reach it again, until a
// new edit drops the steps that lead to it.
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
    // Takes back the second stroke only, which lands exactly on the saved point. The next undo
    // goes past it, and the document then differs from the file the other way.
    doc.Undo();
    QVERIFY(!doc.IsModified());
    doc.Undo();
    QVERIFY(doc.IsModified());
    // A new edit from before the saved point can never return to it.
    doc.StrokePixel(0x21, 4, 4, true);
    doc.EndStroke();
    doc.Undo();
    QVERIFY(doc.IsModified());
    // In order: first stroke, save, second stroke, undo to the saved point, undo past it. The last
    // stroke and its undo leave the state at true, so they add nothing.
    QCOMPARE(log.modified, (std::vector<bool>{ true, false, true, false, true }));
}

// The stroke on the first font is left open on purpose, to show that Replace ends it along with
// dropping the history.
void TestDocument::replaceStartsAFreshHistory()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QString());
    doc.StrokePixel(0x21, 0, 0, true);
    doc.StrokePixel(0x21, 1, 0, true);
    BitmapFont other = NewFont(16, 16);
    // On a 16-wide cell x 8 is the top bit of the second byte, so this mark stays apart from the
    // pixel drawn later at x 0.
    other.WritePixel(0x21, 8, 0, true);
    doc.Replace(other, QStringLiteral("b.vkf"));
    QVERIFY(!doc.CanUndo());
    QVERIFY(!doc.IsModified());
    QCOMPARE(doc.FileName(), QStringLiteral("b.vkf"));
    QVERIFY(doc.Font() == other);
    // The stroke that was open ended with the font it drew on.
    doc.StrokePixel(0x21, 0, 0, true);
    // Had the old stroke stayed open, this pixel could have been merged into a step that belongs
    // to the replaced font.
    QCOMPARE(doc.History().count(), 1);
    QCOMPARE(Byte(doc, 0x21, 0), 0x80);
    QCOMPARE(Byte(doc, 0x21, 1), 0x80);
}

// A font can count as modified without a step that made it so: MarkModified sets the state, undo
// stays unavailable, and MarkSaved clears it again.
void TestDocument::recoveredFontIsModifiedWithNothingToUndo()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QStringLiteral("a.vkf"));
    ChangeLog log(doc);
    doc.StrokePixel(0x21, 0, 0, true);
    QVERIFY(doc.StrokeOpen());
    doc.Undo(); // back to the saved state, with a stroke that ends on the way
    QVERIFY(!doc.StrokeOpen());
    // Emptied so that the next change of the history is recorded whatever its state, and the
    // comparisons below start from MarkModified.
    log.modified.clear();

    doc.MarkModified();
    QVERIFY(doc.IsModified());
    QCOMPARE(log.modified, std::vector<bool>{ true });
    QVERIFY(!doc.CanUndo());
    doc.MarkSaved();
    QVERIFY(!doc.IsModified());
    QCOMPARE(log.modified, (std::vector<bool>{ true, false }));
}

// Replaces all 48 bytes of a glyph at a time, and walks back and forth through the steps to see
// every byte return.
void TestDocument::wholeGlyphEditsMoveAllBytes()
{
    Document doc;
    doc.Replace(NewFont(12, 24), QString());
    // A 12-wide row is two bytes: the low nibble of the second is kept as given.
    const int size = 48;
    doc.SetGlyph(0x30, Pattern(3, size), QStringLiteral("Paste"));
    QCOMPARE(BytesOf(doc, 0x30), Pattern(3, size));
    QCOMPARE(doc.UndoText(), QStringLiteral("Paste"));
    // The same character and the same step text as before, yet a step of its own: the undos below
    // pass through Pattern(4) and then Pattern(3).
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

// Undo and Redo return the character that the step touched, so that a caller can make it the
// current one. An empty result means that there was no character to report.
void TestDocument::undoAndRedoReportTheCharacter()
{
    Document doc;
    doc.Replace(NewFont(8, 8), QString());
    doc.SetGlyph(0x41, Pattern(1, 8), QStringLiteral("Paste"));
    // The stroke is not ended before the undo, which must still take it back as a whole step.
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
    // Five edits, each with and without leftover bytes, make ten rows. The name of the edit also
    // serves as the step's text where the call takes one.
    for (const char *edit : { "Drawing", "Paste", "Invert", "Width", "Rename" }) {
        QTest::addRow("%s", edit) << edit << false;
        QTest::addRow("%s, cut record", edit) << edit << true;
    }
}

// Whatever the edit, defining the character belongs to the same step as the change itself, so one
// undo removes both and one redo brings both back.
void TestDocument::editsDefineTheCharacterAndUndoTakesItOut()
{
    QFETCH(QString, edit);
    QFETCH(bool, cutRecord);
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    font.SetGlyphBytes(0x41, Pattern(1, 8));
    font.Define(0x41);
    if (cutRecord)
        font.SetGlyphBytes(0x42, Pattern(2, 8));
    // Holds the leftover bytes of 0x42 when the row asks for them, so the comparison after the
    // undo also shows that they were neither lost nor cleared.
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
    } else if (edit == "Width") {
        doc.SetAdvance(0x42, 5);
    } else {
        QCOMPARE(doc.RenameGlyph(0x42, "B.alt"), std::optional<std::string>());
        QCOMPARE(doc.Font().GlyphNameOf(0x42), std::string_view("B.alt"));
    }
    QVERIFY(doc.Font().IsDefined(0x42));
    QCOMPARE(doc.History().count(), 1);
    QVERIFY(doc.IsModified());
    // Once only, also for the drawing of two pixels: the character enters the font with the first
    // one.
    QCOMPARE(log.defined, std::vector<char32_t>{ 0x42 });
    const BitmapFont edited = doc.Font();

    doc.Undo();
    QVERIFY(!doc.Font().IsDefined(0x42));
    QVERIFY(doc.Font() == before); // a code without bytes holds none again
    QVERIFY(!doc.IsModified());
    QCOMPARE(log.undefined, std::vector<char32_t>{ 0x42 });
    doc.Redo();
    QVERIFY(doc.Font() == edited);
    // The redo reports the character as entered a second time, after the undo reported it as gone.
    QCOMPARE(log.defined, (std::vector<char32_t>{ 0x42, 0x42 }));
}

// Clearing a code that is not defined must not define it or leave a step, under either step text.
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

// Properties and ascent belong to the font and not to a character. Each real change is one step,
// and a value that is already in force makes none.
void TestDocument::fontWideEditsAreStepsOfTheirOwn()
{
    // As a BDF without a baseline of its own reads: the default one, two rows below.
    BitmapFont font(6, 13, CodeMeaning::Unicode);
    font.Define(0x41);
    font.Source().properties = { { "FAMILY_NAME", "\"Fixed\"" }, { "PIXEL_SIZE", "13" } };
    const BitmapFont before = font;
    Document doc;
    doc.Replace(font, QStringLiteral("a.bdf"));
    const ChangeLog log(doc);

    // The new list is prepared on a copy, so the document's own font changes only through
    // SetProperties and the step that it records.
    BitmapFont renamed = font;
    QCOMPARE(SetPropertyText(renamed, FamilyProperty, "Terminal"), std::optional<std::string>());
    QCOMPARE(doc.SetProperties(renamed.Source().properties, QStringLiteral("Family")),
        std::optional<std::string>());
    doc.SetAscent(11); // the default already: no step
    doc.SetAscent(10);
    doc.SetAscent(10); // already there: no step
    doc.SetAscent(99); // clamped to the height
    // One step for the family, one for ascent 10 and one for 99 clamped to 13. The two calls that
    // changed nothing are not counted.
    QCOMPARE(doc.History().count(), 3);
    QCOMPARE(doc.Font().Ascent(), 13);
    QCOMPARE(PropertyText(doc.Font(), FamilyProperty), std::string("Terminal"));
    QCOMPARE(doc.Font().Source().properties.back(), (FontProperty{ "PIXEL_SIZE", "13" }));
    // Each step told the views that the font as a whole changed, naming no glyph.
    QCOMPARE(log.changes.size(), std::size_t(3));
    for (const GlyphChange &c : log.changes)
        QVERIFY(c.wholeFont && c.codes.empty() && c.pixels.isEmpty());

    QCOMPARE(doc.UndoText(), QStringLiteral("Ascent"));
    QCOMPARE(doc.Undo(), std::optional<char32_t>()); // no character to make current
    QCOMPARE(doc.Font().Ascent(), 10);
    doc.Undo();
    QCOMPARE(doc.UndoText(), QStringLiteral("Family"));
    // Undo restores the absence of an ascent and not just its number: 13 rows less the two below
    // give 11 again, without the font holding a value.
    QVERIFY(!doc.Font().HasOwnAscent()); // the default again, as read
    QCOMPARE(doc.Font().Ascent(), 11);
    doc.Undo();
    QVERIFY(doc.Font() == before);
    QVERIFY(!doc.IsModified());
    // Three edits and three undos: an undo reports the change to the whole font just as the edit
    // did.
    QCOMPARE(log.changes.size(), std::size_t(6));
    doc.Redo();
    QCOMPARE(PropertyText(doc.Font(), FamilyProperty), std::string("Terminal"));
    QVERIFY(doc.IsModified());
    // The same list again is no step.
    QCOMPARE(doc.SetProperties(doc.Font().Source().properties, QStringLiteral("Style")),
        std::optional<std::string>());
    // A step pushed here would have dropped the two ascent steps waiting for redo. That they are
    // still there, at index 1, shows that nothing was pushed.
    QCOMPARE(doc.RedoText(), QStringLiteral("Ascent"));
    QCOMPARE(doc.History().index(), 1);
}

void TestDocument::refusedPropertiesChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("name of a digit first")
        << "1ST"
        << "1"
        << "property name 1ST is not an identifier of letters, digits and _";
    QTest::newRow("keyword") << "COMMENT"
                             << "\"x\""
                             << "property name COMMENT is a keyword";
    QTest::newRow("line break in the value")
        << "FAMILY_NAME"
        << "\"a\nb\""
        << "the value of FAMILY_NAME holds a line break or another control character";
}

// SetProperties returns the reason as text, or an empty optional when it takes the list. The
// expected reasons must match word for word.
void TestDocument::refusedPropertiesChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    BitmapFont font(8, 16, CodeMeaning::Unicode);
    font.Source().properties = { { "COPYRIGHT", "\"Public domain\"" } };
    Document doc;
    doc.Replace(font, QString());
    const ChangeLog log(doc);
    std::vector<FontProperty> properties = font.Source().properties;
    // The refused entry follows a valid one, so the comparison below shows that the list is taken
    // whole or not at all.
    properties.push_back({ name.toStdString(), value.toStdString() });
    QCOMPARE(doc.SetProperties(properties, QStringLiteral("Properties")),
        std::optional<std::string>(reason.toStdString()));
    QVERIFY(doc.Font() == font);
    QVERIFY(!doc.CanUndo());
    QVERIFY(log.changes.empty());
}

void TestDocument::renamesAreCheckedAndUndone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // empty: taken
    const QString onlyThese = QStringLiteral("A glyph name holds only letters, digits, '.', '_' "
                                             "and '-'.");
    QTest::newRow("letters, digits and the three marks") << "uni00C5_acute.sc-2" << QString();
    // 64 is the longest name taken; the next row is one over.
    QTest::newRow("64 characters") << QString(64, QLatin1Char('x')) << QString();
    QTest::newRow("65 characters")
        << QString(65, QLatin1Char('x')) << "A glyph name holds at most 64 characters.";
    QTest::newRow("space") << "A ring" << onlyThese;
    QTest::newRow("letter beyond ASCII") << QStringLiteral("\u00C5") << onlyThese;
    QTest::newRow("slash") << "a/b" << onlyThese;
}

// A refused name leaves the font, the history and the log untouched. A taken one is a step that
// reports the character but no pixels.
void TestDocument::renamesAreCheckedAndUndone()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    font.SetGlyphBytes(0x41, Pattern(1, 8));
    font.Define(0x41);
    font.SetInfo(0x41, GlyphInfo{ "A", GlyphBox{ 8, 8, 0, -1 }, {}, {}, 0 });
    // Stamped after the bytes and the info are set, so that the metrics count as read for the
    // glyph in this state.
    font.StampReadMetrics();
    Document doc;
    doc.Replace(font, QString());
    const ChangeLog log(doc);

    const auto problem = doc.RenameGlyph(0x41, name.toStdString());
    if (!reason.isEmpty()) {
        QCOMPARE(problem, std::optional<std::string>(reason.toStdString()));
        QVERIFY(doc.Font() == font);
        QVERIFY(!doc.CanUndo());
        QVERIFY(log.changes.empty());
        return;
    }
    QCOMPARE(problem, std::optional<std::string>());
    QCOMPARE(QString::fromStdString(std::string(doc.Font().GlyphNameOf(0x41))), name);
    // The metrics read stay with the glyph: its pixels are as they were.
    QVERIFY(doc.Font().KeepsReadMetrics(0x41));
    QCOMPARE(doc.UndoText(), QStringLiteral("Rename"));
    QCOMPARE(log.changes.size(), std::size_t(1));
    QCOMPARE(log.changes[0].codes, std::vector<char32_t>{ 0x41 });
    // No pixels, yet not a change of the whole font either: only what shows the name of this one
    // character has to follow.
    QVERIFY(log.changes[0].pixels.isEmpty());
    QVERIFY(!log.changes[0].wholeFont);
    // An empty name: named by its code again.
    QCOMPARE(doc.RenameGlyph(0x41, ""), std::optional<std::string>());
    QCOMPARE(doc.Font().GlyphNameOf(0x41), std::string_view());
    // The two renames did not merge although both touch the same character, so it takes two undos
    // to get back to the name A.
    QCOMPARE(doc.Undo(), std::optional<char32_t>(0x41));
    QCOMPARE(doc.Undo(), std::optional<char32_t>(0x41));
    QVERIFY(doc.Font() == font);
    QVERIFY(!doc.IsModified());
}

void TestDocument::glyphsWithoutACodeAreNoCodeToType()
{
    // MaxCode must pass over glyphs stored from FirstWithoutCode up, which have a place in the
    // font but no code.
    BitmapFont font(8, 16, CodeMeaning::GlyphIndex);
    {
        GlyphLoader loader(font);
        const std::vector<std::uint8_t> bytes(16, 0x18);
        loader.Add(0x1FF, bytes, 8, true);
        loader.Add(FirstWithoutCode, bytes, 8, true);
    }
    Document doc;
    doc.Replace(font, QString());
    // The last position the font holds, not the glyph stored above every code.
    QCOMPARE(doc.MaxCode(), char32_t(0x1FF));
    font.Remove(0x1FF);
    doc.Replace(font, QString());
    // Only the glyph without a code is left, and the result does not drop below 0xFF.
    QCOMPARE(doc.MaxCode(), char32_t(0xFF));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is there
// because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
