#pragma once

#include "formatchoice.h"

#include <QString>

#include <vector>

namespace vesk {

// One file type of the file dialogs: what it shows and the format it stands for.
struct FileType
{
    QString description; // "Linux console font (*.psf *.psfu *.psf.gz *.psfu.gz)"
    QString patterns; // "*.psf *.psfu *.psf.gz *.psfu.gz"
    FormatChoice choice;
};

// Every readable format, one type each, in the order of the format table.
std::vector<FileType> OpenTypes();
// The Open dialog's filter: every readable format at once, then one per format, then all files.
QString OpenFilter();

// The formats a font can be saved in and read back from; PSF once for each version.
std::vector<FileType> SaveTypes();
// The C sources File > Export writes: the plain array, Adafruit-GFX and u8x8.
std::vector<FileType> ExportTypes();
// "Description|patterns|..." for the dialogs.
QString FilterOf(const std::vector<FileType> &types);

// The type a font is offered as: the one it came in when that can hold it, else .vkf when it
// takes the cell size, else the first type that holds everything (no refusal, no loss), else the
// first type whose format takes its cell size.
int DefaultTypeIndex(const std::vector<FileType> &types, const BitmapFont &font);

// What a write to `path` means: the format the name's extension gives, unless the chosen type
// shares that extension (the two PSF versions, the C forms), when the chosen type decides; a
// name without a known extension takes the chosen type.
FormatChoice ChoiceForPath(const std::vector<FileType> &types, const QString &path, int chosenType);

// The question before a write that would leave something out, with the write's notes.
QString LossQuestion(const FontFormat &format, const std::vector<Loss> &losses,
    const std::vector<std::string> &notes = {});

// The notes of a write that leaves nothing out, told once it is done.
QString WriteNotes(const std::vector<std::string> &notes);

} // namespace vesk
