#pragma once

// pcf2bdf as the judge of PCF fonts: its BDF of a file, and the glyphs it prints.
#include "fontformat.h"
#include "formattesting.h"
#include "toolrun.h"

#include <algorithm>
#include <vector>

// pcf2bdf's BDF of the file, as our BDF reader takes it; *why (if given) says why not.
inline vesk::Result<vesk::BitmapFont> ThroughPcf2bdf(const QString &path, QString *why = nullptr)
{
    using namespace vesk;
    const ToolRun run = RunTool("pcf2bdf", { path });
    if (run.exitCode != 0) {
        const QString text = "pcf2bdf: exit " + QString::number(run.exitCode) + ": " + run.err;
        if (why)
            *why = text;
        return FormatError::In(FormatErrorKind::Io, "pcf2bdf", text.toStdString());
    }
    return DecodeFontAs(*FindFormat("bdf"), ViewOf(run.out));
}

// pcf2bdf prints only the glyphs a code reaches.
inline vesk::BitmapFont WithCodesOnly(vesk::BitmapFont font)
{
    const auto codes = font.Codes();
    const std::vector<char32_t> without(
        std::lower_bound(codes.begin(), codes.end(), vesk::FirstWithoutCode), codes.end());
    for (const char32_t code : without)
        font.Remove(code);
    return font;
}
