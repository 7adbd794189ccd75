/*
 * Holds the editor's commands as one constant table, from which menus and key handling can both
 * work, and finds the command for a key press. A row joins a command's menu place and caption to
 * the functions that run it and tell whether it is enabled; both take the window as an argument,
 * so the table itself holds no state. Rows must stand in the order of the Command enum, which is
 * checked at compile time. A key lookup walks the rows from the top and returns the command
 * without running it.
 */
#include "commandtable.h"

#include "aboutbox.h"
#include "document.h"
#include "keys.h"
#include "mainwindow.h"

#include <array>

namespace vesk {

namespace {

// The test for 0 keeps empty bindings from matching. Without it a lookup of key 0 with no
// modifiers would find the empty second key of the first row and return New4x8. Modifiers are
// compared whole, so Ctrl+Shift (3) does not match a binding for Ctrl (2).
constexpr bool Matches(KeyBinding key, int keyCode, int shift)
{
    return key.keyCode != 0 && key.keyCode == keyCode && key.shift == shift;
}

} // namespace

// Inside a member, so that the rows' actions reach what the window keeps to itself.
std::span<const CommandRow> frmMain::CommandRows()
{
    using enum Command;
    using enum MenuId;
    // In this function the bare names of Command and MenuId are enumerators and hide members of
    // the same name. That is why the lambdas write w.Font() and w.Undo(): a bare Font here is the
    // menu.
    constexpr int Ctrl = ShiftState::Ctrl;
    constexpr int CtrlShift = ShiftState::Ctrl | ShiftState::Shift;
    constexpr int Alt = ShiftState::Alt;

    // The conditions capture nothing, so they convert to the plain function pointers a row holds
    // and can be part of a constant table. A capture would break both.
    constexpr auto hasFont = [](const frmMain &w) { return w.m_document.HasFont(); };
    // This asks only whether there is something to paste from. Paste looks at what the system
    // clipboard holds, so an enabled item can still end in a status message.
    constexpr auto canPaste
        = [](const frmMain &w) { return w.m_clip.Filled() || w.m_systemClipNewer; };
    constexpr auto canUndo = [](const frmMain &w) { return w.m_document.CanUndo(); };
    constexpr auto canRedo = [](const frmMain &w) { return w.m_document.CanRedo(); };
    // True from a last code of 0x100 on; 0xFF is false, and so is a font without a last code,
    // which counts as 0.
    constexpr auto severalPages
        = [](const frmMain &w) { return w.Font().LastCode().value_or(0) > 0xFF; };
    // The current glyph, or one glyph of the range, is as wide (its advance) as it is high; or
    // the grid's selection is square.
    constexpr auto squareGlyph = [](const frmMain &w) { return w.SelectionHasSquareGlyph(); };
    // The argument is the direction of the step and has to agree with the one the row passes to
    // Zoom: 1 for in, -1 for out.
    constexpr auto canZoomIn = [](const frmMain &w) { return w.HasZoomStep(1); };
    constexpr auto canZoomOut = [](const frmMain &w) { return w.HasZoomStep(-1); };

    // Letters and digits serve as their own virtual-key codes, in capitals; other keys need a Vk
    // name. The key shown after the tab in a caption is plain text, so a changed binding needs its
    // caption changed too. A row that leaves out the last field gets no separator before it.
    static constexpr std::array<CommandRow, CommandCount> Table{ {
        { New4x8, "mnuFNNew0", FileNew, "&4 x 8 Font Size\tCtrl+F",
            [](frmMain &w) { w.NewFont(0); }, nullptr, { 'F', Ctrl }, {} },
        { New8x8, "mnuFNNew1", FileNew, "&8 x 8 Font Size\tCtrl+E",
            [](frmMain &w) { w.NewFont(1); }, nullptr, { 'E', Ctrl }, {} },
        { New16x16, "mnuFNNew2", FileNew, "&16 x 16 Font Size\tCtrl+N",
            [](frmMain &w) { w.NewFont(2); }, nullptr, { 'N', Ctrl }, {} },
        { NewOtherSize, "mnuFNNewOther", FileNew, "&Other Size...\tCtrl+Shift+N",
            [](frmMain &w) { w.AskNewFontSize(); }, nullptr, { 'N', CtrlShift }, {} },
        { Open, "mnuFOpen", File, "&Open\tCtrl+O", [](frmMain &w) { w.OpenFont(); }, nullptr,
            { 'O', Ctrl }, {} },
        { Save, "mnuFSave", File, "&Save\tCtrl+S", [](frmMain &w) { w.SaveCommand(false); },
            hasFont, { 'S', Ctrl }, {}, true },
        { SaveAs, "mnuFSaveAs", File, "Save &As ...", [](frmMain &w) { w.SaveCommand(true); },
            hasFont, {}, {} },
        { Export, "mnuFExport", File, "&Export C Source...", [](frmMain &w) { w.ExportFont(); },
            hasFont, {}, {} },
        { Quit, "mnuFQuit", File, "Quit\tCtrl+Q", [](frmMain &w) { w.Quit(); }, nullptr,
            { 'Q', Ctrl }, {}, true },
        { Undo, "mnuEUndo", Edit, "&Undo\tCtrl+Z", [](frmMain &w) { w.Undo(); }, canUndo,
            { 'Z', Ctrl }, {} },
        { Redo, "mnuERedo", Edit, "&Redo\tCtrl+Y", [](frmMain &w) { w.Redo(); }, canRedo,
            { 'Y', Ctrl }, { 'Z', CtrlShift } },
        { Cut, "mnuECut", Edit, "Cu&t\tCtrl+X", [](frmMain &w) { w.Cut(); }, hasFont, { 'X', Ctrl },
            {}, true },
        { Copy, "mnuECopy", Edit, "&Copy\tCtrl+C", [](frmMain &w) { w.Copy(); }, hasFont,
            { 'C', Ctrl }, {} },
        { Paste, "mnuEPaste", Edit, "&Paste\tCtrl+V", [](frmMain &w) { w.Paste(); }, canPaste,
            { 'V', Ctrl }, {} },
        { Clear, "mnuEClear", Edit, "C&lear\tDel", [](frmMain &w) { w.Clear(); }, hasFont,
            { Vk::Delete, 0 }, {}, true },
        { GlyphWidth, "mnuGWidth", Glyph, "&Width...", [](frmMain &w) { w.AskAdvance(); }, hasFont,
            {}, {} },
        { RenameGlyph, "mnuGRename", Glyph, "Rena&me...", [](frmMain &w) { w.AskGlyphName(); },
            hasFont, {}, {} },
        { Narrower, "mnuGNarrower", Glyph, "&Narrower\tCtrl+[",
            [](frmMain &w) { w.ChangeAdvance(-1); }, hasFont, { Vk::OpenBracket, Ctrl }, {} },
        { Wider, "mnuGWider", Glyph, "W&ider\tCtrl+]", [](frmMain &w) { w.ChangeAdvance(1); },
            hasFont, { Vk::CloseBracket, Ctrl }, {} },
        { PreviousPage, "mnuGPreviousPage", Glyph, "&Previous Page\tCtrl+PgUp",
            [](frmMain &w) { w.GoToPage(-1); }, severalPages, { Vk::Prior, Ctrl }, {}, true },
        { NextPage, "mnuGNextPage", Glyph, "Next Pa&ge\tCtrl+PgDown",
            [](frmMain &w) { w.GoToPage(1); }, severalPages, { Vk::Next, Ctrl }, {} },
        { Invert, "mnuGInvert", Glyph, "In&vert\tCtrl+I",
            [](frmMain &w) { w.TransformSelection(GlyphTransform::Invert, Invert); }, hasFont,
            { 'I', Ctrl }, {}, true },
        { FlipHorizontally, "mnuGFlipH", Glyph, "Flip &Horizontally\tCtrl+Shift+H",
            [](frmMain &w) {
                // The first argument is the qualified GlyphTransform and the second the Command of
                // this row. They share a name but are different enums, and the two must be kept in
                // step when a row is copied.
                w.TransformSelection(GlyphTransform::FlipHorizontally, FlipHorizontally);
            },
            hasFont, { 'H', CtrlShift }, {} },
        { FlipVertically, "mnuGFlipV", Glyph, "Flip V&ertically\tCtrl+Shift+V",
            [](frmMain &w) {
                // A flip keeps the width and height, so having a font is condition enough, unlike
                // for the rotations below.
                w.TransformSelection(GlyphTransform::FlipVertically, FlipVertically);
            },
            hasFont, { 'V', CtrlShift }, {} },
        { RotateClockwise, "mnuGRotateCW", Glyph, "&Rotate Clockwise\tCtrl+R",
            [](frmMain &w) {
                // A quarter turn swaps width and height: a 12 x 8 glyph would come out 8 x 12. So
                // the row is enabled by squareGlyph and not by hasFont alone.
                w.TransformSelection(GlyphTransform::RotateClockwise, RotateClockwise);
            },
            squareGlyph, { 'R', Ctrl }, {} },
        { RotateAnticlockwise, "mnuGRotateACW", Glyph, "Rotate &Anticlockwise\tCtrl+Shift+R",
            [](frmMain &w) {
                // This shortcut differs from the clockwise one by Shift alone, which works because
                // Matches compares the modifiers exactly.
                w.TransformSelection(GlyphTransform::RotateAnticlockwise, RotateAnticlockwise);
            },
            squareGlyph, { 'R', CtrlShift }, {} },
        { ShiftUp, "mnuGShiftUp", Glyph, "Shift &Up\tAlt+Up",
            [](frmMain &w) { w.TransformSelection(GlyphTransform::ShiftUp, ShiftUp); }, hasFont,
            { Vk::Up, Alt }, {}, true },
        { ShiftDown, "mnuGShiftDown", Glyph, "Shift &Down\tAlt+Down",
            [](frmMain &w) { w.TransformSelection(GlyphTransform::ShiftDown, ShiftDown); }, hasFont,
            { Vk::Down, Alt }, {} },
        { ShiftLeft, "mnuGShiftLeft", Glyph, "Shift &Left\tAlt+Left",
            [](frmMain &w) { w.TransformSelection(GlyphTransform::ShiftLeft, ShiftLeft); }, hasFont,
            { Vk::Left, Alt }, {} },
        { ShiftRight, "mnuGShiftRight", Glyph, "Shift Righ&t\tAlt+Right",
            [](frmMain &w) { w.TransformSelection(GlyphTransform::ShiftRight, ShiftRight); },
            hasFont, { Vk::Right, Alt }, {} },
        { ToolPencil, "mnuTPencil", Tools, "&Pencil\tCtrl+1",
            [](frmMain &w) { w.ChooseTool(Tool::Pencil); }, nullptr, { '1', Ctrl }, {} },
        { ToolLine, "mnuTLine", Tools, "&Line\tCtrl+2",
            [](frmMain &w) { w.ChooseTool(Tool::Line); }, nullptr, { '2', Ctrl }, {} },
        { ToolRectangle, "mnuTRectangle", Tools, "&Rectangle\tCtrl+3",
            [](frmMain &w) { w.ChooseTool(Tool::Rectangle); }, nullptr, { '3', Ctrl }, {} },
        { ToolFilledRectangle, "mnuTFilledRectangle", Tools, "&Filled Rectangle\tCtrl+4",
            [](frmMain &w) { w.ChooseTool(Tool::FilledRectangle); }, nullptr, { '4', Ctrl }, {} },
        { ToolFill, "mnuTFill", Tools, "F&ill\tCtrl+5",
            [](frmMain &w) { w.ChooseTool(Tool::Fill); }, nullptr, { '5', Ctrl }, {} },
        { ToolSelect, "mnuTSelect", Tools, "&Select\tCtrl+6",
            [](frmMain &w) { w.ChooseTool(Tool::Select); }, nullptr, { '6', Ctrl }, {} },
        { FontProperties, "mnuOProperties", Font, "&Properties...",
            [](frmMain &w) { w.AskProperties(); }, hasFont, {}, {} },
        { SampleText, "mnuVSample", View, "&Sample Text\tCtrl+T",
            [](frmMain &w) { w.m_tools.ShowSample(); }, hasFont, { 'T', Ctrl }, {} },
        { CheckFont, "mnuVCheck", View, "&Check Font", [](frmMain &w) { w.m_tools.ShowCheck(); },
            hasFont, {}, {} },
        { ZoomIn, "mnuVZoomIn", View, "Zoom &In\tCtrl++", [](frmMain &w) { w.Zoom(1); }, canZoomIn,
            { Vk::OemPlus, Ctrl }, { Vk::OemPlus, CtrlShift }, true },
        { ZoomOut, "mnuVZoomOut", View, "Zoom &Out\tCtrl+-", [](frmMain &w) { w.Zoom(-1); },
            canZoomOut, { Vk::OemMinus, Ctrl }, {} },
        { ZoomNormal, "mnuVZoomNormal", View, "&Normal Size\tCtrl+0", [](frmMain &w) { w.Zoom(0); },
            hasFont, { '0', Ctrl }, {} },
        { Reference, "mnuVReference", View, "&Reference...\tCtrl+Shift+G",
            [](frmMain &w) { w.AskReference(); }, hasFont, { 'G', CtrlShift }, {}, true },
        { GoToCharacter, "mnuVGoTo", View, "&Go to Character...\tCtrl+G",
            [](frmMain &w) { w.AskGoToCharacter(); }, hasFont, { 'G', Ctrl }, {} },
        { UnicodeBlocks, "mnuVBlocks", View, "Unicode &Blocks",
            [](frmMain &w) { w.ShowUnicodeBlocks(); }, hasFont, {}, {} },
        { HelpContents, "mnuHContents", Help, "&Contents\tF1",
            [](frmMain &w) { w.m_tools.ShowHelp(); }, nullptr, { Vk::F1, 0 }, {} },
        { HelpAbout, "mnuHAbout", Help, "&About...", [](frmMain &w) { ShowAbout(&w); }, nullptr, {},
            {} },
    } };
    // Checked by the compiler, so a table out of order does not build. The order lets a Command's
    // number serve as the index of its row.
    static_assert(
        [] {
            for (int i = 0; i < CommandCount; ++i) {
                // If Redo (10) stood before Undo (9), index 9 would hold 10 and fail. A forgotten
                // row fails too: the array is then filled up at its end with a row whose command
                // is 0, New4x8.
                if (static_cast<int>(Table[static_cast<std::size_t>(i)].command) != i)
                    return false;
            }
            return true;
        }(),
        "rows in the order of Command");
    // The span only points at the rows. Table has to stay static, or the caller would be left with
    // a view of a dead local.
    return Table;
}

// Lets callers reach the rows with commandtable.h alone, where the window class is only declared.
std::span<const CommandRow> Commands() { return frmMain::CommandRows(); }

// The enabled condition is not consulted, so a caller has to test it before running the result. If
// two rows had the same key, the earlier one would win; the compile-time check covers only the
// order.
std::optional<Command> ShortcutCommand(int keyCode, int shift)
{
    for (const CommandRow &row : Commands()) {
        // Ctrl+Shift+Z passes over Undo, whose binding is Ctrl alone, and is found as the second
        // key of Redo.
        if (Matches(row.key, keyCode, shift) || Matches(row.otherKey, keyCode, shift))
            return row.command;
    }
    return std::nullopt;
}

} // namespace vesk
