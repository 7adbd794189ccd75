#pragma once

// Reading the shared sfnt tables back: the table directory, the Unicode `cmap` and the names.
// Every read is bounds-checked: a table cut short or pointing past its end is refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vesk::sfnt {

using View = std::span<const std::uint8_t>;

// Big-endian input that turns sticky-bad on the first read past the end.
class Reader
{
public:
    explicit Reader(View bytes, std::size_t at = 0)
        : m_bytes(bytes)
        , m_at(at)
    {
        m_ok = at <= bytes.size();
    }
    unsigned U8()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_at++];
    }
    int S8() { return static_cast<std::int8_t>(U8()); }
    unsigned U16()
    {
        if (!Need(2))
            return 0;
        const unsigned v = (unsigned{ m_bytes[m_at] } << 8) | m_bytes[m_at + 1];
        m_at += 2;
        return v;
    }
    int S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32()
    {
        const std::uint32_t high = U16();
        return (high << 16) | U16();
    }
    void Skip(std::size_t n)
    {
        if (Need(n))
            m_at += n;
    }
    bool Ok() const { return m_ok; }
    std::size_t At() const { return m_at; }

private:
    bool Need(std::size_t n)
    {
        if (!m_ok || m_bytes.size() - m_at < n)
            m_ok = false;
        return m_ok;
    }
    View m_bytes;
    std::size_t m_at;
    bool m_ok;
};

// True when the bytes start as an sfnt with TrueType outlines or none ("\0\1\0\0" or "true").
bool LooksLikeSfnt(View bytes);

struct Tables
{
    std::vector<std::pair<std::string, View>> tables; // tag, bytes

    // The table, or nothing when the font has none.
    std::optional<View> Find(const char *tag) const;
};

// The table directory; the reason when it is damaged.
std::optional<Tables> ReadDirectory(View bytes, std::string &why);

// The Unicode mapping (format 12 of the full repertoire when there is one, else format 4 of the
// BMP): code point and glyph id, ascending by code.
std::optional<std::vector<std::pair<char32_t, std::uint32_t>>> ReadCmap(
    View cmap, std::string &why);

struct Names
{
    std::string copyright, family, style, version;
};

// The Windows Unicode names (else the Macintosh Roman ones) as UTF-8; "Version 1.0" read as "1.0".
Names ReadNames(View name);

} // namespace vesk::sfnt
