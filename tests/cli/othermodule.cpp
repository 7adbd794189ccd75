// A module that says it is of another version, and whose loading would show: its constructor
// writes a line to standard error as the module is loaded, before the program could ask it
// anything.
#include "versionnote.h"

#include <unistd.h>

VESK_VERSION_NOTE("0.0.1-other");

namespace {

__attribute__((constructor)) void Loaded()
{
    static const char line[] = "the other module's code ran\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
}

} // namespace
