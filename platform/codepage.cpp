#include "codepage.h"

#include "charmap.h"

namespace vesk {

QChar Cp1252Char(std::uint8_t code)
{
    // Every Windows-1252 character lies in the Basic Multilingual Plane.
    return QChar(static_cast<char16_t>(Cp1252ToUnicode(code)));
}

} // namespace vesk
