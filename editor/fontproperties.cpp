/*
 * Turns a font's property list into the contents of a form, and an edited form back into undo
 * steps. PropertiesFormOf splits the properties between four text fields and a table of the rest;
 * PlanProperties compares the answered form with the one shown and leaves the font itself
 * untouched. Its property edits run on a working copy, so a later list already contains the
 * earlier ones, and the first value refused empties the plan and leaves just the reason.
 */
#include "fontproperties.h"

#include "charnames.h"
#include "fontinfo.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vesk {

namespace {

// These names decide what stays out of the table. A property with its own form field has to be
// listed here, or it would also appear as a row and WithRows would replace it.
constexpr std::array<std::string_view, 4> FieldProperties
    = { FamilyProperty, StyleProperty, DefaultCharProperty, CopyrightProperty };

bool IsField(std::string_view name)
{
    return std::find(FieldProperties.begin(), FieldProperties.end(), name) != FieldProperties.end();
}

// A lone "-" has nothing after the sign and is no integer, and neither is "+5". The digits are not
// converted, so a long number passes too.
bool IsInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0x41" or "65": a code up to MaxCode.
std::optional<char32_t> ParseCode(const QString &text)
{
    bool ok = false;
    // Without the prefix the text is decimal: "41" gives 41, "0x41" gives 65. Empty text, or a
    // number too large for uint, leaves ok false.
    const uint code = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? text.mid(2).toUInt(&ok, 16)
        : text.toUInt(&ok, 10);
    if (!ok || code > MaxCode)
        return std::nullopt;
    return char32_t(code);
}

// The value a row gives its property: the one the font holds when the row shows it unchanged,
// so that a string of digits stays a string; else a number as it is, any other text in quotes.
std::string RawValue(const BitmapFont &font, const PropertyRow &row)
{
    const std::string name = row.name.toStdString();
    const std::string text = row.value.toStdString();
    for (const FontProperty &p : font.Source().properties) {
        // If the font holds "12" in quotes, a row still reading 12 matches and keeps them; changed
        // to 13 it matches nothing and becomes a bare number.
        if (p.name == name && Unquoted(p.value) == text)
            return p.value;
    }
    return IsInteger(text) ? text : Quoted(text);
}

// The font's list with the table's rows in place of the properties that have no field, where
// the first of those stood (at the end when there was none).
std::vector<FontProperty> WithRows(const BitmapFont &font,
    const std::vector<FontProperty> &properties, const std::vector<PropertyRow> &rows)
{
    std::vector<FontProperty> tableRows;
    for (const PropertyRow &row : rows)
        tableRows.push_back({ row.name.toStdString(), RawValue(font, row) });
    std::vector<FontProperty> out;
    bool placed = false;
    for (const FontProperty &p : properties) {
        // Properties with a field keep their place. From field, A, field, B, the result is field,
        // all the rows, field: A and B survive only as rows.
        if (IsField(p.name)) {
            out.push_back(p);
        } else if (!placed) {
            out.insert(out.end(), tableRows.begin(), tableRows.end());
            placed = true;
        }
    }
    if (!placed)
        out.insert(out.end(), tableRows.begin(), tableRows.end());
    return out;
}

std::optional<std::string> TwiceNamed(const std::vector<FontProperty> &properties)
{
    for (std::size_t i = 0; i < properties.size(); ++i) {
        for (std::size_t j = i + 1; j < properties.size(); ++j) {
            if (properties[i].name == properties[j].name)
                return "property " + properties[i].name + " is given twice";
        }
    }
    return std::nullopt;
}

} // namespace

PropertiesForm PropertiesFormOf(const BitmapFont &font)
{
    PropertiesForm form;
    form.family = QString::fromStdString(PropertyText(font, FamilyProperty));
    form.style = QString::fromStdString(PropertyText(font, StyleProperty));
    form.ascent = font.Ascent();
    form.height = font.Height();
    // A value that is no code is shown as it is.
    if (const auto code = DefaultChar(font))
        form.defaultChar = QStringLiteral("0x") + QString::fromStdString(HexByte(int(*code)));
    else
        form.defaultChar = QString::fromStdString(PropertyText(font, DefaultCharProperty));
    form.copyright = QString::fromStdString(PropertyText(font, CopyrightProperty));
    for (const FontProperty &p : font.Source().properties) {
        if (!IsField(p.name))
            form.others.push_back(
                { QString::fromStdString(p.name), QString::fromStdString(Unquoted(p.value)) });
    }
    return form;
}

PropertiesPlan PlanProperties(
    const BitmapFont &font, const PropertiesForm &shown, const PropertiesForm &answered)
{
    PropertiesPlan plan;
    // Each step's list is made on a copy of the font as the steps before leave it.
    BitmapFont after = font;
    const auto fail = [&plan](const std::string &reason) {
        // Steps gathered before the failure go too, so the caller never gets half an answer.
        plan.steps.clear();
        plan.problem = QString::fromStdString(reason);
        return plan;
    };
    const auto textStep = [&](const char *step, std::string_view property, const QString &text,
                              bool number = false) -> std::optional<std::string> {
        // This edits `after` itself, so the step is recorded afterwards and holds the whole list,
        // not just the one property.
        if (auto problem = SetPropertyText(after, property, text.toStdString(), number))
            return problem;
        plan.steps.push_back({ QString::fromLatin1(step), {}, after.Source().properties });
        return std::nullopt;
    };

    if (answered.family != shown.family) {
        if (const auto problem = textStep("Family", FamilyProperty, answered.family))
            return fail(*problem);
    }
    if (answered.style != shown.style) {
        if (const auto problem = textStep("Style", StyleProperty, answered.style))
            return fail(*problem);
    }
    if (answered.ascent != shown.ascent)
        plan.steps.push_back({ QStringLiteral("Ascent"), answered.ascent, {} });
    if (answered.defaultChar != shown.defaultChar) {
        // An emptied field skips ParseCode, which would refuse it, and passes on empty text.
        // Otherwise the code is rewritten in decimal, "0x41" as "65".
        QString number;
        if (!answered.defaultChar.isEmpty()) {
            const auto code = ParseCode(answered.defaultChar);
            if (!code)
                return fail("the default character " + answered.defaultChar.toStdString()
                    + " is no code from 0 to 0x10FFFF");
            number = QString::number(uint(*code));
        }
        if (const auto problem = textStep("Default Character", DefaultCharProperty, number, true))
            return fail(*problem);
    }
    if (answered.copyright != shown.copyright) {
        if (const auto problem = textStep("Copyright", CopyrightProperty, answered.copyright))
            return fail(*problem);
    }
    if (answered.others != shown.others) {
        // RawValue looks in the original font, whose values the form showed, while the list merged
        // into is the one from `after`, so the field edits above are kept.
        after.Source().properties = WithRows(font, after.Source().properties, answered.others);
        for (const FontProperty &p : after.Source().properties) {
            if (const auto problem = PropertyProblem(p))
                return fail(*problem);
        }
        // The whole list is compared, so a row that repeats the name of a field's property already
        // in it is refused as well.
        if (const auto problem = TwiceNamed(after.Source().properties))
            return fail(*problem);
        plan.steps.push_back({ QStringLiteral("Properties"), {}, after.Source().properties });
    }
    return plan;
}

} // namespace vesk
