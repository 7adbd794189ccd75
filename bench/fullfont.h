#pragma once

#include "bitmapfont.h"

#include <cstdint>
#include <vector>

namespace vesk::bench {

// A 16 x 16 font with every character of 0x00 to 0xFF defined and inked: the largest .vkf file
// (8,452 bytes) and the fullest picker grid.
inline const BitmapFont &FullFont16()
{
    static const BitmapFont font = [] {
        BitmapFont f(16, 16, CodeMeaning::Windows1252);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.BytesPerChar()));
        for (char32_t code = 0; code < 256; ++code) {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>((code * 31 + i * 7) | 1);
            f.SetGlyphBytes(code, bytes);
            f.Define(code);
        }
        return f;
    }();
    return font;
}

} // namespace vesk::bench
