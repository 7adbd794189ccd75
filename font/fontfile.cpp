/*
 * Turns a FontStore into the bytes of a font file and back. Reading checks the three size bytes,
 * copies them to the store and hands the rest to RecordSink, which adds glyphs to what the store
 * already holds. Writing builds the whole file in memory first and then passes it to SafeReplace,
 * so both directions work on complete byte arrays.
 */
#include "fontfile.h"

#include "readfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::uint8_t EndByte = 0xFF;
constexpr std::size_t HeaderSize = 3;

bool ApplyHeader(FontStore &store, const std::uint8_t *header)
{
    // Nothing is written to the store until the three sizes together match a known preset.
    if (!PresetIndexOf(header[0], header[1], header[2]))
        return false;
    store.FontWidth = header[0];
    store.FontHeight = header[1];
    store.BytesPerChar = header[2];
    return true;
}

// Takes records byte by byte across any split of the input, storing each glyph byte as it
// arrives, so a cut record keeps what it had without defining its character.
class RecordSink
{
public:
    explicit RecordSink(FontStore &store)
        : m_store(store)
        , m_bytesPerChar(store.BytesPerChar)
    {
    }

    // With 16 bytes per glyph, a first call with 10 bytes takes a code and 9 glyph bytes and
    // leaves m_pos at 9. The next call copies at most 7 more for that glyph, and only when it is
    // full is the character marked as defined and m_pos set back to -1.
    void Feed(const std::uint8_t *p, std::size_t n)
    {
        while (n > 0) {
            if (m_pos < 0) {
                m_code = *p++;
                --n;
                m_pos = 0;
                continue;
            }
            const std::size_t take = std::min(n, m_bytesPerChar - static_cast<std::size_t>(m_pos));
            std::memcpy(&m_store.FontData[m_code][m_pos], p, take);
            p += take;
            n -= take;
            m_pos += static_cast<int>(take);
            if (m_pos == static_cast<int>(m_bytesPerChar)) {
                m_store.CharDefined[m_code] = true;
                m_pos = -1;
            }
        }
    }

private:
    FontStore &m_store;
    std::size_t m_bytesPerChar;
    int m_pos = -1; // -1 while a code byte is due, else the glyph byte due next
    std::uint8_t m_code = 0;
};

} // namespace

bool ReadFontBytes(FontStore &store, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < HeaderSize || !ApplyHeader(store, bytes.data()))
        return false;
    // ApplyHeader must come first, because RecordSink copies the glyph size when it is made. A
    // closing 0xFF is taken as a code with no glyph bytes after it, so it defines nothing.
    RecordSink(store).Feed(bytes.data() + HeaderSize, bytes.size() - HeaderSize);
    return true;
}

bool ReadFontFile(FontStore &store, const std::string &fileName, std::string *reason)
{
    std::vector<std::uint8_t> bytes;
    ReadError error;
    if (!ReadRegularFile(fileName, MaxFontFileSize, bytes, &error)) {
        if (reason && error.kind != ReadRefusal::Unreadable)
            *reason = error.reason;
        return false;
    }
    return ReadFontBytes(store, bytes);
}

std::vector<std::uint8_t> FontFileBytes(const FontStore &store)
{
    // Bytes past the 32 a glyph has are never touched, whatever the size byte says.
    const std::size_t glyphBytes = std::min<std::size_t>(store.BytesPerChar, MaxBytesPerChar);
    std::vector<std::uint8_t> out;
    out.reserve(HeaderSize + CharCount * (1 + glyphBytes) + 1);
    out.push_back(store.FontWidth);
    out.push_back(store.FontHeight);
    out.push_back(store.BytesPerChar);
    for (int code = 0; code < CharCount; ++code) {
        // A defined blank character gets no record, and so is not defined after the file is read
        // into an empty store.
        if (!store.CharDefined[code] || store.GlyphIsBlank(static_cast<std::uint8_t>(code)))
            continue;
        out.push_back(static_cast<std::uint8_t>(code));
        const Glyph &g = store.FontData[code];
        out.insert(out.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(glyphBytes));
    }
    out.push_back(EndByte);
    return out;
}

bool WriteFontFile(const FontStore &store, const std::string &fileName, const std::string &tempPath,
    std::string *reason)
{
    SaveError error;
    if (WriteFontFile(store, fileName, tempPath, &error))
        return true;
    if (reason)
        *reason = error.reason;
    return false;
}

bool WriteFontFile(const FontStore &store, const std::string &fileName, const std::string &tempPath,
    SaveError *error)
{
    return SafeReplace(fileName, FontFileBytes(store), tempPath, error);
}

} // namespace vesk
