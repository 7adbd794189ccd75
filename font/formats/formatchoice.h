#pragma once

#include "fontformat.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// A format to write a font in and, for a console font, the PSF version; the editor and the
// command line settle a write the same way.
struct FormatChoice
{
    const FontFormat *format = nullptr;
    std::optional<int> psfVersion; // 1 or 2; empty: as the font came, else 2
};

// A format's id, or "psf1" / "psf2" for the two versions of the one PSF entry.
std::optional<FormatChoice> FormatById(std::string_view id);

// Makes the font's source what the write should repeat: a console font keeps its PSF version
// unless one is chosen, and anything else written as PSF becomes PSF2.
void PrepareForWrite(BitmapFont &font, const FormatChoice &choice);

// A C identifier from the file name's stem: "fonts/8x16 bold.h" -> "_8x16_bold".
std::string CSymbolFor(std::string_view path);

} // namespace vesk
