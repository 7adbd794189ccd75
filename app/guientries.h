#pragma once

// What the program finds in the module that holds the editor and everything else that needs
// Qt Gui. The program loads it only when it starts the editor, so that a command-line run loads
// no more than Qt Core.

namespace vesk {

// Changes whenever the fields of GuiEntries after `layout` do, so that a module built with other
// ones is refused before they are read.
inline constexpr unsigned GuiEntriesLayout = 2;

struct GuiEntries
{
    // The version the module was built as; the program refuses one of another version.
    const char *version;
    // GuiEntriesLayout as the module was built; the program refuses another.
    unsigned layout;
    // Runs the editor as main() would, with main()'s arguments; returns the exit status.
    int (*runEditor)(int argc, char **argv);
};

} // namespace vesk

// The module's one exported symbol (guimodule.map keeps every other one inside it).
#define VESK_GUI_ENTRIES_SYMBOL "vesk_gui_entries"
extern "C" __attribute__((visibility("default"))) const vesk::GuiEntries *vesk_gui_entries();
