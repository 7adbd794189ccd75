#pragma once

#include <QChar>

#include <cstdint>

namespace vesk {

// The character a code stands for in Windows-1252, whatever the machine's locale. The five codes
// that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the control character
// of the same number, as Windows itself converts them.
QChar Cp1252Char(std::uint8_t code);

} // namespace vesk
