/*
 * Drives a shown editor window through cell sizes, advance widths and code ranges, and checks the
 * font, the widgets and the drawn images it leaves behind. A test puts a font in place with
 * NewFont, NewFontOfSize, AdoptFont or a scripted dialog, sends keys and mouse events through
 * EditorFixture, then reads the state back. Grid, preview and picker images are compared with ones
 * built by the test helpers from the layout rules, so a mistake in the editor's own geometry
 * cannot hide in the expected value. Positions for mouse events are area pixels, to which the
 * fixture adds the widget's offset.
 */
#include "../picker/pickerimage.h"
#include "codefilter.h"
#include "editorfixture.h"
#include "gridimage.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vesk;

namespace {

// The larger side decides the pitch: 5 x 8 gives 160 / 8 = 20, while 12 x 24 gives 6 and 64 x 8
// gives 2, both raised to 10.
int PitchOf(QSize cell) { return Pitch(cell.width(), cell.height()); }

// The middle of glyph pixel (x, y)'s square on the grid, from the layout rule.
QPoint SquareCenter(QSize cell, int x, int y)
{
    // For 5 x 8 the pitch is 20 and the squares take 100 of 160 pixels, so left is 30 and top 0;
    // pixel (2, 0) then has its middle at (30 + 40 + 10, 10) = (80, 10).
    const int pitch = PitchOf(cell);
    // Once the squares need more than 160 pixels the area grows with them and the margin is 0: 12
    // x 24 has 20 pixels at the left but none at the top.
    const int left = (std::max(160, pitch * cell.width()) - pitch * cell.width()) / 2;
    const int top = (std::max(160, pitch * cell.height()) - pitch * cell.height()) / 2;
    return QPoint(left + pitch * x + pitch / 2, top + pitch * y + pitch / 2);
}

// Defines each of the codes and inks its top left pixel, so that a defined glyph can be told from
// a blank one in an image. Codes not listed stay undefined, which matters to the tests that turn
// pages or look for crosses.
BitmapFont FontOf(
    CodeMeaning meaning, std::initializer_list<char32_t> codes, QSize cell = { 8, 16 })
{
    BitmapFont font(cell.width(), cell.height(), meaning);
    for (const char32_t code : codes) {
        font.Define(code);
        font.WritePixel(code, 0, 0, true);
    }
    return font;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. Every
// test makes its own EditorFixture, so no font, undo history or scripted answer carries over to
// the next.
class TestCellSizes : public QObject
{
    Q_OBJECT
private slots:
    void otherSizeShowsItsGrid_data();
    void otherSizeShowsItsGrid();
    void otherSizeDialog();
    void advanceWidth();
    void largeCellsGrowTheWindow();
    void pagesOfCodes();
    void codeBoxTakesTheFontsCodes_data();
    void codeBoxTakesTheFontsCodes();
    void enterPastTheLastCode_data();
    void enterPastTheLastCode();
    void namesFollowTheMeaning_data();
    void namesFollowTheMeaning();
};

// The sizes cover the branches of the layout: 5 x 8 and 8 x 16 have bands at the sides, 12 x 24
// outgrows the area in height only, 32 x 32 fills 320 x 320 with no bands, and 64 x 8 is 640 wide
// with bands of 40 above and below.
void TestCellSizes::otherSizeShowsItsGrid_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::newRow("5 x 8") << QSize(5, 8);
    QTest::newRow("8 x 16") << QSize(8, 16);
    QTest::newRow("12 x 24") << QSize(12, 24);
    QTest::newRow("32 x 32") << QSize(32, 32);
    QTest::newRow("64 x 8") << QSize(64, 8);
}

void TestCellSizes::otherSizeShowsItsGrid()
{
    QFETCH(QSize, cell);
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(cell.width(), cell.height());
    QCOMPARE(
        w.lblSize->text(), QStringLiteral("Size: %1 x %2").arg(cell.width()).arg(cell.height()));
    const auto blank = [](int, int) { return false; };
    QCOMPARE(w.picEdit->image(), ExpectedGrid(cell.width(), cell.height(), blank));

    // A drag across the first row and a click on the far corner.
    const QPoint a = SquareCenter(cell, 0, 0);
    const QPoint b = SquareCenter(cell, 2, 0);
    const QPoint c = SquareCenter(cell, cell.width() - 1, cell.height() - 1);
    // The button goes down, moves and comes up with a stop in each of the squares 0, 1 and 2, so
    // the expected row does not depend on the editor filling gaps between mouse reports.
    f.Press(Qt::LeftButton, a.x(), a.y());
    f.Move(Qt::LeftButton, SquareCenter(cell, 1, 0).x(), a.y());
    f.Move(Qt::LeftButton, b.x(), b.y());
    f.Release(Qt::LeftButton, b.x(), b.y());
    f.Press(Qt::LeftButton, c.x(), c.y());
    f.Release(Qt::LeftButton, c.x(), c.y());
    // The narrowest cell is 5 wide and the lowest 8 high, so the far corner never falls on the
    // dragged pixels and both strokes show separately.
    const auto drawn = [&](int x, int y) {
        return (y == 0 && x <= 2) || (x == cell.width() - 1 && y == cell.height() - 1);
    };
    QCOMPARE(w.picEdit->image(), ExpectedGrid(cell.width(), cell.height(), drawn));
    QCOMPARE(w.picPreview->image(), ExpectedPreview(cell.width(), cell.height(), drawn));
    // The new font starts at 0x21 and the strokes went there, so that cell alone is expected to
    // show a glyph, and it carries the ring of the current character.
    ExpectedPicker picker(cell.width(), cell.height());
    picker.Blank(0x21);
    picker.Glyph(0x21, drawn);
    picker.Ring(0x21);
    COMPARE_IMAGE(w.ExistingPicker()->picSelect->image(), picker.image());

    // One undo step takes the drag back, another the click.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.picEdit->image(), ExpectedGrid(cell.width(), cell.height(), blank));
    // With both steps undone the font is back where it began, and must count as unmodified again.
    QVERIFY(!w.Dirty());
}

void TestCellSizes::otherSizeDialog()
{
    EditorFixture f;
    frmMain &w = *f.window;
    // One answer for two requests: the first Ctrl+Shift+N uses it up, and the second, finding
    // none, stands for a cancelled dialog.
    f.dialogs.numberAnswers = { std::vector<int>{ 6, 12 } };
    f.Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.dialogs.numberRequests.size(), std::size_t(1));
    // This refers into the list of requests, so it is read before the second request below can add
    // to that list.
    const NumbersRequest &asked = f.dialogs.numberRequests[0];
    QCOMPARE(asked.fields.size(), std::size_t(2));
    QCOMPARE(asked.fields[0].minimum, 1);
    QCOMPARE(asked.fields[1].maximum, 64);
    QCOMPARE(f.doc.Font().Width(), 6);
    QCOMPARE(f.doc.Font().Height(), 12);
    QCOMPARE(f.doc.Font().Meaning(), CodeMeaning::Windows1252);
    QCOMPARE(int(w.CurrentChar), 0x21);
    QCOMPARE(w.windowTitle(), QStringLiteral("VESK Font Editor - New Font"));

    // Cancelled: the open font stays.
    f.Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.doc.Font().Width(), 6);
}

// The advance narrows what is drawn and shown without changing the cell, which stays 16 x 16 here
// with a pitch of 10 and no bands.
void TestCellSizes::advanceWidth()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2);
    // Each Ctrl+[ takes one off the advance, which starts at the cell width: 16 - 8 = 8.
    for (int i = 0; i < 8; ++i)
        f.Key(Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Advance(0x21), 8);
    const auto blank = [](int, int) { return false; };
    QCOMPARE(w.picEdit->image(), ExpectedGrid(16, 16, blank, 8));
    // A click on the grey columns draws on the last column of the glyph, as the bands do.
    f.Press(Qt::LeftButton, 155, 5);
    f.Release(Qt::LeftButton, 155, 5);
    const auto edge = [](int x, int y) { return x == 7 && y == 0; };
    QCOMPARE(w.picEdit->image(), ExpectedGrid(16, 16, edge, 8));
    QCOMPARE(w.picPreview->image(), ExpectedPreview(16, 16, edge, 8));

    // The width never leaves 1..16, and each change is a step of its own.
    for (int i = 0; i < 10; ++i)
        f.Key(Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Advance(0x21), 1);
    f.dialogs.numberAnswers = { std::vector<int>{ 12 } };
    // The width dialog is reached by its place in the menu, so it has to stay the first entry.
    w.mnuGlyph->actions().at(0)->trigger();
    QCOMPARE(f.dialogs.numberRequests.back().fields[0].maximum, 16);
    QCOMPARE(f.doc.Font().Advance(0x21), 12);
    // One undo goes from 12 straight back to 1. The undo entry still reads Width afterwards,
    // because the steps made with the keys lie beneath.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Advance(0x21), 1);
    QCOMPARE(w.mnuEUndo->text(), QStringLiteral("&Undo Width\tCtrl+Z"));
}

void TestCellSizes::largeCellsGrowTheWindow()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFontOfSize(64, 64);
    // 64 pixels at the least pitch of 10 make 640; the preview adds 4 to the glyph's 64.
    QCOMPARE(w.picEdit->areaSize(), QSize(640, 640));
    QCOMPARE(w.picPreview->areaSize(), QSize(68, 68));
    // The grid starts at x 133, its widget is 4 larger than its area, and 6 remain at the right.
    // The same sum with an area of 160 gives the 133 + 164 + 6 = 303 checked below.
    QCOMPARE(w.centralWidget()->width(), 133 + 644 + 6);
    QCOMPARE(w.centralWidget()->height(), 9 + 644 + 8 + 23);
    // The left column keeps clear of the grown preview.
    QCOMPARE(w.cmdCharList->y(), 135 + 68 - 29);
    // Back to a .vkf size: every place as it was.
    w.NewFont(1);
    QCOMPARE(w.centralWidget()->size(), QSize(303, 204));
    QCOMPARE(w.picEdit->geometry(), QRect(133, 9, 164, 164));
    QCOMPARE(w.picPreview->geometry(), QRect(48, 64, 32, 33));
    QCOMPARE(w.cmdCharList->geometry(), QRect(15, 135, 100, 32));
    QCOMPARE(w.lblCharName->geometry(), QRect(4, 102, 128, 30));
}

// A page holds 256 codes, and the commands stop only at pages with a defined code: here those
// starting at 0, 0x300 and 0x4E00.
void TestCellSizes::pagesOfCodes()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.AdoptFont(
        FontOf(CodeMeaning::Unicode, { 0x41, 0x3B1, 0x3C9, 0x4E00 }), QStringLiteral("u.hex"));
    QCOMPARE(int(w.CurrentChar), 0x41);
    frmCharPicker *picker = w.ExistingPicker();
    QCOMPARE(picker->windowTitle(), QStringLiteral("Character Selector - 0x00 to 0xFF"));
    QVERIFY(w.ActionFor(Command::NextPage)->isEnabled());

    // The page from 0x300 has two defined codes; the lower, 0x3B1, becomes current.
    f.Key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(int(w.CurrentChar), 0x3B1);
    QCOMPARE(w.txtCharEdit->text(), QStringLiteral("0x3B1"));
    QCOMPARE(picker->windowTitle(), QStringLiteral("Character Selector - 0x300 to 0x3FF"));
    // The page shows its own codes: alpha's cell holds its glyph, the cell before a cross.
    ExpectedPicker expected(8, 16);
    // Picker cells count from the start of the page, so 0x3B1 - 0x300 is cell 0xB1. The single
    // pixel is the one FontOf inks.
    for (const int code : { 0xB1, 0xC9 }) {
        expected.Blank(code);
        expected.Glyph(code, [](int x, int y) { return x == 0 && y == 0; });
    }
    expected.Ring(0xB1);
    COMPARE_IMAGE(picker->picSelect->image(), expected.image());

    f.Key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(int(w.CurrentChar), 0x4E00);
    f.Key(Qt::Key_PageDown, Qt::ControlModifier); // no page after it: nothing
    QCOMPARE(int(w.CurrentChar), 0x4E00);
    f.Key(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(int(w.CurrentChar), 0x3B1);

    // Page Up and Page Down in the picker turn its pages; Enter edits the highlighted cell.
    picker->picSelect->setFocus();
    QTest::keyClick(picker->picSelect, Qt::Key_PageUp);
    QCOMPARE(picker->PageStart(), char32_t(0));
    QTest::keyClick(picker->picSelect, Qt::Key_PageDown);
    // The picker is on the first page now, so it takes two turns, past 0x300, to reach 0x4E00.
    QTest::keyClick(picker->picSelect, Qt::Key_PageDown);
    QCOMPARE(picker->PageStart(), char32_t(0x4E00));
    QTest::keyClick(picker->picSelect, Qt::Key_Return);
    QCOMPARE(int(w.CurrentChar), 0x4E00);

    // A font of one page keeps the plain title and has no page commands.
    w.NewFont(1);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Character Selector"));
    QVERIFY(!w.ActionFor(Command::NextPage)->isEnabled());
}

// Text is typed key by key, and a key that would give too many digits or a code past the last one
// is dropped while the earlier ones stay. With 0xFF as the last code, 256 becomes 25 at its third
// key, and Enter commits 25.
void TestCellSizes::codeBoxTakesTheFontsCodes_data()
{
    QTest::addColumn<uint>("maxCode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<uint>("committed");
    QTest::newRow("0xFF: two hex digits") << 0xFFu << "0x1FF"
                                          << "0x1F" << 0x1Fu;
    QTest::newRow("0xFF: 255") << 0xFFu << "255"
                               << "255" << 255u;
    QTest::newRow("0xFF: no 256") << 0xFFu << "256"
                                  << "25" << 25u;
    QTest::newRow("0x1FF: three hex digits") << 0x1FFu << "0x1FFF"
                                             << "0x1FF" << 0x1FFu;
    QTest::newRow("0x1FF: no 0x200") << 0x1FFu << "0x200"
                                     << "0x20" << 0x20u;
    QTest::newRow("0x1FF: no 0x3FF") << 0x1FFu << "0x3FF"
                                     << "0x3F" << 0x3Fu;
    // Leading zeros count as digits: 0, 1 and F use up the three allowed, so the last F is dropped
    // although 0x1FF itself would be in range.
    QTest::newRow("0x1FF: leading zeros") << 0x1FFu << "0x01FF"
                                          << "0x01F" << 0x1Fu;
    QTest::newRow("0x1FF: 511") << 0x1FFu << "511"
                                << "511" << 511u;
    QTest::newRow("0x1FF: no 512") << 0x1FFu << "512"
                                   << "51" << 51u;
    QTest::newRow("0x10FFFF: six hex digits") << 0x10FFFFu << "0x10FFFF0"
                                              << "0x10FFFF" << 0x10FFFFu;
    QTest::newRow("0x10FFFF: no 0x1FFFFF") << 0x10FFFFu << "0x1FFFFF"
                                           << "0x1FFFF" << 0x1FFFFu;
    // Six digits are allowed here, so it is the value that stops the last key: 0x11000 is in
    // range, 0x110000 is not.
    QTest::newRow("0x10FFFF: no 0x110000") << 0x10FFFFu << "0x110000"
                                           << "0x11000" << 0x11000u;
    QTest::newRow("0x10FFFF: lower case folds") << 0x10FFFFu << "0x10fffe"
                                                << "0x10FFFE" << 0x10FFFEu;
    QTest::newRow("0x10FFFF: decimal") << 0x10FFFFu << "1114111"
                                       << "1114111" << 0x10FFFFu;
    QTest::newRow("0x10FFFF: no 1114112") << 0x10FFFFu << "1114112"
                                          << "111411" << 111411u;
}

void TestCellSizes::codeBoxTakesTheFontsCodes()
{
    QFETCH(uint, maxCode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(uint, committed);
    EditorFixture f;
    frmMain &w = *f.window;
    // The Unicode font defines only 0x20 yet takes codes up to 0x10FFFF, and committed codes such
    // as 0x1F are not defined either: the box accepts codes without a glyph.
    BitmapFont font = maxCode == 0xFF ? FontOf(CodeMeaning::Windows1252, { 0x21 }, { 8, 8 })
        : maxCode == 0x1FF            ? FontOf(CodeMeaning::GlyphIndex, { 0, 0x1FF })
                                      : FontOf(CodeMeaning::Unicode, { 0x20 });
    w.AdoptFont(font, QString());
    const int width = w.txtCharEdit->width();
    QCOMPARE(width > 32, maxCode > 0xFF); // wider only when it needs more digits
    w.txtCharEdit->setFocus();
    // Emptied first, so the typed keys are judged from an empty box and not as additions to the
    // code shown there.
    w.txtCharEdit->clear();
    QTest::keyClicks(w.txtCharEdit, typed);
    QCOMPARE(w.txtCharEdit->text(), shown);
    QTest::keyClick(w.txtCharEdit, Qt::Key_Return);
    QCOMPARE(uint(w.CurrentChar), committed);
}

void TestCellSizes::enterPastTheLastCode_data()
{
    // Text the filters never judged: pasted, or a digit typed before others.
    QTest::addColumn<int>("meaning");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("current");
    QTest::addColumn<QString>("shown");
    QTest::newRow(".vkf: character 0, as it always was")
        << int(CodeMeaning::Windows1252) << "912" << 0u << "0x00";
    QTest::newRow("glyph positions: 0x200 of 0x1FF")
        << int(CodeMeaning::GlyphIndex) << "0x200" << 0x21u << "0x21";
    QTest::newRow("glyph positions: 912 of 511")
        << int(CodeMeaning::GlyphIndex) << "912" << 0x21u << "0x21";
    QTest::newRow("Unicode: 0x110000")
        << int(CodeMeaning::Unicode) << "0x110000" << 0x21u << "0x21";
    QTest::newRow("Unicode: 0x1FFFFF")
        << int(CodeMeaning::Unicode) << "0x1FFFFF" << 0x21u << "0x21";
}

// setText bypasses the judging of single keys, so Enter itself has to deal with a code out of
// range. A .vkf font goes to character 0; the others stay at 0x21 and the box shows that code
// again.
void TestCellSizes::enterPastTheLastCode()
{
    QFETCH(int, meaning);
    QFETCH(QString, text);
    QFETCH(uint, current);
    QFETCH(QString, shown);
    EditorFixture f;
    frmMain &w = *f.window;
    const bool vkf = CodeMeaning(meaning) == CodeMeaning::Windows1252;
    w.AdoptFont(vkf ? FontOf(CodeMeaning::Windows1252, { 0x21 }, { 8, 8 })
                    : FontOf(CodeMeaning(meaning), { 0x21, 0x1FF }),
        QString());
    QCOMPARE(w.CurrentChar, char32_t(0x21));
    // A copy of the whole font, so the later comparison also notices a glyph that the refused code
    // might have defined.
    const BitmapFont before = f.doc.Font();
    w.txtCharEdit->setFocus();
    w.txtCharEdit->setText(text);
    QTest::keyClick(w.txtCharEdit, Qt::Key_Return);
    QCOMPARE(uint(w.CurrentChar), current);
    QCOMPARE(w.txtCharEdit->text(), shown);
    // Refused, the box keeps the focus for another try.
    QCOMPARE(w.txtCharEdit->hasFocus(), current == 0x21u);
    if (!vkf)
        QVERIFY(f.doc.Font() == before);
    QVERIFY(!w.Dirty());
}

void TestCellSizes::namesFollowTheMeaning_data()
{
    QTest::addColumn<int>("meaning");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("Windows-1252") << int(CodeMeaning::Windows1252) << 0xE0u
                                  << "Latin Small Letter A with Grave";
    QTest::newRow("Unicode") << int(CodeMeaning::Unicode) << 0x3B1u << "Greek Small Letter Alpha";
    // Position 0x41 would be a capital A if read as a character; the expected name shows that the
    // font's table is asked instead.
    QTest::newRow("position with a table")
        << int(CodeMeaning::GlyphIndex) << 0x41u << "Greek Capital Letter Omega";
    QTest::newRow("position without an entry")
        << int(CodeMeaning::GlyphIndex) << 0x1A5u << "Glyph 0x1A5";
}

void TestCellSizes::namesFollowTheMeaning()
{
    QFETCH(int, meaning);
    QFETCH(uint, code);
    QFETCH(QString, name);
    EditorFixture f;
    frmMain &w = *f.window;
    BitmapFont font = FontOf(CodeMeaning(meaning), { 0x21, code, 0x1FF });
    // Two characters share the position, and the first entry, U+03A9, gives the name. U+2126 is
    // the ohm sign, whose name differs, so a change in which entry is used would show.
    if (font.Meaning() == CodeMeaning::GlyphIndex)
        font.SetUnicodeEntries(
            0x41, { UnicodeEntry{ U"\u03A9", false }, UnicodeEntry{ U"\u2126", false } });
    w.AdoptFont(font, QString());
    // Adopting the font leaves 0x21 current, so the character under test has to be opened before
    // its name is read.
    w.EditChar(code);
    QCOMPARE(w.lblCharName->text(), name);
}

// The tests show real widgets and wait for the window to become active, so they need the full
// QApplication this macro makes.
QTEST_MAIN(TestCellSizes)
#include "tst_cellsizes.moc"
