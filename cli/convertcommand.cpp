#include "cli.h"
#include "commands.h"
#include "fileservice.h"

namespace vesk::cli {

int RunConvert(const QStringList &args, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads the font IN in any format this program reads and writes it to OUT "
                       "in the format OUT's name or --to gives. What that format cannot hold is "
                       "refused, unless --lossy is given. Formats: %1.")
            .arg(FormatIds()));
    parser.addPositionalArgument(QStringLiteral("IN"),
        QStringLiteral("The font to read; - for standard input."), QStringLiteral("convert IN"));
    parser.addPositionalArgument(
        QStringLiteral("OUT"), QStringLiteral("The file to write; - for standard output."));
    const FontInputOptions input;
    input.AddTo(parser);
    const QCommandLineOption to(QStringLiteral("to"),
        QStringLiteral("Write OUT as FORMAT, whatever its name says."), QStringLiteral("FORMAT"));
    const QCommandLineOption lossy(QStringLiteral("lossy"),
        QStringLiteral("Leave out what OUT's format cannot hold and say what that was."));
    parser.addOption(to);
    parser.addOption(lossy);
    if (const std::optional<int> status = ParseCommand(parser, args, 2, console))
        return *status;
    const QString inPath = parser.positionalArguments().at(1);
    const QString outPath = parser.positionalArguments().at(2);
    const QString outShown
        = outPath == QLatin1String("-") ? QStringLiteral("standard output") : outPath;

    std::optional<FormatChoice> choice;
    if (parser.isSet(to)) {
        choice = FormatById(parser.value(to).toStdString());
        if (!choice) {
            Complain(console,
                QStringLiteral("unknown format '%1' (formats: %2)")
                    .arg(parser.value(to), FormatIds()));
            return Failure;
        }
    } else if (outPath == QLatin1String("-")) {
        Complain(console, QStringLiteral("name the format of standard output with --to"));
        return Failure;
    } else if (const FontFormat *byName = FormatForFileName(FileNameBytes(outPath))) {
        choice = FormatChoice{ byName, std::nullopt };
    } else {
        Complain(console,
            QStringLiteral("%1: no format has this file name's extension; name one with --to")
                .arg(outPath));
        return Failure;
    }
    if (!choice->format->write) {
        Complain(console,
            QStringLiteral("%1: this program does not write %2")
                .arg(outShown, QString::fromUtf8(choice->format->name)));
        return Failure;
    }

    std::optional<BitmapFont> font = ReadFontArgument(inPath, parser, input, console);
    if (!font)
        return Failure;

    WriteOptions options;
    options.gzip = outPath.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    const WritePlan plan = PlanWrite(*font, *choice, options,
        outPath == QLatin1String("-") ? std::string() : FileNameBytes(outPath));
    const WriteCheck &check = plan.check;
    if (check.refusal) {
        Complain(console,
            outShown + QStringLiteral(": ") + QString::fromStdString(check.refusal->Message()));
        return Failure;
    }
    // Names and properties are told of after the write, never a reason to refuse it.
    QStringList lost;
    for (const Loss &loss : check.losses) {
        if (loss.kind != Loss::Kind::Names)
            lost.append(QString::fromStdString(loss.text));
    }
    if (!lost.isEmpty() && !parser.isSet(lossy)) {
        Complain(console,
            QStringLiteral("%1: %2 cannot hold %3; --lossy writes it without them")
                .arg(outShown, QString::fromUtf8(choice->format->name),
                    lost.join(QStringLiteral("; "))));
        return Failure;
    }

    const Result<Bytes> bytes = EncodePlanned(plan);
    if (!bytes) {
        Complain(console,
            outShown + QStringLiteral(": ") + QString::fromStdString(bytes.Error().Message()));
        return Failure;
    }
    if (!WriteOutput(outPath, *bytes, console))
        return Failure;
    for (const Loss &loss : check.losses)
        Complain(console,
            QStringLiteral("left out of %1: %2").arg(outShown, QString::fromStdString(loss.text)));
    for (const std::string &note : check.notes)
        Complain(
            console, QStringLiteral("note on %1: %2").arg(outShown, QString::fromStdString(note)));
    return Success;
}

} // namespace vesk::cli
