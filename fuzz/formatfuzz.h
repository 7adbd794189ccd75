#pragma once

// The property every format reader is fuzzed for: no crash, no hang, and whatever it reads
// writes back to bytes that read to the same font and write to the same bytes again.
#include "fontformat.h"

#include <cstdlib>

inline int FuzzFormat(const char *id, const std::uint8_t *data, std::size_t size)
{
    using namespace vesk;
    const FontFormat &format = *FindFormat(id);
    const auto font = DecodeFontAs(format, { data, size });
    if (!font) {
        if (font.Error().Message().empty())
            std::abort();
        return 0;
    }
    if (CheckWrite(*font, format).refusal)
        return 0;
    const auto written = EncodeFont(*font, format);
    if (!written)
        std::abort();
    const auto again = DecodeFontAs(format, *written);
    if (!again || !(*again == *font))
        std::abort();
    const auto rewritten = EncodeFont(*again, format);
    if (!rewritten || *rewritten != *written)
        std::abort();
    return 0;
}
