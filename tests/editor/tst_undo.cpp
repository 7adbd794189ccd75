/*
 * Checks undo and redo in the editor window, mainly through short text scripts that play a user's
 * session. The script runner keeps its own list of stores, one for each point of the history, and
 * an index into it. Every editing step adds to the list, while undo and redo move the index and
 * compare the whole store and both views with what was recorded. The remaining tests cover the
 * menu captions, the change signal, a window without a font, and the code box keeping its own
 * keys.
 */
#include "../picker/pickerimage.h"
#include "editorfixture.h"
#include "gridimage.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

using namespace vesk;

namespace {

// A script step: an action, and for undo and redo what must be current and whether the font is
// modified afterwards ("undo 41 M": 0x41 current, modified; "redo 21 -": 0x21, unmodified).
//   new             File > New 8 x 8
//   draw X,Y ...    a left-button press on the first cell, moves over the others, release
//   erase X,Y ...   the same with the right button
//   char HH         make character 0xHH current
//   copy, cut, paste, clear, save
//   undo, redo      Ctrl+Z and Ctrl+Y
// The expected store after an undo or redo is the one the test saw at that point of the history,
// so every undo must give back exactly what the user had.
struct Script
{
    EditorFixture &f;
    QTemporaryDir dir;
    // Entry 0 is the font as "new" left it, so a script has to begin with that step. Between steps
    // the entry at index equals the current store.
    std::vector<FixtureFont> states; // the store after each step of the history
    // Undo is possible while this is above zero, and redo while an entry follows it. Run checks
    // the two menu items against this after every step.
    std::size_t index = 0;

    static QPoint CellCenter(const QString &xy)
    {
        // Grid squares are 20 pixels in an 8 x 8 font, so "3,3" becomes (70, 70).
        const QStringList p = xy.split(QLatin1Char(','));
        return QPoint(20 * p[0].toInt() + 10, 20 * p[1].toInt() + 10);
    }

    void Stroke(Qt::MouseButton button, const QStringList &cells)
    {
        // At least one cell must be given. With just one there are no moves, and the button is
        // released where it was pressed.
        const QPoint first = CellCenter(cells[0]);
        f.Press(button, first.x(), first.y());
        QPoint last = first;
        for (qsizetype i = 1; i < cells.size(); ++i) {
            last = CellCenter(cells[i]);
            f.Move(button, last.x(), last.y());
        }
        f.Release(button, last.x(), last.y());
    }

    // A change to the font: the history after this point is gone.
    void Changed()
    {
        // After two drawings and one undo there are three states and the index is 1. A new drawing
        // cuts the list to two, adds its own state and sets the index to 2, so nothing is left to
        // redo. A state is added even if the pixels did not change.
        states.resize(index + 1);
        states.push_back(f.Store());
        ++index;
    }

    void CheckViews(char32_t current)
    {
        // Both expected pictures are built from the store and not from the window, so a view that
        // missed the change does not agree with itself.
        const FixtureFont font = f.Store();
        const frmMain &w = *f.window;
        QCOMPARE(int(w.CurrentChar), int(current));
        CompareViews(w, 8, 8, [&](int x, int y) { return font.PixelIsSet(current, x, y); });
        ExpectedPicker picker(8);
        for (int c = 0; c < 256; ++c) {
            // Only defined characters get a thumbnail; the others keep the look of an empty
            // picker.
            if (font.CharDefined[c]) {
                picker.Blank(c);
                picker.GlyphBytes(c, font.FontData[c]);
            }
        }
        // The ring is drawn after the glyphs, around the character that the undo or redo made
        // current.
        picker.Ring(current);
        COMPARE_IMAGE(w.ExistingPicker()->picSelect->image(), picker.image());
    }

    // A failed check returns from this function only, not from the test. The caller has to ask
    // QTest after each step whether something failed.
    void Run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString &verb = words[0];
        if (verb == QLatin1String("new")) {
            // Answers the question about unsaved changes in case it is asked. The list is emptied
            // afterwards so that no answer is left for a later step.
            f.dialogs.messageAnswers = { MessageAnswer::No };
            f.Key(Qt::Key_E, Qt::ControlModifier);
            f.dialogs.messageAnswers.clear();
            states = { f.Store() };
            index = 0;
        } else if (verb == QLatin1String("draw") || verb == QLatin1String("erase")) {
            Stroke(verb == QLatin1String("draw") ? Qt::LeftButton : Qt::RightButton, words.mid(1));
            Changed();
        } else if (verb == QLatin1String("char")) {
            const auto code = static_cast<char32_t>(words[1].toInt(nullptr, 16));
            // This also defines the character, so the recorded states are brought up to date. In
            // the script with characters 42 and 43, entry 0 was taken before either existed, but
            // the store after undoing back to it still has both.
            f.window->EditChar(code);
            // Defining a character is no step of the history: undo leaves it defined.
            for (FixtureFont &state : states)
                state.CharDefined[code] = true;
        } else if (verb == QLatin1String("copy")) {
            // Copying does not touch the font, so no state is recorded.
            f.Key(Qt::Key_C, Qt::ControlModifier);
        } else if (verb == QLatin1String("cut") || verb == QLatin1String("paste")
            || verb == QLatin1String("clear")) {
            f.Key(verb == QLatin1String("cut")       ? Qt::Key_X
                    : verb == QLatin1String("paste") ? Qt::Key_V
                                                     : Qt::Key_Delete,
                verb == QLatin1String("clear") ? Qt::NoModifier : Qt::ControlModifier);
            Changed();
        } else if (verb == QLatin1String("save")) {
            // Saving adds no state and leaves the index alone. It only moves the point at which
            // the font counts as unmodified. The file goes into the script's own temporary folder,
            // which is removed with it.
            f.dialogs.fileAnswers = { dir.filePath(QStringLiteral("font.vkf")) };
            f.Key(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!f.window->Dirty());
        } else if (verb == QLatin1String("undo") || verb == QLatin1String("redo")) {
            const bool undo = verb == QLatin1String("undo");
            // Must come before the index moves: it is unsigned, and an undo at zero would wrap
            // around and read outside the list.
            QVERIFY2(undo ? f.window->mnuEUndo->isEnabled() : f.window->mnuERedo->isEnabled(),
                qPrintable(step));
            f.Key(undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            index = undo ? index - 1 : index + 1;
            QVERIFY2(f.Store() == states[index], qPrintable(step));
            // The third word is required for undo and redo. Anything other than M means
            // unmodified.
            QCOMPARE(f.window->Dirty(), words[2] == QLatin1String("M"));
            CheckViews(static_cast<char32_t>(words[1].toInt(nullptr, 16)));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        QCOMPARE(f.window->mnuEUndo->isEnabled(), index > 0);
        QCOMPARE(f.window->mnuERedo->isEnabled(), index + 1 < states.size());
    }
};

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void scripts_data();
    void scripts();
    void captionsNameTheStep();
    void undoMakesTheChangedGlyphCurrent();
    void nothingToUndoBeforeAFont();
    void codeBoxKeepsItsOwnKeys();
};

void TestUndo::scripts_data()
{
    QTest::addColumn<QStringList>("steps");
    // Steps are separated by a bar, and the words within a step by single spaces.
    const auto steps = [](const char *s) { return QString::fromLatin1(s).split(QLatin1Char('|')); };

    QTest::newRow("a drag is one step")
        << steps("new|draw 0,0 1,0 2,0 2,1|undo 21 -|redo 21 M|undo 21 -");
    QTest::newRow("strokes are separate steps")
        << steps("new|draw 0,0 1,0|erase 0,0|draw 3,3|undo 21 M|undo 21 M|undo 21 -|redo 21 M");
    // Here the history spans two characters. The first two undos take back the clear and the paste
    // in 41, the third takes back the cut in 21, and each makes its own character current.
    QTest::newRow("cut, paste and clear one step each")
        << steps("new|draw 1,1 2,2|cut|char 41|paste|clear|undo 41 M|undo 41 M|undo 21 M|"
                 "redo 21 M|redo 41 M|redo 41 M");
    QTest::newRow("undo goes back to the changed character")
        << steps("new|draw 5,5|char 42|draw 6,6|char 43|undo 42 M|undo 21 -|redo 21 M");
    // The saved point is index 1. Going back beyond it to index 0 counts as modified again,
    // because the file holds the first drawing, and one redo returns to unmodified.
    QTest::newRow("back to the saved point is unmodified")
        << steps("new|draw 0,0|save|draw 1,1|undo 21 -|redo 21 M|undo 21 -|undo 21 M|redo 21 -");
    QTest::newRow("a click on a black pixel is a step")
        << steps("new|draw 4,4|draw 4,4|undo 21 M|undo 21 -");
    QTest::newRow("an edit after undo drops the redo")
        << steps("new|draw 0,0|draw 1,0|undo 21 M|draw 2,0|undo 21 M|undo 21 -|redo 21 M");
    // The single undo reaches index 0, where the undo item must be disabled, so nothing from
    // before the second "new" can be reached.
    QTest::newRow("new starts a fresh history")
        << steps("new|draw 0,0|clear|new|draw 7,7|undo 21 -");
}

void TestUndo::scripts()
{
    QFETCH(QStringList, steps);
    EditorFixture f;
    Script script{ f, {}, {}, 0 };
    for (const QString &step : steps) {
        script.Run(step);
        // Stops at the first broken step and names it, since later steps would compare against a
        // history that no longer fits.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step ") + step));
    }
}

void TestUndo::captionsNameTheStep()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo\tCtrl+Z"));
    f.Press(Qt::LeftButton, 10, 10);
    f.Release(Qt::LeftButton, 10, 10);
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo Drawing\tCtrl+Z"));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo Paste\tCtrl+Z"));
    f.Key(Qt::Key_Delete);
    // The glyph is already blank after Delete, yet the cut still becomes a step with its own
    // caption.
    f.Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo Cut\tCtrl+Z"));
    QVERIFY(!w.mnuERedo->isEnabled());
    QCOMPARE(w.mnuERedo->text(), QStringLiteral("&Redo\tCtrl+Y"));
    // The steps are now Drawing, Paste, Clear and Cut. Two undos take back Cut and Clear, so Clear
    // is the next to redo; redoing it leaves Cut for redo and Clear for undo.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.mnuERedo->text(), QStringLiteral("&Redo Clear\tCtrl+Y"));
    // Ctrl+Shift+Z redoes too.
    f.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.mnuERedo->text(), QStringLiteral("&Redo Cut\tCtrl+Y"));
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo Clear\tCtrl+Z"));
}

void TestUndo::undoMakesTheChangedGlyphCurrent()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.EditChar(0x41);
    f.Press(Qt::LeftButton, 50, 30); // (2, 1)
    f.Move(Qt::LeftButton, 90, 70); // (4, 3)
    f.Release(Qt::LeftButton, 90, 70);
    w.EditChar(0x21);

    // Set up after the drawing and the change of character, so the signals of those are not
    // counted.
    QSignalSpy changes(&f.doc, &Document::GlyphsChanged);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    // One change for the whole drag, naming only the pixels it reached.
    QCOMPARE(changes.size(), 1);
    const GlyphChange change = changes[0][0].value<GlyphChange>();
    QCOMPARE(change.codes, std::vector<char32_t>{ 0x41 });
    // The rectangle around the changed pixels: columns 2 to 4 and rows 1 to 3.
    QCOMPARE(change.pixels, QRect(2, 1, 3, 3));
    QCOMPARE(int(w.CurrentChar), 0x41);
    QCOMPARE(w.txtCharEdit->text(), QStringLiteral("0x41"));
    CompareViews(w, 8, 8, [](int, int) { return false; });

    f.Key(Qt::Key_Y, Qt::ControlModifier);
    // Only the two squares where the mouse was reported are ink. The pencil does not fill in (3,
    // 2) between them, and redo must not either.
    CompareViews(w, 8, 8, [](int x, int y) { return (x == 2 && y == 1) || (x == 4 && y == 3); });
}

void TestUndo::nothingToUndoBeforeAFont()
{
    EditorFixture f;
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    f.Key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!f.window->mnuEUndo->isEnabled());
    QVERIFY(!f.window->mnuERedo->isEnabled());
    // A width of zero is how the store shows that there is no font. The keys must not create one,
    // nor bring up the picker.
    QCOMPARE(int(f.Store().FontWidth), 0);
    QVERIFY(!f.window->ExistingPicker());
}

void TestUndo::codeBoxKeepsItsOwnKeys()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    f.Press(Qt::LeftButton, 10, 10);
    f.Release(Qt::LeftButton, 10, 10);
    w.txtCharEdit->setFocus();
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    // The drawn pixel has to survive Ctrl+Z, because the key belongs to the text box while it has
    // the focus.
    QVERIFY(f.doc.Font().PixelIsSet(0x21, 0, 0));
    QVERIFY(w.Dirty());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
