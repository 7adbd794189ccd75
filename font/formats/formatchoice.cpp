/*
 * Settles how a font gets written. An id from the user is looked up in the format table and
 * becomes an entry, plus a PSF version when the id names one, and that choice is then recorded in
 * the font's source details, so it has to happen before the write. A separate helper derives a C
 * identifier from a file name.
 */
#include "formatchoice.h"

namespace vesk {

std::optional<FormatChoice> FormatById(std::string_view id)
{
    if (const FontFormat *format = FindFormat(id))
        return FormatChoice{ format, std::nullopt };
    // One PSF entry of the table writes both versions.
    if (id == "psf1" || id == "psf2") {
        // The last character gives the version: "psf2" yields '2' - '0' = 2.
        if (const FontFormat *psf = FindFormat("psf"))
            return FormatChoice{ psf, id.back() - '0' };
    }
    return std::nullopt;
}

void PrepareForWrite(BitmapFont &font, const FormatChoice &choice)
{
    if (!choice.format || choice.format->id != "psf")
        return;
    SourceInfo &source = font.Source();
    const bool fromPsf = source.format == "psf" && source.psf;
    // Fonts not read as PSF start from fresh details, and the line below needs source.psf to hold
    // a value.
    if (!fromPsf)
        source.psf = PsfSource{};
    source.psf->version = choice.psfVersion.value_or(fromPsf ? source.psf->version : 2);
}

std::string CSymbolFor(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string_view stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, so "a.b.h" gives "a" and ".h" gives an empty stem, which ends as "_".
    stem = stem.substr(0, stem.find('.'));
    std::string symbol;
    for (const char c : stem) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue; // one underscore for each character beyond ASCII, not for each byte
        const bool word
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        symbol.push_back(word ? c : '_');
    }
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9'))
        symbol.insert(symbol.begin(), '_');
    return symbol;
}

} // namespace vesk
