/*
 * Checks, row by row, how KeyStrokeOf turns a Qt key event into a key code and a shift mask. The
 * events are built by hand and passed straight in, so no window or focus is involved. In the mask
 * Shift counts 1, Ctrl 2 and Alt 4, added together.
 */
#include "keys.h"

#include <QKeyEvent>
#include <QtTest>

using namespace vesk;

class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void virtualKeys_data();
    void virtualKeys();
};

void TestKeys::virtualKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");

    const int none = Qt::NoModifier;
    // Qt::Key_A stands for the key in either case, so the code is that of the capital, 65, even
    // without Shift.
    QTest::newRow("letter a") << int(Qt::Key_A) << none << 65 << 0;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << 70 << 2;
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << 83 << 3;
    // Ctrl and Alt add up: 2 + 4 = 6.
    QTest::newRow("Ctrl+Alt+N") << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::AltModifier)
                                << 78 << 6;
    QTest::newRow("digit 7") << int(Qt::Key_7) << none << 55 << 0;
    // Qt names the shifted symbol, not the digit. The code must still be that of the digit key,
    // '5' = 53, with Shift kept in the mask.
    QTest::newRow("Shift+5 arrives as percent")
        << int(Qt::Key_Percent) << int(Qt::ShiftModifier) << 53 << 1;
    QTest::newRow("Shift+0 arrives as paren")
        << int(Qt::Key_ParenRight) << int(Qt::ShiftModifier) << 48 << 1;
    // The keypad flag changes the code, 101 instead of 53, but adds nothing to the mask.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 101 << 0;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13 << 0;
    QTest::newRow("return") << int(Qt::Key_Return) << none << 13 << 0;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 8 << 0;
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << 46 << 0;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << 46 << 1;
    QTest::newRow("left") << int(Qt::Key_Left) << none << 37 << 0;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 38 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << none << 39 << 0;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 40 << 0;
    QTest::newRow("home") << int(Qt::Key_Home) << none << 36 << 0;
    QTest::newRow("end") << int(Qt::Key_End) << none << 35 << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 112 << 0;
    QTest::newRow("Alt+F1") << int(Qt::Key_F1) << int(Qt::AltModifier) << 112 << 4;
    // A key without a mapping gives code 0.
    QTest::newRow("unknown key") << int(Qt::Key_MediaPlay) << none << 0 << 0;
}

void TestKeys::virtualKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(int, shift);
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers));
    const KeyStroke k = KeyStrokeOf(event);
    QCOMPARE(k.code, code);
    QCOMPARE(k.shift, shift);
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
