/*
 * Scans the SizePresets table front to back, by all three header values or by width alone, and
 * answers a miss with an empty result.
 */
#include "sizepresets.h"

namespace vesk {

std::optional<int> PresetIndexOf(std::uint8_t width, std::uint8_t height, std::uint8_t bytesPerChar)
{
    for (int i = 0; i < static_cast<int>(SizePresets.size()); ++i) {
        const SizePreset &p = SizePresets[i];
        // All three must match: 8, 8, 16 finds nothing, while 8, 8, 8 gives 1.
        if (p.width == width && p.height == height && p.bytesPerChar == bytesPerChar)
            return i;
    }
    return std::nullopt;
}

std::string_view SizeStatusText(std::uint8_t width)
{
    for (const SizePreset &p : SizePresets) {
        if (p.width == width)
            return p.statusText;
    }
    return {};
}

} // namespace vesk
