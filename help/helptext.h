#pragma once

#include <QString>

namespace vesk {

// The help window's fixed text: 78 lines, each ending in CR LF, the last one too.
QString HelpText();

} // namespace vesk
