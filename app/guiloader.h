#pragma once

#include "guientries.h"

#include <string>

namespace vesk {

// The entries of the module beside the program (at the place the build gives it, relative to
// the program's own file), loaded on the first call; nothing, with the reason in *error, when it
// cannot be loaded or is of another version.
const GuiEntries *LoadGuiModule(std::string *error);

} // namespace vesk
