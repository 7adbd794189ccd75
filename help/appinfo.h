#pragma once

namespace vesk {

inline constexpr char AppTitle[] = "VESK Font Editor";

// From the project version in the top-level CMakeLists.txt.
inline constexpr int VersionMajor = VESK_VERSION_MAJOR;
inline constexpr int VersionMinor = VESK_VERSION_MINOR;
inline constexpr int VersionRevision = VESK_VERSION_REVISION;

} // namespace vesk
