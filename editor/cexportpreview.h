#pragma once

// What File > Export's C array options mean for the open font: the options the form asks for,
// and the size and first glyph it shows before anything is written.
#include "bitmapfont.h"
#include "dialogs.h"
#include "fontformat.h"

#include <optional>

namespace vesk {

// The options of the form; nothing, with *problem saying why, when its codes are no list.
std::optional<CExportOptions> CExportOptionsOf(const CExportForm &form, QString *problem);

// The bytes the export would put in flash, what it cannot find, and its first glyph's bytes.
CExportPreview PreviewCExport(const BitmapFont &font, const CExportForm &form);

} // namespace vesk
