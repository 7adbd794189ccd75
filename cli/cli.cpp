#include "cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace vesk::cli {

namespace {

const QStringList HelpNames = { QStringLiteral("h"), QStringLiteral("help") };
const QStringList VersionNames = { QStringLiteral("v"), QStringLiteral("version") };

bool IsOption(const QString &arg, const QStringList &names)
{
    for (const QString &name : names) {
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        if (arg == dashes + name)
            return true;
    }
    return false;
}

} // namespace

bool WantsCommandLine(const QStringList &args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        // After "--" everything is a file name, even "--help".
        if (args[i] == QLatin1String("--"))
            return false;
        if (IsOption(args[i], HelpNames) || IsOption(args[i], VersionNames))
            return true;
    }
    return false;
}

int RunCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edits small monochrome bitmap fonts. Without FILE the editor starts with "
                       "no font open."));
    const QCommandLineOption help(HelpNames, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(VersionNames, QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("The font file to open in the editor."), QStringLiteral("[FILE]"));

    const QString tryHelp
        = QStringLiteral("Try '%1 --help' for more information.\n").arg(QLatin1String(ProgramName));
    if (!parser.parse(args)) {
        err << ProgramName << ": " << parser.errorText() << '\n' << tryHelp;
        return UsageError;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out << ProgramName << ' ' << ProgramVersion << '\n';
        return 0;
    }
    err << ProgramName << ": nothing to do on the command line\n" << tryHelp;
    return UsageError;
}

std::optional<int> RunCommandLine(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (!WantsCommandLine(args))
        return std::nullopt;

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCommand(QCoreApplication::arguments(), out, err);
}

} // namespace vesk::cli
