/*
 * Maps a key press to a command by searching a small fixed table for an equal key code and
 * modifier state.
 */
#include "shortcuts.h"

#include "keys.h"

#include <array>

namespace vesk {

namespace {

struct Shortcut
{
    int keyCode;
    int shift;
    Command command;
};

// Letters are upper case, as virtual-key codes are. Keep the count equal to the rows: a spare row
// would be all zeros and match key code 0 as Command::Clear.
constexpr std::array<Shortcut, 11> Table{ {
        { Vk::Delete, 0, Command::Clear },
        { Vk::F1, 0, Command::HelpContents },
        { 'F', ShiftState::Ctrl, Command::New4x8 },
        { 'E', ShiftState::Ctrl, Command::New8x8 },
        { 'N', ShiftState::Ctrl, Command::New16x16 },
        { 'O', ShiftState::Ctrl, Command::Open },
        { 'S', ShiftState::Ctrl, Command::Save },
        { 'Q', ShiftState::Ctrl, Command::Quit },
        { 'X', ShiftState::Ctrl, Command::Cut },
        { 'C', ShiftState::Ctrl, Command::Copy },
        { 'V', ShiftState::Ctrl, Command::Paste },
} };

} // namespace

std::optional<Command> ShortcutCommand(int keyCode, int shift)
{
    for (const Shortcut &s : Table) {
        if (s.keyCode == keyCode && s.shift == shift)
            return s.command;
    }
    return std::nullopt;
}

} // namespace vesk
