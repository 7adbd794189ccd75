/*
 * Turns the findings of a font check into list rows, each with its text and the finding's code.
 */
#include "checklist.h"

#include "fontcheck.h"

namespace vesk {

std::vector<CheckRow> CheckRows(const BitmapFont &font) { return CheckRows(CheckFont(font)); }

std::vector<CheckRow> CheckRows(const std::vector<Finding> &findings)
{
    // The result has at least one row, and this one carries no code.
    if (findings.empty())
        return { { QStringLiteral("No problems found"), std::nullopt } };
    std::vector<CheckRow> rows;
    rows.reserve(findings.size());
    for (const Finding &finding : findings)
        rows.push_back({ QString::fromStdString(FindingLine(finding)), finding.code });
    return rows;
}

} // namespace vesk
