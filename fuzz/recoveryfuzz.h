#pragma once

// The property the recovery reader is fuzzed for: no crash, no hang, and whatever it takes is a
// font the program could have held: it writes back to the very bytes it was read from (a copy of
// an earlier version: to today's layout, which reads back the same), and every
// format that does not refuse it writes it to bytes that format's reader takes back. The input
// is a copy's file image; it is read as it is, and again with its payload size and checksum made
// right, so that fuzzing reaches the reader's own checks behind the checksum.
#include "fontformat.h"
#include "recoverycopy.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> SealedRecoveryCopy(vesk::ByteView data)
{
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    constexpr std::size_t Header = 20; // magic, version, payload size
    if (bytes.size() < Header + 4)
        return bytes;
    const std::uint64_t payload = bytes.size() - Header - 4;
    for (int i = 0; i < 8; ++i)
        bytes[12 + std::size_t(i)] = static_cast<std::uint8_t>(payload >> (8 * i));
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + std::size_t(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    return bytes;
}

// Empty when the property holds for the copy, else what broke it.
inline const char *CheckRecoveredFont(const vesk::RecoveryCopy &copy, vesk::ByteView bytes)
{
    using namespace vesk;
    const std::vector<std::uint8_t> again = EncodeRecoveryCopy(copy);
    // A copy of an earlier version is written in today's layout, which must give it back.
    const bool current = bytes.size() >= 12 && bytes[8] == RecoveryVersion;
    if (current && !std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        return "what was read writes to other bytes";
    RecoveryCopy back;
    if (!current && (DecodeRecoveryCopy(again, back) != RecoveryRead::Good || !(back == copy)))
        return "what was read from an earlier version does not come back from today's";
    for (const FontFormat &format : FontFormats()) {
        if (!format.write)
            continue;
        const WriteCheck check = CheckWrite(copy.font, format);
        if (check.refusal) {
            if (check.refusal->Message().empty())
                return "a refusal without a message";
            continue;
        }
        const Result<Bytes> written = EncodeFont(copy.font, format);
        if (!written) {
            if (written.Error().Message().empty())
                return "a failed write without a message";
            continue;
        }
        if (!format.read)
            continue;
        // Outlines are drawn back, not read: FreeType judges them (tst_otbjudge), and a font
        // without a character has nothing to draw.
        if (format.survey && format.survey(*written).outline)
            continue;
        // A format of several sizes is read at the cell height, the size it was written at.
        const ReadOptions options{ .width = format.asksCellSize ? copy.font.Width() : 0,
            .height = format.asksCellSize ? copy.font.Height() : 0,
            .size = copy.font.Height() };
        if (!DecodeFontAs(format, *written, options))
            return "a format's reader refuses what its writer wrote of a recovered font";
    }
    return nullptr;
}

inline const char *CheckRecoveryRead(vesk::ByteView data)
{
    using namespace vesk;
    const std::vector<std::uint8_t> sealed = SealedRecoveryCopy(data);
    for (const ByteView bytes : { data, ByteView(sealed) }) {
        RecoveryCopy copy;
        if (DecodeRecoveryCopy(bytes, copy) != RecoveryRead::Good)
            continue;
        if (const char *fault = CheckRecoveredFont(copy, bytes))
            return fault;
    }
    return nullptr;
}
