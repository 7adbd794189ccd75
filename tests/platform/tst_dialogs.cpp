/*
 * Tests for the dialog layer: two string helpers, a dialog object that answers from queues, and
 * the Qt dialogs themselves. A modal call does not return until its dialog closes, so those tests
 * first start a 10 ms timer, then make the call. The timer callback runs inside the dialog's event
 * loop, changes child widgets found by type or object name, and presses Enter. Control then
 * returns to the test, which compares the answer with the expected one. Renaming a widget in a
 * dialog therefore breaks these tests.
 */
#include "cexportdialog.h"
#include "dialogs.h"
#include "propertiesdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace vesk;

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void defaultExtension_data();
    void defaultExtension();
    void filterList();
    void scriptedAnswersInOrderAndRecords();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void propertiesDialogEditsTheForm();
    void askedTextAndPropertiesComeBackOnEnter();
    void cExportDialogShowsEachChange();
    void outlineDialogTakesWhatIsTyped();
};

void TestDialogs::defaultExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/home/u/font"
                                  << "/home/u/font.vkf";
    // An extension that is already there wins, even when it is not the default one.
    QTest::newRow("own extension kept") << "/home/u/font.bin"
                                        << "/home/u/font.bin";
    QTest::newRow("vkf kept") << "/home/u/font.vkf"
                              << "/home/u/font.vkf";
    // Only a dot after the last slash counts. Looking for the last dot in the whole path would
    // take "v/font" for an extension and add nothing.
    QTest::newRow("dot in the folder only") << "/home/u.v/font"
                                            << "/home/u.v/font.vkf";
    // An empty path stays empty and does not turn into a file called ".vkf".
    QTest::newRow("empty") << ""
                           << "";
}

void TestDialogs::defaultExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(WithDefaultExtension(path, QStringLiteral("vkf")), expected);
}

void TestDialogs::filterList()
{
    // Labels and patterns alternate between the bars, so four parts make two entries. A label that
    // already shows its pattern in parentheses does not get it a second time.
    QCOMPARE(QtFilterList(QStringLiteral("VESK Fonts (*.vkf)|*.vkf|All Files (*.*)|*.*")),
        (QStringList{ QStringLiteral("VESK Fonts (*.vkf)"), QStringLiteral("All Files (*.*)") }));
    // A label without its pattern gets it appended, with the semicolon turned into the space that
    // Qt expects between patterns.
    QCOMPARE(QtFilterList(QStringLiteral("Fonts|*.vkf;*.fnt")),
        QStringList{ QStringLiteral("Fonts (*.vkf *.fnt)") });
}

void TestDialogs::scriptedAnswersInOrderAndRecords()
{
    ScriptedDialogs d;
    // Answers are taken from the front: No for the first question, Yes for the second.
    d.messageAnswers = { MessageAnswer::No, MessageAnswer::Yes };
    d.fileAnswers = { QStringLiteral("/a.vkf") };
    const MessageRequest q{ QStringLiteral("t"), QStringLiteral("T"), MessageButtons::YesNoCancel,
        MessageIcon::Question };
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::No);
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::Yes);
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::Cancel); // queue empty
    // The question that found the queue empty is recorded as well, hence three requests for two
    // answers.
    QCOMPARE(d.messages.size(), std::size_t(3));
    QCOMPARE(d.ChooseFile(nullptr, {}), std::optional<QString>(QStringLiteral("/a.vkf")));
    // An exhausted file queue gives an empty optional, the same as a cancelled file dialog, and
    // the request is still recorded.
    QCOMPARE(d.ChooseFile(nullptr, {}), std::optional<QString>());
    QCOMPARE(d.fileRequests.size(), std::size_t(2));
}

void TestDialogs::enterPressesTheDefaultButton_data()
{
    // The enums travel through the table as int, which spares them a metatype and leaves room for
    // -1.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton"); // -1: none named
    QTest::addColumn<int>("answer");
    const int yesNo = int(MessageButtons::YesNo);
    const int yesNoCancel = int(MessageButtons::YesNoCancel);
    QTest::newRow("Yes/No: the first") << yesNo << -1 << int(MessageAnswer::Yes);
    QTest::newRow("Yes/No: No named") << yesNo << int(MessageAnswer::No) << int(MessageAnswer::No);
    QTest::newRow("Yes/No/Cancel: the first") << yesNoCancel << -1 << int(MessageAnswer::Yes);
    QTest::newRow("Yes/No/Cancel: Cancel named")
        << yesNoCancel << int(MessageAnswer::Cancel) << int(MessageAnswer::Cancel);
    QTest::newRow("OK") << int(MessageButtons::Ok) << -1 << int(MessageAnswer::Ok);
}

void TestDialogs::enterPressesTheDefaultButton()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    MessageRequest request{ QStringLiteral("Lose it?"), QStringLiteral("Save Font File"),
        MessageButtons(buttons), MessageIcon::Question };
    // With -1 the request keeps its initial default button. The test on the sign needs the named
    // MessageAnswer values to be non-negative.
    if (defaultButton >= 0)
        request.defaultButton = MessageAnswer(defaultButton);
    // Enter on the box once it shows.
    bool pressed = false;
    // Message blocks until the box is answered, so the key has to come from a timer that is
    // already running when it is called.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // This is null until the box is up; such ticks do nothing and the next one looks again.
        QWidget *box = QApplication::activeModalWidget();
        if (!box || pressed)
            return;
        // Set before the key is sent, because keyClick handles the key at once and a later tick
        // must not press Enter again.
        pressed = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start();
    QtDialogs dialogs;
    QCOMPARE(int(dialogs.Message(nullptr, request)), answer);
    // Guards against a Message that returns the right answer without ever showing a box.
    QVERIFY(pressed);
}

namespace {

// Builds a fresh form on each call, so a test can change its copy and still compare with the
// untouched values. Ascent 11 of height 13 leaves a descent of 2.
PropertiesForm TerminalForm()
{
    PropertiesForm form;
    form.family = QStringLiteral("Fixed");
    form.style = QStringLiteral("Medium");
    form.ascent = 11;
    form.height = 13;
    form.defaultChar = QStringLiteral("0x41");
    form.copyright = QStringLiteral("Public domain");
    form.others = { { QStringLiteral("FOUNDRY"), QStringLiteral("Misc") },
        { QStringLiteral("PIXEL_SIZE"), QStringLiteral("13") } };
    return form;
}

// Enter on the first modal dialog once it shows, after `edit` has changed it.
struct EnterOnDialog
{
    std::function<void(QWidget &)> edit;
    bool pressed = false;
    // The callback holds a pointer to this object, so the object must live until the dialog call
    // returns. The timer is a member, so its connection ends with the object.
    QTimer timer;

    explicit EnterOnDialog(std::function<void(QWidget &)> change)
        : edit(std::move(change))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || pressed)
                return;
            // Set first, so that a tick arriving while edit or the key press processes events
            // cannot run the edit twice.
            pressed = true;
            // A failed QCOMPARE or QVERIFY inside edit returns from edit only. Enter is still sent
            // afterwards, so a failed check does not by itself leave the dialog waiting.
            edit(*dialog);
            // Enter goes to the child that has the dialog's focus, as a real key press would, and
            // to the dialog itself if there is none.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
        });
        timer.start();
    }
};

} // namespace

void TestDialogs::propertiesDialogEditsTheForm()
{
    // This dialog is never shown: the widgets are changed directly and Form() is read back, so no
    // timer is needed.
    PropertiesDialog dialog(nullptr, TerminalForm());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Font Properties"));
    QVERIFY(dialog.Form() == TerminalForm());

    auto *ascent = dialog.findChild<QSpinBox *>(QStringLiteral("spnAscent"));
    auto *descent = dialog.findChild<QLabel *>(QStringLiteral("lblDescent"));
    QCOMPARE(descent->text(), QStringLiteral("Descent: 2"));
    // Ascent is limited to 0..height, which keeps the descent, height minus ascent, from going
    // below zero.
    QCOMPARE(ascent->maximum(), 13);
    QCOMPARE(ascent->minimum(), 0);
    ascent->setValue(9);
    // The label follows the spin box at once: 13 - 9 = 4.
    QCOMPARE(descent->text(), QStringLiteral("Descent: 4"));
    dialog.findChild<QLineEdit *>(QStringLiteral("txtStyle"))->setText(QStringLiteral("Bold"));
    dialog.findChild<QLineEdit *>(QStringLiteral("txtDefaultChar"))->setText(QString());

    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblProperties"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    // Remove works on the row of the current cell, here FOUNDRY. PIXEL_SIZE then moves up to row
    // 0, so the row added next is row 1.
    table->setCurrentCell(0, 1);
    dialog.findChild<QPushButton *>(QStringLiteral("cmdRemoveProperty"))->click();
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("cmdAddProperty"));
    add->click();
    // Relies on Add having put items in both cells of the new row; item() returns null for a cell
    // without one.
    table->item(1, 0)->setText(QStringLiteral("X_HEIGHT"));
    table->item(1, 1)->setText(QStringLiteral("7"));
    add->click(); // left empty: no property

    PropertiesForm expected = TerminalForm();
    expected.style = QStringLiteral("Bold");
    expected.ascent = 9;
    expected.defaultChar.clear();
    // The properties come back in table order, without the removed row and the blank one.
    expected.others = { { QStringLiteral("PIXEL_SIZE"), QStringLiteral("13") },
        { QStringLiteral("X_HEIGHT"), QStringLiteral("7") } };
    QVERIFY(dialog.Form() == expected);
}

void TestDialogs::askedTextAndPropertiesComeBackOnEnter()
{
    QtDialogs dialogs;
    {
        // The enclosing block ends this helper and its timer before the next dialog opens.
        const EnterOnDialog enter([](QWidget &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("txtFamily"))
                ->setText(QStringLiteral("Terminal"));
        });
        // Only the family differs; the fields that were not touched must survive the trip through
        // the dialog.
        PropertiesForm expected = TerminalForm();
        expected.family = QStringLiteral("Terminal");
        const auto answer = dialogs.AskProperties(nullptr, TerminalForm());
        QVERIFY(enter.pressed);
        QVERIFY(answer && *answer == expected);
    }
    const EnterOnDialog enter([](QWidget &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rename Glyph"));
        // Looked up by type alone, so this relies on the first line edit found being the one for
        // the name.
        auto *line = dialog.findChild<QLineEdit *>();
        QCOMPARE(line->text(), QStringLiteral("A"));
        line->setText(QStringLiteral("A.alt"));
    });
    const auto name = dialogs.AskText(
        nullptr, { QStringLiteral("Rename Glyph"), QStringLiteral("&Name:"), QStringLiteral("A") });
    QVERIFY(enter.pressed);
    QCOMPARE(name, std::optional<QString>(QStringLiteral("A.alt")));
}

void TestDialogs::cExportDialogShowsEachChange()
{
    // The preview follows every field; a form it cannot write leaves OK greyed.
    std::vector<CExportForm> asked;
    // The request carries the starting form and a callback that the dialog calls for a preview of
    // a form.
    const CExportRequest request{ CExportForm{ 1, {}, {}, false }, [&](const CExportForm &form) {
                                     asked.push_back(form);
                                     // The fake preview puts the form's fields into its texts, so
                                     // the labels show which form was asked about. Only the ranges
                                     // "bad" make it invalid.
                                     return CExportPreview{ QString("%1 bytes").arg(form.layout),
                                         form.text + "|" + form.ranges, form.ranges != "bad" };
                                 } };
    QtDialogs dialogs;
    const EnterOnDialog enter([&](QWidget &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Export C Source"));
        auto *size = dialog.findChild<QLabel *>(QStringLiteral("lblSize"));
        auto *glyph = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtFirstGlyph"));
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // Already filled in before any edit: the dialog asks for a preview of the starting form,
        // layout 1.
        QCOMPARE(size->text(), QStringLiteral("1 bytes"));
        dialog.findChild<QComboBox *>(QStringLiteral("cboLayout"))->setCurrentIndex(3);
        QCOMPARE(size->text(), QStringLiteral("3 bytes"));
        dialog.findChild<QLineEdit *>(QStringLiteral("txtText"))->setText(QStringLiteral("09:"));
        // The ranges are still empty, so nothing follows the bar.
        QCOMPARE(glyph->toPlainText(), QStringLiteral("09:|"));
        auto *ranges = dialog.findChild<QLineEdit *>(QStringLiteral("txtRanges"));
        ranges->setText(QStringLiteral("bad"));
        QVERIFY(!ok->isEnabled());
        // A valid form is needed again before Enter, which cannot accept the dialog while OK is
        // disabled.
        ranges->setText(QStringLiteral("0x20"));
        QVERIFY(ok->isEnabled());
        dialog.findChild<QCheckBox *>(QStringLiteral("chkTrim"))->setChecked(true);
    });
    const auto answer = dialogs.AskCExport(nullptr, request);
    QVERIFY(enter.pressed);
    QCOMPARE(answer, std::optional<CExportForm>(CExportForm{ 3, "09:", "0x20", true }));
    // The form handed back is the last one previewed, so the final tick of the check box reached
    // the callback too.
    QCOMPARE(asked.back(), *answer);
}

void TestDialogs::outlineDialogTakesWhatIsTyped()
{
    // Typing in a line chooses it; a form that cannot be read says why and leaves OK greyed.
    const OutlineRequest request{ QStringLiteral("Boxes Regular, 7 characters: draw it at"),
        OutlineForm{ 12, OutlineForm::Characters::Text, "0x41", "abc" },
        [](const OutlineForm &form) {
            return form.characters == OutlineForm::Characters::Codes && form.codes.endsWith('-')
                ? QStringLiteral("Codes: no.")
                : QString();
        } };
    QtDialogs dialogs;
    const EnterOnDialog enter([&](QWidget &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Outline Font"));
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("optText"))->isChecked());
        auto *problem = dialog.findChild<QLabel *>(QStringLiteral("lblProblem"));
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        auto *codes = dialog.findChild<QLineEdit *>(QStringLiteral("txtCodes"));
        // Real key events, sent to the end of the existing "0x41", give "0x41-", which the
        // callback rejects. They also have to switch the choice from Text to Codes.
        QTest::keyClicks(codes, QStringLiteral("-"));
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("optCodes"))->isChecked());
        QCOMPARE(problem->text(), QStringLiteral("Codes: no."));
        QVERIFY(!ok->isEnabled());
        // Completes the range to "0x41-0x5A", which no longer ends in a dash, so the message goes
        // away.
        QTest::keyClicks(codes, QStringLiteral("0x5A"));
        QVERIFY(problem->text().isEmpty());
        QVERIFY(ok->isEnabled());
        dialog.findChild<QSpinBox *>(QStringLiteral("spnSize"))->setValue(20);
        // keyClicks does not move the focus, so it is set here to choose the widget that gets the
        // Enter.
        codes->setFocus();
    });
    const auto answer = dialogs.AskOutline(nullptr, request);
    QVERIFY(enter.pressed);
    // The text "abc" is kept although Codes is now chosen.
    QCOMPARE(answer,
        std::optional<OutlineForm>(
            OutlineForm{ 20, OutlineForm::Characters::Codes, "0x41-0x5A", "abc" }));
}

// The Q_OBJECT class is defined in a source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
