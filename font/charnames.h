#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// The Windows-1252 name of a character code, for display ("Latin Small Letter A").
std::string_view CharNames(std::uint8_t code);

// The value in upper-case hexadecimal, padded to two digits; longer results are kept whole.
// Negative values are written as their 32-bit two's complement.
std::string HexByte(int value);

} // namespace vesk
