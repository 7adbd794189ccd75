#pragma once

#include <string>

namespace vesk::bench {

// The floor of the whole program: a fill of a 305 x 305 32-bit image.
inline constexpr const char *ProgramFloor = "BM_Floor";

// Compares benchmark `name` with its own floor `floorName` (both function names as given to
// BENCHMARK), which it should cost at most `limit` times. Call it from a static initializer.
bool CompareWithFloor(const std::string &name, const std::string &floorName, double limit);

} // namespace vesk::bench
