#pragma once

#include "fontstore.h"

namespace vesk::bench {

// A 16 x 16 font with every character defined and inked: the largest file (8,452 bytes) and
// the fullest picker grid.
inline const FontStore &FullFont16()
{
    static const FontStore font = [] {
        FontStore s;
        s.ApplyPreset(2);
        for (int code = 0; code < CharCount; ++code) {
            s.CharDefined[code] = true;
            for (int i = 0; i < MaxBytesPerChar; ++i)
                s.FontData[code][i] = static_cast<std::uint8_t>((code * 31 + i * 7) | 1);
        }
        return s;
    }();
    return font;
}

} // namespace vesk::bench
