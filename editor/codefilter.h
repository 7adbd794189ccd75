#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

enum class KeyFilterResult { Pass, Cancel, Commit };

// The code box's key filter, by virtual-key code and modifier state (1 Shift, 2 Ctrl, 4 Alt).
// Cancel stops the box's own action for the key; the key's character is judged separately.
KeyFilterResult CodeBoxKeyFilter(int keyCode, int shift);

// Hexadecimal digits the code box takes after "0x" for codes up to maxCode: 2 for 0xFF.
int HexDigitsFor(char32_t maxCode);

// The code box's character filter for a font whose codes end at maxCode: the character to
// insert (case-folded where the mode asks for it), or nothing when it is discarded. A digit that
// would take the number past maxCode is discarded, in hexadecimal as in decimal. It judges by
// the text before the insertion only, never by the caret or the selection.
std::optional<char16_t> CodeBoxCharFilter(
    const QString &textBefore, char16_t charCode, char32_t maxCode = 0xFF);

// The code that a committed text stands for: hexadecimal after a leading "0x", else decimal;
// only the leading run of digits counts, and an empty run is 0. Nothing for a number over
// maxCode, which the filters let through only by a digit typed before others or by pasting.
// Takes any text, including what was pasted past the filters.
std::optional<char32_t> CommittedCode(const QString &text, char32_t maxCode = 0xFF);
// As CommittedCode, with 0 for a number over maxCode, as the first release reads it.
char32_t ParseCode(const QString &text, char32_t maxCode = 0xFF);

} // namespace vesk
