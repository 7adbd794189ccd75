#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vesk {

// What kind of problem stopped a read or a write.
enum class FormatErrorKind {
    TooLarge, // the input is larger than the format allows
    Unrecognised, // no format knows the content or the file name
    BadHeader, // a header field is missing, contradicts another or is out of range
    BadData, // glyph data, a line or a table entry is malformed
    Truncated, // the input ends early
    Unsupported, // valid for the format but beyond what the model holds (a 100-pixel cell)
    CannotWrite, // the font has no form in the format
    Io, // the file system refused
    Cancelled, // the user declined a question the read needed answered
};

// Where a read went wrong and why, for the message the user sees: "BDF line 1,204: ENCODING
// expected", "PSF2 header: glyph size 12 does not match 16 rows of 1 byte".
struct FormatError
{
    enum class At { Nowhere, Line, Byte };

    FormatErrorKind kind = FormatErrorKind::BadData;
    std::string place; // "BDF", "PSF2 header", "PSF1 Unicode table"
    At at = At::Nowhere;
    std::uint64_t position = 0; // line from 1 or byte offset from 0, by `at`
    std::string detail;

    static FormatError In(FormatErrorKind kind, std::string place, std::string detail)
    {
        return { kind, std::move(place), At::Nowhere, 0, std::move(detail) };
    }
    static FormatError AtLine(
        FormatErrorKind kind, std::string place, std::uint64_t line, std::string detail)
    {
        return { kind, std::move(place), At::Line, line, std::move(detail) };
    }
    static FormatError AtByte(
        FormatErrorKind kind, std::string place, std::uint64_t offset, std::string detail)
    {
        return { kind, std::move(place), At::Byte, offset, std::move(detail) };
    }

    // "<place>[ line N| byte N]: <detail>", numbers grouped by thousands.
    std::string Message() const;

    friend bool operator==(const FormatError &, const FormatError &) = default;
};

// 1234567 -> "1,234,567".
std::string GroupedNumber(std::uint64_t value);
// (1, "glyph", "glyphs") -> "1 glyph"; (1200, ...) -> "1,200 glyphs".
std::string Counted(std::uint64_t n, std::string_view one, std::string_view many);

// A value or the error that prevented it.
template <class T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(FormatError error)
        : m_value(std::move(error))
    {
    }

    bool Ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Only when Ok().
    T &Value() { return std::get<0>(m_value); }
    const T &Value() const { return std::get<0>(m_value); }
    T &operator*() { return Value(); }
    const T &operator*() const { return Value(); }
    T *operator->() { return &Value(); }
    const T *operator->() const { return &Value(); }

    // Only when !Ok().
    const FormatError &Error() const { return std::get<1>(m_value); }

private:
    std::variant<T, FormatError> m_value;
};

} // namespace vesk
