/*
 * Converts one font file into another format. It settles the output format first, since that
 * decides which options make sense, then checks the options, reads any extra strikes and the
 * input, plans the write, encodes and writes. A failure before the write leaves OUT untouched, and
 * each one is reported and ends the run with Failure. The input is probed once: early when the
 * validity of an option depends on its being an outline font, otherwise just before it is read.
 * What the format could not hold is told after the write has succeeded.
 */
#include "cexport.h"
#include "cli.h"
#include "commands.h"
#include "fileservice.h"

namespace vesk::cli {

namespace {

// A font given to --strike, read as its file says without the options meant for IN.
std::optional<BitmapFont> ReadStrikeArgument(const QString &path, Console &console)
{
    // The path goes straight to ProbeFile, so "-" does not mean standard input here as it does for
    // IN.
    const Result<FontInput> input = ProbeFile(FileNameBytes(path));
    // A failed probe is carried into the same result as a failed read, so the one test below
    // reports both.
    Result<BitmapFont> font = input ? ReadProbedFont(*input) : input.Error();
    if (!font) {
        Complain(console, path + QStringLiteral(": ") + ErrorText(font.Error()));
        return std::nullopt;
    }
    return std::move(*font);
}

} // namespace

int RunConvert(const QStringList &args, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads the font IN in any format this program reads and writes it to OUT "
                       "in the format OUT's name or --to gives. What that format cannot hold is "
                       "refused, unless --lossy is given. Formats: %1.")
            .arg(FormatIds()));
    // The third argument is what the usage line shows, so the command's name is put in front of
    // the first operand there.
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
    // The plain C array's choices for embedded displays.
    const QCommandLineOption layout(QStringLiteral("layout"),
        QStringLiteral("C array (--to c): the bytes of each glyph as rows-msb (rows from the top, "
                       "the leftmost pixel in the top bit; the default), rows-lsb, columns-msb "
                       "or columns-lsb (columns from the left in pages of 8 rows, the topmost "
                       "pixel of a page in the top or the lowest bit)."),
        QStringLiteral("LAYOUT"));
    const QCommandLineOption text(QStringLiteral("text"),
        QStringLiteral("C array: only the characters of TEXT, with a table of their codes and a "
                       "lookup function NAME_index. An outline font IN: only these characters "
                       "are drawn."),
        QStringLiteral("TEXT"));
    const QCommandLineOption range(QStringLiteral("range"),
        QStringLiteral("C array: only these codes, such as 0x20-0x7E,0xA0-0xFF; with --text, "
                       "both. May be given more than once. An outline font IN: only these "
                       "codes are drawn."),
        QStringLiteral("CODES"));
    const QCommandLineOption trim(QStringLiteral("trim"),
        QStringLiteral("C array: each glyph cut to its ink, with tables of boxes (NAME_OFFSETS) "
                       "and of where each glyph's bytes start (NAME_STARTS)."));
    const QCommandLineOption strike(QStringLiteral("strike"),
        QStringLiteral("The font in FILE as one more size of OUT, for formats that hold several "
                       "(OpenType bitmap; TrueType, as a bitmap strike beside the outlines; "
                       "Windows .fon). May be given more than once."),
        QStringLiteral("FILE"));
    const QCommandLineOption bitmaps(QStringLiteral("bitmaps"),
        QStringLiteral("TrueType: the glyphs also as a bitmap strike at the cell height, which "
                       "FreeType draws at that size in place of the outlines."));
    parser.addOption(strike);
    parser.addOption(bitmaps);
    parser.addOption(layout);
    parser.addOption(text);
    parser.addOption(range);
    parser.addOption(trim);
    // All options must be added by now; the parser refuses any it has not been told of. After this
    // call both operands are known to exist.
    if (const std::optional<int> status = ParseCommand(parser, args, 2, console))
        return *status;
    const QString inPath = parser.positionalArguments().at(1);
    const QString outPath = parser.positionalArguments().at(2);
    const QString outShown
        = outPath == QLatin1String("-") ? QStringLiteral("standard output") : outPath;

    // The format comes from --to first, then from OUT's name. Standard output has no name to go
    // by, so it needs --to. Past these branches choice is set, and the code below uses it without
    // testing.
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
    // A format may be readable without having a write function. Refusing here comes before any
    // font is read.
    if (!choice->format->write) {
        Complain(console,
            QStringLiteral("%1: this program does not write %2")
                .arg(outShown, QString::fromUtf8(choice->format->name)));
        return Failure;
    }

    WriteOptions options;
    // Looks at the chosen format, not at --to, so an OUT whose extension selects the C array
    // counts as well.
    const bool cOutput = choice->format->id == "c";
    const bool cOptions
        = parser.isSet(layout) || parser.isSet(text) || parser.isSet(range) || parser.isSet(trim);
    // --text and --range also pick the characters an outline font is drawn with, whatever the
    // output; the input is looked at only when that decides.
    std::optional<FontArgument> argument;
    bool outline = false;
    // Probing reads the file or standard input, so it is done this early only when an option for
    // the C array meets another output. The result is kept in `argument`, because standard input
    // cannot be read a second time.
    if (cOptions && !cOutput) {
        argument = ProbeFontArgument(inPath, parser, input, console);
        if (!argument)
            return Failure;
        outline = IsOutlineFont(*argument);
    }
    // With an outline font going to BDF, --text alone passes, since it narrows what is drawn. With
    // a bitmap font the same command is refused, and adding --layout or --trim is refused for
    // either, with a message that names only the options at fault.
    if (cOptions && !cOutput && (!outline || parser.isSet(layout) || parser.isSet(trim))) {
        Complain(console,
            (outline ? QStringLiteral("--layout and --trim are for the plain C array (--to c), "
                                      "not %1")
                     : QStringLiteral("--layout, --text, --range and --trim are for the plain C "
                                      "array (--to c), not %1"))
                .arg(QString::fromUtf8(choice->format->name)));
        return Failure;
    }
    if (parser.isSet(layout)) {
        const std::optional<CByteLayout> chosen = LayoutByName(parser.value(layout).toStdString());
        if (!chosen) {
            Complain(console,
                QStringLiteral("unknown layout '%1' (layouts: rows-msb, rows-lsb, columns-msb, "
                               "columns-lsb)")
                    .arg(parser.value(layout)));
            return Failure;
        }
        // Without --layout this is not reached, and the default of WriteOptions stands.
        options.c.layout = *chosen;
    }
    if (parser.isSet(text)) {
        // UTF-32 makes each code point one element, so a character beyond U+FFFF is not split into
        // two surrogates.
        options.c.text = parser.value(text).toStdU32String();
        // An empty TEXT would look the same as no --text at all and select nothing in particular,
        // so it is an error.
        if (options.c.text.empty()) {
            Complain(console, QStringLiteral("--text names no character"));
            return Failure;
        }
    }
    // Each --range may itself hold several ranges, and they are all appended to one list: "--range
    // 0x20-0x7E --range 0xA0-0xFF" collects both. One bad list ends the command, with the reason
    // from ParseCodeRanges.
    for (const QString &codes : parser.values(range)) {
        std::string problem;
        const auto ranges = ParseCodeRanges(codes.toStdString(), &problem);
        if (!ranges) {
            Complain(console,
                QStringLiteral("--range %1: %2").arg(codes, QString::fromStdString(problem)));
            return Failure;
        }
        options.c.ranges.insert(options.c.ranges.end(), ranges->begin(), ranges->end());
    }
    options.c.trim = parser.isSet(trim);
    // Converted without a check of its own: ProbeFontArgument refuses a number outside 1 to 65535,
    // and that has run before these options reach PlanWrite.
    if (parser.isSet(input.codepage))
        options.codepage = parser.value(input.codepage).toInt();
    // Checked before the loop below, so that no strike file is read for a format that cannot take
    // it.
    if (parser.isSet(strike) && !choice->format->takesStrikes) {
        Complain(console,
            QStringLiteral("--strike is for formats that hold several sizes, not %1")
                .arg(QString::fromUtf8(choice->format->name)));
        return Failure;
    }
    if (parser.isSet(bitmaps) && choice->format->id != "ttf") {
        Complain(console,
            QStringLiteral("--bitmaps is for TrueType (--to ttf), not %1")
                .arg(QString::fromUtf8(choice->format->name)));
        return Failure;
    }
    options.bitmaps = parser.isSet(bitmaps);
    // Strikes are added in the order they were given. A single one that cannot be read ends the
    // command, so OUT is not written with a size missing.
    for (const QString &path : parser.values(strike)) {
        std::optional<BitmapFont> more = ReadStrikeArgument(path, console);
        if (!more)
            return Failure;
        options.strikes.push_back(std::move(*more));
    }

    // Empty unless the early probe ran. On this path either no C array option was given, which
    // leaves outline false, or the output is the C array and the font still has to be looked at.
    if (!argument) {
        argument = ProbeFontArgument(inPath, parser, input, console);
        if (!argument)
            return Failure;
        outline = cOptions && IsOutlineFont(*argument);
    }
    // The selection is passed to the reader too, so that only these characters are drawn. The
    // writer's options keep their copy, which the C array uses for its own choice.
    if (outline) {
        argument->request.options.text = options.c.text;
        argument->request.options.ranges = options.c.ranges;
    }
    std::optional<BitmapFont> font = ReadFontArgument(*argument, console);
    if (!font)
        return Failure;

    // Taken from OUT's name, whatever format --to gives, and without regard to case. For standard
    // output, "-", it is false.
    options.gzip = outPath.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    const WritePlan plan = PlanWrite(*font, *choice, options,
        outPath == QLatin1String("-") ? std::string() : FileNameBytes(outPath));
    const WriteCheck &check = plan.check;
    // A refusal is final: it is tested before the losses, and --lossy does not lift it.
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
    // Suppose there is one loss of names and one of another kind. Without --lossy the run stops
    // here and the message lists only the other one; with it the file is written and both are told
    // below. A loss of names alone does not stop the run.
    if (!lost.isEmpty() && !parser.isSet(lossy)) {
        Complain(console,
            QStringLiteral("%1: %2 cannot hold %3; --lossy writes it without them")
                .arg(outShown, QString::fromUtf8(choice->format->name),
                    lost.join(QStringLiteral("; "))));
        return Failure;
    }

    // The whole output is encoded in memory before OUT is opened, so an encoding error cannot
    // leave a half-written file.
    const Result<Bytes> bytes = EncodePlanned(plan);
    if (!bytes) {
        Complain(console,
            outShown + QStringLiteral(": ") + QString::fromStdString(bytes.Error().Message()));
        return Failure;
    }
    if (!WriteOutput(outPath, *bytes, console))
        return Failure;
    // All losses are told, names included, and only once the write has succeeded, so the message
    // does not speak of a file that was not written. They go to standard error and do not mix with
    // a font written to standard output.
    for (const Loss &loss : check.losses)
        Complain(console,
            QStringLiteral("left out of %1: %2").arg(outShown, QString::fromStdString(loss.text)));
    for (const std::string &note : check.notes)
        Complain(
            console, QStringLiteral("note on %1: %2").arg(outShown, QString::fromStdString(note)));
    // Losses and notes do not change the exit status; a script that needs to know of them has to
    // read standard error.
    return Success;
}

} // namespace vesk::cli
