// DOS code page files: a .cpi holds screen fonts for several code pages, each in several heights
// (MS-DOS "FONT", DR-DOS "DRFONT" with glyphs shared between code pages, Windows NT "FONT.NT"
// with offsets from each code page's header); kbd's .cp is one code page entry of such a file on
// its own. Each code page and height is a font of 256 glyphs, read as console positions with a
// Unicode table from the code page.
#include "codepages.h"
#include "formatlist.h"
#include "winfont/lebytes.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace vesk {

namespace {

constexpr std::size_t FileHeaderSize = 23;
constexpr std::size_t EntryHeaderSize = 28;
constexpr unsigned ScreenDevice = 1;
// The most code pages and fonts a file is read for: real files hold a handful.
constexpr unsigned MostCodePages = 256;
constexpr unsigned MostFontsPerPage = 16;

enum class Kind { Dos, Nt, Dr, KbdCp };

struct ScreenFont
{
    int codepage = 0;
    int width = 0;
    int height = 0;
    // Where glyph i's bitmap starts: one run for DOS fonts, an index per glyph for DR-DOS.
    std::size_t bitmaps = 0;
    std::vector<std::size_t> glyphStarts; // DR-DOS only
};

FormatError Bad(std::string why)
{
    return FormatError::In(FormatErrorKind::BadData, "Code page file", std::move(why));
}

Kind FileKind(ByteView b)
{
    const auto is = [&](std::uint8_t first, const char *rest) {
        return b.size() >= 8 && b[0] == first && std::equal(rest, rest + 7, b.begin() + 1);
    };
    if (is(0x7F, "DRFONT "))
        return Kind::Dr;
    if (is(0xFF, "FONT.NT"))
        return Kind::Nt;
    if (is(0xFF, "FONT   "))
        return Kind::Dos;
    return Kind::KbdCp;
}

bool RecogniseCpi(ByteView b) { return FileKind(b) != Kind::KbdCp; }

// The screen fonts of one code page's entry, whose info header is at `info`; `base` is what the
// DR-DOS glyph offsets and NT offsets count from.
std::optional<FormatError> ReadPage(ByteView b, std::size_t info, int codepage, Kind kind,
    const std::vector<std::pair<int, std::size_t>> &drData, std::vector<ScreenFont> &out)
{
    winfont::Reader r(b, info);
    const unsigned version = r.U16();
    const unsigned fonts = r.U16();
    r.U16(); // the size of what follows
    if (!r.Ok())
        return Bad("the header of code page " + std::to_string(codepage) + " is cut short");
    if ((kind == Kind::Dr) != (version == 2))
        return Bad("code page " + std::to_string(codepage) + " has fonts of version "
            + std::to_string(version));
    if (fonts > MostFontsPerPage)
        return Bad("code page " + std::to_string(codepage) + " claims " + std::to_string(fonts)
            + " fonts");
    for (unsigned f = 0; f < fonts; ++f) {
        ScreenFont font;
        font.codepage = codepage;
        font.height = static_cast<int>(r.U8());
        font.width = static_cast<int>(r.U8());
        r.U16(); // aspect
        const unsigned count = r.U16();
        if (!r.Ok())
            return Bad("a font of code page " + std::to_string(codepage) + " is cut short");
        if (font.width < 1 || font.width > 8 || font.height < 1 || font.height > MaxCellSize)
            return Bad("code page " + std::to_string(codepage) + " has a font of "
                + std::to_string(font.width) + " x " + std::to_string(font.height) + " pixels");
        if (count != 256)
            return Bad("a font of code page " + std::to_string(codepage) + " has "
                + std::to_string(count) + " glyphs, not 256");
        const auto glyphBytes = static_cast<std::size_t>(font.height);
        if (kind == Kind::Dr) {
            const auto data = std::find_if(drData.begin(), drData.end(),
                [&](const auto &d) { return d.first == font.height; });
            if (data == drData.end())
                return Bad("no glyphs of " + std::to_string(font.height) + " rows");
            font.bitmaps = data->second;
        } else {
            font.bitmaps = r.At();
            r.Skip(256 * glyphBytes);
            if (!r.Ok())
                return Bad("the glyphs of code page " + std::to_string(codepage) + ", "
                    + std::to_string(font.height) + " rows, are cut short");
        }
        out.push_back(std::move(font));
    }
    if (kind == Kind::Dr) {
        // One index table for the page: glyph i of each height is glyph index[i] of its data.
        std::vector<std::size_t> index(256);
        for (std::size_t &i : index)
            i = r.U16();
        if (!r.Ok())
            return Bad(
                "the glyph index of code page " + std::to_string(codepage) + " is cut short");
        for (ScreenFont &font : out) {
            if (font.codepage != codepage)
                continue;
            font.glyphStarts.resize(256);
            for (std::size_t i = 0; i < 256; ++i) {
                const std::size_t at = font.bitmaps + index[i] * std::size_t(font.height);
                if (at > b.size() || b.size() - at < std::size_t(font.height))
                    return Bad("glyph " + std::to_string(i) + " of code page "
                        + std::to_string(codepage) + " lies past the end of the file");
                font.glyphStarts[i] = at;
            }
        }
    }
    return std::nullopt;
}

// Every screen font of the file, in file order.
Result<std::vector<ScreenFont>> ReadFonts(ByteView b)
{
    const Kind kind = FileKind(b);
    std::vector<ScreenFont> fonts;
    const auto entry = [&](std::size_t at, std::size_t base) -> std::optional<FormatError> {
        winfont::Reader e(b, at);
        const unsigned size = e.U16();
        e.U32(); // the next entry, taken by the caller
        const unsigned device = e.U16();
        e.Skip(8);
        const int codepage = static_cast<int>(e.U16());
        e.Skip(6);
        const std::uint32_t info = e.U32();
        if (!e.Ok() || size < EntryHeaderSize - 2)
            return Bad("a code page header is cut short");
        if (device != ScreenDevice)
            return std::nullopt; // printer fonts are not glyphs
        return ReadPage(b, base + info, codepage, kind, {}, fonts);
    };
    if (kind == Kind::KbdCp) {
        // Cut out of a .cpi, its offset to the fonts no longer holds: they follow the header.
        winfont::Reader e(b, 16);
        const int codepage = static_cast<int>(e.U16());
        if (!e.Ok())
            return Bad("it is too short for a code page");
        if (auto error = ReadPage(b, EntryHeaderSize, codepage, kind, {}, fonts))
            return *error;
        if (fonts.empty())
            return Bad("it holds no screen font");
        return fonts;
    }
    winfont::Reader r(b, FileHeaderSize - 4);
    const std::uint32_t infoAt = r.U32();
    std::vector<std::pair<int, std::size_t>> drData;
    if (kind == Kind::Dr) {
        const unsigned n = r.U8();
        std::vector<int> heights(n);
        for (int &h : heights)
            h = static_cast<int>(r.U8());
        for (const int h : heights)
            drData.emplace_back(h, r.U32());
    }
    if (!r.Ok())
        return Bad("its header is cut short");
    winfont::Reader info(b, infoAt);
    const unsigned pages = info.U16();
    if (!info.Ok())
        return Bad("its list of code pages lies past the end of the file");
    if (pages > MostCodePages)
        return Bad("it claims " + std::to_string(pages) + " code pages");
    std::size_t at = info.At();
    for (unsigned p = 0; p < pages; ++p) {
        winfont::Reader e(b, at);
        e.U16();
        const std::uint32_t next = e.U32();
        e.Skip(18);
        const std::uint32_t pageInfo = e.U32();
        if (!e.Ok())
            return Bad("the header of code page " + std::to_string(p + 1) + " is cut short");
        const std::size_t base = kind == Kind::Nt ? at : 0;
        if (kind == Kind::Dr) {
            // DR-DOS pages share their glyphs through the index after the font headers.
            winfont::Reader page(b, at);
            page.Skip(6);
            const unsigned device = page.U16();
            page.Skip(8);
            const int codepage = static_cast<int>(page.U16());
            if (device == ScreenDevice) {
                if (auto error = ReadPage(b, pageInfo, codepage, kind, drData, fonts))
                    return *error;
            }
        } else if (auto error = entry(at, base)) {
            return *error;
        }
        const std::size_t following = kind == Kind::Nt ? at + next : next;
        if (p + 1 < pages && (following <= at || following >= b.size()))
            return Bad("its code pages are not listed one after another");
        at = following;
    }
    if (fonts.empty())
        return Bad("it holds no screen font");
    return fonts;
}

std::string FaceText(const ScreenFont &font)
{
    return "code page " + std::to_string(font.codepage) + ", " + std::to_string(font.width) + " x "
        + std::to_string(font.height);
}

// The fonts as the question lists them: by code page, smallest first.
std::vector<FaceEntry> FacesOf(const std::vector<ScreenFont> &fonts)
{
    std::vector<FaceEntry> faces;
    for (const ScreenFont &font : fonts)
        faces.push_back({ font.height, font.codepage, FaceText(font) });
    std::stable_sort(faces.begin(), faces.end(), [](const FaceEntry &a, const FaceEntry &c) {
        return std::pair(a.codepage, a.size) < std::pair(c.codepage, c.size);
    });
    return faces;
}

FileSurvey SurveyCpi(ByteView b)
{
    FileSurvey survey;
    if (const auto fonts = ReadFonts(b))
        survey.faces = FacesOf(*fonts);
    return survey;
}

// What each position of the code page stands for: from the DOS tables the Windows fonts share,
// else as far as ICU knows the code page; 0 where nothing is known.
std::array<char32_t, 256> PagePoints(int codepage)
{
    std::array<char32_t, 256> points{};
    if (IsDosCodePage(codepage)) {
        for (int i = 1; i < 256; ++i)
            points[std::size_t(i)]
                = CodePageCharacter(codepage, static_cast<std::uint8_t>(i)).value_or(0);
        return points;
    }
    // DOS shows the same pictures below the space and at 0x7F in every code page.
    for (const int i : { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
             0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
             0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7F })
        points[std::size_t(i)] = CodePageCharacter(437, static_cast<std::uint8_t>(i)).value_or(0);
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = "ibm-" + std::to_string(codepage);
    std::unique_ptr<UConverter, void (*)(UConverter *)> converter(
        ucnv_open(name.c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter)
        return points;
    for (int i = 0x20; i < 0x100; ++i) {
        if (i == 0x7F)
            continue;
        const char byte = static_cast<char>(i);
        UChar text[4];
        status = U_ZERO_ERROR;
        ucnv_reset(converter.get());
        const int32_t n = ucnv_toUChars(converter.get(), text, 4, &byte, 1, &status);
        UChar32 point = 0;
        if (U_SUCCESS(status) && n == 1)
            point = text[0];
        else if (U_SUCCESS(status) && n == 2 && U16_IS_LEAD(text[0]) && U16_IS_TRAIL(text[1]))
            point = U16_GET_SUPPLEMENTARY(text[0], text[1]);
        if (point != 0 && point != 0xFFFD && point != 0x1A)
            points[std::size_t(i)] = static_cast<char32_t>(point);
    }
    return points;
}

Result<BitmapFont> ReadCpi(ByteView b, const ReadOptions &options)
{
    const auto fonts = ReadFonts(b);
    if (!fonts)
        return fonts.Error();
    std::vector<const ScreenFont *> open;
    for (const ScreenFont &font : *fonts) {
        if ((options.size == 0 || font.height == options.size)
            && (options.codepage == 0 || font.codepage == options.codepage))
            open.push_back(&font);
    }
    if (open.size() != 1) {
        std::string list;
        for (const FaceEntry &face : FacesOf(*fonts))
            list += (list.empty() ? "" : "; ") + face.text;
        return FormatError::In(FormatErrorKind::Unsupported, "Code page file",
            std::string(open.empty() ? "it has no such font" : "it holds several fonts") + " ("
                + list + "); choose one with --codepage and --size");
    }
    const ScreenFont &chosen = *open.front();
    BitmapFont font(chosen.width, chosen.height, CodeMeaning::GlyphIndex);
    {
        GlyphLoader loader(font, 256);
        const auto bytes = static_cast<std::size_t>(chosen.height);
        for (std::size_t i = 0; i < 256; ++i) {
            const std::size_t at
                = chosen.glyphStarts.empty() ? chosen.bitmaps + i * bytes : chosen.glyphStarts[i];
            loader.Add(static_cast<char32_t>(i), b.subspan(at, bytes), chosen.width, true);
        }
    }
    const std::array<char32_t, 256> points = PagePoints(chosen.codepage);
    for (std::size_t i = 0; i < 256; ++i) {
        if (points[i] != 0)
            font.AppendUnicodeEntry(static_cast<char32_t>(i), { &points[i], 1 }, false);
    }
    return font;
}

} // namespace

FontFormat CpiFontFormat()
{
    return FontFormat{
        .id = "cpi",
        .name = "DOS code page file",
        .extensions = { "cpi", "cp" },
        .recognise = RecogniseCpi,
        .read = ReadCpi,
        .write = nullptr,
        .holds = {},
        .survey = SurveyCpi,
    };
}

} // namespace vesk
