#pragma once

// Small files that once took gigabytes or minutes to read, made on the spot so that none is
// stored: each is at most MaxInputBytes, and reading it must stay within a few hundred megabytes
// and about a second, or be refused with the reason. Used by tst_hostileinputs and the benchmark.
#include "fontformat.h"
#include "gzip.h"

#include <cstdio>
#include <string>
#include <vector>

namespace hostile {

using vesk::Bytes;

struct Input
{
    const char *name;
    const char *fileName; // its extension names the format where the content does not
    Bytes (*make)();
    // The start of what reading it gives: "refused: <message>", or "read: " for a font.
    const char *outcome;
};

inline void Put(Bytes &out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

inline void PutU32(Bytes &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF2 header and `count` blank glyphs of width x height.
inline Bytes Psf2(std::uint32_t count, std::uint32_t width, std::uint32_t height, bool table)
{
    const std::uint32_t size = (width + 7) / 8 * height;
    Bytes b{ 0x72, 0xB5, 0x4A, 0x86 };
    for (const std::uint32_t v : { 0u, 32u, table ? 1u : 0u, count, size, height, width })
        PutU32(b, v);
    b.resize(b.size() + std::size_t{ count } * size, 0);
    return b;
}

// What fills a file up to the largest input, less `reserve` bytes.
inline std::size_t Room(const Bytes &b, std::size_t reserve)
{
    return vesk::MaxInputBytes - b.size() - reserve;
}

// One glyph whose table entry is 64 MiB of points, packed to 65 KB.
inline Bytes TableEntry()
{
    Bytes b = Psf2(1, 8, 8, true);
    b.resize(b.size() + Room(b, 1), 'A');
    b.push_back(0xFF);
    return vesk::Gzip(b);
}

// One glyph with 64 MiB of empty sequences: entries without a point.
inline Bytes EmptySequences()
{
    Bytes b = Psf2(1, 8, 8, true);
    b.resize(b.size() + Room(b, 1), 0xFE);
    b.push_back(0xFF);
    return vesk::Gzip(b);
}

// Every position there is, each with a few dozen points: few for a glyph, far too many in all.
inline Bytes EveryGlyphAnEntry()
{
    constexpr std::uint32_t count = vesk::MaxCode + 1;
    Bytes b = Psf2(count, 1, 1, true);
    const std::size_t each = Room(b, 0) / count - 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        b.insert(b.end(), each, 'a');
        b.push_back(0xFF);
    }
    return vesk::Gzip(b);
}

// 64 million glyphs of 1 x 1.
inline Bytes ManyGlyphs()
{
    const Bytes head = Psf2(0, 1, 1, false);
    return vesk::Gzip(Psf2(static_cast<std::uint32_t>(Room(head, 0)), 1, 1, false));
}

// 64 MiB of empty gzip members.
inline Bytes EmptyMembers()
{
    const Bytes member = vesk::Gzip({});
    Bytes b;
    b.reserve(vesk::MaxInputBytes);
    while (b.size() + member.size() <= vesk::MaxInputBytes)
        b.insert(b.end(), member.begin(), member.end());
    return b;
}

// A console font followed by empty members up to the most that is read.
inline Bytes MostMembers()
{
    Bytes b = vesk::Gzip(Psf2(256, 8, 16, false));
    const Bytes member = vesk::Gzip({});
    for (std::size_t i = 1; i < vesk::MaxGzipMembers; ++i)
        b.insert(b.end(), member.begin(), member.end());
    return b;
}

// Every code as an empty box in a cell of `side` x `side`, packed.
inline Bytes EmptyBoxes(int side)
{
    Bytes b;
    Put(b,
        "STARTFONT 2.1\nFONT x\nSIZE 8 72 72\nFONTBOUNDINGBOX " + std::to_string(side) + ' '
            + std::to_string(side) + " 0 0\nCHARS 1114112\n");
    char line[96];
    for (std::uint32_t code = 0; code <= vesk::MaxCode; ++code) {
        const int n = std::snprintf(
            line, sizeof line, "STARTCHAR u\nENCODING %u\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n", code);
        b.insert(b.end(), line, line + n);
    }
    Put(b, "ENDFONT\n");
    return vesk::Gzip(b);
}
inline Bytes EmptyBoxes64() { return EmptyBoxes(64); }
inline Bytes EmptyBoxes8() { return EmptyBoxes(8); }

// Millions of defines before a small array: the reader needs three of them.
inline Bytes ManyDefines()
{
    Bytes b;
    char line[32];
    for (std::uint32_t i = 0; i < 3'500'000; ++i) {
        const int n = std::snprintf(line, sizeof line, "#define D%07u 1\n", i);
        b.insert(b.end(), line, line + n);
    }
    Put(b,
        "#define FONT_WIDTH 8\nconst unsigned char font[1][8] = { { 1, 2, 3, 4, 5, 6, 7, 8 } };\n");
    return b;
}

// PCF tables as bdftopcf lays them out: a format word least significant byte first, then numbers
// most significant byte first, rows padded to 4 bytes.
inline Bytes PcfTable(std::uint32_t layout)
{
    Bytes b;
    PutU32(b, layout | 0x0E);
    return b;
}

inline void PutBig(Bytes &out, std::uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The file: its table of contents, then the tables (type, bytes) in that order.
inline Bytes Pcf(const std::vector<std::pair<std::uint32_t, Bytes>> &tables)
{
    Bytes b{ 1, 'f', 'c', 'p' };
    PutU32(b, static_cast<std::uint32_t>(tables.size()));
    std::uint32_t offset = 8 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const auto &[type, bytes] : tables) {
        PutU32(b, type);
        PutU32(b, bytes[0]);
        PutU32(b, static_cast<std::uint32_t>(bytes.size()));
        PutU32(b, offset);
        offset += static_cast<std::uint32_t>(bytes.size());
    }
    for (const auto &[type, bytes] : tables)
        b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
}

// `glyphs` boxes of side x side at the origin, every code of two bytes naming the first: one
// bitmap serves them all.
inline std::vector<std::pair<std::uint32_t, Bytes>> PcfEveryCodeTables(
    int side, std::uint32_t glyphs)
{
    Bytes accelerators = PcfTable(0);
    accelerators.resize(accelerators.size() + 8, 0);
    PutBig(accelerators, static_cast<std::uint32_t>(side), 4);
    accelerators.resize(accelerators.size() + 8 + 24, 0);
    Bytes metrics = PcfTable(0x100); // compressed
    PutBig(metrics, glyphs, 2);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        for (const int v : { 0, side, side, side, 0 })
            metrics.push_back(static_cast<std::uint8_t>(v + 0x80));
    }
    metrics.resize((metrics.size() + 3) / 4 * 4, 0);
    const std::uint32_t rows = static_cast<std::uint32_t>(side * ((side + 31) / 32 * 4));
    Bytes bitmaps = PcfTable(0);
    PutBig(bitmaps, glyphs, 4);
    for (std::uint32_t g = 0; g < glyphs; ++g)
        PutBig(bitmaps, 0, 4);
    for (int pad = 0; pad < 4; ++pad)
        PutBig(bitmaps, pad == 2 ? rows : 0, 4);
    bitmaps.resize(bitmaps.size() + rows, 0xFF);
    Bytes encodings = PcfTable(0);
    for (const std::uint32_t v : { 0u, 255u, 0u, 255u, 0xFFFFu })
        PutBig(encodings, v, 2);
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code)
        PutBig(encodings, 0, 2);
    return { { 2, accelerators }, { 4, metrics }, { 8, bitmaps }, { 32, encodings } };
}
inline Bytes PcfEveryCode64() { return Pcf(PcfEveryCodeTables(64, 2)); }
inline Bytes PcfEveryCode8() { return Pcf(PcfEveryCodeTables(8, 1)); }

// 65,535 glyph names, every one the same string of 60 MB without an end, packed.
inline Bytes PcfSharedNames()
{
    constexpr std::uint32_t glyphs = 0xFFFF;
    auto tables = PcfEveryCodeTables(8, glyphs);
    Bytes names = PcfTable(0);
    PutBig(names, glyphs, 4);
    names.resize(names.size() + 4 * glyphs, 0);
    constexpr std::uint32_t size = 60u << 20;
    PutBig(names, size, 4);
    names.resize(names.size() + size, 'A');
    tables.emplace_back(128, std::move(names));
    return vesk::Gzip(Pcf(tables));
}

// A metrics table that says 2^31 glyphs, in a file of a few hundred bytes.
inline Bytes PcfBillionsOfGlyphs()
{
    Bytes b = PcfEveryCode8();
    const std::size_t metrics = 8 + 4 * 16 + 48; // after the accelerators, 48 bytes
    b[metrics] = 0x0E; // uncompressed: the count is 32 bits
    b[metrics + 4] = 0x7F;
    b[metrics + 5] = b[metrics + 6] = b[metrics + 7] = 0xFF;
    return b;
}

inline const std::vector<Input> &Inputs()
{
    static const std::vector<Input> inputs{
        { "psf table entry of 64 MiB", "entry.psf.gz", TableEntry,
            "refused: PSF2 Unicode table byte 296: glyph 0 has more than 256 code points, the "
            "most a glyph may have" },
        { "psf empty sequences", "sequences.psf.gz", EmptySequences,
            "refused: PSF2 Unicode table byte 297: glyph 0 has more than 256 entries, the most a "
            "glyph may have" },
        { "psf table of every glyph", "every.psf.gz", EveryGlyphAnEntry,
            "refused: PSF2 Unicode "
            "table byte " },
        { "psf 64 million glyphs", "many.psf.gz", ManyGlyphs,
            "refused: PSF2 header: 67,108,832 glyphs: at most 1,114,112 can be edited" },
        { "gzip empty members", "members.psf.gz", EmptyMembers,
            "refused: gzip: more than 1,000 members, where a font has one" },
        { "gzip 1,000 members", "most.psf.gz", MostMembers, "read: 256 glyphs of 8 x 16" },
        { "bdf empty boxes of 64 x 64", "boxes64.bdf.gz", EmptyBoxes64,
            "refused: BDF: 65,537 glyphs of 64 x 64 pixels take more than the 33,554,432 bytes "
            "a font may take" },
        { "bdf empty boxes of 8 x 8", "boxes8.bdf.gz", EmptyBoxes8,
            "read: 1,114,112 glyphs of 8 x 8" },
        { "c millions of defines", "defines.c", ManyDefines, "read: 1 glyph of 8 x 8" },
        { "pcf every code one glyph of 64 x 64", "every64.pcf", PcfEveryCode64,
            "refused: PCF: 65,537 glyphs of 64 x 64 pixels take more than the 33,554,432 bytes "
            "a font may take" },
        { "pcf every code one glyph of 8 x 8", "every8.pcf", PcfEveryCode8,
            "read: 65,536 glyphs of 8 x 8" },
        { "pcf 2^31 glyphs", "billions.pcf", PcfBillionsOfGlyphs,
            "refused: PCF metrics table: cut short" },
        { "pcf names sharing 60 MB", "names.pcf.gz", PcfSharedNames,
            "refused: PCF glyph names table: its names share their strings far beyond what the "
            "table holds" },
    };
    return inputs;
}

} // namespace hostile
