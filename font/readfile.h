#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// Why a file was not read.
enum class ReadRefusal {
    None,
    Unreadable, // missing, not permitted, or a read error: code says which
    NotRegular, // a folder, pipe, socket or device
    TooLarge, // larger than the caller's limit
};

struct ReadError
{
    ReadRefusal kind = ReadRefusal::None;
    int code = 0; // the errno for Unreadable
    std::string reason; // one line for the user
};

// Reads the whole of a regular file of at most maxBytes bytes. The type and size are checked
// before the file is opened, so naming a device or a pipe opens nothing, and a file that grows
// while it is read is dropped once it passes the limit; the time taken is bounded by maxBytes.
bool ReadRegularFile(const std::string &path, std::size_t maxBytes,
    std::vector<std::uint8_t> &bytes, ReadError *error = nullptr);

} // namespace vesk
