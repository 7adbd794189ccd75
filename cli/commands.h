#pragma once

// What the commands share: the console they talk to, option parsing, reading FONT arguments and
// writing outputs.

#include "bitmapfont.h"
#include "fileservice.h"
#include "fontformat.h"
#include "formatchoice.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QTextStream>

#include <functional>
#include <optional>

namespace vesk::cli {

// Exit statuses: success, findings of check, bad usage or input (or an output not written).
inline constexpr int Success = 0;
inline constexpr int FoundProblems = 1;
inline constexpr int Failure = 2;

struct Console
{
    QIODevice &in;
    QIODevice &out;
    QTextStream &err;
};

// Writes "vesk-font-editor: TEXT" as one line to standard error.
void Complain(Console &console, const QString &text);

// Writes BYTES to standard output; when it cannot, says "standard output: <reason>" and gives
// false, so that a full disk is not taken for success.
bool WriteStandardOutput(Console &console, const QByteArray &bytes);

// The help text, naming the program without its folder.
QString HelpText(const QCommandLineParser &parser);

// The options every command reading a FONT takes: --from, --width, --height, --size, --codepage,
// --face.
struct FontInputOptions
{
    FontInputOptions();
    void AddTo(QCommandLineParser &parser) const;

    QCommandLineOption from;
    QCommandLineOption width;
    QCommandLineOption height;
    QCommandLineOption size;
    QCommandLineOption codepage;
    QCommandLineOption face;
};

// Adds --help and --version to PARSER and parses ARGS: the exit status when a usage error
// (reported with TRYHELP), --help or --version ends the run there, else nothing.
std::optional<int> ParseWithHelpAndVersion(
    QCommandLineParser &parser, const QStringList &args, const QString &tryHelp, Console &console);

// Parses ARGS (program, command, then the command's own) for a command that takes `operands`
// file names after its name. Empty when the command should go on; else the exit status of
// --help, --version or a usage error, already reported.
std::optional<int> ParseCommand(
    QCommandLineParser &parser, const QStringList &args, qsizetype operands, Console &console);

// A reading error for a line after the file's name: the place "File" says nothing that the name
// does not.
QString ErrorText(const FormatError &error);

// The ids the command line knows, for messages: "vkf, psf1, psf2, ...".
QString FormatIds();

// A font file named on the command line, probed, with how the options ask to read it.
struct FontArgument
{
    FontInput input;
    ReadRequest request;
    QString shown; // its name in messages
    bool formatNamed = false; // --from was given
};

// Probes the file PATH names ("-": standard input) and takes the read options; complains and
// gives nothing when it cannot.
std::optional<FontArgument> ProbeFontArgument(const QString &path, const QCommandLineParser &parser,
    const FontInputOptions &options, Console &console);
// The probed file is an outline font, drawn at the pixel size --size gives; its characters may be
// narrowed by the read options' text and ranges.
bool IsOutlineFont(const FontArgument &argument);

// Reads the probed font; complains and gives nothing when it cannot.
std::optional<BitmapFont> ReadFontArgument(const FontArgument &argument, Console &console);

// Reads the font PATH names ("-": standard input) as the options say; complains and gives
// nothing when it cannot.
std::optional<BitmapFont> ReadFontArgument(const QString &path, const QCommandLineParser &parser,
    const FontInputOptions &options, Console &console);

// The start of a command whose one operand is a FONT and that has no options of its own (info,
// check): parses ARGS with the command's description and FONT's help, then reads the font.
// Nothing when the command ends there; *status is then its exit status (--help, --version, a
// usage error or a font that cannot be read, each already reported).
// A look at the probed file before it is read: the exit status when the command ends there.
using BeforeRead = std::function<std::optional<int>(const FontArgument &argument)>;

std::optional<BitmapFont> ParseFontOnlyCommand(const QStringList &args, const QString &command,
    const QString &description, const QString &fontHelp, Console &console, int &status,
    const BeforeRead &beforeRead = {});

// Writes BYTES to the file PATH through the safe replace, or to standard output for "-";
// complains and gives false when it cannot.
bool WriteOutput(const QString &path, ByteView bytes, Console &console);

int RunConvert(const QStringList &args, Console &console);
int RunRender(const QStringList &args, Console &console);
int RunInfo(const QStringList &args, Console &console);
int RunCheck(const QStringList &args, Console &console);

} // namespace vesk::cli
