#pragma once

// Little-endian input for the formats of DOS and Windows, bounds-checked like the sfnt reader:
// the first read past the end turns it sticky-bad and reads give 0 from then on.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

class LeReader
{
public:
    explicit LeReader(std::span<const std::uint8_t> bytes, std::size_t at = 0)
        : m_bytes(bytes)
        , m_at(at)
        , m_ok(at <= bytes.size())
    {
    }
    unsigned U8() { return Need(1) ? m_bytes[m_at++] : 0; }
    unsigned U16()
    {
        const unsigned low = U8();
        return low | (U8() << 8);
    }
    std::uint32_t U32()
    {
        const std::uint32_t low = U16();
        return low | (std::uint32_t{ U16() } << 16);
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
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at;
    bool m_ok;
};

} // namespace vesk
