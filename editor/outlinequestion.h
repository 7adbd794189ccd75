#pragma once

// File > Open's question for an outline font, apart from the dialog: what the file is, the
// answer last given (kept in the settings), and the read options an answer stands for.
#include "dialogs.h"
#include "fontformat.h"

#include <QString>

#include <optional>

namespace vesk {

// "DejaVu Sans Book, 5,918 characters: draw it at".
QString OutlineFontText(const FileSurvey &survey);

// The answer last given, else 16 pixels and every character.
OutlineForm RememberedOutlineForm();
void RememberOutlineForm(const OutlineForm &form);

// The size and characters the form asks for; nothing, with *problem saying why, when it cannot
// be read (codes that are no list of codes, a text without a character).
std::optional<ReadOptions> OutlineOptionsOf(const OutlineForm &form, QString *problem);

} // namespace vesk
