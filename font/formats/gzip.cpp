/*
 * Packs and unpacks gzip data held in memory, handing zlib its input and output in pieces of at
 * most 1 MiB. Unpacking grows one buffer across all members and stops as soon as the result passes
 * the caller's limit, so a small input cannot demand unbounded memory. It reports problems as a
 * Result, while packing throws. Both loops refill the input only when zlib has used it up, and
 * each way out after a successful start releases the zlib state.
 */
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
    // The two identifying bytes, then 8 for deflate. Gunzip also uses this to tell a further
    // member from trailing bytes.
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
    // `out` holds `used` bytes unpacked and room after them; it grows only when full, so that
    // many small members cost no more than one.
    std::vector<std::uint8_t> out;
    std::size_t used = 0;
    std::size_t in = 0;
    std::size_t members = 1;
    int status = Z_OK;
    while (true) {
        if (z.avail_in == 0 && in < bytes.size()) {
            const std::size_t n = std::min(Chunk, bytes.size() - in);
            z.next_in = const_cast<Bytef *>(bytes.data() + in);
            z.avail_in = static_cast<uInt>(n);
            in += n;
        }
        if (used == out.size()) {
            // Console fonts are a few kilobytes: start near the packed size and double, and go
            // straight to one byte over the limit rather than copy a full buffer once more.
            const std::size_t want
                = std::max(out.size() * 2, std::min(bytes.size() * 4 + 4096, Chunk));
            // With 10,000 packed bytes and a limit of 1,000,000 the buffer starts at 44,096 and
            // doubles to 705,536; the next step is 1,000,001. If that fills too, size no longer
            // exceeds used and the data is refused.
            const std::size_t size = want >= limit ? limit + 1 : want;
            if (size <= used) {
                inflateEnd(&z);
                return error(FormatErrorKind::TooLarge,
                    "unpacks to more than " + GroupedNumber(limit) + " bytes");
            }
            out.resize(size);
        }
        const std::size_t room = std::min(out.size() - used, Chunk);
        z.next_out = out.data() + used;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        used += room - z.avail_out;
        if (status == Z_STREAM_END) {
            // Another member may follow, as `cat a.gz b.gz` makes.
            const std::size_t consumed = in - z.avail_in;
            // Trailing bytes that do not start like a member are ignored, and what was unpacked so
            // far is the result.
            if (consumed < bytes.size() && IsGzip(bytes.subspan(consumed))) {
                if (++members > MaxGzipMembers) {
                    inflateEnd(&z);
                    return error(FormatErrorKind::Unsupported,
                        "more than " + GroupedNumber(MaxGzipMembers)
                            + " members, where a font has one");
                }
                // Resets the decoder but keeps next_in and avail_in, so the next member is read on
                // from the same input piece.
                inflateReset(&z);
                continue;
            }
            break;
        }
        // There is always output room here, so no progress means no input: either the next piece
        // is due or the data has run out.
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
    // The buffer may hold one byte over the limit, and a stream ending exactly there leaves the
    // loop without meeting the check above.
    if (used > limit)
        return error(
            FormatErrorKind::TooLarge, "unpacks to more than " + GroupedNumber(limit) + " bytes");
    out.resize(used);
    if (out.capacity() - used > used / 4)
        out.shrink_to_fit();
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
    // Each round offers room for one packed input piece, or 1 MiB if that is less.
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
        // Once the last piece is handed over, the flush stays Z_FINISH until the stream ends, as
        // zlib requires. Empty input starts with it and still gives a valid file.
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
