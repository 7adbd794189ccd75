#pragma once

#include "bitmapfont.h"
#include "fontformat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesk {

// What the editor keeps of an unsaved font so that a crash loses nothing: the whole model and
// the name the user meant to save it under.
struct RecoveryCopy
{
    BitmapFont font;
    std::string fileName; // UTF-8; empty for a font never saved
    std::int64_t savedAt = 0; // when the copy was taken, milliseconds since 1970 (UTC)

    friend bool operator==(const RecoveryCopy &, const RecoveryCopy &) = default;
};

// A copy is never written or read past the size of the largest font the program opens, so that
// no file in the folder makes a start read more than any font would.
inline constexpr std::size_t MaxRecoveryBytes = MaxInputBytes;
inline constexpr std::uint32_t RecoveryVersion = 2;

// The copy's file, little-endian throughout:
//   "VESKRCVR", u32 version, u64 payload size, payload, u32 CRC-32 of all bytes before it.
// The payload of version 1:
//   i64 savedAt, str fileName, u8 width, u8 height, u8 meaning (CodeMeaning),
//   u32 glyphs, each: u32 code (ascending), u8 advance (1..width), u8 defined, BytesPerChar bytes;
//   u8 hasTable, u32 table codes, each: u32 code (ascending), u32 entries (at least 1), each:
//     u8 sequence, u32 points, u32 each point;
//   str format, u8 gzip, u8 hasPsf [u32 version, u8 psf1Mode, u32 psf2Version, u32 psf2Flags,
//     str headerExtra], u8 hasBdf [7 x i32 as BdfSource lists them], str fontName,
//   u32 properties, each: str name, str value.
// Version 2 adds, after those (a copy of version 1 reads as a font without them):
//   u32 comments, each: str; u8 hasAscent [u8 ascent (0..height)];
//   u32 glyph infos, each: u32 code (ascending, a stored glyph), str name, u8 hasBox [4 x i32],
//     u8 hasSwidth [2 x i32], u8 hasDwidth [2 x i32], u64 fingerprint as read.
// Glyphs without a code are stored at codes from FirstWithoutCode (version 2 only).
// str is a u32 length and that many bytes; a flag byte is 0 or 1.
std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy &copy);

enum class RecoveryRead {
    Good,
    Malformed, // torn, damaged or not a copy at all: nothing in it can be trusted
    Newer, // made by a later version of the editor, which may still read it
};

// Reads a copy exactly as EncodeRecoveryCopy wrote it and refuses everything else: a wrong
// checksum, a short or long file, a count the bytes cannot hold, codes out of order, a value
// the model could not have, and what no font reader would give: codes or table points beyond
// U+10FFFF, a single table point that is not one point, an unknown format, PSF and BDF header
// values their readers refuse, a name or property that would break a line, a file name with a
// NUL. `copy` is set only for Good.
RecoveryRead DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, RecoveryCopy &copy);

} // namespace vesk
