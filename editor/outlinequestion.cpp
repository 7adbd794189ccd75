/*
 * Names a surveyed outline font in one line of text and carries the user's answer between the
 * settings and the font reader. The form is restored and stored under the same four settings keys.
 * Its codes and text are restored unchecked, so a remembered answer can still be refused when
 * OutlineOptionsOf turns it into read options.
 */
#include "outlinequestion.h"

#include "cexport.h"

#include <QLocale>
#include <QSettings>

namespace vesk {

namespace {

constexpr const char *SizeKey = "OutlineFont/Size";
constexpr const char *CharactersKey = "OutlineFont/Characters";
constexpr const char *CodesKey = "OutlineFont/Codes";
constexpr const char *TextKey = "OutlineFont/Text";

} // namespace

QString OutlineFontText(const FileSurvey &survey)
{
    QString name = QString::fromStdString(survey.family);
    if (!survey.style.empty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" "))
            + QString::fromStdString(survey.style);
    if (name.isEmpty())
        name = QStringLiteral("An outline font");
    // English is fixed so that the digits group with commas whatever the system's language: 5918
    // gives "5,918".
    const QLocale c(QLocale::English);
    return QStringLiteral("%1, %2 %3: draw it at")
        .arg(name, c.toString(qulonglong(survey.glyphs)),
            survey.glyphs == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
}

OutlineForm RememberedOutlineForm()
{
    const QSettings settings;
    OutlineForm form;
    // A missing key gives the form's own default. A value that is no number reads as 0 and is
    // raised to 1.
    form.size
        = std::clamp(settings.value(QLatin1String(SizeKey), form.size).toInt(), 1, MaxCellSize);
    // The number is compared before the cast, so that an unknown one leaves the default choice in
    // place.
    const int characters = settings.value(QLatin1String(CharactersKey), 0).toInt();
    if (characters == int(OutlineForm::Characters::Codes)
        || characters == int(OutlineForm::Characters::Text))
        form.characters = OutlineForm::Characters(characters);
    form.codes = settings.value(QLatin1String(CodesKey)).toString();
    form.text = settings.value(QLatin1String(TextKey)).toString();
    return form;
}

void RememberOutlineForm(const OutlineForm &form)
{
    QSettings settings;
    settings.setValue(QLatin1String(SizeKey), form.size);
    settings.setValue(QLatin1String(CharactersKey), int(form.characters));
    settings.setValue(QLatin1String(CodesKey), form.codes);
    settings.setValue(QLatin1String(TextKey), form.text);
}

std::optional<ReadOptions> OutlineOptionsOf(const OutlineForm &form, QString *problem)
{
    // A caller may pass no problem string; the reason is then dropped and only the empty result
    // tells of the failure.
    const auto fail = [problem](const QString &why) -> std::optional<ReadOptions> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    ReadOptions options;
    if (form.size < 1 || form.size > MaxCellSize)
        return fail(QStringLiteral("Size: from 1 to %1 pixels.").arg(MaxCellSize));
    options.size = form.size;
    // Only the chosen kind fills its option. Leftover codes or text of the other kinds are neither
    // read nor checked.
    switch (form.characters) {
    case OutlineForm::Characters::All:
        break;
    case OutlineForm::Characters::Codes: {
        std::string why;
        const auto ranges = ParseCodeRanges(form.codes.toStdString(), &why);
        if (!ranges)
            return fail(QStringLiteral("Codes: %1.").arg(QString::fromStdString(why)));
        options.ranges = *ranges;
        break;
    }
    case OutlineForm::Characters::Text:
        options.text = form.text.toStdU32String();
        if (options.text.empty())
            return fail(QStringLiteral("Text: it has no character."));
        break;
    }
    // Success empties the string, so that the reason of an earlier attempt does not linger.
    if (problem)
        problem->clear();
    return options;
}

} // namespace vesk
