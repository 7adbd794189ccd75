#pragma once

#include "filepaths.h"
#include "fontstore.h"
#include "safereplace.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Parses a whole file image into store: three size bytes, then records of one code and
// BytesPerChar glyph bytes, in any order and number. Records only add to the store; a later
// record wins, and a cut record stores the bytes it has but leaves its character's flag alone.
// False on a short or refused header, and the store is then untouched.
bool ReadFontBytes(FontStore &store, std::span<const std::uint8_t> bytes);

// No .vkf file is larger than this: a record may repeat, but a font editor never writes one
// this large and a reader must not run on without end.
inline constexpr std::size_t MaxFontFileSize = 64 * 1024 * 1024;

// Reads a file as ReadFontBytes does. False, with the store untouched, when it cannot be opened
// or read, is no regular file or is larger than MaxFontFileSize, or the header is refused. For
// the last two refusals, which the usual message does not explain, *reason (if given) gets one
// line saying why; it is left alone otherwise.
bool ReadFontFile(FontStore &store, const std::string &fileName, std::string *reason = nullptr);

// The exact bytes WriteFontFile puts in a file: the size bytes as held, one record per defined,
// non-blank character in ascending code order, the end byte 0xFF.
std::vector<std::uint8_t> FontFileBytes(const FontStore &store);

// Safe save through SafeReplace with a temporary file made in tempPath: on false the old file
// is as it was and no new file is left behind. On false, *reason (if given)
// holds the system's reason in one short line, e.g. "No space left on device".
bool WriteFontFile(const FontStore &store, const std::string &fileName, const std::string &tempPath,
    std::string *reason = nullptr);

// The same save, telling where it failed as well as why.
bool WriteFontFile(const FontStore &store, const std::string &fileName, const std::string &tempPath,
    SaveError *error);

} // namespace vesk
