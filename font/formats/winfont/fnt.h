#pragma once

// One Windows font resource (.fnt, versions 2 and 3: raster glyphs stored column by column):
// read into the model, and written from it in one character set.

#include "fontformat.h"
#include "lebytes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::winfont {

// What a font resource says of itself without its glyphs being read: for the list of the fonts
// of a .fon and for its font directory.
struct FntSummary
{
    bool vector = false;
    int height = 0;
    int width = 0; // 0: proportional
    std::string face; // UTF-8
};

// Nothing when the bytes do not start as a font resource of version 2 or 3.
std::optional<FntSummary> SummariseFnt(View bytes);

// Reads one font resource; `place` names it in errors. A font of the DOS (OEM) character set is
// taken to be in `dosCodepage`, 0 for 437, the code page of the US.
Result<BitmapFont> ReadFnt(View bytes, const std::string &place, int dosCodepage);

// A character set of Windows fonts: the number a font resource gives it, its code page (0 when
// none has a table here: symbol fonts, the Far East's double-byte sets) and its name as BDF
// properties give it ("microsoft", "cp1251"), by which a font read from one is written in it
// again.
struct Charset
{
    int id = 0;
    int codepage = 0;
    std::string registry, encoding;
};

// The character set to write a font in: the code page given (0: none), else Windows-1252 for a
// font of Windows-1252 characters, else the one its CHARSET_REGISTRY and CHARSET_ENCODING name;
// the reason when there is none.
Result<Charset> TargetCharset(const BitmapFont &font, int codepage, const std::string &place);

// The font's glyphs at the codes of a character set, and what does not get there.
struct Encoding
{
    Charset charset;
    // The font code whose glyph each code of the set shows.
    std::array<std::optional<char32_t>, 256> glyphs{};
    std::optional<int> defaultChar; // a code with a glyph; empty when there is none
    std::vector<Loss> losses;
    std::vector<std::string> notes;
};

// Glyph positions stay where they are when they are the set's own codes (the font was read from
// one, or has no Unicode table to say otherwise); characters go to the codes the set gives them.
// Each glyph written keeps its ink within its advance; what lies right of it is listed. A font
// none of whose glyphs gets a code is refused.
Result<Encoding> Encode(const BitmapFont &font, const Charset &target, const std::string &place);

// What a font resource keeps of the font's names: its family, style, copyright and default
// character, and the metrics a BDF has as properties. The rest is listed.
void ListOtherLosses(const BitmapFont &font, std::vector<Loss> &losses);

// The font resource of an encoding: version 2 when it fits in 64 KiB, the most all of Windows'
// drivers take, else version 3. `face` is the family name it gives itself.
Bytes WriteFnt(const BitmapFont &font, const Encoding &encoding, const std::string &face);

// The face name written for a font: its family, else the file's name, else "Font".
std::string FaceName(const BitmapFont &font, const std::string &fileStem);

// The nominal size in points written for a height in pixels, at 96 dots per inch.
int PointsOf(int height);

} // namespace vesk::winfont
