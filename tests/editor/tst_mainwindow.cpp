/*
 * Checks the main window around the drawing area: its state before a font exists, menu captions
 * and enabling, fixed layout, keyboard shortcuts, quitting, and the help and about windows. The
 * menu items carry no Qt shortcut of their own; the window turns key presses into item triggers,
 * so the tests send real keys and watch which action fires. Starting a font is what enables the
 * commands that need one, and several tests therefore call NewFont first.
 */
#include "editorfixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "helpwindow.h"

using namespace vesk;

// Each test creates its own EditorFixture, so item states, focus and open windows from one test
// cannot influence another.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startUpState();
    void menuCaptionsAndStates();
    void layoutKeepsItsPlaceOnResize();
    void newFontByShortcut_data();
    void newFontByShortcut();
    void shortcuts_data();
    void shortcuts();
    void shortcutKeyStillReachesFocusedControl();
    void quitClosesWithoutQuestion();
    void helpAndAboutFromTheMenus();
};

void TestMainWindow::startUpState()
{
    EditorFixture f;
    frmMain &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("VESK Font Editor"));
    QCOMPARE(w.centralWidget()->size(), QSize(303, 204));
    QVERIFY(!w.txtCharEdit->isEnabled());
    QVERIFY(w.txtCharEdit->text().isEmpty());
    QVERIFY(!w.cmdCharList->isEnabled());
    QCOMPARE(w.cmdCharList->text(), QStringLiteral("&Show Character Picker"));
    QCOMPARE(w.lblEdit->text(), QStringLiteral("Current Character Code:"));
    QVERIFY(w.lblCharName->text().isEmpty());
    QVERIFY(w.lblPos->text().isEmpty());
    QVERIFY(w.lblSize->text().isEmpty());
    QCOMPARE(w.CurrentChar, char32_t(0));
    QVERIFY(!w.Dirty());
    QVERIFY(w.FontFileName().isEmpty());
    // Before the first font both drawing surfaces are plain white, without even grid lines.
    for (const Surface *s : { w.picEdit, w.picPreview }) {
        QImage white(s->areaSize(), QImage::Format_RGB32);
        white.fill(ColorWhite);
        QCOMPARE(s->image(), white);
    }
    // A width of 0 is how the store shows that there is no font yet.
    QCOMPARE(int(f.Store().FontWidth), 0);
}

void TestMainWindow::menuCaptionsAndStates()
{
    EditorFixture f;
    frmMain &w = *f.window;
    const QList<QAction *> bar = w.menuBar()->actions();
    QCOMPARE(bar.size(), 7);
    QCOMPARE(bar[0]->text(), QStringLiteral("File"));
    QCOMPARE(bar[1]->text(), QStringLiteral("Edit"));
    QCOMPARE(bar[2]->text(), QStringLiteral("&Glyph"));
    QCOMPARE(bar[3]->text(), QStringLiteral("&Tools"));
    QCOMPARE(bar[4]->text(), QStringLiteral("F&ont"));
    QCOMPARE(bar[5]->text(), QStringLiteral("&View"));
    QCOMPARE(bar[6]->text(), QStringLiteral("&Help"));

    // Pairs an action with its exact caption and its state before any font exists. The part of a
    // caption after the tab is only text that Qt shows in the shortcut column; it binds no key.
    struct Item
    {
        QAction *action;
        const char *caption;
        bool enabledAtStart;
    };
    const Item items[] = {
        { w.mnuFNNew[0], "&4 x 8 Font Size\tCtrl+F", true },
        { w.mnuFNNew[1], "&8 x 8 Font Size\tCtrl+E", true },
        { w.mnuFNNew[2], "&16 x 16 Font Size\tCtrl+N", true },
        { w.mnuFOpen, "&Open\tCtrl+O", true },
        { w.mnuFSave, "&Save\tCtrl+S", false },
        { w.mnuFSaveAs, "Save &As ...", false },
        { w.mnuFQuit, "Quit\tCtrl+Q", true },
        { w.mnuEUndo, "&Undo\tCtrl+Z", false },
        { w.mnuERedo, "&Redo\tCtrl+Y", false },
        { w.mnuECut, "Cu&t\tCtrl+X", false },
        { w.mnuECopy, "&Copy\tCtrl+C", false },
        { w.mnuEPaste, "&Paste\tCtrl+V", false },
        { w.mnuEClear, "C&lear\tDel", false },
        { w.mnuHContents, "&Contents\tF1", true },
        { w.mnuHAbout, "&About...", true },
    };
    for (const Item &i : items) {
        QCOMPARE(i.action->text(), QString::fromLatin1(i.caption));
        QCOMPARE(i.action->isEnabled(), i.enabledAtStart);
        // If an action had a shortcut as well, Qt could handle the key itself, next to the
        // window's own handling.
        QVERIFY(i.action->shortcut().isEmpty()); // the window handles the keys itself
    }
    // Order inside the menus, separators included.
    const QList<QAction *> file = w.mnuFile->actions();
    QCOMPARE(file.size(), 9);
    QCOMPARE(file[0]->menu(), w.mnuFNew);
    QCOMPARE(w.mnuFNew->title(), QStringLiteral("&New"));
    QCOMPARE(file[1], w.mnuFOpen);
    QCOMPARE(file[2]->menu(), w.mnuFRecent);
    QCOMPARE(w.mnuFRecent->title(), QStringLiteral("Open &Recent"));
    QVERIFY(file[3]->isSeparator());
    QCOMPARE(file[4], w.mnuFSave);
    QCOMPARE(file[5], w.mnuFSaveAs);
    QCOMPARE(file[6], w.ActionFor(Command::Export));
    QCOMPARE(file[6]->text(), QStringLiteral("&Export C Source..."));
    QVERIFY(!file[6]->isEnabled());
    QVERIFY(file[7]->isSeparator());
    QCOMPARE(file[8], w.mnuFQuit);
    const QList<QAction *> edit = w.mnuEdit->actions();
    QCOMPARE(edit.size(), 8);
    QCOMPARE(edit[0], w.mnuEUndo);
    QCOMPARE(edit[1], w.mnuERedo);
    QVERIFY(edit[2]->isSeparator());
    QCOMPARE(edit[3], w.mnuECut);
    QVERIFY(edit[6]->isSeparator());
    QCOMPARE(edit[7], w.mnuEClear);

    // Starting a font enables the commands that work on a font or glyph. Paste is the exception: a
    // new font alone does not enable it.
    w.NewFont(1);
    QVERIFY(w.mnuECut->isEnabled());
    QVERIFY(w.mnuECopy->isEnabled());
    QVERIFY(w.mnuEClear->isEnabled());
    QVERIFY(w.mnuFSave->isEnabled());
    QVERIFY(w.mnuFSaveAs->isEnabled());
    QVERIFY(!w.mnuEPaste->isEnabled());
    QVERIFY(w.cmdCharList->isEnabled());
    QVERIFY(w.txtCharEdit->isEnabled());
}

void TestMainWindow::layoutKeepsItsPlaceOnResize()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.resize(w.width() + 100, w.height() + 50);
    // The central widget starts at 303 x 204, so growing the window by 100 and 50 gives 403 x 254.
    // The comparison is retried because a resize may take effect only after some events have been
    // processed.
    QTRY_COMPARE(w.centralWidget()->size(), QSize(403, 254));
    QCOMPARE(w.picEdit->geometry(), QRect(133, 9, 164, 164));
    QCOMPARE(w.picPreview->geometry(), QRect(48, 64, 32, 33));
    QCOMPARE(w.txtCharEdit->geometry(), QRect(48, 27, 32, 20));
    QCOMPARE(w.cmdCharList->geometry(), QRect(15, 135, 100, 32));
    QCOMPARE(w.lblCharName->geometry(), QRect(4, 102, 128, 30));
    // The status strip is the one part that follows the window: it spans the full width and keeps
    // its height of 23 at the bottom, so its top is at 254 - 23 = 231. The controls checked above
    // stay where they were.
    QCOMPARE(w.picStatus->geometry(), QRect(0, 254 - 23, 403, 23));
}

void TestMainWindow::newFontByShortcut_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("size");
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << 4 << "Size: 4 x 8";
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << 8 << "Size: 8 x 8";
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << 16 << "Size: 16 x 16";
}

void TestMainWindow::newFontByShortcut()
{
    QFETCH(int, key);
    QFETCH(int, width);
    QFETCH(QString, size);
    EditorFixture f;
    f.Key(key, Qt::ControlModifier);
    frmMain &w = *f.window;
    QCOMPARE(int(f.Store().FontWidth), width);
    QCOMPARE(w.lblSize->text(), size);
    QCOMPARE(w.windowTitle(), QStringLiteral("VESK Font Editor - New Font"));
    // A new font opens on 0x21, and that is also the only character it defines.
    QCOMPARE(w.CurrentChar, char32_t(0x21));
    QVERIFY(f.Store().CharDefined[0x21]);
    QCOMPARE(f.doc.Font().DefinedCount(), std::size_t(1));
    QVERIFY(!w.Dirty());
    QVERIFY(w.FontFileName().isEmpty());

    // A second New replaces the font: drawn pixels and defined characters are gone.
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21][0] = 0x80; });
    f.Prepare([&](FixtureFont &s) { s.CharDefined[0x50] = true; });
    // The second New is Ctrl+E in each row, whatever key the row began with, so the expected width
    // below is 8 and not the fetched one.
    f.Key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(int(f.Store().FontWidth), 8);
    QCOMPARE(int(f.Store().FontData[0x21][0]), 0);
    QVERIFY(!f.Store().CharDefined[0x50]);
}

void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<bool>("withFont");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("runs"); // object name of the item triggered, or empty

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Delete") << true << int(Qt::Key_Delete) << none << "mnuEClear";
    // Modifiers must match exactly: Delete with Shift or Ctrl runs nothing, and neither does F1
    // with Alt.
    QTest::newRow("Shift+Delete") << true << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Delete") << true << int(Qt::Key_Delete) << ctrl << "";
    QTest::newRow("F1") << false << int(Qt::Key_F1) << none << "mnuHContents";
    QTest::newRow("Alt+F1") << false << int(Qt::Key_F1) << int(Qt::AltModifier) << "";
    QTest::newRow("Ctrl+O") << false << int(Qt::Key_O) << ctrl << "mnuFOpen";
    QTest::newRow("Ctrl+S") << true << int(Qt::Key_S) << ctrl << "mnuFSave";
    QTest::newRow("Ctrl+Shift+S") << true << int(Qt::Key_S)
                                  << int(Qt::ControlModifier | Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Alt+N") << false << int(Qt::Key_N)
                                << int(Qt::ControlModifier | Qt::AltModifier) << "";
    QTest::newRow("S alone") << true << int(Qt::Key_S) << none << "";
    QTest::newRow("Ctrl+X") << true << int(Qt::Key_X) << ctrl << "mnuECut";
    QTest::newRow("Ctrl+C") << true << int(Qt::Key_C) << ctrl << "mnuECopy";
    // A key whose item is disabled triggers nothing. The same holds for the rows without a font,
    // where Save, Cut, Copy and Clear are still disabled.
    QTest::newRow("Ctrl+V, Paste disabled") << true << int(Qt::Key_V) << ctrl << "";
    QTest::newRow("Ctrl+S before a font") << false << int(Qt::Key_S) << ctrl << "";
    QTest::newRow("Ctrl+X before a font") << false << int(Qt::Key_X) << ctrl << "";
    QTest::newRow("Ctrl+C before a font") << false << int(Qt::Key_C) << ctrl << "";
    QTest::newRow("Delete before a font") << false << int(Qt::Key_Delete) << none << "";
    QTest::newRow("Ctrl+Q") << false << int(Qt::Key_Q) << ctrl << "mnuFQuit";
}

void TestMainWindow::shortcuts()
{
    QFETCH(bool, withFont);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, runs);
    EditorFixture f;
    if (withFont)
        f.window->NewFont(1);
    QList<QAction *> items = f.window->findChildren<QAction *>();
    // The spies are kept in the same order as items, so index i means the same action in both.
    // They are held by pointer because a QSignalSpy is a QObject and cannot be copied or moved.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction *a : items)
        spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
    // The key is sent after the spies are attached, and NewFont was called before that, so only
    // triggers caused by the key are counted.
    f.Key(key, Qt::KeyboardModifiers(mods));
    QStringList triggered;
    // An action is listed once for each time it fired. A double trigger, or a second action
    // reacting to the same key, therefore makes the list too long and fails the comparison.
    for (int i = 0; i < items.size(); ++i)
        for (int n = 0; n < spies[i]->size(); ++n)
            triggered << items[i]->objectName();
    // With an empty runs the list itself must be empty. A list holding one empty string would
    // differ, so even an unnamed action that fired would be noticed.
    QCOMPARE(triggered, runs.isEmpty() ? QStringList() : QStringList{ runs });
}

void TestMainWindow::shortcutKeyStillReachesFocusedControl()
{
    EditorFixture f;
    frmMain &w = *f.window;
    // Without a font Clear would be disabled, and the key could not trigger it.
    w.NewFont(1);
    QSignalSpy clear(w.mnuEClear, &QAction::triggered);
    w.txtCharEdit->setFocus();
    w.txtCharEdit->setText(QStringLiteral("0x21"));
    w.txtCharEdit->selectAll();
    f.Key(Qt::Key_Delete);
    // One key press does two things: the window runs Clear, and the text box still receives the
    // key and deletes its selected text.
    QCOMPARE(clear.size(), 1);
    QCOMPARE(w.txtCharEdit->text(), QString());
}

void TestMainWindow::quitClosesWithoutQuestion()
{
    EditorFixture f;
    // A font that was just created is not modified, so closing has nothing to ask about.
    f.window->NewFont(0);
    f.Key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.dialogs.messages.empty());
}

void TestMainWindow::helpAndAboutFromTheMenus()
{
    EditorFixture f;
    frmMain &w = *f.window;
    QVERIFY(!w.windowIcon().isNull());
    f.Key(Qt::Key_F1);
    // A QPointer turns null if the window is destroyed, so the checks below never follow a
    // dangling pointer.
    QPointer<QWidget> help = w.help().window();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    // Help opens directly to the right of the main window with the tops level; x + width is the
    // first column past the frame.
    QCOMPARE(help->frameGeometry().topLeft(),
        QPoint(w.frameGeometry().x() + w.frameGeometry().width(), w.frameGeometry().y()));

    QString aboutTitle;
    // The about box runs its own event loop inside trigger(), so the code that closes it must be
    // queued beforehand. The timer fires within that loop, notes the title and sends Escape;
    // without it trigger() would not return.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // If no box is open the title stays empty, and the comparison below fails instead of a
        // null pointer being used.
        if (modal) {
            aboutTitle = modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    w.mnuHAbout->trigger(); // returns when the box has closed
    QCOMPARE(aboutTitle, QStringLiteral("About VESK Font Editor"));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
