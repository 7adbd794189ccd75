/*
 * Turns command-line arguments into parsed options, probed files and read fonts, and carries
 * output and messages back to the console. Control runs from ParseCommand, which settles help,
 * version and usage errors, through ProbeFontArgument, which checks option values and loads the
 * file, to ReadFontArgument, which decodes it; ParseFontOnlyCommand strings the three together. An
 * empty result from the parse steps means go on, while from the probe and read steps it means a
 * failure already reported, so a caller adds no message of its own. The parser must have been
 * given the options through AddTo before it parses, because the later steps query it.
 */
#include "commands.h"

#include "cli.h"
#include "filepaths.h"
#include "fileservice.h"

#include <QCoreApplication>

#include <array>

namespace vesk::cli {

namespace {

// The order here is the order in messages. The count must match the list: with fewer ids than the
// count, the rest would be null pointers that FormatIds hands to FormatById.
constexpr std::array<const char *, 17> KnownIds{ "vkf", "psf1", "psf2", "bdf", "otb", "ttf", "fnt",
    "fon", "pcf", "cpi", "hex", "raw", "png", "c", "gfx", "u8x8", "outline" };

// Decodes UTF-8, and bytes that are not valid UTF-8 are lost, so this is for messages; a path to
// be opened goes through FileNameBytes instead.
QString Text(const std::string &text) { return QString::fromStdString(text); }

// A cell size option: 1 to the model's largest cell.
std::optional<int> CellSide(const QString &value)
{
    // toInt clears ok for text that is no decimal number or does not fit an int, so "16" gives 16,
    // while "16px" fails on ok and "0" on the range.
    bool ok = false;
    const int side = value.toInt(&ok);
    if (!ok || side < 1 || side > MaxCellSize)
        return std::nullopt;
    return side;
}

// Collects the whole stream in chunks of 64 KiB, since the length of standard input is not known
// beforehand. Both errors name the place "File", which ErrorText drops, so the user reads
// "standard input: <reason>".
Result<Bytes> ReadAll(QIODevice &in)
{
    Bytes bytes;
    std::array<char, 65536> chunk;
    while (true) {
        const qint64 got = in.read(chunk.data(), qint64(chunk.size()));
        if (got < 0)
            return FormatError::In(FormatErrorKind::Io, "File", in.errorString().toStdString());
        if (got == 0) // a blocking read gives nothing only at the end
            break;
        // Tested before the chunk is appended, so the buffer never grows past the limit; input of
        // exactly MaxInputBytes still passes.
        if (bytes.size() + std::size_t(got) > MaxInputBytes)
            return FormatError::In(FormatErrorKind::TooLarge, "File",
                "larger than " + GroupedNumber(MaxInputBytes) + " bytes");
        // Only the first `got` characters of the chunk are from this read; the rest is left over
        // or was never set.
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    return bytes;
}

Result<FontInput> ProbeStandardInput(QIODevice &in)
{
    Result<Bytes> bytes = ReadAll(in);
    if (!bytes)
        return bytes.Error();
    // Standard input has no file name, so the probe gets an empty one.
    return ProbeBytes(std::move(*bytes), std::string());
}

} // namespace

QString ErrorText(const FormatError &error)
{
    return Text(error.place == "File" ? error.detail : error.Message());
}

QString HelpText(const QCommandLineParser &parser)
{
    // Qt names the program as it was started, folder and all.
    QString text = parser.helpText();
    // The same list Qt takes the name from, so its first entry is the text to look for.
    const QStringList args = QCoreApplication::arguments();
    // An empty name must not be searched for: indexOf finds it at 0, and the replacement would
    // then be inserted in front of the whole text.
    const qsizetype at = args.isEmpty() || args.first().isEmpty() ? -1 : text.indexOf(args.first());
    if (at >= 0)
        text.replace(at, args.first().size(), QLatin1String(ProgramName));
    return text;
}

void Complain(Console &console, const QString &text)
{
    console.err << ProgramName << ": " << text << '\n';
    // Flushed at once, so that a message is out before the command goes on or ends.
    console.err.flush();
}

bool WriteStandardOutput(Console &console, const QByteArray &bytes)
{
    // A short count is a failure just as -1 is, because part of the output would be missing.
    if (console.out.write(bytes) == bytes.size())
        return true;
    Complain(console, QStringLiteral("standard output: ") + console.out.errorString());
    return false;
}

// The third argument of each option makes it take a value. The values stay plain text here;
// ProbeFontArgument checks their ranges.
FontInputOptions::FontInputOptions()
    : from(QStringLiteral("from"),
        QStringLiteral("Read the font as FORMAT, where its name or content does not tell "
                       "(as for standard input)."),
        QStringLiteral("FORMAT"))
    , width(QStringLiteral("width"), QStringLiteral("Cell width of raw and PNG input."),
          QStringLiteral("W"))
    , height(QStringLiteral("height"), QStringLiteral("Cell height of raw and PNG input."),
          QStringLiteral("H"))
    , size(QStringLiteral("size"),
          QStringLiteral("The font to read of a file holding several (the strike of an OpenType "
                         "bitmap font, the font of a Windows .fon): its size in pixels. An outline "
                         "font (.ttf, .otf, .pfb, .woff and the like) is drawn at N pixels."),
          QStringLiteral("N"))
    , codepage(QStringLiteral("codepage"),
          QStringLiteral("The code page to read of a file holding several. Also the code page "
                         "of a Windows DOS font's codes (437 unless given), and for convert the "
                         "one a Windows font is written in (437, 850, 1252, ...)."),
          QStringLiteral("CP"))
    , face(QStringLiteral("face"),
          QStringLiteral("The font to read of a collection of outline fonts (.ttc, .otc): its "
                         "number, from 0 (the first, unless given)."),
          QStringLiteral("N"))
{
}

// Must run before the parser parses, or these options are reported as unknown. The order of the
// calls is the order in the help text.
void FontInputOptions::AddTo(QCommandLineParser &parser) const
{
    parser.addOption(from);
    parser.addOption(width);
    parser.addOption(height);
    parser.addOption(size);
    parser.addOption(codepage);
    parser.addOption(face);
}

std::optional<int> ParseWithHelpAndVersion(
    QCommandLineParser &parser, const QStringList &args, const QString &tryHelp, Console &console)
{
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
        QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // parse() only reports a mistake, where process() would print and exit by itself, past the
    // console and the returned status. As this comes first, an unknown option is an error even
    // beside --help.
    if (!parser.parse(args)) {
        Complain(console, parser.errorText() + QLatin1Char('\n') + tryHelp);
        return Failure;
    }
    if (parser.isSet(help))
        return WriteStandardOutput(console, HelpText(parser).toUtf8()) ? Success : Failure;
    if (parser.isSet(version)) {
        const QString line = QStringLiteral("%1 %2\n").arg(ProgramName, ProgramVersion);
        return WriteStandardOutput(console, line.toUtf8()) ? Success : Failure;
    }
    return std::nullopt;
}

std::optional<int> ParseCommand(
    QCommandLineParser &parser, const QStringList &args, qsizetype operands, Console &console)
{
    // value() gives an empty string when there is no such argument, where at() would assert.
    const QString command = args.value(1);
    const QString tryHelp
        = QStringLiteral("Try '%1 %2 --help' for more information.").arg(ProgramName, command);
    // Comes before the operands are counted, so that "convert --help" shows the help instead of
    // complaining about missing file names.
    if (const std::optional<int> ended = ParseWithHelpAndVersion(parser, args, tryHelp, console))
        return ended;
    // The first positional argument is the command itself.
    const qsizetype given = parser.positionalArguments().size() - 1;
    // For "convert a b c" there are four positional arguments, so given is 3 against 2 operands
    // and the run ends. Once this test passes, callers may index positions 1 to `operands` without
    // checking.
    if (given != operands) {
        Complain(console,
            QStringLiteral("%1 takes %2 file %3, not %4\n%5")
                .arg(command)
                .arg(operands)
                .arg(operands == 1 ? QStringLiteral("name") : QStringLiteral("names"))
                .arg(given)
                .arg(tryHelp));
        return Failure;
    }
    return std::nullopt;
}

QString FormatIds()
{
    QStringList ids;
    for (const char *id : KnownIds) {
        // Ids that FormatById does not accept are skipped, so a message does not offer a name that
        // --from or --to would refuse.
        if (FormatById(id))
            ids.append(QLatin1String(id));
    }
    return ids.join(QStringLiteral(", "));
}

std::optional<FontArgument> ProbeFontArgument(const QString &path, const QCommandLineParser &parser,
    const FontInputOptions &options, Console &console)
{
    const bool fromStdin = path == QLatin1String("-");
    const QString shown = fromStdin ? QStringLiteral("standard input") : path;

    ReadOptions readOptions;
    // True when exactly one of the two is given. Past this point both are set or neither is, so
    // testing width alone covers height too.
    if (parser.isSet(options.width) != parser.isSet(options.height)) {
        Complain(console, QStringLiteral("--width and --height go together"));
        return std::nullopt;
    }
    if (parser.isSet(options.width)) {
        const auto width = CellSide(parser.value(options.width));
        const auto height = CellSide(parser.value(options.height));
        if (!width || !height) {
            Complain(console,
                QStringLiteral("--width and --height take a whole number from 1 to %1")
                    .arg(MaxCellSize));
            return std::nullopt;
        }
        readOptions.width = *width;
        readOptions.height = *height;
    }
    if (parser.isSet(options.size)) {
        const auto size = CellSide(parser.value(options.size));
        if (!size) {
            Complain(console,
                QStringLiteral("--size takes a whole number from 1 to %1").arg(MaxCellSize));
            return std::nullopt;
        }
        readOptions.size = *size;
    }
    if (parser.isSet(options.codepage)) {
        bool ok = false;
        const int codepage = parser.value(options.codepage).toInt(&ok);
        // The bound keeps the number within 16 bits. RunConvert relies on this check for the code
        // page it also hands to the writer.
        if (!ok || codepage < 1 || codepage > 65535) {
            Complain(console, QStringLiteral("--codepage takes a code page number such as 437"));
            return std::nullopt;
        }
        readOptions.codepage = codepage;
    }
    if (parser.isSet(options.face)) {
        bool ok = false;
        const int face = parser.value(options.face).toInt(&ok);
        // Unlike the sizes, 0 is valid here, as faces are counted from 0.
        if (!ok || face < 0 || face > 65535) {
            Complain(
                console, QStringLiteral("--face takes a font's number in a collection, from 0"));
            return std::nullopt;
        }
        readOptions.face = face;
    }
    std::optional<FormatChoice> from;
    if (parser.isSet(options.from)) {
        from = FormatById(parser.value(options.from).toStdString());
        if (!from) {
            Complain(console,
                QStringLiteral("unknown format '%1' (formats: %2)")
                    .arg(parser.value(options.from), FormatIds()));
            return std::nullopt;
        }
    }

    // The input is touched only after all the options have passed, so a mistyped value is reported
    // without waiting for standard input.
    Result<FontInput> input
        = fromStdin ? ProbeStandardInput(console.in) : ProbeFile(FileNameBytes(path));
    if (!input) {
        Complain(console, shown + QStringLiteral(": ") + ErrorText(input.Error()));
        return std::nullopt;
    }
    FontArgument argument{ std::move(*input), {}, shown, bool(from) };
    // Null leaves the choice to what the probe found; a format given with --from takes precedence
    // over it.
    argument.request.as = from ? from->format : nullptr;
    argument.request.options = readOptions;
    return argument;
}

bool IsOutlineFont(const FontArgument &argument)
{
    // The same precedence as in reading: the named format first, then the probed one, which may be
    // null. A format without a read or survey function counts as no outline font.
    const FontFormat *format = argument.request.as ? argument.request.as : argument.input.format;
    return format && format->read && format->survey && format->survey(argument.input.bytes).outline;
}

std::optional<BitmapFont> ReadFontArgument(const FontArgument &argument, Console &console)
{
    Result<BitmapFont> font = ReadProbedFont(argument.input, argument.request);
    if (!font) {
        QString message = argument.shown + QStringLiteral(": ") + ErrorText(font.Error());
        // The hint is given only where it helps: with --from already used, naming a format again
        // would change nothing.
        if (!argument.formatNamed && font.Error().kind == FormatErrorKind::Unrecognised)
            message += QStringLiteral(" (name its format with --from)");
        Complain(console, message);
        return std::nullopt;
    }
    // Warnings do not fail the read; they are told and the font is still returned.
    for (const std::string &warning : font->Source().warnings)
        Complain(console, argument.shown + QStringLiteral(": ") + Text(warning));
    // The result and the return type differ, so the move is needed to hand the font over without
    // copying it.
    return std::move(*font);
}

std::optional<BitmapFont> ReadFontArgument(const QString &path, const QCommandLineParser &parser,
    const FontInputOptions &options, Console &console)
{
    const std::optional<FontArgument> argument = ProbeFontArgument(path, parser, options, console);
    if (!argument)
        return std::nullopt;
    return ReadFontArgument(*argument, console);
}

std::optional<BitmapFont> ParseFontOnlyCommand(const QStringList &args, const QString &command,
    const QString &description, const QString &fontHelp, Console &console, int &status,
    const BeforeRead &beforeRead)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(
        QStringLiteral("FONT"), fontHelp, command + QStringLiteral(" FONT"));
    const FontInputOptions input;
    input.AddTo(parser);
    // Holding a value means the run is over, even if that value is Success, as after --help.
    if (const std::optional<int> ended = ParseCommand(parser, args, 1, console)) {
        status = *ended;
        return std::nullopt;
    }
    const std::optional<FontArgument> argument
        = ProbeFontArgument(parser.positionalArguments().at(1), parser, input, console);
    if (!argument) {
        status = Failure;
        return std::nullopt;
    }
    // An empty function tests false, so callers without a look of their own skip this. The
    // callback may end the command with any status, not just a failure.
    if (beforeRead) {
        if (const std::optional<int> ended = beforeRead(*argument)) {
            status = *ended;
            return std::nullopt;
        }
    }
    std::optional<BitmapFont> font = ReadFontArgument(*argument, console);
    // status is written only when no font is returned; on success the caller's value stays as it
    // was.
    if (!font)
        status = Failure;
    return font;
}

bool WriteOutput(const QString &path, ByteView bytes, Console &console)
{
    // fromRawData borrows the bytes without copying them, so they must stay alive until the write
    // is done.
    if (path == QLatin1String("-"))
        return WriteStandardOutput(console,
            QByteArray::fromRawData(
                reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    // The optional holds the error text, so a value means failure and an empty one success. The
    // path is turned back into its exact bytes, since a name need not be UTF-8.
    if (const std::optional<std::string> failed
        = WriteFileBytes(bytes, { FileNameBytes(path), FindTempPath(), false })) {
        Complain(console, Text(*failed));
        return false;
    }
    return true;
}

} // namespace vesk::cli
