#include "commandtable.h"

#include "keys.h"

#include <array>

namespace vesk {

namespace {

using enum Command;
using enum MenuId;
using enum EnabledRule;
constexpr int Ctrl = ShiftState::Ctrl;
constexpr int CtrlShift = ShiftState::Ctrl | ShiftState::Shift;
constexpr int Alt = ShiftState::Alt;

constexpr std::array<CommandRow, CommandCount> Table{ {
    { New4x8, "mnuFNNew0", FileNew, "&4 x 8 Font Size\tCtrl+F", Always, { 'F', Ctrl }, {} },
    { New8x8, "mnuFNNew1", FileNew, "&8 x 8 Font Size\tCtrl+E", Always, { 'E', Ctrl }, {} },
    { New16x16, "mnuFNNew2", FileNew, "&16 x 16 Font Size\tCtrl+N", Always, { 'N', Ctrl }, {} },
    { NewOtherSize, "mnuFNNewOther", FileNew, "&Other Size...\tCtrl+Shift+N", Always,
        { 'N', CtrlShift }, {} },
    { Open, "mnuFOpen", File, "&Open\tCtrl+O", Always, { 'O', Ctrl }, {} },
    { Save, "mnuFSave", File, "&Save\tCtrl+S", HasFont, { 'S', Ctrl }, {}, true },
    { SaveAs, "mnuFSaveAs", File, "Save &As ...", HasFont, {}, {} },
    { Export, "mnuFExport", File, "&Export C Source...", HasFont, {}, {} },
    { Quit, "mnuFQuit", File, "Quit\tCtrl+Q", Always, { 'Q', Ctrl }, {}, true },
    { Undo, "mnuEUndo", Edit, "&Undo\tCtrl+Z", CanUndo, { 'Z', Ctrl }, {} },
    { Redo, "mnuERedo", Edit, "&Redo\tCtrl+Y", CanRedo, { 'Y', Ctrl }, { 'Z', CtrlShift } },
    { Cut, "mnuECut", Edit, "Cu&t\tCtrl+X", HasFont, { 'X', Ctrl }, {}, true },
    { Copy, "mnuECopy", Edit, "&Copy\tCtrl+C", HasFont, { 'C', Ctrl }, {} },
    { Paste, "mnuEPaste", Edit, "&Paste\tCtrl+V", CanPaste, { 'V', Ctrl }, {} },
    { Clear, "mnuEClear", Edit, "C&lear\tDel", HasFont, { Vk::Delete, 0 }, {}, true },
    { GlyphWidth, "mnuGWidth", Glyph, "&Width...", HasFont, {}, {} },
    { Narrower, "mnuGNarrower", Glyph, "&Narrower\tCtrl+[", HasFont, { Vk::OpenBracket, Ctrl },
        {} },
    { Wider, "mnuGWider", Glyph, "W&ider\tCtrl+]", HasFont, { Vk::CloseBracket, Ctrl }, {} },
    { PreviousPage, "mnuGPreviousPage", Glyph, "&Previous Page\tCtrl+PgUp", SeveralPages,
        { Vk::Prior, Ctrl }, {}, true },
    { NextPage, "mnuGNextPage", Glyph, "Next Pa&ge\tCtrl+PgDown", SeveralPages, { Vk::Next, Ctrl },
        {} },
    { Invert, "mnuGInvert", Glyph, "In&vert\tCtrl+I", HasFont, { 'I', Ctrl }, {}, true },
    { FlipHorizontally, "mnuGFlipH", Glyph, "Flip &Horizontally\tCtrl+Shift+H", HasFont,
        { 'H', CtrlShift }, {} },
    { FlipVertically, "mnuGFlipV", Glyph, "Flip V&ertically\tCtrl+Shift+V", HasFont,
        { 'V', CtrlShift }, {} },
    { RotateClockwise, "mnuGRotateCW", Glyph, "&Rotate Clockwise\tCtrl+R", SquareGlyph,
        { 'R', Ctrl }, {} },
    { RotateAnticlockwise, "mnuGRotateACW", Glyph, "Rotate &Anticlockwise\tCtrl+Shift+R",
        SquareGlyph, { 'R', CtrlShift }, {} },
    { ShiftUp, "mnuGShiftUp", Glyph, "Shift &Up\tAlt+Up", HasFont, { Vk::Up, Alt }, {}, true },
    { ShiftDown, "mnuGShiftDown", Glyph, "Shift &Down\tAlt+Down", HasFont, { Vk::Down, Alt }, {} },
    { ShiftLeft, "mnuGShiftLeft", Glyph, "Shift &Left\tAlt+Left", HasFont, { Vk::Left, Alt }, {} },
    { ShiftRight, "mnuGShiftRight", Glyph, "Shift Righ&t\tAlt+Right", HasFont, { Vk::Right, Alt },
        {} },
    { SampleText, "mnuVSample", View, "&Sample Text\tCtrl+T", HasFont, { 'T', Ctrl }, {} },
    { CheckFont, "mnuVCheck", View, "&Check Font", HasFont, {}, {} },
    { HelpContents, "mnuHContents", Help, "&Contents\tF1", Always, { Vk::F1, 0 }, {} },
    { HelpAbout, "mnuHAbout", Help, "&About...", Always, {}, {} },
} };

constexpr bool Matches(KeyBinding key, int keyCode, int shift)
{
    return key.keyCode != 0 && key.keyCode == keyCode && key.shift == shift;
}

} // namespace

static_assert(
    [] {
        for (int i = 0; i < CommandCount; ++i) {
            if (static_cast<int>(Table[static_cast<std::size_t>(i)].command) != i)
                return false;
        }
        return true;
    }(),
    "rows in the order of Command");

std::span<const CommandRow> Commands() { return Table; }

std::optional<Command> ShortcutCommand(int keyCode, int shift)
{
    for (const CommandRow &row : Table) {
        if (Matches(row.key, keyCode, shift) || Matches(row.otherKey, keyCode, shift))
            return row.command;
    }
    return std::nullopt;
}

} // namespace vesk
