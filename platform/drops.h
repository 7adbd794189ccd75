#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace vesk {

// The local file a drag brings, when its first item is one: the font a drop opens. Anything
// else (a web address, text) is refused before the drop.
std::optional<QString> DroppedFile(const QMimeData *data);

} // namespace vesk
