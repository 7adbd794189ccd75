#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vesk {

// The single-byte code pages a font's codes may be written in (Windows fonts are made in one):
// the DOS ones (437, 850, 852, 866), whose codes 0x01 to 0x1F and 0x7F are the IBM PC's
// pictures, as the glyphs of a DOS font show them; the Windows ones (874, 1250 to 1258); and
// Mac OS Roman (10000).
std::span<const int> CodePages();
bool IsDosCodePage(int codepage);

// The character of each of the 256 codes; nullptr for a code page not among them.
const std::array<char16_t, 256> *CodePageTable(int codepage);
// The code's character; nothing when the code page leaves the code unassigned (a Windows code
// page's unassigned codes below 0xA0 stand for the control character of the same number, as
// Windows converts them).
std::optional<char32_t> CodePageCharacter(int codepage, std::uint8_t code);

// "437, 850, ... and 10000", for messages.
std::string CodePagesText();

} // namespace vesk
