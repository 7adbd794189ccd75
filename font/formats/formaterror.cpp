/*
 * Turns counts and errors into message text; both go through one digit-grouping routine, so large
 * numbers look alike everywhere.
 */
#include "formaterror.h"

namespace vesk {

std::string GroupedNumber(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // In 1234567, 6 and then 3 digits remain before the 2 and the 5; i > 0 keeps 123456 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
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
