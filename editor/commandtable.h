#pragma once

#include <optional>
#include <span>

namespace vesk {

class frmMain;

enum class Command {
    New4x8,
    New8x8,
    New16x16,
    NewOtherSize,
    Open,
    Save,
    SaveAs,
    Export,
    Quit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Clear,
    GlyphWidth,
    RenameGlyph,
    Narrower,
    Wider,
    PreviousPage,
    NextPage,
    Invert,
    FlipHorizontally,
    FlipVertically,
    RotateClockwise,
    RotateAnticlockwise,
    ShiftUp,
    ShiftDown,
    ShiftLeft,
    ShiftRight,
    ToolPencil,
    ToolLine,
    ToolRectangle,
    ToolFilledRectangle,
    ToolFill,
    ToolSelect,
    FontProperties,
    SampleText,
    CheckFont,
    ZoomIn,
    ZoomOut,
    ZoomNormal,
    Reference,
    GoToCharacter,
    UnicodeBlocks,
    HelpContents,
    HelpAbout,
};
inline constexpr int CommandCount = static_cast<int>(Command::HelpAbout) + 1;

// Which menus an item sits in; New's items go in File > New.
enum class MenuId { FileNew, File, Edit, Glyph, Tools, Font, View, Help };
inline constexpr int MenuCount = static_cast<int>(MenuId::Help) + 1;

struct KeyBinding
{
    int keyCode = 0; // a virtual-key code; 0 for none
    int shift = 0; // 1 Shift, 2 Ctrl, 4 Alt, exactly
};

// One menu item, what it does, when it is enabled and its keys. The caption's text after the tab
// only shows the first key; the window's own key handling runs the command.
struct CommandRow
{
    Command command;
    const char *objectName;
    MenuId menu;
    const char *caption;
    void (*run)(frmMain &window);
    // From the editor's state; nullptr: always.
    bool (*enabled)(const frmMain &window);
    KeyBinding key;
    KeyBinding otherKey;
    bool separatorBefore = false;
};

// Every command in menu order.
std::span<const CommandRow> Commands();

// The command a key runs: modifiers must match exactly, so Shift+Delete or Ctrl+Shift+S run
// nothing.
std::optional<Command> ShortcutCommand(int keyCode, int shift);

} // namespace vesk
