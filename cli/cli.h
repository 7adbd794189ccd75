#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

class QIODevice;
class QTextStream;

namespace vesk::cli {

inline constexpr char ProgramName[] = "vesk-font-editor";
inline constexpr char ProgramVersion[] = VESK_VERSION;

// Usage errors exit with 2, as most command-line tools do.
inline constexpr int UsageError = 2;

// The arguments of main as text, the program's own name first.
QStringList ArgumentList(int argc, char **argv);

// Whether ARGS (the program's own name first) ask for the command line rather than the editor:
// a command name (convert, render, info, check) as the first argument, --help or --version
// anywhere, or a mistake the command line reports: an option neither the program nor Qt knows,
// or in FILE's place a word like a command's name (no '/', no '.') that names no file. Anything
// else, a FILE to open or Qt's own options such as -style, belongs to the editor; "./info"
// opens a file of that name.
bool WantsCommandLine(const QStringList &args);

// Why the editor cannot start with ARGS in ENVIRONMENT, found before Qt tries to connect (which
// aborts the program): the window system Qt would use has no display. Empty when it can start;
// platforms that need no window system, such as offscreen, start without one.
std::optional<QString> EditorStartProblem(
    const QStringList &args, const QProcessEnvironment &environment);

// The FILE the editor starts with, from the arguments Qt left (the program's name first): the
// first that is not an option, or the one after "--"; nothing when none is given.
std::optional<QString> EditorFile(const QStringList &args);

// Carries out the command-line request in ARGS, reading standard input from IN and writing to
// OUT and ERR; returns the exit status.
int RunCommand(const QStringList &args, QIODevice &in, QIODevice &out, QIODevice &err);
// The same with no standard input and the outputs as text.
int RunCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// File names are bytes to the system, not always UTF-8. As an argument's text, valid UTF-8 is
// decoded and every other byte becomes U+DC80 plus the byte, a lone surrogate that no decoded
// text holds; FileNameBytes gives back exactly the bytes, so a name reaches open() as it was typed.
QString ArgumentText(std::string_view bytes);
std::string FileNameBytes(const QString &name);

// The exit status when argv asks for the command line, or nothing when the editor should start.
// Decides before any application object exists, so that commands work without a display.
std::optional<int> RunCommandLine(int argc, char **argv);

} // namespace vesk::cli
