#include "fontfile.h"
#include "formatlist.h"
#include "legacyfont.h"

namespace vesk {

namespace {

bool VkfSize(int width, int height)
{
    return PresetIndexOf(static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
        static_cast<std::uint8_t>(GlyphByteCount(width, height)))
        .has_value();
}

Result<BitmapFont> ReadVkf(ByteView bytes, const ReadOptions &)
{
    FontStore store;
    if (!ReadFontBytes(store, bytes))
        return FormatError::In(FormatErrorKind::BadHeader, "VKF header",
            "not a font of 4 x 8, 8 x 8 or 16 x 16 pixels");
    return FromFontStore(store);
}

// Writes what the store holds of the font: codes to 0xFF, read as Windows-1252, full widths.
Result<Bytes> WriteVkf(const BitmapFont &font, const WriteOptions &)
{
    FontStore store;
    const auto preset = PresetIndexOf(static_cast<std::uint8_t>(font.Width()),
        static_cast<std::uint8_t>(font.Height()), static_cast<std::uint8_t>(font.BytesPerChar()));
    if (!preset)
        return FormatError::In(FormatErrorKind::CannotWrite, "VKF", "no form for this size");
    store.ApplyPreset(*preset);
    for (const char32_t code : font.Codes()) {
        if (code >= static_cast<char32_t>(CharCount))
            break;
        const auto bytes = font.GlyphBytes(code);
        std::copy(bytes.begin(), bytes.end(), store.FontData[code].begin());
        store.CharDefined[code] = font.IsDefined(code);
    }
    return FontFileBytes(store);
}

} // namespace

FontFormat VkfFontFormat()
{
    return FontFormat{
        .id = "vkf",
        .name = "VKF font",
        .extensions = { "vkf" },
        .recognise = nullptr, // three size bytes are no signature: known by its extension
        .read = ReadVkf,
        .write = WriteVkf,
        .holds = { .sizeFits = VkfSize,
            .sizes = "4 x 8, 8 x 8 or 16 x 16",
            .lastCode = 0xFF,
            .advanceWidths = false,
            .unicodeTable = false,
            .meaning = CodeMeaning::Windows1252 },
    };
}

} // namespace vesk
