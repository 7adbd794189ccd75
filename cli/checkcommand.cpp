/*
 * Checks one font and turns its findings into lines on standard output and an exit status.
 */
#include "commands.h"

#include "fontcheck.h"

namespace vesk::cli {

int RunCheck(const QStringList &args, Console &console)
{
    int status = Success;
    const std::optional<BitmapFont> font = ParseFontOnlyCommand(args, QStringLiteral("check"),
        QStringLiteral(
            "Checks the font FONT for mistakes that show only once it is used and prints "
            "one line per finding, 'code: message' ('font: message' for the font as a "
            "whole). Exits with 1 when it found anything."),
        QStringLiteral("The font to check; - for standard input."), console, status);
    // Without a font the command ends here, with the status as the parsing left it.
    if (!font)
        return status;

    const std::vector<Finding> findings = CheckFont(*font);
    QByteArray text;
    for (const Finding &finding : findings)
        text += QByteArray::fromStdString(FindingLine(finding)) + '\n';
    // No findings means no write, so a closed standard output cannot fail the check; a failed
    // write outranks the findings in the exit status.
    if (!text.isEmpty() && !WriteStandardOutput(console, text))
        return Failure;
    return findings.empty() ? Success : FoundProblems;
}

} // namespace vesk::cli
