#pragma once

// The property every format reader is fuzzed for: no crash, no hang, a refusal says why, and
// whatever is read writes to bytes that read back to the same font and then write to the same
// bytes again. "The same font" is the whole font for the formats that give back what they read
// (PSF, .hex), and its glyphs for those whose writer rewrites it (BDF recomputes its metric
// properties).
#include "fontformat.h"

#include <algorithm>
#include <vector>

inline bool SameGlyphs(const vesk::BitmapFont &a, const vesk::BitmapFont &b)
{
    using namespace vesk;
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Meaning() != b.Meaning())
        return false;
    std::vector<char32_t> codesA, codesB;
    for (const char32_t c : a.Codes()) {
        if (a.IsDefined(c))
            codesA.push_back(c);
    }
    for (const char32_t c : b.Codes()) {
        if (b.IsDefined(c))
            codesB.push_back(c);
    }
    if (codesA != codesB)
        return false;
    for (const char32_t c : codesA) {
        if (a.Advance(c) != b.Advance(c))
            return false;
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                if (a.PixelIsSet(c, x, y) != b.PixelIsSet(c, x, y))
                    return false;
            }
        }
    }
    return true;
}

enum class Sameness { Glyphs, WholeFont };

// Empty when the property holds, else what broke it.
inline const char *CheckRewrite(const char *id, vesk::ByteView data,
    const vesk::ReadOptions &options = {}, Sameness sameness = Sameness::Glyphs)
{
    using namespace vesk;
    const FontFormat &format = *FindFormat(id);
    const auto font = DecodeFontAs(format, data, options);
    if (!font)
        return font.Error().Message().empty() ? "a refusal without a message" : nullptr;
    if (CheckWrite(*font, format).refusal)
        return nullptr;
    const auto written = EncodeFont(*font, format);
    if (!written)
        return "what was read does not write";
    const auto again = DecodeFontAs(format, *written, options);
    if (!again)
        return "what was written does not read";
    // What the reader passed over in a damaged file is not written.
    BitmapFont clean = *font;
    clean.Source().warnings.clear();
    if (sameness == Sameness::WholeFont ? !(*again == clean) : !SameGlyphs(*again, *font))
        return "what was written reads to another font";
    const auto rewritten = EncodeFont(*again, format);
    if (!rewritten || *rewritten != *written)
        return "what was written writes differently";
    return nullptr;
}

// For the Windows fonts: an executable is a .fon, read without a size (refused when it holds
// several) and at each size it lists; anything else is a .fnt.
inline const char *CheckWindowsFont(vesk::ByteView data)
{
    using namespace vesk;
    if (data.size() < 2 || data[0] != 'M' || data[1] != 'Z')
        return CheckRewrite("fnt", data);
    if (const char *fault = CheckRewrite("fon", data))
        return fault;
    const FileSurvey survey = FindFormat("fon")->survey(data);
    for (std::size_t i = 0; i < survey.faces.size() && i < 8; ++i) {
        if (const char *fault = CheckRewrite("fon", data, { .size = survey.faces[i].size }))
            return fault;
    }
    return nullptr;
}

// For the formats that are told their cell size: the input's first two bytes are the width and
// the height the reader is given (0: guess), the rest is the file.
inline const char *CheckRewriteSized(const char *id, vesk::ByteView data)
{
    if (data.size() < 2)
        return nullptr;
    return CheckRewrite(id, data.subspan(2), { .width = data[0], .height = data[1] });
}

// For outline fonts: the input's first byte gives the pixel size the reader is told (its value
// modulo 64, plus one), the rest is the file. Whatever reads is a font of the model's bounds that
// writes as BDF, which reads back to the same glyphs.
inline const char *CheckOutline(vesk::ByteView data)
{
    using namespace vesk;
    if (data.empty())
        return nullptr;
    const auto font
        = DecodeFontAs(*FindFormat("outline"), data.subspan(1), { .size = 1 + data[0] % 64 });
    if (!font)
        return font.Error().Message().empty() ? "a refusal without a message" : nullptr;
    if (!BitmapFont::IsValidSize(font->Width(), font->Height()) || font->DefinedCount() == 0
        || font->LastCode().value_or(0) > MaxCode)
        return "what was read is no font of the model";
    const FontFormat &bdf = *FindFormat("bdf");
    const auto written = EncodeFont(*font, bdf);
    if (!written)
        return "what was read does not write as BDF";
    // A million glyphs (every code point mapped) write more BDF than any file may be to be read.
    const auto back = DecodeFontAs(bdf, *written);
    if (!back)
        return back.Error().kind == FormatErrorKind::TooLarge
            ? nullptr
            : "what was read as BDF does not read";
    if (!SameGlyphs(*back, *font))
        return "what was read writes as BDF to another font";
    return nullptr;
}

// For "read any format, write every format, read back": the input's first byte picks the format
// read (among those that read), the next two give the cell size it is told (0: guess), the rest is
// the file. Whatever reads is written in every format that takes it; each writes, reads back in
// that format, and writes again to the same bytes.
inline const char *CheckEveryFormat(vesk::ByteView data)
{
    using namespace vesk;
    if (data.size() < 3)
        return nullptr;
    std::vector<const FontFormat *> readers;
    for (const FontFormat &f : FontFormats()) {
        if (f.read)
            readers.push_back(&f);
    }
    const FontFormat &from = *readers[data[0] % readers.size()];
    const auto font = DecodeFontAs(from, data.subspan(3), { .width = data[1], .height = data[2] });
    if (!font)
        return font.Error().Message().empty() ? "a refusal without a message" : nullptr;
    // Formats with a last code below Unicode's write every code up to the font's last, gaps
    // included: for codes that reach far each run would take seconds, so those are left to the
    // formats that store glyphs by code.
    const bool farCodes = font->LastCode().value_or(0) > 0x2000;
    for (const FontFormat &to : FontFormats()) {
        if (!to.write || (farCodes && to.holds.lastCode != MaxCode))
            continue;
        const WriteCheck check = CheckWrite(*font, to);
        if (check.refusal) {
            if (check.refusal->Message().empty())
                return "a write refused without a message";
            continue;
        }
        const auto written = EncodeFont(*font, to);
        if (!written)
            return "a write that was not refused failed";
        if (!to.read)
            continue;
        // A format of several sizes is read at the cell height, the size it was written at.
        const ReadOptions cell{
            .width = font->Width(), .height = font->Height(), .size = font->Height()
        };
        // Outlines are drawn back, not read: FreeType judges them (tst_otbjudge), and a font
        // without a character has nothing to draw.
        if (to.survey && to.survey(*written).outline)
            continue;
        const auto back = DecodeFontAs(to, *written, cell);
        if (!back)
            return "what was written does not read";
        const auto again = EncodeFont(*back, to);
        if (!again || *again != *written)
            return "what was read back writes differently";
    }
    return nullptr;
}

// For read-only formats of several fonts: each font the survey lists reads, or is refused with a
// reason, and what reads writes as a console font that reads back to the same glyphs.
inline const char *CheckEachFace(const char *id, vesk::ByteView data)
{
    using namespace vesk;
    const FontFormat &format = *FindFormat(id);
    std::vector<FaceEntry> faces = format.survey(data).faces;
    faces.push_back({}); // and no choice at all
    const FontFormat &psf = *FindFormat("psf");
    for (const FaceEntry &face : faces) {
        const auto font
            = DecodeFontAs(format, data, { .size = face.size, .codepage = face.codepage });
        if (!font) {
            if (font.Error().Message().empty())
                return "a refusal without a message";
            if (face.size != 0)
                return "a font the survey lists does not read";
            continue;
        }
        if (CheckWrite(*font, psf).refusal)
            continue;
        const auto written = EncodeFont(*font, psf);
        if (!written)
            return "what was read does not write";
        const auto back = DecodeFontAs(psf, *written);
        if (!back || !SameGlyphs(*back, *font))
            return "what was written reads to another font";
    }
    return nullptr;
}
