#pragma once

#include <QIcon>

namespace vesk {

// The program's icon, with a 16 x 16 and a 32 x 32 picture; every window shows it.
QIcon AppIcon();

} // namespace vesk
