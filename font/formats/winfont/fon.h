#pragma once

// Windows font files (.fon): executables whose RT_FONT resources are font resources (.fnt).
// 16-bit (NE) files are read and written; 32-bit (PE) ones, which some Windows versions make,
// are read when their resources lie in the usual three levels.

#include "fontformat.h"
#include "lebytes.h"

#include <string>
#include <vector>

namespace vesk::winfont {

// Starts as an executable of either kind ("MZ", then "NE" or "PE" where the header points).
bool LooksLikeExecutable(View bytes);

// The bytes of each font resource, in the order of the resource table; the reason when the file
// is no executable holding fonts, or when its tables point outside it.
Result<std::vector<View>> FontResources(View file, const std::string &place);

// An NE file of the font resources (each a .fnt), with the font directory Windows reads them by
// and the "FONTRES" description that marks a font file. `family` names the module.
Bytes WriteFon(const std::vector<Bytes> &fonts, const std::string &family);

} // namespace vesk::winfont
