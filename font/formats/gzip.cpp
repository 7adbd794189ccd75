#include "gzip.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace vesk {

namespace {

// Whole-buffer calls in chunks zlib's 32-bit counters can take.
constexpr std::size_t Chunk = 1u << 20;

} // namespace

bool IsGzip(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 8;
}

Result<std::vector<std::uint8_t>> Gunzip(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    const auto error = [](FormatErrorKind kind, std::string detail) {
        return FormatError::In(kind, "gzip", std::move(detail));
    };
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) // 16: gzip wrapper only
        return error(FormatErrorKind::BadData, "cannot start unpacking");
    std::vector<std::uint8_t> out;
    std::size_t in = 0;
    int status = Z_OK;
    while (true) {
        if (z.avail_in == 0 && in < bytes.size()) {
            const std::size_t n = std::min(Chunk, bytes.size() - in);
            z.next_in = const_cast<Bytef *>(bytes.data() + in);
            z.avail_in = static_cast<uInt>(n);
            in += n;
        }
        // Room grows with what came out so far: console fonts are a few kilobytes.
        const std::size_t before = out.size();
        const std::size_t want = std::min(Chunk, std::max(before, bytes.size() * 4 + 4096));
        const std::size_t room = std::min(want, limit + 1 - std::min(limit + 1, before));
        if (room == 0) {
            inflateEnd(&z);
            return error(FormatErrorKind::TooLarge,
                "unpacks to more than " + GroupedNumber(limit) + " bytes");
        }
        out.resize(before + room);
        z.next_out = out.data() + before;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(before + room - z.avail_out);
        if (status == Z_STREAM_END) {
            // Another member may follow, as `cat a.gz b.gz` makes.
            const std::size_t used = in - z.avail_in;
            if (used < bytes.size() && IsGzip(bytes.subspan(used))) {
                inflateReset(&z);
                continue;
            }
            break;
        }
        if (status == Z_BUF_ERROR) {
            if (z.avail_in == 0 && in < bytes.size())
                continue;
            inflateEnd(&z);
            return error(FormatErrorKind::Truncated, "the compressed data ends early");
        }
        if (status != Z_OK) {
            inflateEnd(&z);
            return error(FormatErrorKind::BadData,
                std::string("damaged compressed data")
                    + (z.msg ? std::string(" (") + z.msg + ")" : ""));
        }
    }
    inflateEnd(&z);
    if (out.size() > limit)
        return error(
            FormatErrorKind::TooLarge, "unpacks to more than " + GroupedNumber(limit) + " bytes");
    return out;
}

std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> bytes)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::vector<std::uint8_t> out;
    std::size_t in = 0;
    int status = Z_OK;
    const std::size_t room = std::min<std::size_t>(
        Chunk, deflateBound(&z, static_cast<uLong>(std::min(bytes.size(), Chunk))));
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0 && in < bytes.size()) {
            const std::size_t n = std::min(Chunk, bytes.size() - in);
            z.next_in = const_cast<Bytef *>(bytes.data() + in);
            z.avail_in = static_cast<uInt>(n);
            in += n;
        }
        const std::size_t before = out.size();
        out.resize(before + room);
        z.next_out = out.data() + before;
        z.avail_out = static_cast<uInt>(room);
        status = deflate(&z, in == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        out.resize(before + room - z.avail_out);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw std::runtime_error("gzip: deflate failed");
        }
    }
    deflateEnd(&z);
    return out;
}

} // namespace vesk
