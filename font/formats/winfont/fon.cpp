/*
 * Finds the font resources in a Windows executable, and builds a 16-bit executable around a set of
 * them. Reading starts in FontResources, which follows the offset at 0x3C to the NE or PE header
 * and passes the file to NeFonts or PeFonts; both return views into the caller's bytes, which must
 * outlive the result. WriteFon works the other way: it lays out the tables with empty resource
 * entries, picks the alignment once the sizes are known, fills the entries in, and then writes
 * header, tables and data in file order.
 */
#include "fon.h"

#include <algorithm>
#include <cctype>

namespace vesk::winfont {

namespace {

constexpr unsigned RtFontDir = 0x8007;
constexpr unsigned RtFont = 0x8008;
constexpr std::size_t NeHeaderSize = 64;
// A file of more fonts than this is refused rather than walked: no font file has so many, and a
// damaged PE directory could make each of 65,535 entries point to 65,535 more.
constexpr std::size_t MostFonts = 1024;

// True when `text` stands at `at`. The first test keeps the subtraction from wrapping, so an
// offset taken from a file can be passed even when it is far past the end.
bool At(View bytes, std::size_t at, std::string_view text)
{
    return at <= bytes.size() && bytes.size() - at >= text.size()
        && std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

FormatError Bad(const std::string &place, std::string why)
{
    return FormatError::In(FormatErrorKind::BadData, place, std::move(why));
}

// `what` is a noun phrase that the ending completes, as in "its NE header is cut short".
FormatError Cut(const std::string &place, const std::string &what)
{
    return FormatError::In(FormatErrorKind::Truncated, place, what + " is cut short");
}

// The resource of `offset` and `length` in the file, cut at its end: some files do not pad the
// last resource to its alignment.
std::optional<View> Part(View file, std::uint64_t offset, std::uint64_t length)
{
    // An offset at the very end is refused too, as nothing would be left to view. In a file of
    // 1,000 bytes, offset 960 and length 64 give the last 40 bytes.
    if (offset >= file.size())
        return std::nullopt;
    return file.subspan(static_cast<std::size_t>(offset),
        static_cast<std::size_t>(std::min<std::uint64_t>(length, file.size() - offset)));
}

// Walks the NE resource table once from front to back: a shift, then for each type a count and
// that many entries of 12 bytes, until a type of zero. The walk only moves forward, so the table's
// own size bounds it and MostFonts plays no part here.
Result<std::vector<View>> NeFonts(View file, std::size_t ne, const std::string &place)
{
    if (file.size() - ne < NeHeaderSize)
        return Cut(place, "its NE header");
    // Both offsets count from the NE header, not from the start of the file.
    const std::size_t resources = ne + U16At(file, ne + 0x24);
    const std::size_t names = ne + U16At(file, ne + 0x26);
    // The resource table ends where the resident names begin.
    const View table = file.first(names > resources ? std::min(names, file.size()) : file.size());
    Reader r(table, resources);
    const unsigned shift = r.U16();
    if (!r.Ok())
        return Cut(place, "its resource table");
    // Offsets and lengths are stored as 16-bit counts of units of 1 << shift bytes. With this
    // limit the largest is 0xFFFF << 16, which fits the 64-bit values below.
    if (shift > 16)
        return Bad(place,
            "its resources are aligned by a shift of " + std::to_string(shift) + ", more than 16");
    std::vector<View> fonts;
    for (;;) {
        // A failed read also gives zero, so a table that stops where the next type would begin
        // ends the list as its terminator does.
        const unsigned type = r.U16();
        if (type == 0)
            break;
        const unsigned count = r.U16();
        r.Skip(4);
        if (type != RtFont) {
            r.Skip(12 * std::size_t{ count });
        } else {
            for (unsigned i = 0; i < count && r.Ok(); ++i) {
                // With a shift of 4, a stored offset of 0x20 means byte 0x200 and a stored length
                // of 7 means 112 bytes.
                const std::uint64_t offset = std::uint64_t{ r.U16() } << shift;
                const std::uint64_t length = std::uint64_t{ r.U16() } << shift;
                r.Skip(8);
                // Leaves before the zeros of a failed read are taken for an offset; the check
                // after the loop then reports the cut table.
                if (!r.Ok())
                    break;
                const std::optional<View> part = Part(file, offset, length);
                if (!part)
                    return Bad(place,
                        "font " + std::to_string(fonts.size() + 1)
                            + " lies beyond the end of the file");
                fonts.push_back(*part);
            }
        }
        if (!r.Ok())
            return Cut(place, "its resource table");
    }
    return fonts;
}

// The PE file's sections, by which addresses in memory are found in the file.
struct Section
{
    std::uint32_t address, size, rawSize, rawOffset;
};

// Turns an address in memory into a place in the file, provided all `length` bytes are stored
// there. For a section at address 0x1000 with 0x200 bytes stored at 0x400, address 0x1010 and
// length 16 give 0x410; address 0x11F8 with that length gives nothing, as it would run 8 bytes
// past the stored part.
std::optional<std::size_t> FileOffset(
    const std::vector<Section> &sections, std::uint32_t address, std::uint32_t length, View file)
{
    for (const Section &s : sections) {
        // A section's size in memory and its stored size can differ either way, so the larger
        // decides whether an address belongs to it.
        const std::uint32_t span = std::max(s.size, s.rawSize);
        if (address < s.address || address - s.address >= span)
            continue;
        const std::uint64_t inside = address - s.address;
        // Memory beyond the stored bytes has nothing behind it in the file. The sums are 64-bit so
        // that a length near 4 GiB cannot wrap past these checks.
        if (inside + length > s.rawSize)
            return std::nullopt;
        const std::uint64_t at = std::uint64_t{ s.rawOffset } + inside;
        if (at + length > file.size())
            return std::nullopt;
        return static_cast<std::size_t>(at);
    }
    return std::nullopt;
}

// Takes the resource directory's address and the sections from the headers, turns that address
// into a file offset, then goes down the directory tree to each font's data.
Result<std::vector<View>> PeFonts(View file, std::size_t pe, const std::string &place)
{
    Reader coff(file, pe + 4);
    coff.U16(); // machine
    const unsigned sectionCount = coff.U16();
    coff.Skip(12);
    const unsigned optionalSize = coff.U16();
    coff.U16();
    const std::size_t optional = coff.At();
    const unsigned magic = U16At(file, optional);
    if (!coff.Ok() || file.size() - optional < 2)
        return Cut(place, "its PE header");
    if (magic != 0x10B && magic != 0x20B)
        return FormatError::In(FormatErrorKind::Unsupported, place,
            "its PE header is of a kind this program does not read");
    // The data directories follow the fixed fields, which take 96 bytes in a PE32 header and 112
    // in a PE32+ one. Their count is the four bytes just before them. Resources are the third
    // entry of eight bytes, hence the 2 * 8 and the count of at least 3 below.
    const std::size_t directories = optional + (magic == 0x10B ? 96 : 112);
    const std::uint32_t directoryCount = U32At(file, directories - 4);
    Reader resourceEntry(file, directories + 2 * 8);
    const std::uint32_t resourceAddress = resourceEntry.U32();
    resourceEntry.U32();
    if (directoryCount < 3 || !resourceEntry.Ok() || resourceAddress == 0)
        return FormatError::In(FormatErrorKind::Unsupported, place, "it holds no resources");
    std::vector<Section> sections;
    // The stated size of the optional header, not the number of directories, says where the
    // section table begins. Each section takes 40 bytes: 8 + 4 * 4 + 16.
    Reader s(file, optional + optionalSize);
    for (unsigned i = 0; i < sectionCount; ++i) {
        s.Skip(8);
        Section section;
        section.size = s.U32();
        section.address = s.U32();
        section.rawSize = s.U32();
        section.rawOffset = s.U32();
        s.Skip(16);
        if (!s.Ok())
            return Cut(place, "its section table");
        sections.push_back(section);
    }
    const std::optional<std::size_t> root = FileOffset(sections, resourceAddress, 16, file);
    if (!root)
        return Bad(place, "its resources lie outside the file");
    // Three levels: type, name, language; offsets are from the root.
    const auto entries
        = [&](std::size_t directory, std::vector<std::pair<std::uint32_t, std::uint32_t>> &out) {
              // The 12 bytes passed over lead to two counts, of entries with names and entries
              // with numbers; the two kinds follow each other, so the sum is read. Entries are
              // appended, so a caller that reuses `out` must clear it first.
              Reader d(file, directory + 12);
              const std::size_t count = std::size_t{ d.U16() } + d.U16();
              for (std::size_t i = 0; i < count && d.Ok(); ++i) {
                  const std::uint32_t name = d.U32();
                  const std::uint32_t offset = d.U32();
                  out.emplace_back(name, offset);
              }
              return d.Ok();
          };
    constexpr std::uint32_t IsDirectory = 0x80000000;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> types, names, languages;
    if (!entries(*root, types))
        return Cut(place, "its resource directory");
    std::vector<View> fonts;
    std::size_t visited = 0;
    for (const auto &[type, typeOffset] : types) {
        // The PE directory stores the bare type number, without the high bit that RtFont carries
        // in NE files.
        if (type != 8)
            continue;
        if (!(typeOffset & IsDirectory))
            return Bad(place, "its fonts are not listed in the usual resource directories");
        names.clear();
        if (!entries(*root + (typeOffset & ~IsDirectory), names))
            return Cut(place, "its resource directory");
        for (const auto &[name, nameOffset] : names) {
            if (!(nameOffset & IsDirectory))
                return Bad(place, "its fonts are not listed in the usual resource directories");
            languages.clear();
            if (!entries(*root + (nameOffset & ~IsDirectory), languages))
                return Cut(place, "its resource directory");
            for (const auto &[language, dataOffset] : languages) {
                // The test for a directory comes first and short-circuits, so `visited` counts
                // only data entries and the 1,025th is refused. The message can then tell the two
                // cases apart by `visited` alone.
                if ((dataOffset & IsDirectory) || ++visited > MostFonts)
                    return Bad(place,
                        visited > MostFonts
                            ? "it lists more than " + GroupedNumber(MostFonts) + " fonts"
                            : "its fonts are not listed in the usual resource directories");
                // The data entry is found from the root, but the address it holds is one in memory
                // and must go through the sections.
                Reader data(file, *root + dataOffset);
                const std::uint32_t address = data.U32();
                const std::uint32_t size = data.U32();
                const std::optional<std::size_t> at
                    = data.Ok() ? FileOffset(sections, address, size, file) : std::nullopt;
                if (!at)
                    return Bad(place,
                        "font " + std::to_string(fonts.size() + 1) + " lies outside the file");
                fonts.push_back(file.subspan(*at, size));
            }
        }
    }
    return fonts;
}

// Keeps up to eight letters and digits in upper case: "My Font 12" gives "MYFONT12", and a family
// with none gives "FONT".
std::string ModuleName(const std::string &family)
{
    std::string name;
    for (const char c : family) {
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.empty() ? std::string("FONT") : name;
}

// A counted string of at most 255 bytes of printable ASCII.
void PutName(Writer &w, const std::string &text)
{
    std::string out;
    for (const char c : text)
        out += c >= 0x20 && c < 0x7F ? c : '?';
    // Cut before the count is written, since U8 keeps only the low eight bits: a length of 256
    // would be stored as 0.
    out.resize(std::min<std::size_t>(out.size(), 255));
    w.U8(static_cast<unsigned>(out.size()));
    w.Text(out);
}

} // namespace

bool LooksLikeExecutable(View bytes)
{
    if (!At(bytes, 0, "MZ") || bytes.size() < 64)
        return false;
    const std::uint32_t header = U32At(bytes, 0x3C);
    // The length is given because the literal holds zero bytes, at which a plain conversion to
    // string_view would stop.
    return At(bytes, header, "NE") || At(bytes, header, std::string_view("PE\0\0", 4));
}

Result<std::vector<View>> FontResources(View file, const std::string &place)
{
    if (!At(file, 0, "MZ"))
        return FormatError::In(
            FormatErrorKind::BadHeader, place, "it is not an executable (no MZ header)");
    // The offset at 0x3C takes four bytes and so ends at 64.
    if (file.size() < 64)
        return Cut(place, "its MZ header");
    const std::uint32_t header = U32At(file, 0x3C);
    Result<std::vector<View>> fonts = At(file, header, "NE") ? NeFonts(file, header, place)
        : At(file, header, std::string_view("PE\0\0", 4))
        ? PeFonts(file, header, place)
        : Result<std::vector<View>>(FormatError::In(
            FormatErrorKind::Unsupported, place, "it is a DOS program, not a Windows executable"));
    // An empty list becomes an error, so on success the caller has at least one font.
    if (fonts && fonts->empty())
        return FormatError::In(
            FormatErrorKind::Unsupported, place, "it holds no fonts (RT_FONT resources)");
    return fonts;
}

// Each font must hold at least 113 bytes, as the font directory copies that much of its header.
// The tables go into a Writer of their own because the NE header, which precedes them in the file,
// stores their offsets.
Bytes WriteFon(const std::vector<Bytes> &fonts, const std::string &family)
{
    // The DOS program that says what the file is when run there.
    constexpr std::uint8_t Stub[]
        = { 0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21 };
    constexpr std::size_t Ne = 0x80;
    Writer w;
    w.Text("MZ");
    w.U16(Ne); // bytes in the last page
    w.U16(1); // pages
    w.U16(0); // relocations
    w.U16(4); // header paragraphs
    w.U16(0); // least extra paragraphs
    w.U16(0xFFFF); // most
    w.U16(0); // SS
    w.U16(0xB8); // SP
    w.U16(0); // checksum
    w.U16(0); // IP
    w.U16(0); // CS
    w.U16(0x40); // relocation table: at 0x40, as a Windows executable has it
    w.U16(0); // overlay
    w.Zeros(0x3C - w.Size());
    w.U32(Ne);
    w.Append(Stub);
    w.Text("This is a Windows font file.\r\n$");
    // Header, stub and message must stay within 0x80 bytes, as this difference is unsigned; they
    // take 64 + 14 + 31 = 109.
    w.Zeros(Ne - w.Size());

    // Each font's points, for the description.
    std::string description = "FONTRES 100,96,96 : " + family;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        description += (i == 0 ? " " : ", ") + std::to_string(U16At(fonts[i], 68));

    // The tables after the NE header, at offsets from it.
    Writer tables;
    const std::size_t resources = NeHeaderSize;
    const std::size_t shiftAt = 0;
    // A placeholder for the shift, as the zeros below are for the entries: their values depend on
    // the final size of these tables.
    tables.U16(0);
    tables.U16(RtFontDir);
    tables.U16(1);
    tables.U32(0);
    const std::size_t dirInfo = tables.Size();
    tables.Zeros(12);
    tables.U16(RtFont);
    tables.U16(static_cast<unsigned>(fonts.size()));
    tables.U32(0);
    const std::size_t fontInfo = tables.Size();
    tables.Zeros(12 * fonts.size());
    tables.U16(0); // the end of the types
    // The entry finds its name by the offset from the start of the resource table, which is also
    // the start of `tables`. With two fonts this is 2 + 8 + 12 + 8 + 24 + 2 = 56.
    const std::size_t dirName = tables.Size();
    PutName(tables, "FONTDIR");
    tables.U8(0); // the end of the names
    const std::size_t residentNames = resources + tables.Size();
    PutName(tables, ModuleName(family));
    tables.U16(0); // ordinal
    tables.U8(0);
    const std::size_t imported = resources + tables.Size();
    tables.U8(0);
    const std::size_t entryTable = resources + tables.Size();
    tables.U16(0);
    // Counted from the start of the file, unlike the offsets above, so Ne is added.
    const std::size_t nonResident = Ne + resources + tables.Size();
    PutName(tables, description);
    tables.U16(0);
    tables.U8(0);
    const std::size_t nonResidentSize = Ne + resources + tables.Size() - nonResident;

    // The font directory: each font's header as far as its face offset, and its names.
    Writer directory;
    directory.U16(static_cast<unsigned>(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // Numbered from 1, like the ids of the RT_FONT entries filled in below; the two must
        // agree.
        directory.U16(static_cast<unsigned>(i + 1));
        directory.Append(View(fonts[i]).first(113));
        directory.U8(0); // no device
        const std::uint32_t face = U32At(fonts[i], 105);
        // Copies the name up to its zero or the end of the font; an offset outside the font leaves
        // an empty name.
        for (std::size_t k = face; k < fonts[i].size() && fonts[i][k] != 0; ++k)
            directory.U8(fonts[i][k]);
        directory.U8(0);
    }
    const Bytes dir = directory.Take();

    // The smallest alignment from 16 bytes up by which every offset and length fits 16 bits.
    const std::size_t start = Ne + resources + tables.Size();
    unsigned shift = 4;
    std::vector<std::size_t> at;
    // `at[0]` is the directory's place and `at[i + 1]` that of font i, each rounded up to a whole
    // unit. A shift of 4 reaches 0xFFFF * 16 = 1,048,560 bytes; a file that ends beyond that is
    // laid out again in units of 32.
    for (;; ++shift) {
        const std::size_t unit = std::size_t{ 1 } << shift;
        const auto up = [&](std::size_t n) { return (n + unit - 1) / unit * unit; };
        at.clear();
        std::size_t end = up(start);
        at.push_back(end);
        end = up(end + dir.size());
        for (const Bytes &font : fonts) {
            at.push_back(end);
            end = up(end + font.size());
        }
        if (end / unit <= 0xFFFF)
            break;
    }
    const std::size_t unit = std::size_t{ 1 } << shift;
    Bytes table = tables.Take();
    Writer patch;
    // The placeholders are overwritten in place, so the tables keep their size and `start` stays
    // right.
    patch.Append(table);
    patch.PutU16(shiftAt, shift);
    const auto info = [&](std::size_t where, std::size_t offset, std::size_t length, unsigned flags,
                          unsigned id) {
        patch.PutU16(where, static_cast<unsigned>(offset / unit));
        // Lengths round up: 100 bytes in units of 16 become 7 units, so FontResources gives back
        // 112 bytes, the padding included.
        patch.PutU16(where + 2, static_cast<unsigned>((length + unit - 1) / unit));
        patch.PutU16(where + 4, flags);
        patch.PutU16(where + 6, id);
    };
    constexpr unsigned Moveable = 0x10, Pure = 0x20, Preload = 0x40, Discardable = 0x1000;
    info(dirInfo, at[0], dir.size(), Moveable | Preload, static_cast<unsigned>(dirName));
    // An id with its high bit set is a number; without it, as for the directory above, it is the
    // offset of a name.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        info(fontInfo + 12 * i, at[i + 1], fonts[i].size(), Moveable | Pure | Discardable,
            0x8000 | static_cast<unsigned>(i + 1));
    table = patch.Take();

    // The fields must come to NeHeaderSize bytes, since the offsets computed above place the
    // tables right after them.
    w.Text("NE");
    w.U8(5); // linker version
    w.U8(10);
    w.U16(static_cast<unsigned>(entryTable));
    w.U16(2); // entry table: empty
    w.U32(0); // CRC
    w.U16(0x8000); // a library module without data
    w.U16(0); // automatic data segment
    w.U16(0); // heap
    w.U16(0); // stack
    w.U32(0); // CS:IP
    w.U32(0); // SS:SP
    w.U16(0); // segments
    w.U16(0); // module references
    w.U16(static_cast<unsigned>(nonResidentSize));
    w.U16(static_cast<unsigned>(resources)); // segment table (empty)
    // This field and the next stand at 0x24 and 0x26 of the header, where NeFonts looks for them.
    w.U16(static_cast<unsigned>(resources));
    w.U16(static_cast<unsigned>(residentNames));
    w.U16(static_cast<unsigned>(imported)); // module references (none)
    w.U16(static_cast<unsigned>(imported));
    w.U32(static_cast<std::uint32_t>(nonResident));
    w.U16(0); // movable entries
    w.U16(shift); // segment alignment
    w.U16(0); // resource segments
    w.U8(2); // for Windows
    w.U8(0);
    w.U16(0); // fast-load area
    w.U16(0);
    w.U16(0); // swap area
    w.U16(0x0300); // Windows 3.0
    w.Append(table);
    w.Zeros(at[0] - w.Size());
    w.Append(dir);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        w.Zeros(at[i + 1] - w.Size());
        w.Append(fonts[i]);
    }
    // Without this the last font's rounded length could run past the end of the file.
    w.PadTo(unit);
    return w.Take();
}

} // namespace vesk::winfont
