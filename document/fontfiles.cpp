/*
 * Turns the table of font formats into entries for the open, save and export dialogs, and turns a
 * picked entry or typed file name back into a format to write. TypeOf builds an entry from a
 * format's patterns and a pointer to that format, so the table has to outlive the lists.
 * DefaultTypeIndex and ChoiceForPath search such a list from the front and take the first match,
 * which makes the order of entries matter. The last two functions word losses and notes for the
 * user.
 */
#include "fontfiles.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {

// A string_view need not end in a null character, so the length goes along with the pointer.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString PatternsOf(const FontFormat &format, bool compressed)
{
    QStringList patterns;
    for (const std::string_view ext : format.extensions)
        patterns << QStringLiteral("*.") + Text(ext);
    // Console fonts are shipped gzip-compressed.
    if (compressed) {
        for (const std::string_view ext : format.extensions)
            patterns << QStringLiteral("*.") + Text(ext) + QStringLiteral(".gz");
    }
    return patterns.join(QLatin1Char(' '));
}

// Stores the address of `format`, so callers pass the table's own entry by reference, not a local
// copy.
FileType TypeOf(const FontFormat &format, QString name, std::optional<int> psfVersion = {})
{
    const QString patterns = PatternsOf(format, format.id == "psf");
    return { name + QStringLiteral(" (") + patterns + QLatin1Char(')'), patterns,
        FormatChoice{ &format, psfVersion } };
}

// Tests the cell size alone; a format without a sizeFits function takes any size.
bool Holds(const FontFormat &format, const BitmapFont &font)
{
    return !format.holds.sizeFits || format.holds.sizeFits(font.Width(), font.Height());
}

// The type writes the font as it is: nothing refused and nothing lost.
bool HoldsEverything(const FormatChoice &choice, const BitmapFont &font)
{
    if (!Holds(*choice.format, font))
        return false;
    WriteCheck check;
    if (choice.format->id == "psf") {
        // What a console font holds depends on the version written.
        BitmapFont prepared = font;
        PrepareForWrite(prepared, choice);
        check = CheckWrite(prepared, *choice.format);
    } else {
        check = CheckWrite(font, *choice.format);
    }
    return !check.refusal && check.losses.empty();
}

// Takes the last path section first, so a dot in a folder name does not count. "/a.b/FONT.PSF.GZ"
// gives "psf"; "font.gz" gives an empty string, since nothing but "font" is left once .gz is cut.
QString ExtensionOf(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1).toLower();
    if (name.endsWith(QLatin1String(".gz")))
        name.chop(3);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Compares exactly, so `ext` must already be in lower case, as ExtensionOf returns it.
bool HasExtension(const FontFormat &format, const QString &ext)
{
    return std::any_of(format.extensions.begin(), format.extensions.end(),
        [&](std::string_view e) { return Text(e) == ext; });
}

} // namespace

std::vector<FileType> OpenTypes()
{
    std::vector<FileType> types;
    for (const FontFormat &format : FontFormats()) {
        if (format.read)
            types.push_back(TypeOf(format, Text(format.name)));
    }
    return types;
}

QString OpenFilter()
{
    const std::vector<FileType> types = OpenTypes();
    QStringList all;
    for (const FileType &type : types)
        all << type.patterns.split(QLatin1Char(' '));
    // Formats may share an extension; the combined entry lists each pattern once.
    all.removeDuplicates();
    const QString patterns = all.join(QLatin1Char(' '));
    return QStringLiteral("All Fonts (") + patterns + QStringLiteral(")|") + patterns
        + QLatin1Char('|') + FilterOf(types) + QStringLiteral("|All Files (*)|*");
}

std::vector<FileType> SaveTypes()
{
    std::vector<FileType> types;
    for (const FontFormat &format : FontFormats()) {
        // Formats written only (Adafruit-GFX, u8x8) are Export's; TrueType is a font file like
        // the others, though it reads back as an outline font does.
        if (!format.write || !format.read)
            continue;
        // PSF2 stands before PSF1, so a search that both versions satisfy ends at PSF2.
        if (format.id == "psf") {
            types.push_back(TypeOf(format, QStringLiteral("Linux console font, PSF2"), 2));
            types.push_back(TypeOf(format, QStringLiteral("Linux console font, PSF1"), 1));
        } else {
            types.push_back(TypeOf(format, Text(format.name)));
        }
    }
    return types;
}

std::vector<FileType> ExportTypes()
{
    std::vector<FileType> types;
    for (const std::string_view id : { "c", "gfx", "u8x8", "otb", "ttf" }) {
        if (const FontFormat *format = FindFormat(id))
            types.push_back(TypeOf(*format, Text(format->name)));
    }
    return types;
}

QString FilterOf(const std::vector<FileType> &types)
{
    QStringList parts;
    for (const FileType &type : types)
        parts << type.description << type.patterns;
    return parts.join(QLatin1Char('|'));
}

// Runs four searches, from the closest match to the loosest. The result is 0 too when no format
// takes the cell size or the list is empty, so it does not prove that the type can hold the font.
int DefaultTypeIndex(const std::vector<FileType> &types, const BitmapFont &font)
{
    const SourceInfo &source = font.Source();
    // A font from a version 1 console file passes over the PSF2 entry, as 2 is not 1, and stops at
    // PSF1. Entries without a version skip this comparison.
    const int version = source.psf ? source.psf->version : 2;
    // Glyphs drawn from outlines are offered as a new font is, never as the outline file's type.
    for (std::size_t i = 0; i < types.size() && !source.drawn; ++i) {
        const FormatChoice &c = types[i].choice;
        if (c.format->id == source.format && (!c.psfVersion || *c.psfVersion == version)
            && Holds(*c.format, font))
            return int(i);
    }
    // A new font: .vkf when it fits, as it always was; else the first type that needs no
    // question about losses.
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i].choice.format->id == "vkf" && Holds(*types[i].choice.format, font))
            return int(i);
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (HoldsEverything(types[i].choice, font))
            return int(i);
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (Holds(*types[i].choice.format, font))
            return int(i);
    }
    return 0;
}

FormatChoice ChoiceForPath(const std::vector<FileType> &types, const QString &path, int chosenType)
{
    // An index outside the list, such as -1, means that no type was chosen.
    const FileType *chosen = chosenType >= 0 && std::size_t(chosenType) < types.size()
        ? &types[std::size_t(chosenType)]
        : nullptr;
    const QString ext = ExtensionOf(path);
    if (!ext.isEmpty()) {
        if (chosen && HasExtension(*chosen->choice.format, ext))
            return chosen->choice;
        for (const FileType &type : types) {
            // The version stays open here, because the name alone does not tell it: "a.psf" typed
            // while .vkf is chosen gives the PSF format without a version.
            if (HasExtension(*type.choice.format, ext))
                return { type.choice.format, std::nullopt };
        }
    }
    return chosen ? chosen->choice : FormatChoice{};
}

QString LossQuestion(const FontFormat &format, const std::vector<Loss> &losses,
    const std::vector<std::string> &notes)
{
    QString text = Text(format.name)
        + QStringLiteral(" cannot hold everything in this font. Saving leaves out:\n");
    for (const Loss &loss : losses)
        text += QStringLiteral("\n- ") + QString::fromStdString(loss.text);
    // Without this test an empty list of notes would still add two line breaks.
    if (!notes.empty())
        text += QStringLiteral("\n\n") + WriteNotes(notes);
    return text + QStringLiteral("\n\nSave anyway?");
}

// Adds the full stop itself, so a note's text comes without one. No notes give an empty string.
QString WriteNotes(const std::vector<std::string> &notes)
{
    QStringList lines;
    for (const std::string &note : notes)
        lines.append(QStringLiteral("Note: ") + QString::fromStdString(note) + QLatin1Char('.'));
    return lines.join(QLatin1Char('\n'));
}

} // namespace vesk
