/*
 * Checks how a character code is typed, pasted and committed in the editor's code box.
 * Table-driven tests first call CodeBoxKeyFilter, CodeBoxCharFilter and ParseCode directly; later
 * ones send strokes to a real window, where a press has to get through the key phase and the
 * character phase before the text changes. Enter then parses the text, makes that code current and
 * moves the focus to the grid. The window tests build a fresh EditorFixture for each row, so font
 * and current character do not carry over, but the clipboard is shared by the process and is set
 * before a test relies on it.
 */
#include "codefilter.h"
#include "editorfixture.h"
#include "keys.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace vesk;

namespace {

// One key press as the desktop delivers it: the key, its modifiers and the text it types.
struct Stroke
{
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
};
using Strokes = QList<Stroke>;

// A character typed on the main keyboard; capitals come with Shift.
Stroke Typed(char c)
{
    // The offset arithmetic below relies on Qt numbering its digit and letter keys in ASCII order:
    // 'b' becomes Qt::Key_A + 1, which is Qt::Key_B. Both cases of a letter share one key and
    // differ in modifier and text.
    const QString text(QChar::fromLatin1(c));
    if (c >= '0' && c <= '9')
        return { Qt::Key_0 + (c - '0'), Qt::NoModifier, text };
    if (c >= 'a' && c <= 'z')
        return { Qt::Key_A + (c - 'a'), Qt::NoModifier, text };
    if (c >= 'A' && c <= 'Z')
        return { Qt::Key_A + (c - 'A'), Qt::ShiftModifier, text };
    // Aborts the run, so a row with a character outside 0-9, a-z and A-Z fails loudly instead of
    // sending a wrong key. Such strokes need a constant of their own below.
    qFatal("no key for this character");
}

Strokes Typed(const char *s)
{
    // One stroke per character, in order, up to the terminating zero: Typed("7x") gives two
    // strokes, and an empty string gives an empty list.
    Strokes strokes;
    for (; *s; ++s)
        strokes << Typed(*s);
    return strokes;
}

const Stroke Backspace{ Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b") };
// X11 attaches the Backspace character; the desktop platform types DEL, which no mode takes.
const Stroke CtrlBackspace{ Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("\b") };
const Stroke Enter{ Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r") };
const Stroke KeypadEnter{ Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r") };
// X11 attaches DEL to the Delete key.
const Stroke Delete{ Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f") };
const Stroke Home{ Qt::Key_Home, Qt::NoModifier, {} };
const Stroke End{ Qt::Key_End, Qt::NoModifier, {} };
const Stroke Up{ Qt::Key_Up, Qt::NoModifier, {} };
const Stroke Down{ Qt::Key_Down, Qt::NoModifier, {} };
const Stroke Left{ Qt::Key_Left, Qt::NoModifier, {} };
const Stroke ShiftLeft{ Qt::Key_Left, Qt::ShiftModifier, {} };
// Has the same Qt key as the main 5 and differs in the keypad modifier, which lets the window test
// cover how keypad digits are translated.
const Stroke KeypadFive{ Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5") };
// Shift+5 can arrive as the key of the shifted symbol or as the digit key. Both forms type "%", so
// both are kept to show that neither gets a 5 into the box.
const Stroke ShiftFive{ Qt::Key_Percent, Qt::ShiftModifier, QStringLiteral("%") };
const Stroke ShiftFiveOnDigitKey{ Qt::Key_5, Qt::ShiftModifier, QStringLiteral("%") };
// X11 attaches the plain character to Alt combinations; the desktop platform types none.
const Stroke AltFive{ Qt::Key_5, Qt::AltModifier, QStringLiteral("5") };
// B is a hex digit, so if its text got through after "0x4" the box would show "0x4B".
const Stroke AltB{ Qt::Key_B, Qt::AltModifier, QStringLiteral("b") };
// Ctrl with a letter types the letter's place in the alphabet as a control character: V is the
// 22nd letter, hence 0x16, and X the 24th, hence 0x18.
const Stroke CtrlV{ Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16") };
const Stroke CtrlX{ Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18") };
const Stroke CtrlC{ Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03") };
const Stroke CtrlN{ Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e") };
const Stroke F1{ Qt::Key_F1, Qt::NoModifier, {} };

constexpr int CaretAtEnd = -1;
constexpr int AllSelected = -2;
constexpr int NoCommit = -1;

// A press and release, with the modifier keys around them, carrying the platform's text.
void Click(QWidget *target, const Stroke &s)
{
    // The text is passed explicitly because key and modifiers do not determine it:
    // ShiftFiveOnDigitKey has to arrive as Qt::Key_5 carrying "%".
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(s.key), s.text, s.mods);
}

} // namespace

// Lets the test table store a Strokes value. The macro has to stand outside any namespace and
// ahead of the first addColumn<Strokes>, so it sits between the helpers and the class.
Q_DECLARE_METATYPE(Strokes)

class TestCodeBox : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs private slots as tests in the order declared. It pairs a slot with the one of
    // the same name plus "_data", calling the data slot first and then the test once per row, so
    // the names must stay in step.
    void keyFilter_data();
    void keyFilter();
    void charFilter_data();
    void charFilter();
    void parseCode_data();
    void parseCode();
    void typingInTheBox_data();
    void typingInTheBox();
    void pastedTextStillCommits_data();
    void pastedTextStillCommits();
    void shortcutsRunFirstAndTheKeyStillReachesTheBox();
    void editCharShowsCodeAndName_data();
    void editCharShowsCodeAndName();
};

void TestCodeBox::keyFilter_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("result");

    // The table holds plain ints, so enum results are cast here and compared as ints in keyFilter.
    // The shift values are flags that can be combined, as in the Ctrl+Alt+X row.
    const int pass = int(KeyFilterResult::Pass);
    const int cancel = int(KeyFilterResult::Cancel);
    const int commit = int(KeyFilterResult::Commit);
    const int shift = ShiftState::Shift;
    const int ctrl = ShiftState::Ctrl;
    const int alt = ShiftState::Alt;
    QTest::newRow("Enter") << 13 << 0 << commit;
    QTest::newRow("Ctrl+Enter") << 13 << ctrl << commit;
    QTest::newRow("Backspace") << 8 << 0 << pass;
    QTest::newRow("Delete") << 46 << 0 << pass;
    QTest::newRow("Left") << 37 << 0 << pass;
    QTest::newRow("Shift+Right") << 39 << shift << pass;
    // Keys that would move the caret or act outside the code are cancelled, while Left, Right,
    // Backspace and Delete above still edit.
    QTest::newRow("Up") << 38 << 0 << cancel;
    QTest::newRow("Down") << 40 << 0 << cancel;
    QTest::newRow("Home") << 36 << 0 << cancel;
    QTest::newRow("End") << 35 << 0 << cancel;
    QTest::newRow("Page Up") << 33 << 0 << cancel;
    QTest::newRow("Page Down") << 34 << 0 << cancel;
    QTest::newRow("Insert") << 45 << 0 << cancel;
    QTest::newRow("F1") << 112 << 0 << cancel;
    QTest::newRow("Escape") << 27 << 0 << cancel;
    QTest::newRow("Space") << 32 << 0 << cancel;
    QTest::newRow("digit 0") << 48 << 0 << pass;
    QTest::newRow("digit 9") << 57 << 0 << pass;
    // Digit keys pass when unmodified and are cancelled with Shift, Ctrl or Alt, since the key
    // then does not stand for the digit.
    QTest::newRow("Shift+5") << 53 << shift << cancel;
    QTest::newRow("Ctrl+5") << 53 << ctrl << cancel;
    QTest::newRow("Alt+0") << 48 << alt << cancel;
    QTest::newRow("A") << 65 << 0 << pass;
    QTest::newRow("Shift+F") << 70 << shift << pass;
    // Letters are judged differently from digits: C is a hex digit and passes even with Ctrl,
    // whereas V is none and Ctrl+V is cancelled further down. What Ctrl+C types is left for the
    // character filter to discard.
    QTest::newRow("Ctrl+C") << 67 << ctrl << pass;
    QTest::newRow("G") << 71 << 0 << cancel;
    QTest::newRow("W") << 87 << 0 << cancel;
    QTest::newRow("X") << 88 << 0 << pass;
    QTest::newRow("Ctrl+Alt+X") << 88 << (ctrl | alt) << pass;
    QTest::newRow("Y") << 89 << 0 << cancel;
    QTest::newRow("Z") << 90 << 0 << cancel;
    QTest::newRow("Ctrl+V") << 86 << ctrl << cancel;
    // Codes 96 and 101 are cancelled when handed to the filter directly. The KeypadFive stroke
    // carries Qt::Key_5 instead, and typingInTheBox expects its digit to be accepted.
    QTest::newRow("keypad 0") << 96 << 0 << cancel;
    QTest::newRow("keypad 5") << 101 << 0 << cancel;
    QTest::newRow("keypad divide") << 111 << 0 << cancel;
    QTest::newRow("unknown key") << 0 << 0 << cancel;
}

void TestCodeBox::keyFilter()
{
    QFETCH(int, code);
    QFETCH(int, shift);
    QFETCH(int, result);
    QCOMPARE(int(CodeBoxKeyFilter(code, shift)), result);
}

void TestCodeBox::charFilter_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("accepted"); // -1: discarded

    // The filter's mode follows from the text already in the box: "0x" in front means hex, exactly
    // "0" means a digit or the prefix letter may follow, and the remaining texts are treated as
    // decimal.
    const int discarded = -1;
    // Hex mode.
    QTest::newRow("full hex takes no digit") << "0x41" << int('5') << discarded;
    // Backspace comes through the character filter as character 8, so it has to be accepted even
    // when the box is full, or a complete code could not be corrected.
    QTest::newRow("full hex takes Backspace") << "0x41" << 8 << 8;
    QTest::newRow("hex lower-case folds") << "0x4" << int('b') << int('B');
    QTest::newRow("hex capital") << "0x4" << int('B') << int('B');
    QTest::newRow("hex after prefix") << "0x" << int('f') << int('F');
    QTest::newRow("hex zero") << "0x" << int('0') << int('0');
    QTest::newRow("hex g") << "0x4" << int('g') << discarded;
    QTest::newRow("hex G") << "0x" << int('G') << discarded;
    QTest::newRow("hex second x") << "0x4" << int('x') << discarded;
    QTest::newRow("hex Ctrl+V") << "0x4" << 22 << discarded;
    QTest::newRow("hex Enter") << "0x4" << 13 << discarded;
    QTest::newRow("hex blank") << "0x4" << int(' ') << discarded;
    // U+0665 is a digit in Unicode but not an ASCII one. Cutting it to its low byte would give
    // 0x65, the letter 'e', which hex mode would take.
    QTest::newRow("hex Arabic-Indic five") << "0x4" << 0x0665 << discarded;
    QTest::newRow("capital X is no prefix") << "0X" << int('a') << discarded;
    // Zero mode.
    QTest::newRow("zero X folds to x") << "0" << int('X') << int('x');
    QTest::newRow("zero x") << "0" << int('x') << int('x');
    QTest::newRow("zero digit") << "0" << int('7') << int('7');
    QTest::newRow("zero zero") << "0" << int('0') << int('0');
    QTest::newRow("zero A") << "0" << int('A') << discarded;
    QTest::newRow("zero a") << "0" << int('a') << discarded;
    QTest::newRow("zero Backspace") << "0" << 8 << 8;
    // Ctrl+X types 24, not the letter, so it must not be mistaken for the X that completes the
    // prefix.
    QTest::newRow("zero Ctrl+X") << "0" << 24 << discarded;
    // Decimal mode.
    QTest::newRow("empty digit") << "" << int('2') << int('2');
    QTest::newRow("empty zero") << "" << int('0') << int('0');
    QTest::newRow("empty x") << "" << int('x') << discarded;
    QTest::newRow("empty X") << "" << int('X') << discarded;
    QTest::newRow("empty a") << "" << int('a') << discarded;
    QTest::newRow("empty Backspace") << "" << 8 << 8;
    // A decimal digit is accepted if the number stays within a byte once the digit is appended: 25
    // and 5 make 255, while 25 and 6 make 256 and the 6 is discarded.
    QTest::newRow("25 then 5") << "25" << int('5') << int('5');
    QTest::newRow("25 then 6") << "25" << int('6') << discarded;
    QTest::newRow("255 then 0") << "255" << int('0') << discarded;
    QTest::newRow("12 then 9") << "12" << int('9') << int('9');
    QTest::newRow("07 stays decimal") << "07" << int('x') << discarded;
    // The limit is on the value, not on the length: "025" and 5 still make 255, but "0255" and 0
    // make 2550.
    QTest::newRow("leading zeros") << "025" << int('5') << int('5');
    QTest::newRow("leading zeros over") << "0255" << int('0') << discarded;
    // Twenty nines do not fit in 64 bits, so the filter must cope with text whose value overflows
    // an integer. Such text can get in by pasting.
    QTest::newRow("huge pasted number") << "99999999999999999999" << int('1') << discarded;
    QTest::newRow("decimal Escape") << "2" << 27 << discarded;
    QTest::newRow("decimal full-width digit") << "2" << 0xFF15 << discarded;
}

void TestCodeBox::charFilter()
{
    QFETCH(QString, before);
    QFETCH(int, typed);
    QFETCH(int, accepted);
    // An empty optional means discarded and is mapped to -1, which no char16_t can equal. An
    // accepted character may differ from the typed one, as with 'b' becoming 'B', so the value is
    // compared and not just its presence.
    const std::optional<char16_t> result = CodeBoxCharFilter(before, char16_t(typed));
    QCOMPARE(result ? int(*result) : -1, accepted);
}

void TestCodeBox::parseCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("hex") << "0x41" << 0x41;
    QTest::newRow("hex one digit") << "0x4" << 4;
    QTest::newRow("hex lower-case digits") << "0xff" << 255;
    QTest::newRow("hex FF") << "0xFF" << 255;
    QTest::newRow("hex over a byte") << "0x100" << 0;
    // Unlike typing, which stops at two hex digits, parsing sets no limit on length; it is the
    // value that has to fit in a byte.
    QTest::newRow("hex leading zeros") << "0x0041" << 0x41;
    QTest::newRow("prefix alone") << "0x" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("decimal") << "65" << 65;
    QTest::newRow("decimal 255") << "255" << 255;
    QTest::newRow("decimal 256") << "256" << 0;
    // Tells rejection apart from wrapping: cut to a byte, 912 would give 144, whereas 256 and
    // 0x100 would give 0 either way.
    QTest::newRow("decimal 912") << "912" << 0;
    QTest::newRow("decimal leading zeros") << "007" << 7;
    // The lower-case prefix is required. Here decimal reading takes the 0, stops at the X and
    // returns 0.
    QTest::newRow("capital X reads as decimal") << "0X41" << 0;
    // Reading ends at the first character that is no digit of the base and keeps what came before.
    // A blank or a sign in front therefore leaves no digits at all and gives 0.
    QTest::newRow("trailing letters") << "65abc" << 65;
    QTest::newRow("hex trailing letters") << "0x41zz" << 0x41;
    QTest::newRow("hex stops at g") << "0x4g" << 4;
    QTest::newRow("fraction") << "6.5" << 6;
    QTest::newRow("leading blank") << " 65" << 0;
    QTest::newRow("minus sign") << "-5" << 0;
    QTest::newRow("plus sign") << "+65" << 0;
    QTest::newRow("huge decimal") << "99999999999999999999999999" << 0;
    QTest::newRow("huge hex") << "0xFFFFFFFFFFFFFFFFFFFFFFFF" << 0;
    // Sixty zeros must neither overflow nor count against the value, so the final 1 still gives 1.
    QTest::newRow("many zeros then a digit") << QString("0x" + QString(60, u'0') + "1") << 1;
    // These characters spell 65 in Arabic-Indic digits, and the next row does so in full-width
    // ones. A Unicode-aware digit conversion would return 65; the parser accepts ASCII digits and
    // returns 0.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0666\u0665") << 0;
    QTest::newRow("full-width digits") << QStringLiteral("\uFF16\uFF15") << 0;
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << 0;
}

void TestCodeBox::parseCode()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(ParseCode(text)), code);
}

void TestCodeBox::typingInTheBox_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret"); // position, CaretAtEnd or AllSelected
    QTest::addColumn<Strokes>("input");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("committed"); // the code made current, or NoCommit
    QTest::addColumn<QString>("name");

    // A new font has 0x21 current, so rows that do not commit expect "Exclamation Mark" to remain
    // however the box text changes. The name follows the current character, not the text being
    // typed.
    const int end = CaretAtEnd;
    const QString none; // no selection
    QTest::newRow("full hex takes no digit")
        << "0x41" << end << Typed("5") << "0x41" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Backspace") << "0x41" << end << Strokes{ Backspace } << "0x4" << none << NoCommit
                               << "Exclamation Mark";
    // A QLineEdit by itself deletes a whole word on Ctrl+Backspace. The unchanged text shows that
    // this default is blocked, in both bases and with a selection.
    QTest::newRow("Ctrl+Backspace in hex") << "0x41" << end << Strokes{ CtrlBackspace } << "0x41"
                                           << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Ctrl+Backspace in decimal") << "12" << end << Strokes{ CtrlBackspace } << "12"
                                               << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Ctrl+Backspace on a selection")
        << "0x41" << AllSelected << Strokes{ CtrlBackspace } << "0x41"
        << "0x41" << NoCommit << "Exclamation Mark";
    QTest::newRow("hex folds case")
        << "0x4" << end << Typed("b") << "0x4B" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("hex refuses g")
        << "0x4" << end << Typed("g") << "0x4" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("0x4 Enter") << "0x4" << end << Strokes{ Enter } << "0x04" << none << 0x04
                               << "End of Transmission";
    QTest::newRow("0x Enter") << "0x" << end << Strokes{ Enter } << "0x00" << none << 0 << "Null";
    QTest::newRow("typing 255") << "" << end << Typed("255") << "255" << none << NoCommit
                                << "Exclamation Mark";
    QTest::newRow("255 then 0") << "255" << end << Typed("0") << "255" << none << NoCommit
                                << "Exclamation Mark";
    QTest::newRow("25 then 6") << "25" << end << Typed("6") << "25" << none << NoCommit
                               << "Exclamation Mark";
    QTest::newRow("empty refuses x")
        << "" << end << Typed("x") << "" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("zero then X") << "0" << end << Typed("X") << "0x" << none << NoCommit
                                 << "Exclamation Mark";
    QTest::newRow("zero then 7, decimal after")
        << "0" << end << Typed("7x") << "07" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("zero refuses A")
        << "0" << end << Typed("A") << "0" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("65 Enter") << "65" << end << Strokes{ Enter } << "0x41" << none << 0x41
                              << "Latin Capital Letter A";
    // Enter commits whatever the box holds. Empty text parses to 0, so character 0 becomes current
    // and the box is rewritten as "0x00".
    QTest::newRow("empty Enter") << "" << end << Strokes{ Enter } << "0x00" << none << 0 << "Null";
    // The character filter sees the text but not the caret. It judges 9 as if appended, 129, and
    // accepts it, yet the digit goes in at the front and leaves 912. The 912 Enter row shows that
    // this commits as 0.
    QTest::newRow("9 before 12") << "12" << 0 << Typed("9") << "912" << none << NoCommit
                                 << "Exclamation Mark";
    QTest::newRow("912 Enter") << "912" << end << Strokes{ Enter } << "0x00" << none << 0 << "Null";
    // The selection is not considered either: "0x41" is full, so the 7 is refused although it
    // would replace the lot. In the later row with "0x4" there is room, so the 5 is accepted and
    // does replace the selection.
    QTest::newRow("all selected, 7") << "0x41" << AllSelected << Typed("7") << "0x41"
                                     << "0x41" << NoCommit << "Exclamation Mark";
    QTest::newRow("all selected, Delete") << "0x41" << AllSelected << Strokes{ Delete } << ""
                                          << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Shift+5") << "2" << end << Strokes{ ShiftFive } << "2" << none << NoCommit
                             << "Exclamation Mark";
    QTest::newRow("Shift+5 on the digit key") << "2" << end << Strokes{ ShiftFiveOnDigitKey } << "2"
                                              << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Alt+5") << "2" << end << Strokes{ AltFive } << "2" << none << NoCommit
                           << "Exclamation Mark";
    QTest::newRow("Alt+B") << "0x4" << end << Strokes{ AltB } << "0x4" << none << NoCommit
                           << "Exclamation Mark";
    // The 9 typed after the key reveals where the caret is. Home was cancelled, so the digit lands
    // at the end and gives "129"; a caret moved to the front would give "912".
    QTest::newRow("Home") << "12" << end << (Strokes{ Home } + Typed("9")) << "129" << none
                          << NoCommit << "Exclamation Mark";
    QTest::newRow("End") << "12" << 0 << (Strokes{ End } + Typed("9")) << "912" << none << NoCommit
                         << "Exclamation Mark";
    QTest::newRow("Up") << "12" << 1 << (Strokes{ Up } + Typed("9")) << "192" << none << NoCommit
                        << "Exclamation Mark";
    QTest::newRow("Down") << "12" << 1 << (Strokes{ Down } + Typed("9")) << "192" << none
                          << NoCommit << "Exclamation Mark";
    QTest::newRow("keypad 5") << "2" << end << Strokes{ KeypadFive } << "25" << none << NoCommit
                              << "Exclamation Mark";
    QTest::newRow("Ctrl+V") << "2" << end << Strokes{ CtrlV } << "2" << none << NoCommit
                            << "Exclamation Mark";

    // The key phase and the character phase meet.
    QTest::newRow("Left moves the caret") << "12" << end << (Strokes{ Left } + Typed("9")) << "192"
                                          << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Shift+Left selects") << "12" << end << Strokes{ ShiftLeft } << "12"
                                        << "2" << NoCommit << "Exclamation Mark";
    QTest::newRow("Delete at the caret")
        << "12" << 0 << Strokes{ Delete } << "2" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Backspace replaces the selection")
        << "0x41" << AllSelected << Strokes{ Backspace } << "" << none << NoCommit
        << "Exclamation Mark";
    QTest::newRow("selection replaced by a digit")
        << "0x4" << AllSelected << Typed("5") << "5" << none << NoCommit << "Exclamation Mark";
    QTest::newRow("Ctrl+X cuts nothing") << "0x41" << AllSelected << Strokes{ CtrlX } << "0x41"
                                         << "0x41" << NoCommit << "Exclamation Mark";
    QTest::newRow("keypad Enter") << "0x4" << end << Strokes{ KeypadEnter } << "0x04" << none
                                  << 0x04 << "End of Transmission";
    // Runs through the filter's modes in one go: the emptied box takes 0, "0" takes x, "0x" takes
    // a as A, and "0xA" takes the last 0.
    QTest::newRow("new code from scratch")
        << "0x41" << end << (Strokes{ Backspace, Backspace, Backspace, Backspace } + Typed("0xa0"))
        << "0xA0" << none << NoCommit << "Exclamation Mark";
    // Decimal entry is shown in hex once committed: 200 is 12 * 16 + 8, hence "0xC8".
    QTest::newRow("decimal code entered")
        << "0x41" << AllSelected << (Strokes{ Delete } + Typed("200") + Strokes{ Enter }) << "0xC8"
        << none << 200 << "Latin Capital Letter E with Grave";
}

void TestCodeBox::typingInTheBox()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(Strokes, input);
    QFETCH(QString, after);
    QFETCH(QString, selected);
    QFETCH(int, committed);
    QFETCH(QString, name);

    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2);
    // A drawn glyph, so that a Clear that ran on the box's Delete would show.
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21][0] = 0x81; });
    // A copy of the 32 bytes of a 16 x 16 glyph, taken before the input, so the comparison at the
    // end is not made against the live data.
    const QByteArray glyph(reinterpret_cast<const char *>(f.Store().FontData[0x21].data()), 32);
    // Something to paste, so that a paste that slipped through would show.
    QGuiApplication::clipboard()->setText(QStringLiteral("5"));
    w.txtCharEdit->setFocus();
    QVERIFY(w.txtCharEdit->hasFocus());
    // setText does not pass through the filters, and it leaves the caret at the end, which is why
    // CaretAtEnd needs no branch below.
    w.txtCharEdit->setText(before);
    if (caret == AllSelected)
        w.txtCharEdit->selectAll();
    else if (caret != CaretAtEnd)
        w.txtCharEdit->setCursorPosition(caret);

    // The focus is looked up again for each stroke, as a keyboard would do, because a commit moves
    // it from the box to the grid.
    for (const Stroke &s : input)
        Click(QApplication::focusWidget(), s);

    QCOMPARE(w.txtCharEdit->text(), after);
    QCOMPARE(w.txtCharEdit->selectedText(), selected);
    QCOMPARE(w.lblCharName->text(), name);
    if (committed == NoCommit) {
        QCOMPARE(w.CurrentChar, char32_t(0x21));
        QVERIFY(w.txtCharEdit->hasFocus());
    } else {
        QCOMPARE(int(w.CurrentChar), committed);
        // Making a character current marks it as defined even if it is blank. The check for Dirty
        // below shows that this does not count as a change to the font.
        QVERIFY(f.Store().CharDefined[committed]);
        QVERIFY(w.picEdit->hasFocus());
    }
    QVERIFY(!w.Dirty());
    QCOMPARE(
        QByteArray(reinterpret_cast<const char *>(f.Store().FontData[0x21].data()), 32), glyph);
}

void TestCodeBox::pastedTextStillCommits_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");

    QTest::newRow("trailing junk") << "0x41zz" << 0x41 << "0x41";
    QTest::newRow("signed") << "-65" << 0 << "0x00";
    QTest::newRow("huge") << "123456789012345678901234567890" << 0 << "0x00";
    QTest::newRow("not ASCII") << QStringLiteral("\u00E9\u0665\U0001F600") << 0 << "0x00";
}

void TestCodeBox::pastedTextStillCommits()
{
    QFETCH(QString, pasted);
    QFETCH(int, code);
    QFETCH(QString, shown);

    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.txtCharEdit->setFocus();
    w.txtCharEdit->selectAll();
    // The clipboard has to be filled before the menu is created, since the menu decides at that
    // moment whether Paste is enabled. The selection made above lets the pasted text replace the
    // old text completely.
    QGuiApplication::clipboard()->setText(pasted);
    // The box's own context menu pastes without asking either filter.
    const std::unique_ptr<QMenu> menu(w.txtCharEdit->createStandardContextMenu());
    // The action's text may continue with its shortcut, so it is matched by its beginning. The
    // pointer belongs to the menu and is valid while the menu lives.
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QStringLiteral("&Paste")))
            paste = a;
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(w.txtCharEdit->text(), pasted);

    // Enter parses the unfiltered text as ParseCode does, so "0x41zz" commits 0x41 and the box is
    // rewritten in its normal form.
    Click(w.txtCharEdit, Enter);
    QCOMPARE(int(w.CurrentChar), code);
    QCOMPARE(w.txtCharEdit->text(), shown);
    QVERIFY(w.picEdit->hasFocus());
}

void TestCodeBox::shortcutsRunFirstAndTheKeyStillReachesTheBox()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(0);
    // Moves away from 0x21 and starts with a narrow font, so that the checks after Ctrl+N can tell
    // a new font from the old one.
    w.EditChar(0x41);
    w.txtCharEdit->setFocus();

    // Ctrl+N makes a new 16 x 16 font; its control character then dies in the box.
    Click(w.txtCharEdit, CtrlN);
    QCOMPARE(int(f.Store().FontWidth), 16);
    QCOMPARE(w.CurrentChar, char32_t(0x21));
    QCOMPARE(w.txtCharEdit->text(), QStringLiteral("0x21"));
    QVERIFY(w.txtCharEdit->hasFocus());

    // Delete runs Clear and then empties the selected box text.
    QSignalSpy clear(w.mnuEClear, &QAction::triggered);
    // The spies are attached after Ctrl+N and count triggers of the menu actions. They show that a
    // shortcut ran, not that it changed a glyph; typingInTheBox checks that Delete in the box
    // leaves the glyph alone.
    QSignalSpy help(w.mnuHContents, &QAction::triggered);
    QSignalSpy copy(w.mnuECopy, &QAction::triggered);
    w.txtCharEdit->selectAll();
    Click(w.txtCharEdit, Delete);
    QCOMPARE(clear.size(), 1);
    QCOMPARE(w.txtCharEdit->text(), QString());

    Click(w.txtCharEdit, F1);
    QCOMPARE(help.size(), 1);

    // Ctrl+C reaches Copy, and its control character copies nothing from the box.
    w.txtCharEdit->setText(QStringLiteral("0x21"));
    // Without a selection the box would have nothing to copy and the clipboard check would prove
    // nothing. The text is set again because Delete emptied it.
    w.txtCharEdit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    Click(w.txtCharEdit, CtrlC);
    QCOMPARE(copy.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QVERIFY(w.txtCharEdit->hasFocus());
}

void TestCodeBox::editCharShowsCodeAndName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");

    QTest::newRow("0x00") << 0x00 << "0x00"
                          << "Null";
    // Shows both the padding to two digits and the capital hex letters.
    QTest::newRow("0x0A, capital A") << 0x0A << "0x0A"
                                     << "Line Feed";
    QTest::newRow("0x41") << 0x41 << "0x41"
                          << "Latin Capital Letter A";
    QTest::newRow("0x81, unassigned") << 0x81 << "0x81"
                                      << "{undefined}";
    QTest::newRow("0xFF") << 0xFF << "0xFF"
                          << "Latin Small Letter Y with Diaeresis";
}

void TestCodeBox::editCharShowsCodeAndName()
{
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, name);

    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    w.EditChar(char32_t(code));
    QCOMPARE(w.txtCharEdit->text(), shown);
    QCOMPARE(w.lblCharName->text(), name);
    // Making a character current does not move the focus.
    QVERIFY(w.picEdit->hasFocus());
}

// Supplies main with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCodeBox)
#include "tst_codebox.moc"
