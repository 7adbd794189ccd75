#pragma once

// What the program finds in the module that holds the editor and everything else that needs
// Qt Gui. The program loads it only when it starts the editor or draws, so that a command-line
// run loads no more than Qt Core.

#include "commands.h"

namespace vesk {

struct GuiEntries
{
    // The version the module was built as; the program refuses one of another version.
    const char *version;
    // Runs the editor as main() would, with main()'s arguments; returns the exit status.
    int (*runEditor)(int argc, char **argv);
    int (*runRender)(const QStringList &args, cli::Console &console);
};

} // namespace vesk

// The module's one exported symbol.
#define VESK_GUI_ENTRIES_SYMBOL "vesk_gui_entries"
extern "C" __attribute__((visibility("default"))) const vesk::GuiEntries *vesk_gui_entries();
