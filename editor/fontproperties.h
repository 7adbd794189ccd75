#pragma once

#include "bitmapfont.h"
#include "dialogs.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// The Properties dialog's form for the font: the names as text, the baseline, the default
// character as a code, and every other property, its value without quotes.
PropertiesForm PropertiesFormOf(const BitmapFont &font);

// One step of the history an answered form takes: a new baseline, or a new property list.
struct PropertiesStep
{
    QString name; // the undo text: "Family", "Ascent", "Properties" for the table
    std::optional<int> ascent;
    std::vector<FontProperty> properties; // when there is no ascent
};

// What an answer to the form does: a step for each field the user changed, in the order of the
// dialog, each building on the one before; or the reason one cannot be taken, and then none is.
struct PropertiesPlan
{
    std::vector<PropertiesStep> steps;
    QString problem;
};

// From `shown`, the form the dialog showed for the font, to `answered`. A field left as it was
// shown changes nothing, so that a value only read (a default character that is no number)
// stays as it is.
PropertiesPlan PlanProperties(
    const BitmapFont &font, const PropertiesForm &shown, const PropertiesForm &answered);

} // namespace vesk
