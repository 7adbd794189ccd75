/*
 * Describes one font as "name: value" lines on standard output. RunInfo leaves argument handling
 * and reading to ParseFontOnlyCommand and passes it DescribeSurvey, which can answer from a survey
 * of the file before one particular font is read. DescribeSurvey returns an exit status once it
 * has printed its own description, and nothing when the ordinary one should follow. In that case
 * RunInfo goes on with the BitmapFont it gets back.
 */
#include "commands.h"
#include "fontinfo.h"

namespace vesk::cli {

namespace {

QString FormatLine(const BitmapFont &font)
{
    const SourceInfo &source = font.Source();
    const FontFormat *format = FindFormat(source.format);
    QString id = QString::fromStdString(source.format);
    // The version is joined to the printed id only, since the lookup above needs the bare "psf":
    // version 2 prints as "psf2".
    if (source.format == "psf" && source.psf)
        id += QString::number(source.psf->version);
    QString line = id;
    // FindFormat gives null for an id it does not know; the id then stands alone, without a name
    // in brackets.
    if (format)
        line += QStringLiteral(" (%1)").arg(QString::fromUtf8(format->name));
    if (source.gzip)
        line += QStringLiteral(", gzip-compressed");
    return line;
}

// Serves DescribeSurvey, which has no BitmapFont yet: the gzip flag comes from the input instead
// of a SourceInfo, and the id carries no version.
QString FormatLine(const FontFormat &format, bool gzip)
{
    QString line = QStringLiteral("%1 (%2)").arg(
        QString::fromUtf8(format.id), QString::fromUtf8(format.name));
    if (gzip)
        line += QStringLiteral(", gzip-compressed");
    return line;
}

// A file of several fonts, or an outline font without a size, is described as it is without
// asking which to read: the fonts inside, each with the options that read it.
std::optional<int> DescribeSurvey(const FontArgument &argument, Console &console)
{
    // A format named in the request wins over the one found in the input; either may be null.
    const FontFormat *format = argument.request.as ? argument.request.as : argument.input.format;
    if (!format || !format->survey)
        return std::nullopt;
    const ReadOptions &options = argument.request.options;
    const FileSurvey survey = SurveyFor(*format, argument.input.bytes, options);
    const std::vector<FaceEntry> faces = OpenFaces(survey, options);
    // Size 0 means that no size was asked for. With a size, an outline font counts here like any
    // other.
    const bool outline = survey.outline && options.size == 0;
    // One outline face without a size is described below, and so are two or more faces of either
    // kind. One outline face with size 16 returns nothing, so RunInfo describes it as drawn.
    if (!outline && faces.size() < 2)
        return std::nullopt;
    QString text = QStringLiteral("format: %1\n").arg(FormatLine(*format, argument.input.gzip));
    // An outline file with several faces takes the other branch, because a face has to be picked
    // first.
    if (outline && faces.size() < 2) {
        const auto named = [](const std::string &name) {
            return name.empty() ? QStringLiteral("none") : QString::fromStdString(name);
        };
        text += QStringLiteral("outline: drawn at a pixel size (--size N)\n");
        text += QStringLiteral("family: %1\n").arg(named(survey.family));
        text += QStringLiteral("style: %1\n").arg(named(survey.style));
        text += QStringLiteral("glyphs: %1\n").arg(survey.glyphs);
    } else {
        text += QStringLiteral("fonts: %1\n").arg(faces.size());
        for (const FaceEntry &face : faces) {
            QString picked;
            // Face numbers start at 0, so a negative one marks an entry picked by size instead,
            // with its code page in front when that is not 0: "--codepage 437 --size 16".
            if (face.face >= 0) {
                picked = QStringLiteral("--face %1").arg(face.face);
            } else {
                if (face.codepage != 0)
                    picked += QStringLiteral("--codepage %1 ").arg(face.codepage);
                picked += QStringLiteral("--size %1").arg(face.size);
            }
            // Both values go into a single arg() call: chained calls would replace a "%2" that
            // happened to stand in the font's own text.
            text
                += QStringLiteral("font: %1 (%2)\n").arg(QString::fromStdString(face.text), picked);
        }
    }
    return WriteStandardOutput(console, text.toUtf8()) ? Success : Failure;
}

} // namespace

int RunInfo(const QStringList &args, Console &console)
{
    int status = Success;
    // No font comes back both on failure and when the work is already done, so status tells the
    // two apart.
    const std::optional<BitmapFont> font = ParseFontOnlyCommand(args, QStringLiteral("info"),
        QStringLiteral("Describes the font FONT, one line each: its format, cell size, number of "
                       "glyphs, lowest and highest code, what its codes mean, whether it has a "
                       "Unicode table, its ascent and descent, family and style, and how many "
                       "properties and glyphs without a code it has. A file holding several "
                       "fonts is described by the fonts inside, one line each with the options "
                       "that read it; an outline font without --size by its family, style and "
                       "number of glyphs."),
        QStringLiteral("The font to describe; - for standard input."), console, status,
        [&console](const FontArgument &argument) { return DescribeSurvey(argument, console); });
    if (!font)
        return status;

    // Optionals rather than plain numbers, because 0 is itself a possible code and could not stand
    // for "none yet".
    std::optional<char32_t> first;
    std::optional<char32_t> last;
    for (const char32_t code : font->Codes()) {
        // Codes() ascends, so the first code to pass is the lowest and the last to pass the
        // highest. Glyphs without a code would otherwise push up the upper end; they get a line of
        // their own below.
        if (!font->IsDefined(code) || !HasCode(code))
            continue;
        if (!first)
            first = code;
        last = code;
    }
    QString text;
    text += QStringLiteral("format: %1\n").arg(FormatLine(*font));
    text += QStringLiteral("cell: %1 x %2\n").arg(font->Width()).arg(font->Height());
    text += QStringLiteral("glyphs: %1\n").arg(font->DefinedCount());
    // One test covers both ends: last is set whenever first is.
    text += QStringLiteral("codes: %1\n")
                .arg(first ? QString::fromStdString(HexCode(*first) + " to " + HexCode(*last))
                           : QStringLiteral("none"));
    text += QStringLiteral("meaning: %1\n").arg(QString::fromUtf8(MeaningText(font->Meaning())));
    text += QStringLiteral("unicode table: %1\n")
                .arg(font->HasUnicodeTable() ? QStringLiteral("yes") : QStringLiteral("no"));
    text += QStringLiteral("ascent: %1\n").arg(font->Ascent());
    text += QStringLiteral("descent: %1\n").arg(font->Descent());
    const auto named = [](const std::string &name) {
        return name.empty() ? QStringLiteral("none") : QString::fromStdString(name);
    };
    text += QStringLiteral("family: %1\n").arg(named(PropertyText(*font, FamilyProperty)));
    text += QStringLiteral("style: %1\n").arg(named(PropertyText(*font, StyleProperty)));
    text += QStringLiteral("properties: %1\n").arg(font->Source().properties.size());
    text += QStringLiteral("glyphs without a code: %1\n").arg(font->WithoutCodeCount());
    return WriteStandardOutput(console, text.toUtf8()) ? Success : Failure;
}

} // namespace vesk::cli
