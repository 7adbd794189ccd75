/*
 * Drives the font properties dialog, glyph renaming, the baseline drawn on the editing grid and
 * the picker page for glyphs without a code. The tests mostly start from the small font built by
 * Terminal(), hand it to the window with AdoptFont and queue a scripted answer in the fixture's
 * dialogs before they trigger a command. They then compare the whole font, the undo history, the
 * recorded dialog requests and the widget images with what is expected. Comparing with a fresh
 * Terminal() proves that nothing else in the font changed.
 */
#include "charpicker.h"
#include "editorfixture.h"
#include "fontinfo.h"
#include "gridgeometry.h"
#include "gridimage.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <functional>

using namespace vesk;

namespace {

using FormChange = std::function<void(PropertiesForm &)>;

// As a BDF of a 6 x 13 terminal font reads: Unicode, a baseline two rows above the bottom,
// the properties in the file's order, "A" and two glyphs without a code, one of them named.
BitmapFont Terminal()
{
    BitmapFont font(6, 13, CodeMeaning::Unicode);
    {
        // The loader has a block of its own, so it is destroyed before the ascent and the source
        // properties are set on the font.
        GlyphLoader loader(font);
        // One byte holds a row of 6 pixels, so 13 rows take 13 bytes.
        const std::vector<std::uint8_t> blank(13, 0);
        loader.Add(0x41, blank, 6, true);
        // The two codes are consecutive from FirstWithoutCode, which puts the glyphs in cells 0
        // and 1 of their picker page.
        loader.Add(FirstWithoutCode, blank, 6, true);
        loader.Add(FirstWithoutCode + 1, blank, 6, true);
        // The second glyph gets no name, so the picker test can see both kinds of status line.
        loader.AddInfo(FirstWithoutCode, GlyphInfo{ "ornament", {}, {}, {}, 0 });
    }
    // This is also the default for 13 rows as baselineOnTheGrid computes it: 13 - (13 + 7) / 8 =
    // 11.
    font.SetAscent(11);
    font.Source().format = "bdf";
    // Strings keep their BDF quotes and numbers are bare. The order matters: tests reach
    // FAMILY_NAME as index 1 here, and PIXEL_SIZE as index 1 of the three properties that have no
    // form field of their own.
    font.Source().properties = { { "FOUNDRY", "\"Misc\"" }, { "FAMILY_NAME", "\"Fixed\"" },
        { "WEIGHT_NAME", "\"Medium\"" }, { "PIXEL_SIZE", "13" }, { "DEFAULT_CHAR", "65" },
        { "COPYRIGHT", "\"Public domain\"" }, { "FONT_VERSION", "\"2\"" } };
    return font;
}

// The menu text carries the shortcut after a tab, so callers compare with the whole "&Undo
// Ascent\tCtrl+Z".
QString UndoCaption(const frmMain &w) { return w.mnuEUndo->text(); }

// Font > Properties with the form changed as the user would.
void AnswerProperties(EditorFixture &f, const FormChange &change)
{
    // The answer has to be queued before the trigger, because the dialog is asked while the
    // command runs. An empty function stands for Cancel, while a function that does nothing stands
    // for OK without a change.
    f.dialogs.propertiesAnswers.push_back(change);
    f.window->ActionFor(Command::FontProperties)->trigger();
}

// The grid with nothing drawn and, where the baseline is shown, its line in blue, built from
// the grid's geometry.
QImage GridWithBaseline(int width, int height, std::optional<int> ascent)
{
    // The baseline is the edge above row number ascent, not a row of pixels: ascent 11 puts it
    // between rows 10 and 11. Pass nullopt where no line is expected, also for an ascent of 0 or
    // of the full height, which falls on the border.
    QImage expected = ExpectedGrid(width, height, [](int, int) { return false; });
    if (ascent) {
        const GridLayout g = GridLayoutOf(width, height);
        const int y = g.top + g.pitch * *ascent;
        // The line runs across the whole image, margins included, not just the columns of the
        // glyph.
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, ColorBlue);
    }
    return expected;
}

// Gives a point inside a picker cell, counted from 0 in rows of sixteen: cell 17 is column 1, row
// 1. The layout is that of a 6 x 13 font, so it fits pickers showing Terminal() and no other cell
// size.
QPoint PickerCellPoint(const frmCharPicker &picker, int cell)
{
    const PickerLayout layout = PickerLayoutOf(6, 13);
    return picker.picSelect->areaRect().topLeft()
        + QPoint(layout.CellLeft(cell % 16) + 9, layout.CellTop(cell / 16) + 9);
}

} // namespace

// Qt Test passes table columns through the meta-type system, which does not know a std::function
// type by itself. The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(FormChange)

class TestFontProperties : public QObject
{
    Q_OBJECT
private slots:
    void fontMenuAndRenameItem();
    void propertiesDialogShowsTheFont();
    void familyAndAscentAreOneUndoStepEach();
    void tableRowsTakeThePlaceOfTheOtherProperties();
    // Qt Test pairs a slot with the one of the same name plus _data: that one fills the table,
    // then the test runs once for each row.
    void refusedAnswerChangesNothing_data();
    void refusedAnswerChangesNothing();
    void renameTakesBdfNamesOnly();
    void baselineOnTheGrid_data();
    void baselineOnTheGrid();
    void baselineFollowsTheAscent();
    void glyphsWithoutACodeHaveAPageOfTheirOwn();
};

void TestFontProperties::fontMenuAndRenameItem()
{
    EditorFixture f;
    frmMain &w = *f.window;
    // Between Glyph and View, after Tools.
    const QList<QAction *> bar = w.menuBar()->actions();
    // Positions count from zero, so Glyph is the third menu of the bar.
    QCOMPARE(bar.at(2)->menu(), w.mnuGlyph);
    QCOMPARE(bar.at(3)->menu(), w.mnuTools);
    QCOMPARE(bar.at(4)->menu(), w.mnuFont);
    QCOMPARE(bar.at(5)->menu(), w.mnuView);
    QCOMPARE(w.mnuFont->title(), QStringLiteral("F&ont"));
    QCOMPARE(w.mnuFont->actions(), QList<QAction *>{ w.ActionFor(Command::FontProperties) });
    QAction *properties = w.ActionFor(Command::FontProperties);
    QCOMPARE(properties->objectName(), QStringLiteral("mnuOProperties"));
    QCOMPARE(properties->text(), QStringLiteral("&Properties..."));
    // Rename follows Width in the Glyph menu.
    QAction *rename = w.ActionFor(Command::RenameGlyph);
    QCOMPARE(w.mnuGlyph->actions().at(0), w.ActionFor(Command::GlyphWidth));
    QCOMPARE(w.mnuGlyph->actions().at(1), rename);
    QCOMPARE(rename->text(), QStringLiteral("Rena&me..."));

    // Nothing to name before the first font: the items ask nothing.
    QVERIFY(!properties->isEnabled());
    QVERIFY(!rename->isEnabled());
    // Triggered from code, past the menu a user would be stopped at; the empty request lists below
    // show that neither command opened a dialog.
    properties->trigger();
    rename->trigger();
    QVERIFY(f.dialogs.propertiesRequests.empty());
    QVERIFY(f.dialogs.textRequests.empty());
    w.NewFont(1);
    QVERIFY(properties->isEnabled());
    QVERIFY(rename->isEnabled());
}

void TestFontProperties::propertiesDialogShowsTheFont()
{
    EditorFixture f;
    f.window->AdoptFont(Terminal(), QStringLiteral("terminal.bdf"));
    AnswerProperties(f, {}); // cancelled
    QCOMPARE(f.dialogs.propertiesRequests.size(), std::size_t(1));
    const PropertiesForm &form = f.dialogs.propertiesRequests[0];
    QCOMPARE(form.family, QStringLiteral("Fixed"));
    // The style field is filled from WEIGHT_NAME.
    QCOMPARE(form.style, QStringLiteral("Medium"));
    QCOMPARE(form.ascent, 11);
    QCOMPARE(form.height, 13);
    // Stored as decimal 65, shown as hexadecimal 0x41.
    QCOMPARE(form.defaultChar, QStringLiteral("0x41"));
    QCOMPARE(form.copyright, QStringLiteral("Public domain"));
    // The rest in the font's order, without the quotes of a string.
    const std::vector<PropertyRow> others{ { QStringLiteral("FOUNDRY"), QStringLiteral("Misc") },
        { QStringLiteral("PIXEL_SIZE"), QStringLiteral("13") },
        { QStringLiteral("FONT_VERSION"), QStringLiteral("2") } };
    QVERIFY(form.others == others);
    QVERIFY(f.doc.Font() == Terminal());
    // Adopting a font leaves no undo step, so the step counts in the other tests start at zero.
    QVERIFY(!f.doc.CanUndo());
}

void TestFontProperties::familyAndAscentAreOneUndoStepEach()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.AdoptFont(Terminal(), QStringLiteral("terminal.bdf"));
    w.EditChar(0x41);
    // One OK with two changed fields makes two steps, the family first and then the ascent, so
    // undo takes the ascent back first.
    AnswerProperties(f, [](PropertiesForm &form) {
        form.family = QStringLiteral("Terminal");
        form.ascent = 10;
    });
    // The family where it was in the list, the others as they were.
    std::vector<FontProperty> renamed = Terminal().Source().properties;
    renamed[1].value = "\"Terminal\"";
    QVERIFY(f.doc.Font().Source().properties == renamed);
    QCOMPARE(f.doc.Font().Ascent(), 10);
    QVERIFY(w.Dirty());
    QCOMPARE(f.doc.History().count(), 2);

    QCOMPARE(UndoCaption(w), QStringLiteral("&Undo Ascent\tCtrl+Z"));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.doc.Font().Ascent(), 11);
    QCOMPARE(PropertyText(f.doc.Font(), FamilyProperty), std::string("Terminal"));
    QCOMPARE(UndoCaption(w), QStringLiteral("&Undo Family\tCtrl+Z"));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.doc.Font() == Terminal());
    QVERIFY(!w.Dirty());
    // A step on the font as a whole leaves the current character where it was.
    QCOMPARE(w.CurrentChar, char32_t(0x41));
    // One redo restores the first step alone: the family is the new one, the ascent still the old
    // 11.
    f.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(PropertyText(f.doc.Font(), FamilyProperty), std::string("Terminal"));
    QCOMPARE(f.doc.Font().Ascent(), 11);
}

void TestFontProperties::tableRowsTakeThePlaceOfTheOtherProperties()
{
    EditorFixture f;
    f.window->AdoptFont(Terminal(), QString());
    // The rows go back as a block where FOUNDRY, the first of them, stood; the four properties
    // with fields of their own follow in their old order. A new value made of digits becomes a
    // number, other text is quoted, and a quote inside it is doubled.
    AnswerProperties(f, [](PropertiesForm &form) {
        // PIXEL_SIZE removed; a number and a text added.
        form.others.erase(form.others.begin() + 1);
        form.others.push_back({ QStringLiteral("X_HEIGHT"), QStringLiteral("7") });
        form.others.push_back({ QStringLiteral("NOTICE"), QStringLiteral("Made \"by\" hand") });
    });
    // Where the first of them stood; the digits of FONT_VERSION are still a string.
    const std::vector<FontProperty> expected{ { "FOUNDRY", "\"Misc\"" },
        { "FONT_VERSION", "\"2\"" }, { "X_HEIGHT", "7" }, { "NOTICE", "\"Made \"\"by\"\" hand\"" },
        { "FAMILY_NAME", "\"Fixed\"" }, { "WEIGHT_NAME", "\"Medium\"" }, { "DEFAULT_CHAR", "65" },
        { "COPYRIGHT", "\"Public domain\"" } };
    QVERIFY(f.doc.Font().Source().properties == expected);
    // However many rows change, the table counts as a single step.
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(f.doc.UndoText(), QStringLiteral("Properties"));
    // The default character typed as a code is written as a number.
    AnswerProperties(f, [](PropertiesForm &form) { form.defaultChar = QStringLiteral("0x3F"); });
    QCOMPARE(PropertyText(f.doc.Font(), DefaultCharProperty), std::string("63"));
    QCOMPARE(f.doc.UndoText(), QStringLiteral("Default Character"));
    // OK with nothing changed is no step.
    AnswerProperties(f, [](PropertiesForm &) {});
    // Still the two steps from before, one for the table and one for the default character.
    QCOMPARE(f.doc.History().count(), 2);
}

void TestFontProperties::refusedAnswerChangesNothing_data()
{
    // The column holds a change to the form, and the reason is just the middle of the message: the
    // test adds the opening words and the full stop.
    QTest::addColumn<FormChange>("change");
    QTest::addColumn<QString>("reason");
    // The hexadecimal escape ends at the x, which is no hexadecimal digit, so the string is "Fi",
    // the control character 1 and "xed".
    QTest::newRow("control character in the family")
        << FormChange([](PropertiesForm &form) { form.family = QStringLiteral("Fi\x01xed"); })
        << "the value of FAMILY_NAME holds a line break or another control character";
    // The family alone would be taken: the answer is taken whole or not at all.
    QTest::newRow("default character past the last code") << FormChange([](PropertiesForm &form) {
        form.family = QStringLiteral("Terminal");
        // One past the last code, 0x10FFFF.
        form.defaultChar = QStringLiteral("0x110000");
    }) << "the default character 0x110000 is no code from 0 to 0x10FFFF";
    // The field takes a number, so a letter is not looked up as a character.
    QTest::newRow("default character that is no number")
        << FormChange([](PropertiesForm &form) { form.defaultChar = QStringLiteral("A"); })
        << "the default character A is no code from 0 to 0x10FFFF";
    QTest::newRow("property name with a hyphen") << FormChange([](PropertiesForm &form) {
        // A valid ascent beside the bad name; it must not get through either.
        form.ascent = 9;
        form.others.push_back({ QStringLiteral("X-HEIGHT"), QStringLiteral("7") });
    }) << "property name X-HEIGHT is not an identifier of letters, digits and _";
    QTest::newRow("keyword as a name") << FormChange([](PropertiesForm &form) {
        form.others.push_back({ QStringLiteral("ENDPROPERTIES"), QString() });
    }) << "property name ENDPROPERTIES is a keyword";
    // The family has its own field, so a table row of that name makes it the second.
    QTest::newRow("name twice") << FormChange([](PropertiesForm &form) {
        form.others.push_back({ QStringLiteral("FAMILY_NAME"), QStringLiteral("Other") });
    }) << "property FAMILY_NAME is given twice";
}

void TestFontProperties::refusedAnswerChangesNothing()
{
    QFETCH(FormChange, change);
    QFETCH(QString, reason);
    EditorFixture f;
    f.window->AdoptFont(Terminal(), QString());
    AnswerProperties(f, change);
    QVERIFY(f.doc.Font() == Terminal());
    QVERIFY(!f.doc.CanUndo());
    QVERIFY(!f.window->Dirty());
    // One message for one refused answer, though the dialog is shown twice.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Font Properties"));
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("The font's properties stay as they were: ") + reason + QLatin1Char('.'));
    // The dialog comes back as the user left it.
    QCOMPARE(f.dialogs.propertiesRequests.size(), std::size_t(2));
    // Applying the same change to a copy of the first form gives what the user left, which the
    // second showing must start from.
    PropertiesForm answered = f.dialogs.propertiesRequests[0];
    change(answered);
    QVERIFY(f.dialogs.propertiesRequests[1] == answered);
}

void TestFontProperties::renameTakesBdfNamesOnly()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.AdoptFont(Terminal(), QString());
    w.EditChar(0x41);
    QCOMPARE(w.lblCharName->text(), QStringLiteral("Latin Capital Letter A"));

    // One trigger uses both answers: the space in the first is refused, so the dialog asks again
    // and gets the second.
    f.dialogs.textAnswers = { QStringLiteral("A ring"), QStringLiteral("A.alt") };
    w.ActionFor(Command::RenameGlyph)->trigger();
    QCOMPARE(f.dialogs.textRequests.size(), std::size_t(2));
    QCOMPARE(f.dialogs.textRequests[0].title, QStringLiteral("Rename Glyph"));
    QCOMPARE(f.dialogs.textRequests[0].text, QString()); // named by its code
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("A glyph name holds only letters, digits, '.', '_' and '-'."));
    QCOMPARE(f.dialogs.textRequests[1].text, QStringLiteral("A ring"));
    QCOMPARE(f.doc.Font().GlyphNameOf(0x41), std::string_view("A.alt"));
    QCOMPARE(w.lblCharName->text(), QStringLiteral("A.alt"));
    // The refused name left no step behind.
    QCOMPARE(f.doc.History().count(), 1);
    QCOMPARE(UndoCaption(w), QStringLiteral("&Undo Rename\tCtrl+Z"));

    // An empty name: the glyph goes back to its name by code.
    f.dialogs.textAnswers = { QString() };
    w.ActionFor(Command::RenameGlyph)->trigger();
    // Requests keep adding up over the test, so this third dialog is index 2.
    QCOMPARE(f.dialogs.textRequests[2].text, QStringLiteral("A.alt"));
    QCOMPARE(f.doc.Font().GlyphNameOf(0x41), std::string_view());
    QCOMPARE(w.lblCharName->text(), QStringLiteral("Latin Capital Letter A"));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.lblCharName->text(), QStringLiteral("A.alt"));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.doc.Font() == Terminal());
    QCOMPARE(w.lblCharName->text(), QStringLiteral("Latin Capital Letter A"));
}

void TestFontProperties::baselineOnTheGrid_data()
{
    QTest::addColumn<int>("meaning");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("ascent"); // -1: the default
    QTest::addColumn<bool>("shown");
    // The column is a plain int, turned back into a CodeMeaning in the test.
    const int unicode = int(CodeMeaning::Unicode);
    QTest::newRow("6 x 13, ascent 11") << unicode << QSize(6, 13) << 11 << true;
    QTest::newRow("8 x 16, the default: 14") << unicode << QSize(8, 16) << -1 << true;
    QTest::newRow("glyph positions") << int(CodeMeaning::GlyphIndex) << QSize(8, 8) << 1 << true;
    QTest::newRow("ascent 0: on the border") << unicode << QSize(6, 13) << 0 << false;
    QTest::newRow("ascent of the height: on the border") << unicode << QSize(6, 13) << 13 << false;
    // An ascent inside the cell is not enough: with this code meaning no line is drawn.
    QTest::newRow(".vkf rules") << int(CodeMeaning::Windows1252) << QSize(6, 13) << 11 << false;
}

void TestFontProperties::baselineOnTheGrid()
{
    QFETCH(int, meaning);
    QFETCH(QSize, cell);
    QFETCH(int, ascent);
    QFETCH(bool, shown);
    BitmapFont font(cell.width(), cell.height(), CodeMeaning(meaning));
    font.Define(0x41);
    // Zero is a real ascent, so only a negative number leaves the default.
    if (ascent >= 0)
        font.SetAscent(ascent);
    EditorFixture f;
    f.window->AdoptFont(font, QString());
    // The default leaves an eighth of the height, rounded up, below the baseline: for 16 rows (16
    // + 7) / 8 = 2, so the ascent is 14.
    const int row = ascent >= 0 ? ascent : cell.height() - (cell.height() + 7) / 8;
    QCOMPARE(f.window->picEdit->image(),
        GridWithBaseline(cell.width(), cell.height(), shown ? std::optional(row) : std::nullopt));
}

void TestFontProperties::baselineFollowsTheAscent()
{
    EditorFixture f;
    frmMain &w = *f.window;
    // New keeps the .vkf rules: its grid is as it always was.
    w.NewFont(1);
    QCOMPARE(w.picEdit->image(), GridWithBaseline(8, 8, std::nullopt));

    w.AdoptFont(Terminal(), QString());
    w.EditChar(0x41);
    QCOMPARE(w.picEdit->image(), GridWithBaseline(6, 13, 11));
    AnswerProperties(f, [](PropertiesForm &form) { form.ascent = 4; });
    QCOMPARE(w.picEdit->image(), GridWithBaseline(6, 13, 4));
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.picEdit->image(), GridWithBaseline(6, 13, 11));
    // A glyph drawn keeps the line beside its squares.
    const GridLayout g = GridLayoutOf(6, 13);
    // The middle of column 0, row 10, the last row above a baseline at 11 and so the one that
    // touches it.
    f.Press(Qt::LeftButton, g.left + g.pitch / 2, g.top + g.pitch * 10 + g.pitch / 2);
    f.Release(Qt::LeftButton, g.left + g.pitch / 2, g.top + g.pitch * 10 + g.pitch / 2);
    QVERIFY(f.doc.Font().PixelIsSet(0x41, 0, 10));
    QImage expected = GridWithBaseline(6, 13, 11);
    const GridSquare sq = SquareOf(g, 0, 10);
    // Both ends are included, so the square is extent + 1 pixels wide and high.
    for (int y = sq.y; y <= sq.y + sq.extent; ++y)
        for (int x = sq.x; x <= sq.x + sq.extent; ++x)
            expected.setPixel(x, y, ColorBlack);
    QCOMPARE(w.picEdit->image(), expected);
}

void TestFontProperties::glyphsWithoutACodeHaveAPageOfTheirOwn()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.AdoptFont(Terminal(), QString());
    w.EditChar(0x41);
    QTest::mouseClick(w.cmdCharList, Qt::LeftButton);
    frmCharPicker *picker = w.ExistingPicker();
    QVERIFY(picker && picker->isVisible());

    // The next page that holds a glyph is theirs.
    f.Key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w.CurrentChar, FirstWithoutCode);
    QCOMPARE(picker->PageStart(), FirstWithoutCode);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Character Selector - Without a code"));
    // No code to show in the box, which still takes codes up to 0x10FFFF; the name tells.
    QCOMPARE(w.txtCharEdit->text(), QString());
    QCOMPARE(w.txtCharEdit->MaxCode(), MaxCode);
    QCOMPARE(w.lblCharName->text(), QStringLiteral("ornament"));

    // Clicks in the picker move its own selection; the current character stays the first glyph, as
    // the drawing further down shows. Cell 0 has a name, cell 1 a glyph without one, cell 2 no
    // glyph.
    QTest::mouseClick(
        picker->picSelect, Qt::LeftButton, Qt::NoModifier, PickerCellPoint(*picker, 0));
    QCOMPARE(picker->StatusLines(),
        (QStringList{ QStringLiteral(" Without a code"), QStringLiteral(" ornament") }));
    QTest::mouseClick(
        picker->picSelect, Qt::LeftButton, Qt::NoModifier, PickerCellPoint(*picker, 1));
    QCOMPARE(picker->StatusLines(),
        (QStringList{ QStringLiteral(" Without a code"), QStringLiteral(" {Unnamed glyph}") }));
    QTest::mouseClick(
        picker->picSelect, Qt::LeftButton, Qt::NoModifier, PickerCellPoint(*picker, 2));
    QCOMPARE(picker->StatusLines(),
        (QStringList{ QStringLiteral(" Without a code"), QStringLiteral(" ") }));

    // Drawn on like any glyph, and the picker's thumbnail follows.
    const GridLayout g = GridLayoutOf(6, 13);
    // The focus goes back to the grid after the clicks in the picker, before drawing in column 1,
    // row 2.
    w.picEdit->setFocus();
    f.Press(Qt::LeftButton, g.left + g.pitch + g.pitch / 2, g.top + 2 * g.pitch + g.pitch / 2);
    f.Release(Qt::LeftButton, g.left + g.pitch + g.pitch / 2, g.top + 2 * g.pitch + g.pitch / 2);
    QVERIFY(f.doc.Font().PixelIsSet(FirstWithoutCode, 1, 2));
    QCOMPARE(f.doc.UndoText(), QStringLiteral("Drawing"));
    const PickerLayout layout = PickerLayoutOf(6, 13);
    // The thumbnail is at actual size, one pixel for each glyph pixel, so column 1, row 2 of the
    // first cell lies at the origin plus (1, 2).
    QCOMPARE(picker->picSelect->pixel(layout.originX + 1, layout.originY + 2), ColorBlack);

    // Undo comes back to it from another page.
    f.Key(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w.CurrentChar, char32_t(0x41));
    // Undoing a drawing makes its glyph current again, unlike the steps on the whole font in
    // familyAndAscentAreOneUndoStepEach.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.CurrentChar, FirstWithoutCode);
    QVERIFY(f.doc.Font().GlyphIsBlank(FirstWithoutCode));
    QCOMPARE(picker->picSelect->pixel(layout.originX + 1, layout.originY + 2), ColorWhite);
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestFontProperties)
#include "tst_fontproperties.moc"
