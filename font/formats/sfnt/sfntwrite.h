#pragma once

// The tables every sfnt font carries, whatever holds its glyphs: the bitmap-only writer and an
// outline writer build the same `head`, `hhea`, `hmtx`, `maxp`, `name`, `OS/2`, `post` and `cmap`
// from one description of the face, and put them together with the table directory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vesk::sfnt {

using Bytes = std::vector<std::uint8_t>;

// Big-endian output, as every sfnt number is stored.
class Writer
{
public:
    void U8(unsigned v) { m_bytes.push_back(static_cast<std::uint8_t>(v)); }
    void S8(int v) { U8(static_cast<unsigned>(v) & 0xFF); }
    void U16(unsigned v)
    {
        U8(v >> 8);
        U8(v);
    }
    void S16(int v) { U16(static_cast<unsigned>(v) & 0xFFFF); }
    void U32(std::uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v >> 32));
        U32(static_cast<std::uint32_t>(v));
    }
    void Tag(const char (&tag)[5]) { m_bytes.insert(m_bytes.end(), tag, tag + 4); }
    void Append(std::span<const std::uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void Zeros(std::size_t n) { m_bytes.resize(m_bytes.size() + n, 0); }
    void PatchU16(std::size_t at, unsigned v)
    {
        m_bytes[at] = static_cast<std::uint8_t>(v >> 8);
        m_bytes[at + 1] = static_cast<std::uint8_t>(v);
    }
    void PatchU32(std::size_t at, std::uint32_t v)
    {
        PatchU16(at, v >> 16);
        PatchU16(at + 2, v & 0xFFFF);
    }
    std::size_t Size() const { return m_bytes.size(); }
    void Reserve(std::size_t n) { m_bytes.reserve(n); }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

struct Table
{
    std::array<char, 4> tag;
    Bytes bytes;
};

// The sum of the big-endian 32-bit words of the bytes, the last padded with zeros.
std::uint32_t Checksum(std::span<const std::uint8_t> bytes);

// The font file: the table directory (tables sorted by tag, each with its checksum) and the
// tables, each on a 4-byte boundary; `head`'s checkSumAdjustment makes the whole file sum to
// 0xB1B0AFBA.
Bytes Assemble(std::vector<Table> tables);

// What the shared tables say of the face, in font units (y up from the baseline).
struct Face
{
    int unitsPerEm = 1024;
    int ascender = 0; // above the baseline
    int descender = 0; // below it: zero or negative
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // the box of all the ink
    std::vector<std::uint16_t> advances; // by glyph id
    std::vector<std::int16_t> leftBearings; // by glyph id; empty: all 0
    // By glyph id, the right edge of the ink; at most the left bearing for a glyph without
    // ink. Empty: no glyph has ink.
    std::vector<std::int16_t> rightEdges;
    bool monospaced = false;
    int lowestPpem = 8;
    // Code points and the glyph each maps to, ascending by code.
    std::vector<std::pair<char32_t, std::uint16_t>> cmap;
    std::string family;
    std::string style; // "Regular", "Bold", ...
    std::string version; // "1.0"
    std::string copyright; // may be empty
};

// A PostScript name from the family and style: printable ASCII without spaces or the characters
// PostScript reserves, at most 63 of them.
std::string PostScriptName(const std::string &family, const std::string &style);

Bytes HeadTable(const Face &face, int indexToLocFormat = 0);
Bytes HheaTable(const Face &face);
Bytes HmtxTable(const Face &face);
Bytes MaxpTable05(const Face &face);
// Version 1.0, for glyphs with outlines and no instructions.
Bytes MaxpTable10(const Face &face, int maxPoints, int maxContours);
Bytes NameTable(const Face &face);
Bytes Os2Table(const Face &face);
Bytes PostTable3(const Face &face);
// Format 4 for the code points up to 0xFFFF, and format 12 as well when a code passes it (or
// format 4 cannot hold them all).
Bytes CmapTable(const Face &face);

// Where the checkSumAdjustment field lies in `head`.
inline constexpr std::size_t CheckSumAdjustmentOffset = 8;

} // namespace vesk::sfnt
