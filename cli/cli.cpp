#include "cli.h"

#include "commands.h"
#include "memorytuning.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vesk::cli {

namespace {

using CommandFunction = int (*)(const QStringList &, Console &);

struct Command
{
    const char *name;
    CommandFunction run;
    const char *summary;
};

constexpr Command Commands[] = {
    { "convert", RunConvert, "convert IN OUT    write a font in another format" },
    { "render", RunRender, "render FONT       draw a text with a font into a PNG image" },
    { "info", RunInfo, "info FONT         describe a font" },
    { "check", RunCheck, "check FONT        list mistakes in a font" },
};

const Command *FindCommand(const QString &name)
{
    for (const Command &command : Commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// Qt's own options, which the editor hands on to Qt: those of QGuiApplication, QApplication and
// the X11 platform, each with one dash or two, and whether a value follows.
struct QtOption
{
    const char *name;
    bool takesValue;
};

constexpr QtOption QtOptions[] = {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qwindowgeometry", true },
    { "geometry", true },
    { "qwindowtitle", true },
    { "title", true },
    { "qwindowicon", true },
    { "icon", true },
    { "session", true },
    { "style", true },
    { "stylesheet", true },
    { "display", true },
    { "name", true },
    { "visual", true },
    { "reverse", false },
    { "testability", false },
    { "widgetcount", false },
    { "sync", false },
    { "nograb", false },
    { "dograb", false },
};
// The options Qt also takes with the value after '='.
constexpr const char *QtAttachedOptions[] = { "style=", "stylesheet=", "qmljsdebugger=" };

// ARG without its one or two leading dashes, or empty when it is not an option.
QString OptionName(const QString &arg)
{
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-')))
        return {};
    return arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
}

// The arguments with Qt's options and their values taken out, up to "--" (kept, with all after
// it), and what the options say about the display.
struct EditorArguments
{
    QStringList own;
    std::optional<QString> platform; // -platform's value
    bool display = false; // -display given
};

EditorArguments SplitQtOptions(const QStringList &args)
{
    EditorArguments split;
    split.own = args.mid(0, 1);
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) {
            split.own += args.mid(i);
            break;
        }
        const QString name = OptionName(args[i]);
        const auto attached
            = std::find_if(std::begin(QtAttachedOptions), std::end(QtAttachedOptions),
                [&](const char *prefix) { return name.startsWith(QLatin1String(prefix)); });
        if (!name.isEmpty() && attached != std::end(QtAttachedOptions))
            continue;
        const auto option = std::find_if(std::begin(QtOptions), std::end(QtOptions),
            [&](const QtOption &known) { return name == QLatin1String(known.name); });
        if (name.isEmpty() || option == std::end(QtOptions)) {
            split.own.append(args[i]);
            continue;
        }
        if (!option->takesValue)
            continue;
        ++i;
        if (name == QLatin1String("platform") && i < args.size())
            split.platform = args[i];
        if (name == QLatin1String("display") && i < args.size())
            split.display = true;
    }
    return split;
}

// In FILE's place (the first argument that is not an option, before "--" among OWN), a word
// shaped like a command's name that names no file: a mistyped command, not a font.
std::optional<QString> CommandLikeWord(const QStringList &own)
{
    for (qsizetype i = 1; i < own.size(); ++i) {
        const QString &arg = own[i];
        if (arg == QLatin1String("--"))
            return std::nullopt;
        if (!OptionName(arg).isEmpty())
            continue;
        const bool commandShaped = !arg.isEmpty() && !arg.startsWith(QLatin1Char('-'))
            && !arg.contains(QLatin1Char('/')) && !arg.contains(QLatin1Char('.'));
        if (commandShaped && !QFileInfo::exists(arg))
            return arg;
        return std::nullopt;
    }
    return std::nullopt;
}

// Edits between A and B: letters added, removed, changed or two side by side swapped.
qsizetype EditDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<qsizetype>> d(n + 1, std::vector<qsizetype>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// The command WORD was probably meant to be: the nearest, within a third of its length (at
// least one edit), or nothing.
const Command *NearestCommand(const QString &word)
{
    const QString lower = word.toLower();
    const Command *nearest = nullptr;
    qsizetype best = 0;
    for (const Command &command : Commands) {
        const QString name = QLatin1String(command.name);
        const qsizetype distance = EditDistance(lower, name);
        if (distance <= std::max<qsizetype>(1, name.size() / 3) && (!nearest || distance < best)) {
            nearest = &command;
            best = distance;
        }
    }
    return nearest;
}

// The program without a command: --help, --version, or a mistake.
int RunProgramOptions(const QStringList &args, Console &console)
{
    QCommandLineParser parser;
    QString description = QStringLiteral(
        "Edits small monochrome bitmap fonts. Without FILE the editor starts with no font open.\n"
        "\nCommands, which need no display ('%1 COMMAND --help' tells more):\n")
                              .arg(ProgramName);
    QStringList lines;
    for (const Command &command : Commands)
        lines.append(QStringLiteral("  %1 %2").arg(ProgramName, command.summary));
    description += lines.join(QLatin1Char('\n'));
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("The font file to open in the editor."), QStringLiteral("[FILE]"));

    const QString tryHelp
        = QStringLiteral("Usage: %1 [options] [FILE]\nTry '%1 --help' for more information.")
              .arg(QLatin1String(ProgramName));
    // Qt's own options are the editor's to hand on, not mistakes.
    const QStringList own = SplitQtOptions(args).own;
    if (const std::optional<int> ended = ParseWithHelpAndVersion(parser, own, tryHelp, console))
        return *ended;
    if (const std::optional<QString> word = CommandLikeWord(own)) {
        QString text = QStringLiteral("unknown command '%1'").arg(*word);
        if (const Command *nearest = NearestCommand(*word))
            text += QStringLiteral("; did you mean '%1'?").arg(QLatin1String(nearest->name));
        Complain(console, text + QLatin1Char('\n') + tryHelp);
        return UsageError;
    }
    Complain(console, QStringLiteral("nothing to do on the command line\n") + tryHelp);
    return UsageError;
}

// A descriptor written to as it is: each write goes to the system at once, whole or as a
// failure that says why, where a C stream would only fill its buffer and a file device may take
// a short write for a whole one.
class DescriptorOutput : public QIODevice
{
public:
    explicit DescriptorOutput(int fd)
        : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool Failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, std::size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Fail(n < 0 ? errno : EIO);
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    void Fail(int err)
    {
        m_failed = true;
        setErrorString(QString::fromLocal8Bit(std::strerror(err)));
    }

    int m_fd;
    bool m_failed = false;
};

// Standard input read straight from descriptor 0. When the program was started with it closed,
// or open only for writing, a read says so: the descriptor would otherwise be the next file the
// program opens, read as if it were the input.
class DescriptorInput : public QIODevice
{
public:
    DescriptorInput()
    {
        const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
        if (flags < 0) {
            m_problem = QStringLiteral("closed");
            // Holds the place, so that no file opened later takes it.
            const int placeholder = ::open("/dev/null", O_RDONLY);
            if (placeholder > STDIN_FILENO)
                ::close(placeholder);
        } else if ((flags & O_ACCMODE) == O_WRONLY) {
            m_problem = QStringLiteral("not open for reading");
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (!m_problem.isEmpty()) {
            setErrorString(m_problem);
            return -1;
        }
        while (true) {
            const ssize_t n = ::read(STDIN_FILENO, data, std::size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return n;
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QString m_problem;
};

} // namespace

QStringList ArgumentList(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(ArgumentText(argv[i]));
    return args;
}

bool WantsCommandLine(const QStringList &args)
{
    if (args.size() > 1 && FindCommand(args[1]))
        return true;
    const QStringList own = SplitQtOptions(args).own;
    for (qsizetype i = 1; i < own.size(); ++i) {
        // After "--" everything is a file name, even "--help".
        if (own[i] == QLatin1String("--"))
            return false;
        // --help, --version, or an option nobody knows, which the command line reports.
        if (!OptionName(own[i]).isEmpty())
            return true;
    }
    return CommandLikeWord(own).has_value();
}

std::optional<QString> EditorStartProblem(
    const QStringList &args, const QProcessEnvironment &environment)
{
    const EditorArguments split = SplitQtOptions(args);
    if (split.display)
        return std::nullopt;
    // Qt tries the platforms of a list in turn: only a list of window systems needs a display.
    // Without one chosen, Qt takes X11 or Wayland.
    const QString platforms
        = split.platform.value_or(environment.value(QStringLiteral("QT_QPA_PLATFORM")));
    for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return std::nullopt;
    }
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return std::nullopt;
    return QStringLiteral("no display (DISPLAY or WAYLAND_DISPLAY is not set)");
}

std::optional<QString> EditorFile(const QStringList &args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--"))
            return i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
        if (!args[i].startsWith(QLatin1Char('-')))
            return args[i];
    }
    return std::nullopt;
}

int RunCommand(const QStringList &args, QIODevice &in, QIODevice &out, QIODevice &err)
{
    QTextStream errText(&err);
    Console console{ in, out, errText };
    const Command *command = args.size() > 1 ? FindCommand(args[1]) : nullptr;
    const int status = command ? command->run(args, console) : RunProgramOptions(args, console);
    errText.flush();
    return status;
}

int RunCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    QBuffer outBytes;
    QBuffer errBytes;
    outBytes.open(QIODevice::WriteOnly);
    errBytes.open(QIODevice::WriteOnly);
    const int status = RunCommand(args, in, outBytes, errBytes);
    out << QString::fromUtf8(outBytes.data());
    err << QString::fromUtf8(errBytes.data());
    return status;
}

QString ArgumentText(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6               ? 2
            : (lead >> 4) == 0xE               ? 3
            : (lead >> 3) == 0x1E              ? 4
                                               : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        constexpr char32_t Least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && code >= Least[length] && code <= 0x10FFFF
            && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            text.append(QString::fromUcs4(&code, 1));
            i += length;
        } else {
            text.append(QChar(char16_t(0xDC00 + lead)));
            ++i;
        }
    }
    return text;
}

std::string FileNameBytes(const QString &name)
{
    std::string bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += static_cast<char>(unit - 0xDC00);
            continue;
        }
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(unit, name[++i].unicode());
        bytes += QString::fromUcs4(&code, 1).toStdString();
    }
    return bytes;
}

std::optional<int> RunCommandLine(int argc, char **argv)
{
    const QStringList args = ArgumentList(argc, argv);
    if (!WantsCommandLine(args))
        return std::nullopt;
    AskHugePages();

    // Before anything else opens a file that could take a closed descriptor 0.
    DescriptorInput in;
    QCoreApplication app(argc, argv);
    DescriptorOutput out(STDOUT_FILENO);
    DescriptorOutput err(STDERR_FILENO);
    // Not QCoreApplication::arguments(): its decoding turns bytes that are not UTF-8 into U+FFFD.
    int status = RunCommand(args, in, out, err);
    // Some file systems report a failed write only when the file is closed. A descriptor that
    // was never open is no failure when nothing was written to it; a write would have said so.
    const int closed = ::close(STDOUT_FILENO) == 0 ? 0 : errno;
    if (closed != 0 && closed != EBADF && !out.Failed()) {
        err.write(QByteArray(ProgramName)
            + ": standard output: " + QByteArray(std::strerror(closed)) + '\n');
        status = Failure;
    }
    return status;
}

} // namespace vesk::cli
