#include "cli.h"
#include "guiloader.h"
#include "memorytuning.h"
#include "safereplace.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    // A file-size limit then fails a write with a reason instead of killing the program and
    // the unsaved font with it.
    vesk::IgnoreFileSizeSignal();
    vesk::KeepFreedMemoryForReuse();
    if (const std::optional<int> status = vesk::cli::RunCommandLine(argc, argv))
        return *status;

    std::string error;
    const vesk::GuiEntries *gui = vesk::LoadGuiModule(&error);
    // Qt aborts the program when it cannot reach the display, so that is found out first.
    if (gui) {
        if (const std::optional<QString> problem = vesk::cli::EditorStartProblem(
                vesk::cli::ArgumentList(argc, argv), QProcessEnvironment::systemEnvironment()))
            error = problem->toStdString();
    }
    if (!gui || !error.empty()) {
        std::fprintf(
            stderr, "%s: cannot start the editor: %s\n", vesk::cli::ProgramName, error.c_str());
        return 1;
    }
    return gui->runEditor(argc, argv);
}
