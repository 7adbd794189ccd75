#pragma once

// What the C source writers share: names, bytes as text, glyphs drawn in comments.
#include "fontformat.h"
#include "sheetlayout.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace vesk {

// The symbol the options ask for, or "font"; empty when it is not a C identifier.
inline std::string CSymbol(const WriteOptions &options)
{
    const std::string name = options.symbolName.empty() ? "font" : options.symbolName;
    const auto ok = [](char c, bool first) {
        const auto u = static_cast<unsigned char>(c);
        return c == '_' || std::isalpha(u) || (!first && std::isdigit(u));
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!ok(name[i], i == 0) || static_cast<unsigned char>(name[i]) >= 0x80)
            return {};
    }
    return name;
}

inline FormatError NotASymbol(std::string_view place, const WriteOptions &options)
{
    return FormatError::In(FormatErrorKind::CannotWrite, std::string(place),
        "\"" + options.symbolName + "\" is not a C identifier");
}

inline std::string CHex(unsigned value, int digits)
{
    std::string text = "0x";
    for (int d = digits - 1; d >= 0; --d)
        text += HexDigits[(value >> (4 * d)) & 15];
    return text;
}

// "0x41 'A'": the code, and the character when it is printable ASCII that is safe in a comment.
inline std::string CodeLabel(char32_t code)
{
    std::string label = CHex(code, code > 0xFF ? 4 : 2);
    if (code > 0x20 && code < 0x7F && code != '\\')
        label += std::string(" '") + static_cast<char>(code) + "'";
    return label;
}

// Row y of the glyph as '#' and '.' over the cell width.
inline std::string RowPicture(const BitmapFont &font, std::span<const std::uint8_t> bytes, int y)
{
    std::string row;
    for (int x = 0; x < font.Width(); ++x) {
        const PixelAddress a = PixelAddressOf(font.Width(), x, y);
        row += (bytes[static_cast<std::size_t>(a.byteIndex)] & a.mask) ? '#' : '.';
    }
    return row;
}

// Rows above the baseline: a BDF font read at this size keeps its own, others put the baseline
// an eighth of the height up, as the BDF writer does.
inline int Ascent(const BitmapFont &font)
{
    const auto &bdf = font.Source().bdf;
    if (bdf && bdf->width == font.Width() && bdf->height == font.Height() && bdf->yOffset <= 0
        && -bdf->yOffset < font.Height())
        return font.Height() + bdf->yOffset;
    return font.Height() - font.Height() / 8;
}

} // namespace vesk
