// Modules the program must refuse. VESK_OTHER_VERSION: one that says it is of another version,
// and whose loading would show: its constructor writes a line to standard error as the module is
// loaded, before the program could ask it anything. Otherwise: one of the program's own version
// whose entries are laid out otherwise.
#include "versionnote.h"

#ifdef VESK_OTHER_VERSION

#include <unistd.h>

VESK_VERSION_NOTE(VESK_OTHER_VERSION);

namespace {

__attribute__((constructor)) void Loaded()
{
    static const char line[] = "the other module's code ran\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
}

} // namespace

#else

#include "guientries.h"

VESK_VERSION_NOTE(VESK_VERSION);

namespace {

int RunEditor(int, char **) { return 0; }

} // namespace

extern "C" const vesk::GuiEntries *vesk_gui_entries()
{
    static const vesk::GuiEntries entries{ VESK_VERSION, vesk::GuiEntriesLayout + 1, RunEditor };
    return &entries;
}

#endif
