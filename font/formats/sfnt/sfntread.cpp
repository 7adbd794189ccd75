/*
 * Reads a font's table directory, then its character map and names, from a view of bytes.
 * ReadDirectory cuts the file into tagged views that Tables::Find looks up; ReadCmap and ReadNames
 * each take the bytes of one such table. The views borrow the font's bytes, which must outlive
 * them. A damaged directory or character map gives no result and a reason in `why`, whereas
 * ReadNames passes over records it can't use and keeps the rest.
 */
#include "sfntread.h"

#include <algorithm>
#include <cstring>

namespace vesk::sfnt {

bool LooksLikeSfnt(View bytes)
{
    if (bytes.size() < 12)
        return false;
    // Compared by length, since the first tag holds zero bytes that would end a string comparison.
    return std::memcmp(bytes.data(), "\0\1\0\0", 4) == 0
        || std::memcmp(bytes.data(), "true", 4) == 0;
}

// All four characters must match, so a shorter tag needs its trailing space: "cvt " and not "cvt".
// If two entries share a tag, the first one wins.
std::optional<View> Tables::Find(const char *tag) const
{
    for (const auto &[name, view] : tables) {
        if (name == tag)
            return view;
    }
    return std::nullopt;
}

std::optional<Tables> ReadDirectory(View bytes, std::string &why)
{
    if (!LooksLikeSfnt(bytes)) {
        why = "not an sfnt font";
        return std::nullopt;
    }
    Reader r(bytes, 4);
    const unsigned count = r.U16();
    r.Skip(6);
    Tables out;
    for (unsigned i = 0; i < count && r.Ok(); ++i) {
        std::string tag(4, ' ');
        for (char &c : tag)
            c = static_cast<char>(r.U8());
        r.U32(); // checksum
        const std::uint32_t offset = r.U32();
        const std::uint32_t length = r.U32();
        if (!r.Ok())
            break;
        // Testing the offset first keeps the subtraction from wrapping. In a 100-byte file, offset
        // 90 with length 20 is refused because 20 > 10.
        if (offset > bytes.size() || length > bytes.size() - offset) {
            why = "its table '" + tag + "' lies beyond the end of the file";
            return std::nullopt;
        }
        out.tables.emplace_back(tag, bytes.subspan(offset, length));
    }
    // A short read leaves the loop early, so without this test a partial directory would pass for
    // a whole one.
    if (!r.Ok()) {
        why = "its table directory is cut short";
        return std::nullopt;
    }
    return out;
}

namespace {

using Map = std::vector<std::pair<char32_t, std::uint32_t>>;

// On failure `out` may already hold some pairs; ReadCmap clears it before each parse.
bool Format4(View table, Map &out)
{
    Reader r(table);
    r.Skip(6);
    const unsigned segments = r.U16() / 2;
    r.Skip(6);
    const std::size_t ends = r.At();
    // The extra 2 bytes are the padding word between the end and start codes. With 3 segments the
    // arrays begin at 14, 22, 28 and 34, and the table needs 40 bytes.
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t ranges = deltas + 2 * segments;
    if (!r.Ok() || ranges + 2 * segments > table.size())
        return false;
    for (unsigned s = 0; s < segments; ++s) {
        const unsigned end = Reader(table, ends + 2 * s).U16();
        const unsigned start = Reader(table, starts + 2 * s).U16();
        const unsigned delta = Reader(table, deltas + 2 * s).U16();
        const unsigned range = Reader(table, ranges + 2 * s).U16();
        if (start > end)
            return false;
        for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
            unsigned glyph = 0;
            if (range == 0) {
                glyph = (c + delta) & 0xFFFF;
            } else {
                // The range offset counts from its own slot in the table, hence the slot's
                // position in the sum.
                Reader at(table, ranges + 2 * s + range + 2 * (c - start));
                glyph = at.U16();
                if (!at.Ok())
                    return false;
                // Glyph 0 means the code is missing; adding the delta would turn it into some
                // other glyph.
                if (glyph != 0)
                    glyph = (glyph + delta) & 0xFFFF;
            }
            if (glyph != 0)
                out.emplace_back(c, glyph);
        }
    }
    return true;
}

bool Format12(View table, Map &out)
{
    Reader r(table);
    r.Skip(12);
    const std::uint32_t groups = r.U32();
    // Ok() means 16 bytes were there, so the subtraction can't wrap. A 40-byte table has room for
    // 2 groups.
    if (!r.Ok() || groups > (table.size() - 16) / 12)
        return false;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t first = r.U32();
        const std::uint32_t last = r.U32();
        const std::uint32_t glyph = r.U32();
        // The upper limit also keeps ++c below from wrapping at the largest 32-bit value.
        if (first > last || last > 0x10FFFF)
            return false;
        for (std::uint32_t c = first; c <= last; ++c) {
            if (glyph + (c - first) != 0)
                out.emplace_back(c, glyph + (c - first));
        }
    }
    return r.Ok();
}

} // namespace

std::optional<Map> ReadCmap(View cmap, std::string &why)
{
    Reader r(cmap);
    r.U16();
    const unsigned count = r.U16();
    std::optional<std::uint32_t> bmp, full;
    for (unsigned i = 0; i < count && r.Ok(); ++i) {
        const unsigned platform = r.U16();
        const unsigned encoding = r.U16();
        const std::uint32_t offset = r.U32();
        if ((platform == 3 && encoding == 10)
            || (platform == 0 && (encoding == 4 || encoding == 6)))
            full = full.value_or(offset);
        else if ((platform == 3 && encoding == 1) || platform == 0)
            bmp = bmp.value_or(offset);
    }
    Map out;
    const auto parse = [&](std::uint32_t offset) {
        if (!r.Ok() || offset >= cmap.size())
            return false;
        const View table = cmap.subspan(offset);
        const unsigned format = Reader(table).U16();
        out.clear();
        if (format == 4)
            return Format4(table, out);
        if (format == 12)
            return Format12(table, out);
        return false;
    };
    // The full map is tried first; when it is absent or refused, the BMP one still gets its turn.
    if (!(full && parse(*full)) && !(bmp && parse(*bmp))) {
        why = "it has no Unicode character map this program reads (format 4 or 12)";
        return std::nullopt;
    }
    // Equal codes are ordered by glyph, so the lowest glyph survives: of (0x41, 7) and (0x41, 3)
    // the second stays.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(),
                  [](const auto &a, const auto &b) { return a.first == b.first; }),
        out.end());
    return out;
}

namespace {

void AppendUtf8(std::string &out, char32_t p)
{
    if (p < 0x80) {
        out += static_cast<char>(p);
    } else if (p < 0x800) {
        out += static_cast<char>(0xC0 | (p >> 6));
        out += static_cast<char>(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
        out += static_cast<char>(0xE0 | (p >> 12));
        out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (p & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (p >> 18));
        out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (p & 0x3F));
    }
}

} // namespace

Names ReadNames(View name)
{
    Names out;
    Reader r(name);
    r.U16();
    const unsigned count = r.U16();
    const unsigned storage = r.U16();
    // Windows Unicode wins over Macintosh Roman: rank 2 and 1.
    int rank[7] = {};
    std::string *fields[7]
        = { &out.copyright, &out.family, &out.style, nullptr, nullptr, &out.version, nullptr };
    for (unsigned i = 0; i < count && r.Ok(); ++i) {
        const unsigned platform = r.U16();
        const unsigned encoding = r.U16();
        const unsigned language = r.U16();
        const unsigned id = r.U16();
        const unsigned length = r.U16();
        const unsigned offset = r.U16();
        if (id > 6 || !fields[id] || storage + offset + length > name.size())
            continue;
        const View text = name.subspan(storage + offset, length);
        int here = 0;
        std::string value;
        // The low ten bits are the primary language, so US English 0x0409 and British 0x0809 both
        // pass.
        if (platform == 3 && (encoding == 1 || encoding == 10) && (language & 0x3FF) == 0x09) {
            here = 2;
            for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
                char32_t p = (char32_t{ text[k] } << 8) | text[k + 1];
                if (p >= 0xD800 && p < 0xDC00 && k + 3 < text.size()) {
                    const char32_t low = (char32_t{ text[k + 2] } << 8) | text[k + 3];
                    if (low >= 0xDC00 && low < 0xE000) {
                        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                        p = 0x10000 + ((p - 0xD800) << 10) + (low - 0xDC00);
                        k += 2;
                    }
                }
                AppendUtf8(value, p);
            }
        } else if (platform == 1 && encoding == 0 && language == 0) {
            here = 1;
            for (const std::uint8_t c : text)
                AppendUtf8(value, c < 0x80 ? c : U'?');
        }
        // Strictly greater, so among records of equal rank the first one stays.
        if (here > rank[id]) {
            rank[id] = here;
            *fields[id] = value;
        }
    }
    if (out.version.starts_with("Version "))
        out.version.erase(0, 8);
    // A build note after the number is dropped: "2.5;abc" becomes "2.5".
    const std::size_t end = out.version.find(';');
    if (end != std::string::npos)
        out.version.resize(end);
    return out;
}

} // namespace vesk::sfnt
