#pragma once

#include <optional>

namespace vesk {

enum class Command { Clear, HelpContents, New4x8, New8x8, New16x16, Open, Save, Quit, Cut, Copy, Paste };

// The window-level shortcut for a virtual-key code and modifier state (1 Shift, 2 Ctrl, 4 Alt).
// Modifiers must match exactly: Shift+Delete or Ctrl+Shift+S run nothing.
std::optional<Command> ShortcutCommand(int keyCode, int shift);

} // namespace vesk
