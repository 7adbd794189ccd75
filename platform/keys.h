#pragma once

class QKeyEvent;
class QMouseEvent;

namespace vesk {

// Windows virtual-key codes, the key identities the editor's key handling is written in.
namespace Vk {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18; // Alt
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33;
inline constexpr int Next = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Digit0 = 48;
inline constexpr int KeyA = 65;
inline constexpr int Numpad0 = 96;
inline constexpr int F1 = 112;
// The = and + key, and the - and _ key.
inline constexpr int OemPlus = 187;
inline constexpr int OemMinus = 189;
inline constexpr int OpenBracket = 219;
inline constexpr int CloseBracket = 221;
} // namespace Vk

// Modifier state as a sum: 1 Shift, 2 Ctrl, 4 Alt.
namespace ShiftState {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
} // namespace ShiftState

struct KeyStroke
{
    int code = 0; // 0 when the key has no virtual-key code we know of
    int shift = 0;
};

// The virtual-key code and modifier state of a Qt key event. Shifted digits and letters are
// reported by the key they are on (US layout), as the desktop platform reports them.
KeyStroke KeyStrokeOf(const QKeyEvent &event);

int ShiftStateOf(const QMouseEvent &event);

} // namespace vesk
