#pragma once

#include "formaterror.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// gzip (RFC 1952) through zlib.
bool IsGzip(std::span<const std::uint8_t> bytes);
// A gzip file may hold members one after another; fonts have one, `cat` makes a few.
inline constexpr std::size_t MaxGzipMembers = 1000;
// Unpacks every member; refuses data that unpacks to more than `limit` bytes or has more than
// MaxGzipMembers members.
Result<std::vector<std::uint8_t>> Gunzip(std::span<const std::uint8_t> bytes, std::size_t limit);
std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> bytes);

} // namespace vesk
