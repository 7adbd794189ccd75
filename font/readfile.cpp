#include "readfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t ReadChunk = 64 * 1024;

bool Refuse(ReadError *error, ReadRefusal kind, int code, std::string reason)
{
    if (error)
        *error = { kind, code, std::move(reason) };
    return false;
}

bool Unreadable(ReadError *error, int code)
{
    return Refuse(error, ReadRefusal::Unreadable, code, std::strerror(code));
}

bool NotRegular(ReadError *error)
{
    return Refuse(error, ReadRefusal::NotRegular, 0, "It is not a regular file.");
}

bool TooLarge(ReadError *error, std::size_t maxBytes)
{
    const std::string limit = maxBytes % MiB == 0 ? std::to_string(maxBytes / MiB) + " MiB"
                                                  : std::to_string(maxBytes) + " bytes";
    return Refuse(error, ReadRefusal::TooLarge, 0,
        "It is larger than any font of its kind can be (more than " + limit + ").");
}

} // namespace

bool ReadRegularFile(const std::string &path, std::size_t maxBytes,
    std::vector<std::uint8_t> &bytes, ReadError *error)
{
    if (path.empty())
        return Unreadable(error, ENOENT);
    struct stat before = {};
    if (::stat(path.c_str(), &before) != 0)
        return Unreadable(error, errno);
    if (!S_ISREG(before.st_mode))
        return NotRegular(error);
    if (static_cast<std::uintmax_t>(before.st_size) > maxBytes)
        return TooLarge(error, maxBytes);

    // Without blocking and without taking a terminal, in case the name now leads elsewhere.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Unreadable(error, errno);
    struct stat opened = {};
    const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && opened.st_dev == before.st_dev && opened.st_ino == before.st_ino;
    if (!same) {
        ::close(fd);
        return NotRegular(error);
    }

    std::vector<std::uint8_t> data;
    // The whole file and one byte more in the first read, so the end shows at once; a file
    // that grew since is read on in chunks.
    std::size_t want = std::min(static_cast<std::size_t>(opened.st_size) + 1, maxBytes + 1);
    data.reserve(want);
    for (;;) {
        // One byte past the limit is enough to know the file is too large.
        const std::size_t room = std::min(want, maxBytes + 1 - data.size());
        want = ReadChunk;
        const std::size_t have = data.size();
        data.resize(have + room);
        const ssize_t n = ::read(fd, data.data() + have, room);
        if (n < 0 && errno == EINTR) {
            data.resize(have);
            continue;
        }
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Unreadable(error, err);
        }
        data.resize(have + static_cast<std::size_t>(n));
        if (data.size() > maxBytes) {
            ::close(fd);
            return TooLarge(error, maxBytes);
        }
        // A regular file reads short only at its end.
        if (static_cast<std::size_t>(n) < room)
            break;
    }
    ::close(fd);
    bytes = std::move(data);
    return true;
}

} // namespace vesk
