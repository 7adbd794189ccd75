/*
 * Turns Qt key events into the virtual-key codes and modifier sums declared in keys.h. KeyStrokeOf
 * asks the keypad table first, then tries the ranges of letters, digits and function keys, and
 * last a switch over single keys. A key that none of these knows ends with code 0 but still
 * carries its modifier state.
 */
#include "keys.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vesk {

namespace {

// Each flag is its own bit, so Shift with Alt gives 1 | 4 = 5. Other modifiers, such as Meta, add
// nothing.
int ShiftStateOf(Qt::KeyboardModifiers m)
{
    return (m.testFlag(Qt::ShiftModifier) ? ShiftState::Shift : 0)
        | (m.testFlag(Qt::ControlModifier) ? ShiftState::Ctrl : 0)
        | (m.testFlag(Qt::AltModifier) ? ShiftState::Alt : 0);
}

// The digit key under a shifted symbol on a US keyboard.
int DigitUnderSymbol(int key)
{
    switch (key) {
    case Qt::Key_ParenRight:
        return 0;
    case Qt::Key_Exclam:
        return 1;
    case Qt::Key_At:
        return 2;
    case Qt::Key_NumberSign:
        return 3;
    case Qt::Key_Dollar:
        return 4;
    case Qt::Key_Percent:
        return 5;
    case Qt::Key_AsciiCircum:
        return 6;
    case Qt::Key_Ampersand:
        return 7;
    case Qt::Key_Asterisk:
        return 8;
    case Qt::Key_ParenLeft:
        return 9;
    default:
        // Not 0, which is a real digit here.
        return -1;
    }
}

// Returns 0 for a key it does not list, which tells KeyStrokeOf to go on to the ordinary mapping.
// Digits count up from Numpad0: keypad 5 gives 96 + 5 = 101.
int KeypadCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return Vk::Numpad0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    case Qt::Key_Enter:
        return Vk::Return;
    default:
        return 0;
    }
}

} // namespace

KeyStroke KeyStrokeOf(const QKeyEvent &event)
{
    KeyStroke k;
    k.shift = ShiftStateOf(event.modifiers());
    const int key = event.key();

    // This has to come before the ordinary mapping: Key_Asterisk is 106 on the keypad, but further
    // down it would be taken for the 8 key and give 56. Keys that carry the keypad modifier
    // without being in the table, such as arrows, fall through.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        const int code = KeypadCode(key);
        if (code != 0) {
            k.code = code;
            return k;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        k.code = Vk::KeyA + (key - Qt::Key_A);
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        k.code = Vk::Digit0 + (key - Qt::Key_0);
    } else if (const int digit = DigitUnderSymbol(key); digit >= 0) {
        // Key_Percent gives digit 5 and so 48 + 5 = 53, the same code as an unshifted 5; only
        // k.shift tells them apart.
        k.code = Vk::Digit0 + digit;
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        k.code = Vk::F1 + (key - Qt::Key_F1);
    } else {
        switch (key) {
        case Qt::Key_Backspace:
            k.code = Vk::Back;
            break;
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, so both must map to Tab.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            k.code = Vk::Tab;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            k.code = Vk::Return;
            break;
        case Qt::Key_Escape:
            k.code = Vk::Escape;
            break;
        case Qt::Key_Space:
            k.code = Vk::Space;
            break;
        case Qt::Key_PageUp:
            k.code = Vk::Prior;
            break;
        case Qt::Key_PageDown:
            k.code = Vk::Next;
            break;
        case Qt::Key_End:
            k.code = Vk::End;
            break;
        case Qt::Key_Home:
            k.code = Vk::Home;
            break;
        case Qt::Key_Left:
            k.code = Vk::Left;
            break;
        case Qt::Key_Up:
            k.code = Vk::Up;
            break;
        case Qt::Key_Right:
            k.code = Vk::Right;
            break;
        case Qt::Key_Down:
            k.code = Vk::Down;
            break;
        case Qt::Key_Insert:
            k.code = Vk::Insert;
            break;
        case Qt::Key_Delete:
            k.code = Vk::Delete;
            break;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            k.code = Vk::OemPlus;
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            k.code = Vk::OemMinus;
            break;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            k.code = Vk::OpenBracket;
            break;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            k.code = Vk::CloseBracket;
            break;
        case Qt::Key_Shift:
            k.code = Vk::Shift;
            break;
        case Qt::Key_Control:
            k.code = Vk::Control;
            break;
        case Qt::Key_Alt:
            k.code = Vk::Menu;
            break;
        default:
            k.code = 0;
            break;
        }
    }
    return k;
}

// modifiers() returns Qt::KeyboardModifiers, so this calls the file-local overload, not itself.
int ShiftStateOf(const QMouseEvent &event) { return ShiftStateOf(event.modifiers()); }

} // namespace vesk
