#include "outlinefont.h"

#include "fontinfo.h"
#include "formatlist.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk {

namespace {

constexpr const char *Place = "Outline font";
// What FreeType may hold at once while it reads one font: far more than any real font needs
// (a WOFF2 is unpacked whole), and a bound on what a hostile one can take.
constexpr std::size_t FreeTypeBudget = 128u << 20;
// Fonts of a collection listed and read: far more than any real one holds (Noto CJK has 10).
constexpr FT_Long MaxCollectionFonts = 256;

FormatError Refusal(FormatErrorKind kind, std::string detail)
{
    return FormatError::In(kind, Place, std::move(detail));
}

// FreeType's own sentences for its errors, built as its documentation shows.
struct ErrorEntry
{
    int code;
    const char *text;
};
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) { e, s },
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST { 0, nullptr } }
const ErrorEntry ErrorEntries[] =
#include FT_ERRORS_H
;
// clang-format on

std::string ErrorText(FT_Error error)
{
    for (const ErrorEntry *e = ErrorEntries; e->text; ++e) {
        if (e->code == FT_ERROR_BASE(error))
            return e->text;
    }
    return "FreeType error " + std::to_string(error);
}

// FreeType's allocations, counted against the budget; each block keeps its size in front. The
// libraries of one read, one a thread, share one budget.
struct Budget
{
    std::atomic<std::size_t> used{ 0 };

    // Takes `size` more bytes if the budget has them, `freed` given back at the same time.
    bool Take(std::size_t size, std::size_t freed = 0)
    {
        std::size_t now = used.load();
        do {
            if (size > FreeTypeBudget - (now - freed))
                return false;
        } while (!used.compare_exchange_weak(now, now - freed + size));
        return true;
    }
    void Give(std::size_t size) { used -= size; }
};

constexpr std::size_t Header = alignof(std::max_align_t);

void *BudgetAlloc(FT_Memory memory, long size)
{
    auto &budget = *static_cast<Budget *>(memory->user);
    if (size <= 0 || !budget.Take(std::size_t(size)))
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(Header + std::size_t(size)));
    if (!block) {
        budget.Give(std::size_t(size));
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + Header;
}

void BudgetFree(FT_Memory memory, void *p)
{
    if (!p)
        return;
    auto *block = static_cast<unsigned char *>(p) - Header;
    long size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<Budget *>(memory->user)->Give(std::size_t(size));
    std::free(block);
}

void *BudgetRealloc(FT_Memory memory, long, long newSize, void *p)
{
    if (!p)
        return BudgetAlloc(memory, newSize);
    auto &budget = *static_cast<Budget *>(memory->user);
    auto *block = static_cast<unsigned char *>(p) - Header;
    long size = 0;
    std::memcpy(&size, block, sizeof size);
    if (newSize <= 0 || !budget.Take(std::size_t(newSize), std::size_t(size)))
        return nullptr;
    auto *grown = static_cast<unsigned char *>(std::realloc(block, Header + std::size_t(newSize)));
    if (!grown) {
        // The old block stands, and its size with it.
        budget.Take(std::size_t(size), std::size_t(newSize));
        return nullptr;
    }
    std::memcpy(grown, &newSize, sizeof newSize);
    return grown + Header;
}

// A FreeType library of its own for one read, and one face of the bytes (of a collection, the
// font of that number). A library for another thread of the same read shares the first one's
// budget.
class Opened
{
public:
    explicit Opened(ByteView bytes, Budget *shared = nullptr, int index = 0)
    {
        m_memory.user = shared ? shared : &m_budget;
        m_memory.alloc = BudgetAlloc;
        m_memory.free = BudgetFree;
        m_memory.realloc = BudgetRealloc;
        m_error = FT_New_Library(&m_memory, &m_library);
        if (m_error)
            return;
        FT_Add_Default_Modules(m_library);
        FT_Set_Default_Properties(m_library);
        m_error
            = FT_New_Memory_Face(m_library, bytes.data(), FT_Long(bytes.size()), index, &m_face);
        if (m_error)
            m_face = nullptr;
    }
    ~Opened()
    {
        if (m_library)
            FT_Done_Library(m_library); // its faces with it
    }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;

    FT_Face Face() const { return m_face; }
    FT_Error Error() const { return m_error; }
    Budget *SharedBudget() { return static_cast<Budget *>(m_memory.user); }

private:
    Budget m_budget;
    FT_MemoryRec_ m_memory{};
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    FT_Error m_error = 0;
};

std::string Named(const char *name) { return name ? std::string(name) : std::string(); }

// Pixel sizes of a face's strikes, ascending and once each.
std::vector<int> StrikeSizes(FT_Face face)
{
    std::vector<int> sizes;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        sizes.push_back(int((face->available_sizes[i].y_ppem + 32) >> 6));
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::string SizesText(const std::vector<int> &sizes)
{
    std::string text;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            text += i + 1 == sizes.size() ? " and " : ", ";
        text += std::to_string(sizes[i]);
    }
    return text;
}

// The characters a read keeps.
class Asked
{
public:
    explicit Asked(const ReadOptions &options)
        : m_ranges(options.ranges)
        , m_text(options.text.begin(), options.text.end())
    {
        std::sort(m_text.begin(), m_text.end());
    }
    bool All() const { return m_ranges.empty() && m_text.empty(); }
    bool Has(char32_t code) const
    {
        if (All() || std::binary_search(m_text.begin(), m_text.end(), code))
            return true;
        return std::any_of(m_ranges.begin(), m_ranges.end(),
            [code](const CodeSpan &s) { return code >= s.first && code <= s.last; });
    }

private:
    std::vector<CodeSpan> m_ranges;
    std::vector<char32_t> m_text;
};

// Rows and columns of pixels from the origin, x to the right, y up; inclusive, empty when
// right < left or top < bottom.
struct Extent
{
    int left = 0, right = -1, bottom = 0, top = -1;

    void AddColumns(int l, int r)
    {
        if (right < left)
            left = l, right = r;
        else
            left = std::min(left, l), right = std::max(right, r);
    }
    void AddRows(int b, int t)
    {
        if (top < bottom)
            bottom = b, top = t;
        else
            bottom = std::min(bottom, b), top = std::max(top, t);
    }
    int Width() const { return right < left ? 0 : right - left + 1; }
    int Height() const { return top < bottom ? 0 : top - bottom + 1; }
};

// A glyph as FreeType drew it: its rows of ink, each the top bits of a word with the bitmap's
// first column in the top bit.
struct Drawn
{
    int advance = 0;
    int x = 0; // the bitmap's first column from the origin
    int top = 0; // the first row of ink, from the baseline up
    int rows = 0; // rows of ink; 0: blank
    int inkLeft = 0, inkRight = -1; // columns of ink from the origin
    std::uint32_t firstRow = 0; // into the rows of the glyphs drawn with it
};

std::string CodeText(char32_t code)
{
    std::string digits = HexCode(code).substr(2);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return "U+" + digits;
}

// Draws glyph `index` into `rows`; a refusal when it is wider or taller than any cell.
std::optional<FormatError> Draw(FT_Face face, FT_UInt index, char32_t code, Drawn &drawn,
    std::vector<std::uint64_t> &rows, Extent &ink, bool &failed)
{
    failed = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_BITMAP;
    if (failed)
        return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    drawn.advance = int((slot->advance.x + 32) >> 6);
    const FT_Bitmap *map = &slot->bitmap;
    if (map->rows == 0 || map->width == 0)
        return std::nullopt;
    if (map->width > unsigned(MaxCellSize) || map->rows > unsigned(MaxCellSize))
        return Refusal(FormatErrorKind::Unsupported,
            CodeText(code) + " is drawn " + std::to_string(map->width) + " x "
                + std::to_string(map->rows) + " pixels, more than a cell of 64 x 64 holds: "
                + "choose a smaller size or fewer characters");
    // Embedded strikes may be grey or colour: ink where a pixel is at least half dark.
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const bool mono = map->pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono) {
        if (FT_Bitmap_Convert(slot->library, map, &converted, 1)) {
            FT_Bitmap_Done(slot->library, &converted);
            failed = true;
            return std::nullopt;
        }
        map = &converted;
    }
    const unsigned half = std::max<unsigned>(1, map->num_grays / 2);
    const std::size_t first = rows.size();
    int inkTop = -1, inkBottom = -1;
    std::uint64_t columns = 0;
    const unsigned stride = unsigned(map->pitch < 0 ? -map->pitch : map->pitch);
    const unsigned rowBytes = (map->width + 7) / 8;
    for (unsigned r = 0; r < map->rows; ++r) {
        const unsigned char *p
            = map->buffer + std::size_t(map->pitch < 0 ? map->rows - 1 - r : r) * stride;
        std::uint64_t bits = 0;
        if (mono) {
            for (unsigned b = 0; b < rowBytes; ++b)
                bits |= std::uint64_t{ p[b] } << (56 - 8 * b);
            if (map->width < 64) // bits past the width
                bits &= ~(~std::uint64_t{ 0 } >> map->width);
        } else {
            for (unsigned x = 0; x < map->width; ++x) {
                if (p[x] >= half)
                    bits |= std::uint64_t{ 1 } << (63 - x);
            }
        }
        if (bits != 0) {
            if (inkTop < 0) {
                inkTop = int(r);
                rows.resize(first); // blank rows above the ink are not kept
            }
            inkBottom = int(r);
            columns |= bits;
        }
        if (inkTop >= 0)
            rows.push_back(bits);
    }
    FT_Bitmap_Done(slot->library, &converted);
    if (inkTop < 0) {
        rows.resize(first);
        return std::nullopt;
    }
    rows.resize(first + std::size_t(inkBottom - inkTop + 1));
    drawn.x = slot->bitmap_left;
    drawn.top = slot->bitmap_top - 1 - inkTop;
    drawn.rows = inkBottom - inkTop + 1;
    drawn.firstRow = std::uint32_t(first);
    drawn.inkLeft = drawn.x + std::countl_zero(columns);
    drawn.inkRight = drawn.x + 63 - std::countr_zero(columns);
    ink.AddColumns(drawn.inkLeft, drawn.inkRight);
    ink.AddRows(drawn.top - drawn.rows + 1, drawn.top);
    return std::nullopt;
}

FormatError CellTooLarge(int size, const Extent &cell)
{
    return Refusal(FormatErrorKind::Unsupported,
        "at " + std::to_string(size) + " pixels its glyphs take a cell of "
            + std::to_string(cell.Width()) + " x " + std::to_string(cell.Height())
            + ", more than 64 x 64: choose a smaller size or fewer characters");
}

FormatError TooManyGlyphs(std::size_t count, const Extent &cell)
{
    return Refusal(FormatErrorKind::Unsupported,
        GroupedNumber(count) + " glyphs of " + std::to_string(cell.Width()) + " x "
            + std::to_string(cell.Height()) + " pixels take more than the "
            + GroupedNumber(MaxGlyphStorage) + " bytes a font may take: choose fewer characters");
}

// A glyph to draw, with the first character asked for that shows it.
struct Pending
{
    FT_UInt index;
    char32_t code;
};

// What drawing a glyph gave; its rows lie in the rows of the share that drew it.
struct Slot
{
    Drawn drawn;
    Extent ink;
    std::optional<FormatError> refusal;
    bool failed = false;
    std::uint8_t share = 0;
};

constexpr std::size_t Batch = 64; // glyphs a share takes at a time
// Below this many glyphs a second face costs more than it saves.
constexpr std::size_t GlyphsPerShare = 256;
constexpr unsigned MostShares = 8;

// Draws batches of the pending glyphs until none is left. Each share has a FreeType face of its
// own, as FreeType's faces are not shared between threads; the glyphs come out the same from
// any face of the same bytes at the same size.
void DrawShare(FT_Face face, std::uint8_t share, std::span<const Pending> pending,
    std::atomic<std::size_t> &next, std::vector<Slot> &slots, std::vector<std::uint64_t> &rows,
    std::atomic<bool> &outOfMemory)
{
    try {
        for (std::size_t begin = next.fetch_add(Batch); begin < pending.size();
             begin = next.fetch_add(Batch)) {
            const std::size_t end = std::min(pending.size(), begin + Batch);
            for (std::size_t i = begin; i < end; ++i) {
                Slot &slot = slots[i];
                slot.share = share;
                slot.refusal = Draw(face, pending[i].index, pending[i].code, slot.drawn, rows,
                    slot.ink, slot.failed);
            }
        }
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
        next = pending.size(); // the others stop too
    }
}

// Every pending glyph drawn, on as many threads as the machine has cores and the glyphs are
// worth; the rows of each share in `rows`.
bool DrawAll(ByteView bytes, Opened &opened, int size, std::span<const Pending> pending,
    std::vector<Slot> &slots, std::vector<std::vector<std::uint64_t>> &rows)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto shares = static_cast<unsigned>(
        std::min<std::size_t>(std::min(cores, MostShares), pending.size() / GlyphsPerShare + 1));
    slots.assign(pending.size(), Slot{});
    rows.assign(shares, {});
    for (auto &r : rows)
        r.reserve(std::min<std::size_t>(pending.size() / shares * std::size_t(size), 1u << 20));
    std::atomic<std::size_t> next{ 0 };
    std::atomic<bool> outOfMemory{ false };
    std::vector<std::thread> threads;
    for (unsigned share = 1; share < shares; ++share) {
        try {
            threads.emplace_back([&, share] {
                const Opened own(bytes, opened.SharedBudget(), int(opened.Face()->face_index));
                if (own.Face() && FT_Set_Pixel_Sizes(own.Face(), 0, FT_UInt(size)) == 0)
                    DrawShare(own.Face(), std::uint8_t(share), pending, next, slots, rows[share],
                        outOfMemory);
            });
        } catch (const std::system_error &) {
            break; // no more threads to be had: the shares started draw it all
        }
    }
    DrawShare(opened.Face(), 0, pending, next, slots, rows[0], outOfMemory);
    for (std::thread &t : threads)
        t.join();
    return !outOfMemory;
}

// An open face's names, characters, and strikes when it has no outlines.
FileSurvey SurveyOf(FT_Face face)
{
    FileSurvey survey;
    survey.family = Named(face->family_name);
    survey.style = Named(face->style_name);
    survey.outline = FT_IS_SCALABLE(face);
    if (!survey.outline) {
        for (const int size : StrikeSizes(face))
            survey.faces.push_back({ size, 0, std::to_string(size) + " pixels" });
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        FT_UInt glyph = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && c <= MaxCode;
             c = FT_Get_Next_Char(face, c, &glyph))
            ++survey.glyphs;
    }
    return survey;
}

// The refusal of a collection's font number that the file does not hold; nothing when it holds
// it.
std::optional<FormatError> NoSuchFont(ByteView bytes, int index)
{
    const Opened first(bytes);
    const FT_Long fonts = first.Face() ? std::min(first.Face()->num_faces, MaxCollectionFonts) : 0;
    if (fonts == 0 || index < fonts)
        return std::nullopt;
    return Refusal(FormatErrorKind::Unsupported,
        fonts == 1 ? std::string("it holds one font; --face takes 0 only")
                   : "it holds " + std::to_string(first.Face()->num_faces)
                + " fonts; --face takes 0 to " + std::to_string(fonts - 1));
}

} // namespace

bool RecogniseOutlineFont(ByteView bytes)
{
    const auto starts = [bytes](std::string_view magic, std::size_t at = 0) {
        return bytes.size() >= at + magic.size()
            && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
    };
    using namespace std::string_view_literals;
    if (starts("\x00\x01\x00\x00"sv) || starts("OTTO") || starts("true") || starts("typ1")
        || starts("ttcf") || starts("wOFF") || starts("wOF2"))
        return bytes.size() >= 12;
    // Type 1: as text (PFA), or in the segments of a PFB, whose first holds the same text.
    const std::size_t text = starts("\x80\x01"sv) ? 6 : 0;
    return starts("%!PS-AdobeFont", text) || starts("%!FontType1", text)
        || starts("%!PS-TrueTypeFont", text);
}

FileSurvey SurveyOutlineFace(ByteView bytes, int index)
{
    const Opened opened(bytes, nullptr, index);
    return opened.Face() ? SurveyOf(opened.Face()) : FileSurvey{};
}

FileSurvey SurveyOutlineFont(ByteView bytes)
{
    FileSurvey survey;
    FT_Long fonts = 0;
    {
        const Opened opened(bytes);
        if (!opened.Face())
            return survey;
        survey = SurveyOf(opened.Face());
        fonts = opened.Face()->num_faces;
    }
    if (fonts < 2)
        return survey;
    // A collection: its fonts by number, the first one's names and characters.
    survey.faces.clear();
    for (FT_Long i = 0; i < std::min<FT_Long>(fonts, MaxCollectionFonts); ++i) {
        const FileSurvey one = i == 0 ? survey : SurveyOutlineFace(bytes, int(i));
        std::string name = one.family;
        if (!one.style.empty())
            name += (name.empty() ? "" : " ") + one.style;
        if (name.empty())
            name = "font " + std::to_string(i);
        survey.faces.push_back({ 0, 0, name, int(i) });
    }
    return survey;
}

Result<BitmapFont> ReadOutlineFont(ByteView bytes, const ReadOptions &options)
{
    // The file is counted only when the font asked for is past the bound or cannot be opened.
    const int number = std::max(options.face, 0);
    if (number >= MaxCollectionFonts) {
        if (std::optional<FormatError> refusal = NoSuchFont(bytes, number))
            return *refusal;
    }
    Opened opened(bytes, nullptr, number);
    const FT_Face face = opened.Face();
    if (!face) {
        if (std::optional<FormatError> refusal
            = number > 0 ? NoSuchFont(bytes, number) : std::nullopt)
            return *refusal;
        return Refusal(
            FormatErrorKind::BadData, "FreeType cannot open it: " + ErrorText(opened.Error()));
    }
    int size = options.size;
    if (FT_IS_SCALABLE(face)) {
        if (size == 0)
            return Refusal(FormatErrorKind::Unsupported,
                "it is drawn at a pixel size; give one with --size N");
    } else {
        // A bitmap font FreeType reads: its strikes are its sizes.
        const std::vector<int> sizes = StrikeSizes(face);
        if (size == 0 && sizes.size() == 1)
            size = sizes[0];
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            return Refusal(FormatErrorKind::Unsupported,
                "it has no outlines, and strikes of " + SizesText(sizes) + " pixels only"
                    + (size == 0 ? std::string("; give one with --size N") : std::string()));
    }
    if (size < 1 || size > MaxCellSize)
        return Refusal(FormatErrorKind::Unsupported,
            "a pixel size of " + std::to_string(size) + " is not one from 1 to 64");
    if (const FT_Error error = FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)))
        return Refusal(FormatErrorKind::BadData,
            "FreeType cannot draw it at " + std::to_string(size) + " pixels: " + ErrorText(error));
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return Refusal(FormatErrorKind::Unsupported, "it has no Unicode character map");

    // The cell starts as high as the font's ascent and descent (whole pixels, as FreeType gives
    // them for the size) and grows to the ink and advances of the glyphs drawn.
    const FT_Size_Metrics &metrics = face->size->metrics;
    const int ascent = int((metrics.ascender + 32) >> 6);
    const int descent = -int((metrics.descender + 32) >> 6);
    // It holds the glyph origin and the rows beside the baseline whatever the metrics say, so
    // that no ink far from them fits in it.
    Extent cell;
    cell.AddColumns(0, 0);
    cell.AddRows(0, 0);
    if (ascent + descent > 0)
        cell.AddRows(-descent, ascent - 1);
    if (cell.Height() > MaxCellSize)
        return Refusal(FormatErrorKind::Unsupported,
            "at " + std::to_string(size) + " pixels its ascent and descent take "
                + std::to_string(cell.Height()) + " rows, more than 64: choose a smaller size");

    // Each glyph the asked characters show, once, in the order of the character map.
    const Asked asked(options);
    constexpr std::uint32_t NoSlot = ~std::uint32_t{ 0 };
    std::vector<std::uint32_t> slotOf(std::size_t(std::max<FT_Long>(face->num_glyphs, 0)), NoSlot);
    std::vector<Pending> pending;
    struct Coded
    {
        char32_t code;
        std::uint32_t slot;
    };
    std::vector<Coded> mapped;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && c <= MaxCode;
         c = FT_Get_Next_Char(face, c, &index)) {
        const auto code = static_cast<char32_t>(c);
        if (index >= slotOf.size() || !asked.Has(code))
            continue;
        std::uint32_t &slot = slotOf[index];
        if (slot == NoSlot) {
            slot = std::uint32_t(pending.size());
            pending.push_back({ index, code });
        }
        mapped.push_back({ code, slot });
    }
    std::vector<Slot> slots;
    std::vector<std::vector<std::uint64_t>> rows;
    if (!DrawAll(bytes, opened, size, pending, slots, rows))
        return Refusal(FormatErrorKind::TooLarge, "there is not enough memory to draw it");

    // In the order of the map, as if drawn one by one: the first glyph that cannot be had stops
    // the read, and a glyph that FreeType refuses is left out.
    std::vector<bool> seen(pending.size());
    std::vector<Coded> codes;
    for (const Coded &m : mapped) {
        const Slot &s = slots[m.slot];
        if (!seen[m.slot]) {
            seen[m.slot] = true;
            if (s.refusal)
                return *s.refusal;
            if (!s.failed) {
                if (s.ink.Width() > 0) {
                    cell.AddColumns(s.ink.left, s.ink.right);
                    cell.AddRows(s.ink.bottom, s.ink.top);
                }
                if (s.drawn.advance > 0)
                    cell.AddColumns(0, s.drawn.advance - 1);
                if (cell.Width() > MaxCellSize || cell.Height() > MaxCellSize)
                    return CellTooLarge(size, cell);
            }
        }
        if (s.failed)
            continue;
        // Every glyph takes a whole cell, and the cell only grows: refused as soon as the
        // glyphs so far would take too much.
        const std::size_t least
            = std::size_t(GlyphByteCount(std::max(cell.Width(), 1), std::max(cell.Height(), 1)));
        if ((codes.size() + 1) * least > MaxGlyphStorage)
            return TooManyGlyphs(codes.size() + 1, cell);
        codes.push_back(m);
    }
    if (codes.empty())
        return Refusal(FormatErrorKind::Unsupported,
            asked.All() ? "FreeType draws none of its characters"
                        : "it has none of the characters asked for");
    const int width = cell.Width();
    const int height = cell.Height();
    BitmapFont font(width, height, CodeMeaning::Unicode);
    {
        GlyphLoader loader(font, codes.size());
        // Each glyph's box of ink, which a BDF written from the font repeats while the glyph is
        // as drawn.
        std::vector<BitmapFont::CodedInfo> infos;
        infos.reserve(codes.size());
        std::vector<std::uint8_t> bytes(std::size_t(font.BytesPerChar()));
        const int rowBytes = font.RowBytes();
        for (const Coded &coded : codes) {
            const Slot &slot = slots[coded.slot];
            const Drawn &d = slot.drawn;
            const std::vector<std::uint64_t> &shareRows = rows[slot.share];
            std::fill(bytes.begin(), bytes.end(), 0);
            const int shift = d.x - cell.left;
            for (int r = 0; r < d.rows; ++r) {
                std::uint64_t row = shareRows[d.firstRow + std::uint32_t(r)];
                // Only blank columns of the bitmap fall outside the cell.
                row = shift >= 64 || shift <= -64 ? 0 : shift >= 0 ? row >> shift : row << -shift;
                const int y = cell.top - d.top + r;
                for (int b = 0; b < rowBytes; ++b)
                    bytes[std::size_t(y * rowBytes + b)]
                        = static_cast<std::uint8_t>(row >> (56 - 8 * b));
            }
            loader.Add(coded.code, bytes, d.advance - cell.left, true);
            GlyphInfo info;
            info.box = d.rows == 0
                ? GlyphBox{}
                : GlyphBox{ std::int16_t(d.inkRight - d.inkLeft + 1), std::int16_t(d.rows),
                      std::int16_t(d.inkLeft), std::int16_t(d.top - d.rows + 1) };
            infos.push_back({ coded.code, std::move(info) });
        }
        loader.AddInfos(std::move(infos));
    }
    font.StampReadMetrics();
    font.SetAscent(cell.top + 1);
    SourceInfo &source = font.Source();
    // Written as BDF, the cell keeps its place around the origin and the size it was drawn at.
    source.bdf = BdfSource{ width, height, cell.left, cell.bottom, size, 72, 72 };
    source.drawn = true;
    for (const auto &[property, name] : { std::pair{ FamilyProperty, face->family_name },
             std::pair{ StyleProperty, face->style_name } }) {
        if (name)
            (void)SetPropertyText(font, property, name); // a name no property can hold is left out
    }
    return font;
}

FontFormat OutlineFontFormat()
{
    return FontFormat{
        .id = "outline",
        .name = "Outline font",
        .extensions = { "otf", "ttc", "otc", "pfb", "pfa", "woff", "woff2", "t42" },
        .recognise = RecogniseOutlineFont,
        .read = ReadOutlineFont,
        .write = nullptr,
        .holds = {},
        .survey = SurveyOutlineFont,
        .surveyFace = SurveyOutlineFace,
    };
}

} // namespace vesk
