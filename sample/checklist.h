#pragma once

#include "bitmapfont.h"
#include "fontcheck.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// One line of the check window's list.
struct CheckRow
{
    QString text;
    std::optional<char32_t> code; // the glyph a double-click makes current; empty: none
};

// What the check command prints for the font, a row per line, or the one row "No problems
// found".
std::vector<CheckRow> CheckRows(const BitmapFont &font);
// The same for findings already made.
std::vector<CheckRow> CheckRows(const std::vector<Finding> &findings);

} // namespace vesk
