#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

namespace vesk::cli {

inline constexpr char ProgramName[] = "vesk-font-editor";
inline constexpr char ProgramVersion[] = VESK_VERSION;

// Usage errors exit with 2, as most command-line tools do.
inline constexpr int UsageError = 2;

// Whether ARGS (the program's own name first) ask for the command line rather than the editor.
// Anything else, a FILE to open or Qt's own options such as -style, belongs to the editor.
bool WantsCommandLine(const QStringList &args);

// Carries out the command-line request in ARGS, writing to OUT and ERR; returns the exit status.
int RunCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// The exit status when argv asks for the command line, or nothing when the editor should start.
// Decides before any application object exists, so that --help works without a display.
std::optional<int> RunCommandLine(int argc, char **argv);

} // namespace vesk::cli
