/*
 * Checks the help text, the window that shows it and the controller that opens and places that
 * window. The text tests compare HelpText() with a typed copy of its opening sections and look for
 * the later headings in order. The window tests build a frmHelp directly, while the controller
 * tests call ShowHelp() with the main window that init() makes afresh. A WindowPlaces object
 * carries the closing position from one help window to the next, so its contents decide where the
 * next one opens.
 */
#include "helpcontroller.h"
#include "helptext.h"
#include "helpwindow.h"
#include "windowplaces.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace vesk;

namespace {

// How the help text begins, as the user must see it, typed out line by line: the sections of
// the first release, with the lines that stopped being true brought up to date.
const char *const ExpectedLines[] = {
    "VESK Font Editor Help",
    "",
    "Creating new font files",
    "  Create a new font file by",
    "  using the New Font menu",
    "  items.",
    "  ",
    "  ",
    "Opening existing font files",
    "  Open an existing font by",
    "  using the Open Font menu",
    "  item. The font must be a",
    "  valid font in one of the",
    "  formats listed under Font",
    "  file formats.",
    "  ",
    "  Fonts may be of any size",
    "  from 1x1 to 64x64 pixels;",
    "  New offers 4x8 pixels, 8x8",
    "  pixels, 16x16 pixels, and",
    "  Other Size (Ctrl+Shift+N).",
    "  ",
    "Selecting a character",
    "  Select the character to",
    "  edit by entering it in the",
    "  Current Character text box",
    "  (as either hexadecimal or",
    "  base-10 number).",
    "  ",
    "  A VESK font holds single",
    "  byte characters (0x00 -",
    "  0xFF); other fonts go up",
    "  to 0x10FFFF.",
    "  ",
    "  The character is previewed",
    "  at normal size. The ",
    "  Windows default character",
    "  name is displayed below",
    "  the preview. Unicode fonts",
    "  show the Unicode name.",
    "  ",
    "  You can also select a ",
    "  character by showing the",
    "  Character Picker.",
    "  ",
    "Character Picker",
    "  Show/hide the character",
    "  picker toolbox by clicking",
    "  on the button.",
    "  ",
    "  Characters currently",
    "  defined in the font are",
    "  shown in mormal size in",
    "  the grid. Characters not",
    "  defined have a red 'x' ",
    "  in the grid.",
    "  ",
    "  Double-click a character",
    "  to select it, or use the",
    "  cursor keys to select a",
    "  character, the press ",
    "  Enter.",
    "  ",
    "Editing a character",
    "  A simple pixel grid is ",
    "  used to edit characters.",
    "  Left-click to set a pixel",
    "  black. Right-click to ",
    "  reset a pixel to white.",
    "  ",
    "  The cursor position is",
    "  shown on the status bar,",
    "  along with the current",
    "  font file size.",
    "  ",
    "Cut/Copy/Paste/Clear",
    "  The edit menu commands",
    "  work on entire characters",
    "  only. You can't cut/copy/",
    "  paste sections of the ",
    "  character; only the",
    "  entire character.",
};
// Counted from the array, so lines added there are tested without further change. It is also the
// index of the first help line after the typed ones, where the search for later sections starts.
constexpr int FirstLines = int(std::size(ExpectedLines));

// The sections that follow, in order.
const char *const LaterSections[] = {
    "Undo and Redo",
    "Glyph widths and pages",
    "Glyph transforms",
    "Font properties",
    "Glyph names",
    "Drawing with the keyboard",
    "Drawing tools",
    "The selection",
    "Zoom",
    "Reference glyph",
    "Finding a character",
    "The system clipboard",
    "Ranges of characters",
    "Font file formats",
    "Open Recent",
    "Sample text",
    "Checking the font",
    "Recovering unsaved changes",
    "Command line",
};

QStringList HelpLines()
{
    // A text that ends in a line break splits into one empty string too many: "a", CR LF, "b", CR
    // LF gives "a", "b" and "". Dropping the last entry is right only for such a text, which
    // textShape() checks before it calls this.
    QStringList lines = HelpText().split(QLatin1String("\r\n"));
    lines.removeLast(); // after the final line break
    return lines;
}

// Where the placement rule puts a help window that has never been closed.
QPoint RightOf(const QWidget &mainWindow)
{
    // The sum is used because QRect::right() is one pixel less. A frame at x 60 that is 320 wide
    // gives 380, the first free column, where right() would give 379. The frame is measured, not
    // the client area, so title bar and borders count.
    const QRect f = mainWindow.frameGeometry();
    return QPoint(f.x() + f.width(), f.y());
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void textShape();
    void textLines_data();
    void textLines();
    void windowShowsTheText();
    void windowFrame();
    void textBoxKeepsGeometryOnResize_data();
    void textBoxKeepsGeometryOnResize();
    void typingChangesNothing();
    void textCanBeSelectedCopiedAndScrolled();

    void firstOpenIsRightOfMainWindow();
    void reopensWhereItWasClosed();
    void contentsWhileOpenReturnsToRulePosition_data();
    void contentsWhileOpenReturnsToRulePosition();
    void controllerTakesOpenWindowAlong();

private:
    // Made again by init() for each test and each data row, so a test may move it without
    // affecting the next.
    std::unique_ptr<QWidget> m_main;
};

void TestHelpWindow::init()
{
    m_main = std::make_unique<QWidget>();
    m_main->setWindowTitle(QStringLiteral("stand-in main window"));
    m_main->setGeometry(60, 40, 320, 240);
    m_main->show();
    // The frame position and size are dependable only once the window is on the screen, and the
    // placement tests calculate from them.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestHelpWindow::cleanup() { m_main.reset(); }

void TestHelpWindow::textShape()
{
    const QString text = HelpText();
    QVERIFY(text.endsWith(QLatin1String("\r\n")));
    const QStringList lines = HelpLines();
    // Every line ends in CR LF, and there is no bare CR or LF anywhere.
    QCOMPARE(text.count(QLatin1String("\r\n")), lines.size());
    // Each CR LF pair adds one to both counts, so a lone CR or LF would push its count above the
    // number of lines.
    QCOMPARE(text.count(u'\r'), lines.size());
    QCOMPARE(text.count(u'\n'), lines.size());
    QVERIFY(lines.size() > FirstLines);
    // The text box shows 28 characters a line without wrapping.
    qsizetype longest = 0;
    for (const QString &line : lines) {
        QVERIFY2(line.size() <= 28, qPrintable(line));
        longest = std::max(longest, line.size());
    }
    // Together with the limit in the loop, this requires at least one line to use the full width.
    QCOMPARE(longest, qsizetype(28));
    // The later sections follow the first ones in order, each after a spacer line.
    qsizetype at = FirstLines;
    for (const char *section : LaterSections) {
        const qsizetype found = lines.indexOf(QString::fromLatin1(section), at);
        // The comparison is strict because indexOf() gives -1 for a missing heading, and because a
        // heading cannot stand at the starting index: that is the spacer line on the first pass
        // and the previous heading on later ones. It also keeps the index found - 1 below within
        // the list.
        QVERIFY2(found > at, section);
        QCOMPARE(lines[found - 1], QStringLiteral("  "));
        at = found;
    }
}

void TestHelpWindow::textLines_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    for (int i = 0; i < FirstLines; ++i)
        QTest::addRow("line %d", i + 1) << i << QString::fromLatin1(ExpectedLines[i]);
}

void TestHelpWindow::textLines()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    const QStringList lines = HelpText().split(QLatin1String("\r\n"));
    // Checked first so that a text that is too short fails this row instead of reading past the
    // end of the list.
    QVERIFY(index < lines.size());
    QCOMPARE(lines[index], expected);
}

void TestHelpWindow::windowShowsTheText()
{
    WindowPlaces places;
    frmHelp help(places);
    // The window lives on the stack here, so a close must not delete it. The same holds for the
    // other tests that build a frmHelp themselves.
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    QTextDocument *doc = help.txtHelp()->document();
    // One block a line, plus the empty one after the final line break.
    const QStringList lines = HelpLines();
    QCOMPARE(doc->blockCount(), lines.size() + 1);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(doc->findBlockByNumber(i).text(), lines[i]);
    QCOMPARE(doc->lastBlock().text(), QString());
    // The cursor at position 0 means that the user starts reading at the top.
    QCOMPARE(help.txtHelp()->textCursor().position(), 0);
}

void TestHelpWindow::windowFrame()
{
    WindowPlaces places;
    frmHelp help(places);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));

    QCOMPARE(help.windowTitle(), QStringLiteral("Help Contents"));
    // With no parent, no other widget deletes this window; its lifetime is left to whoever creates
    // it.
    QCOMPARE(help.parentWidget(), nullptr);
    QCOMPARE(help.size(), QSize(269, 366));
    const Qt::WindowFlags flags = help.windowFlags();
    // The window type is a value made of several bits, and Qt::Tool shares bits with other types
    // such as Qt::Dialog. Masking and comparing tells them apart, where testing for a single set
    // bit would not.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // keeps it off the taskbar
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(help.windowIcon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(help.windowIcon().availableSizes().contains(QSize(32, 32)));

    QPlainTextEdit *txt = help.txtHelp();
    QCOMPARE(txt->objectName(), QStringLiteral("txtHelp"));
    // In the 269 x 366 window this leaves 4 pixels on the right (269 - 9 - 256) and 6 at the
    // bottom (366 - 7 - 353).
    QCOMPARE(txt->geometry(), QRect(9, 7, 256, 353));
    QCOMPARE(txt->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(txt->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(txt->font().pointSizeF(), 9.75);
    // This is the requested name; QFontInfo below reports on the face that is really used.
    QCOMPARE(txt->font().family(), QStringLiteral("Courier New"));
    // Whatever face stands in for Courier New must be monospace.
    QVERIFY(QFontInfo(txt->font()).fixedPitch());
}

void TestHelpWindow::textBoxKeepsGeometryOnResize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(640, 700);
    // Below both 256 and 353, so the text box is cut off by the window and must still not shrink.
    // The row also needs the window to accept so small a size.
    QTest::newRow("smaller than the text box") << QSize(120, 90);
    QTest::newRow("wider only") << QSize(500, 366);
}

void TestHelpWindow::textBoxKeepsGeometryOnResize()
{
    QFETCH(QSize, size);
    WindowPlaces places;
    frmHelp help(places);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    help.resize(size);
    // The window system may apply a new size later, so the comparison is retried before the text
    // box is looked at.
    QTRY_COMPARE(help.size(), size);
    QCOMPARE(help.txtHelp()->geometry(), QRect(9, 7, 256, 353));
}

void TestHelpWindow::typingChangesNothing()
{
    WindowPlaces places;
    frmHelp help(places);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    // Being exposed is not enough here: setFocus() gives real keyboard focus only in the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QPlainTextEdit *txt = help.txtHelp();
    txt->setFocus();
    const QString before = txt->toPlainText();
    // Gives Ctrl+V something to insert; with an empty clipboard the paste step would prove
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    QTest::keyClicks(txt, QStringLiteral("typed over"));
    QTest::keyClick(txt, Qt::Key_Return);
    QTest::keyClick(txt, Qt::Key_Backspace);
    QTest::keyClick(txt, Qt::Key_Delete);
    QTest::keyClick(txt, Qt::Key_V, Qt::ControlModifier);
    // Selecting everything first gives the cut and the delete that follow the whole text to act
    // on, so a box that accepted them would end up visibly changed.
    QTest::keyClick(txt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(txt, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(txt, Qt::Key_Delete);
    QTest::keyClick(txt, Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(txt->toPlainText(), before);
    // Also catches an edit that happens to leave the same characters behind.
    QVERIFY(!txt->document()->isModified());
}

void TestHelpWindow::textCanBeSelectedCopiedAndScrolled()
{
    WindowPlaces places;
    frmHelp help(places);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QPlainTextEdit *txt = help.txtHelp();
    txt->setFocus();

    // Select the first line with the keyboard and copy it.
    QTest::keyClick(txt, Qt::Key_Home, Qt::ControlModifier);
    // Shift+End extends the selection to the end of the line but not over the line break, so the
    // copied text must equal the first expected line with nothing after it.
    QTest::keyClick(txt, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(txt, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(ExpectedLines[0]));

    QScrollBar *bar = txt->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // The view must start at the top, or a value above 0 after Ctrl+End would not show that it had
    // scrolled.
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(txt, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    // cursorRect() is in viewport coordinates, so it is compared with the viewport's rectangle and
    // not with that of the text box.
    QVERIFY(txt->viewport()->rect().contains(txt->cursorRect()));
    // A maximum of 0 means no line is wider than the view. This matters because the horizontal bar
    // is switched off and could not bring hidden text into sight.
    QCOMPARE(txt->horizontalScrollBar()->maximum(), 0);
}

void TestHelpWindow::firstOpenIsRightOfMainWindow()
{
    // Declared before the controller so that it is destroyed after it, as the controller is built
    // on it.
    WindowPlaces places;
    HelpController controller(places);
    QCOMPARE(controller.window(), nullptr);

    controller.ShowHelp(*m_main);
    frmHelp *help = controller.window();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->frameGeometry().topLeft(), RightOf(*m_main));
    QCOMPARE(help->size(), QSize(269, 366));
    QVERIFY(QTest::qWaitForWindowActive(help));
    // Opening the window does not count as placing it; HelpPlaced becomes true when the window is
    // closed, as the next test shows.
    QVERIFY(!places.HelpPlaced);
}

void TestHelpWindow::reopensWhereItWasClosed()
{
    WindowPlaces places;
    HelpController controller(places);
    controller.ShowHelp(*m_main);
    // The window is deleted after it closes, so a plain pointer would be left dangling.
    QPointer<frmHelp> first = controller.window();
    QVERIFY(QTest::qWaitForWindowExposed(first));

    first->move(430, 25);
    QTRY_COMPARE(first->frameGeometry().topLeft(), QPoint(430, 25));
    QVERIFY(first->close());
    // The recorded position is the top left of the frame, the same point that frameGeometry()
    // gives, so reopening does not shift the window by the size of its title bar.
    QCOMPARE(places.HelpLeft, 430.0f);
    QCOMPARE(places.HelpTop, 25.0f);
    QVERIFY(places.HelpPlaced);
    // Closing destroys the window; it is never merely hidden.
    QTRY_VERIFY(first.isNull());
    // Once the window is gone the controller must forget it, so that the next ShowHelp() makes a
    // new one.
    QCOMPARE(controller.window(), nullptr);

    // Wherever the main window is by now, the help window opens where it was closed.
    m_main->move(200, 150);
    // From here the place to the right of the main window would be at least x 520 (200 + 320) and
    // y 150, well away from (430, 25), so the two rules cannot be confused.
    QTRY_COMPARE(m_main->pos(), QPoint(200, 150));
    controller.ShowHelp(*m_main);
    frmHelp *second = controller.window();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->frameGeometry().topLeft(), QPoint(430, 25));
    QVERIFY(QTest::qWaitForWindowActive(second));
}

void TestHelpWindow::contentsWhileOpenReturnsToRulePosition_data()
{
    QTest::addColumn<bool>("closedBefore");
    QTest::newRow("never closed: right of the main window") << false;
    QTest::newRow("closed before: where it was closed") << true;
}

void TestHelpWindow::contentsWhileOpenReturnsToRulePosition()
{
    QFETCH(bool, closedBefore);
    WindowPlaces places;
    HelpController controller(places);
    // Opens, moves and closes a first window, which leaves (15, 300) as the remembered place.
    // Waiting for its destruction makes sure that the next ShowHelp() starts a new window.
    if (closedBefore) {
        controller.ShowHelp(*m_main);
        QPointer<frmHelp> old = controller.window();
        old->move(15, 300);
        QTRY_COMPARE(old->frameGeometry().topLeft(), QPoint(15, 300));
        old->close();
        QTRY_VERIFY(old.isNull());
    }

    controller.ShowHelp(*m_main);
    QPointer<frmHelp> help = controller.window();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // A place the user gives the open window is not remembered until it is closed, so the second
    // ShowHelp() has to undo this move.
    help->move(500, 5);
    help->resize(300, 200);
    QTRY_COMPARE(help->frameGeometry().topLeft(), QPoint(500, 5));
    // Moving the main window after help was opened shows that its place is worked out anew on each
    // request: the x coordinate must follow from 90 plus the frame width, not from the earlier 60.
    m_main->move(90, 70);
    QTRY_COMPARE(m_main->pos(), QPoint(90, 70));
    // Takes the focus away from the help window, so that the final wait proves that ShowHelp()
    // activates it again.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

    controller.ShowHelp(*m_main);
    QCOMPARE(controller.window(), help.data()); // the same window, not a new one
    // Worked out after the main window has moved, so RightOf() sees its present frame. The row
    // closed before expects the remembered point instead, whatever the main window did.
    const QPoint expected = closedBefore ? QPoint(15, 300) : RightOf(*m_main);
    QCOMPARE(help->frameGeometry().topLeft(), expected);
    QCOMPARE(help->size(), QSize(300, 200)); // only the position is set
    QVERIFY(QTest::qWaitForWindowActive(help));
}

void TestHelpWindow::controllerTakesOpenWindowAlong()
{
    WindowPlaces places;
    QPointer<frmHelp> help;
    {
        // The inner scope ends the controller's life while the help window is still open.
        HelpController controller(places);
        controller.ShowHelp(*m_main);
        help = controller.window();
        QVERIFY(help);
    }
    // Checked without a retry: no event loop runs after the scope ends, so the controller has to
    // delete the window itself and not merely schedule its deletion.
    QVERIFY(help.isNull());
}

// The class is declared in this source file, so the moc output included below has to follow its
// declaration.
QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
