/*
 * Converts between the store of preset sizes and a general bitmap font, in both directions. Both
 * functions match the size against the presets before they touch a glyph; FromFontStore then feeds
 * a GlyphLoader, and ToFontStore fills a fresh store, giving up at the first glyph it cannot hold.
 */
#include "legacyfont.h"

#include <algorithm>

namespace vesk {

BitmapFont FromFontStore(const FontStore &store)
{
    if (!PresetIndexOf(store.FontWidth, store.FontHeight, store.BytesPerChar))
        return {};
    BitmapFont font(store.FontWidth, store.FontHeight, CodeMeaning::Windows1252);
    GlyphLoader loader(font, CharCount);
    for (int code = 0; code < CharCount; ++code) {
        const std::span<const std::uint8_t> bytes(store.FontData[code].data(), store.BytesPerChar);
        const bool blank = std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; });
        // A slot that is undefined and all zero is skipped; an undefined one with a bit set goes
        // in with its flag false.
        if (store.CharDefined[code] || !blank)
            loader.Add(
                static_cast<char32_t>(code), bytes, store.FontWidth, store.CharDefined[code]);
    }
    loader.Finish();
    return font;
}

std::optional<FontStore> ToFontStore(const BitmapFont &font)
{
    FontStore store;
    if (!font.HasSize())
        return store;
    if (font.Meaning() != CodeMeaning::Windows1252 || font.HasUnicodeTable())
        return std::nullopt;
    const auto preset = PresetIndexOf(static_cast<std::uint8_t>(font.Width()),
        static_cast<std::uint8_t>(font.Height()), static_cast<std::uint8_t>(font.BytesPerChar()));
    if (!preset)
        return std::nullopt;
    store.ApplyPreset(*preset);
    for (const char32_t code : font.Codes()) {
        // The range test also guards the index into FontData and CharDefined below.
        if (code >= static_cast<char32_t>(CharCount) || font.Advance(code) != font.Width())
            return std::nullopt;
        const auto bytes = font.GlyphBytes(code);
        std::copy(bytes.begin(), bytes.end(), store.FontData[code].begin());
        store.CharDefined[code] = font.IsDefined(code);
    }
    return store;
}

} // namespace vesk
