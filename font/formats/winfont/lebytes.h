/*
 * Reads and writes little-endian numbers in byte sequences. Reader moves a position through a view
 * it does not own, and one failed step blocks the later ones, so a caller may read a whole group
 * of fields and test Ok() once. U16At and U32At each make a Reader for a single value. Writer
 * appends to its own buffer, and its Put methods overwrite bytes that are already there.
 */
#pragma once

// Little-endian input and output for the Windows formats. The input is bounds-checked as
// sfnt::Reader is: a read past the end turns it bad for good and reads zero.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vesk::winfont {

using View = std::span<const std::uint8_t>;

class Reader
{
public:
    explicit Reader(View bytes, std::size_t at = 0)
        : m_bytes(bytes)
        , m_at(at)
        , m_ok(at <= bytes.size())
    {
    }
    unsigned U8()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_at++];
    }
    unsigned U16()
    {
        if (!Need(2))
            return 0;
        const unsigned v = m_bytes[m_at] | (unsigned{ m_bytes[m_at + 1] } << 8);
        m_at += 2;
        return v;
    }
    std::uint32_t U32()
    {
        // Read in a statement of its own because the operands of | have no fixed order, and the
        // low half comes first.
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
    // While m_ok holds, the position is within the view, so the subtraction cannot wrap; the
    // constructor clears m_ok for a start past the end.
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

// The value at `at`, or 0 past the end.
inline unsigned U16At(View bytes, std::size_t at) { return Reader(bytes, at).U16(); }
inline std::uint32_t U32At(View bytes, std::size_t at) { return Reader(bytes, at).U32(); }

class Writer
{
public:
    void U8(unsigned v) { m_out.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Append(View bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
    void Text(std::string_view text) { m_out.insert(m_out.end(), text.begin(), text.end()); }
    void Zeros(std::size_t n) { m_out.resize(m_out.size() + n, 0); }
    // Zeros up to a multiple of `unit` bytes.
    void PadTo(std::size_t unit) { Zeros((unit - m_out.size() % unit) % unit); }
    // Both bytes must already be in the buffer; it is neither grown nor checked here.
    void PutU16(std::size_t at, unsigned v)
    {
        m_out[at] = static_cast<std::uint8_t>(v & 0xFF);
        m_out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    void PutU32(std::size_t at, std::uint32_t v)
    {
        PutU16(at, v & 0xFFFF);
        PutU16(at + 2, v >> 16);
    }
    std::size_t Size() const { return m_out.size(); }
    // Moves the buffer out, so call it last.
    std::vector<std::uint8_t> Take() { return std::move(m_out); }

private:
    std::vector<std::uint8_t> m_out;
};

} // namespace vesk::winfont
