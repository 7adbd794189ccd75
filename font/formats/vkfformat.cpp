// The first release's .vkf: three size bytes (width, height, bytes per glyph) of one of the
// three presets, then records of one code byte and a glyph, in any order; the writer ends them
// with 0xFF, which a reader takes as one more code.
#include "formatlist.h"
#include "sizepresets.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

constexpr std::uint8_t EndByte = 0xFF;
constexpr std::size_t HeaderSize = 3;

bool VkfSize(int width, int height)
{
    return PresetIndexOf(static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
        static_cast<std::uint8_t>(GlyphByteCount(width, height)))
        .has_value();
}

Result<BitmapFont> ReadVkf(ByteView bytes, const ReadOptions &)
{
    if (bytes.size() < HeaderSize || !PresetIndexOf(bytes[0], bytes[1], bytes[2]))
        return FormatError::In(FormatErrorKind::BadHeader, "VKF header",
            "not a font of 4 x 8, 8 x 8 or 16 x 16 pixels");
    const int width = bytes[0];
    const std::size_t glyphBytes = bytes[2];

    // A record writes over only the bytes it carries, so a cut one leaves the rest of an earlier
    // record of its code, and a later record wins; all codes are collected before any is loaded.
    std::array<std::array<std::uint8_t, MaxBytesPerChar>, CharCount> glyphs{};
    std::array<bool, CharCount> defined{};
    for (std::size_t pos = HeaderSize; pos < bytes.size();) {
        const std::uint8_t code = bytes[pos++];
        const std::size_t take = std::min(glyphBytes, bytes.size() - pos);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, glyphs[code].begin());
        pos += take;
        // A cut record keeps its bytes but does not make its character part of the font.
        if (take == glyphBytes)
            defined[code] = true;
    }

    BitmapFont font(width, bytes[1], CodeMeaning::Windows1252);
    GlyphLoader loader(font, CharCount);
    for (int code = 0; code < CharCount; ++code) {
        const std::span<const std::uint8_t> glyph(glyphs[code].data(), glyphBytes);
        const bool blank = std::all_of(glyph.begin(), glyph.end(), [](auto b) { return b == 0; });
        // Ink of a character that is not defined stays, as the first release kept it.
        if (defined[code] || !blank)
            loader.Add(static_cast<char32_t>(code), glyph, width, defined[code]);
    }
    loader.Finish();
    return font;
}

// Codes to 0xFF, read as Windows-1252 at full width; a glyph that is blank or not defined is no
// record.
Result<Bytes> WriteVkf(const BitmapFont &font, const WriteOptions &)
{
    if (!VkfSize(font.Width(), font.Height()))
        return FormatError::In(FormatErrorKind::CannotWrite, "VKF", "no form for this size");
    const std::size_t glyphBytes = static_cast<std::size_t>(font.BytesPerChar());
    Bytes out;
    out.reserve(HeaderSize + CharCount * (1 + glyphBytes) + 1);
    out.push_back(static_cast<std::uint8_t>(font.Width()));
    out.push_back(static_cast<std::uint8_t>(font.Height()));
    out.push_back(static_cast<std::uint8_t>(glyphBytes));
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView glyph = font.GlyphAt(i);
        if (glyph.code >= static_cast<char32_t>(CharCount))
            break;
        if (!glyph.defined
            || std::all_of(glyph.bytes.begin(), glyph.bytes.end(), [](auto b) { return b == 0; }))
            continue;
        out.push_back(static_cast<std::uint8_t>(glyph.code));
        out.insert(out.end(), glyph.bytes.begin(), glyph.bytes.end());
    }
    out.push_back(EndByte);
    return out;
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
