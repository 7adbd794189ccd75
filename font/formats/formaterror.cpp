#include "formaterror.h"

namespace vesk {

std::string GroupedNumber(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many)
{
    return GroupedNumber(n) + " " + std::string(n == 1 ? one : many);
}

std::string FormatError::Message() const
{
    std::string text = place;
    if (at == At::Line)
        text += " line " + GroupedNumber(position);
    else if (at == At::Byte)
        text += " byte " + GroupedNumber(position);
    if (!text.empty())
        text += ": ";
    return text + detail;
}

} // namespace vesk
