#pragma once

#include <string>
#include <string_view>

namespace vesk {

// The system's temporary folder, else the current directory.
std::string FindTempPath();

// The part of path after its last '\' or '/'.
std::string StripPath(std::string_view path);

} // namespace vesk
