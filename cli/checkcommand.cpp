#include "commands.h"

#include "fontcheck.h"

namespace vesk::cli {

int RunCheck(const QStringList &args, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks the font FONT for mistakes that show only once it is used and prints one line "
        "per finding, 'code: message' ('font: message' for the font as a whole). Exits with 1 "
        "when it found anything."));
    parser.addPositionalArgument(QStringLiteral("FONT"),
        QStringLiteral("The font to check; - for standard input."), QStringLiteral("check FONT"));
    const FontInputOptions input;
    input.AddTo(parser);
    if (const std::optional<int> status = ParseCommand(parser, args, 1, console))
        return *status;
    const std::optional<BitmapFont> font
        = ReadFontArgument(parser.positionalArguments().at(1), parser, input, console);
    if (!font)
        return Failure;

    const std::vector<Finding> findings = CheckFont(*font);
    QByteArray text;
    for (const Finding &finding : findings)
        text += QByteArray::fromStdString(FindingLine(finding)) + '\n';
    console.out.write(text);
    return findings.empty() ? Success : FoundProblems;
}

} // namespace vesk::cli
