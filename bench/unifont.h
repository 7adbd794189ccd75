#pragma once

// Unifont as the .hex reader gives it (57,000 glyphs of 8 x 16 and 16 x 16 in one 16 x 16 font),
// read once for every benchmark that works on it.

#include "fontformat.h"

#include <benchmark/benchmark.h>

namespace vesk::bench {

inline constexpr const char *UnifontHex = "/usr/share/unifont/unifont.hex";

inline const Result<BitmapFont> &Unifont()
{
    static const Result<BitmapFont> font = []() -> Result<BitmapFont> {
        const FontFormat *hex = FindFormat("hex");
        if (!hex)
            return FormatError::In(FormatErrorKind::Unsupported, "hex", "no .hex reader");
        const auto bytes = ReadFileBytes(UnifontHex);
        if (!bytes)
            return bytes.Error();
        return DecodeFontAs(*hex, *bytes);
    }();
    return font;
}

// False, with the benchmark skipped and the reason given, when Unifont cannot be read.
inline bool UnifontReady(benchmark::State &state)
{
    if (!Unifont()) {
        state.SkipWithError(("unifont.hex: " + Unifont().Error().Message()).c_str());
        return false;
    }
    return true;
}

} // namespace vesk::bench
