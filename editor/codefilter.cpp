/*
 * Decides which keys and characters the code box takes and turns its text into a character code.
 * The text so far picks the mode: a leading "0x" means hexadecimal, a lone "0" leaves both open,
 * and anything else is decimal. Typing and committing share one digit reader, so both measure a
 * number against maxCode alike. Nothing is kept between calls.
 */
#include "codefilter.h"

#include "keys.h"

namespace vesk {

namespace {

constexpr char16_t Backspace = 8;
constexpr long Over = -1;

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexPrefixed(QStringView text)
{
    // A capital X does not make a hexadecimal code.
    return text.startsWith(u"0x", Qt::CaseSensitive);
}

// Gives -1 for a character that is no digit in the base: 'A' is 10 in base 16 but -1 in base 10.
int DigitValue(char16_t c, int base)
{
    int value = -1;
    if (IsDecimalDigit(c))
        value = c - u'0';
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    return value < base ? value : -1;
}

// The value of the leading run of ASCII digits, or Over once it passes maxCode; stopping there
// keeps arbitrarily long pasted text from overflowing.
long LeadingValue(QStringView text, int base, char32_t maxCode)
{
    long value = 0;
    for (const QChar c : text) {
        const int digit = DigitValue(c.unicode(), base);
        if (digit < 0)
            break;
        // With maxCode 0xFF, "256" goes 2, 25, 256 and ends as Over, since 256 > 255.
        value = value * base + digit;
        if (value > static_cast<long>(maxCode))
            return Over;
    }
    return value;
}

std::optional<char16_t> HexModeFilter(const QString &textBefore, char16_t c, char32_t maxCode)
{
    if (c == Backspace)
        return c;
    // The length is a limit of its own: with maxCode 0xFF, "0x00" already has its 4 characters and
    // takes no further digit, even one whose value would fit.
    if (textBefore.size() == 2 + HexDigitsFor(maxCode))
        return std::nullopt;
    if (c >= u'a' && c <= u'f')
        c = char16_t(c - 32);
    if (!IsDecimalDigit(c) && !(c >= u'A' && c <= u'F'))
        return std::nullopt;
    // As in decimal mode, the digit is judged as if it went at the end.
    if (LeadingValue(QString(textBefore.mid(2) + QChar(c)), 16, maxCode) == Over)
        return std::nullopt;
    return c;
}

// After a lone "0", an x turns the text into a hexadecimal prefix; a capital X is folded because
// IsHexPrefixed accepts only the small one.
std::optional<char16_t> ZeroModeFilter(char16_t c)
{
    if (c == Backspace || IsDecimalDigit(c) || c == u'x')
        return c;
    if (c == u'X')
        return u'x';
    return std::nullopt;
}

std::optional<char16_t> DecimalModeFilter(const QString &textBefore, char16_t c, char32_t maxCode)
{
    if (c == Backspace)
        return c;
    // The digit is judged as if it went at the end, wherever the caret is.
    if (IsDecimalDigit(c) && LeadingValue(QString(textBefore + QChar(c)), 10, maxCode) != Over)
        return c;
    return std::nullopt;
}

} // namespace

KeyFilterResult CodeBoxKeyFilter(int keyCode, int shift)
{
    switch (keyCode) {
    case Vk::Return:
        return KeyFilterResult::Commit;
    case Vk::Back:
    case Vk::Delete:
    case Vk::Left:
    case Vk::Right:
        return KeyFilterResult::Pass;
    default:
        break;
    }
    // A digit key held with Shift, Ctrl or Alt is cancelled, while the letters below pass whatever
    // the modifiers.
    if (keyCode >= Vk::Digit0 && keyCode <= Vk::Digit0 + 9)
        return shift == 0 ? KeyFilterResult::Pass : KeyFilterResult::Cancel;
    if ((keyCode >= 'A' && keyCode <= 'F') || keyCode == 'X')
        return KeyFilterResult::Pass;
    return KeyFilterResult::Cancel;
}

int HexDigitsFor(char32_t maxCode)
{
    // For 0x10FFFF the shifts by 8, 12, 16 and 20 leave something and the one by 24 does not,
    // giving 6. Stopping at 8 keeps the shift under 32 bits.
    int digits = 2;
    while (digits < 8 && (maxCode >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

std::optional<char16_t> CodeBoxCharFilter(
    const QString &textBefore, char16_t charCode, char32_t maxCode)
{
    if (IsHexPrefixed(textBefore))
        return HexModeFilter(textBefore, charCode, maxCode);
    if (textBefore == u"0")
        return ZeroModeFilter(charCode);
    return DecimalModeFilter(textBefore, charCode, maxCode);
}

std::optional<char32_t> CommittedCode(const QString &text, char32_t maxCode)
{
    // With maxCode 0xFF, "0x41" gives 65, "41" gives 41 and "300" gives nothing.
    const long value = IsHexPrefixed(text) ? LeadingValue(QStringView(text).mid(2), 16, maxCode)
                                           : LeadingValue(text, 10, maxCode);
    if (value == Over)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

char32_t ParseCode(const QString &text, char32_t maxCode)
{
    return CommittedCode(text, maxCode).value_or(0);
}

} // namespace vesk
