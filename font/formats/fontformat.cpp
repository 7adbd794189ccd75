/*
 * Finds the format of a file's bytes, turns bytes into a font and a font back into bytes, and
 * tells beforehand what a write would lose. One table of format records drives it: the functions
 * here do the shared work of limits, gzip, picking a format and tallying losses, and call through
 * a record's function pointers for the rest. On the way in, data is size-checked, unpacked,
 * matched to a format by content and then by extension, and read. On the way out, a font is
 * checked, reduced to what the format can take, written and perhaps compressed. Checking and
 * writing convert a console font by the same helper, so the losses reported describe the font that
 * is written.
 */
#include "fontformat.h"

#include "charnames.h"
#include "formatlist.h"
#include "gzip.h"
#include "readfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vesk {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, so bytes from 0x80 up must
    // pass through unsigned char where char is signed.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The extension after the last dot of the last path part, lower-case, ignoring ".gz".
std::string ExtensionOf(std::string_view fileName)
{
    // Folders are cut off first, so that a dot in a folder name is not taken for the start of an
    // extension: "fonts.d/README" has none.
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string name
        = Lower(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
    // "A.PSF.GZ" becomes "a.psf.gz", then "a.psf", and gives "psf". A file named just ".gz" is too
    // short to be stripped and gives "gz".
    if (name.size() > 3 && name.ends_with(".gz"))
        name.resize(name.size() - 3);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

} // namespace

// The last step of both decoding paths. It marks the font with the format's id and the
// compression; a later write falls back on that gzip flag when its options leave the choice open.
Result<BitmapFont> DecodeUnpacked(
    const FontFormat &format, ByteView bytes, bool gzip, const ReadOptions &options)
{
    if (!format.read)
        return FormatError::In(
            FormatErrorKind::Unsupported, std::string(format.name), "this format is written only");
    // The format's own limit is tested on the unpacked size, since DecodeFont unpacks up to the
    // general limit before it knows the format.
    if (bytes.size() > format.maxInput)
        return FormatError::In(FormatErrorKind::TooLarge, std::string(format.name),
            "larger than " + GroupedNumber(format.maxInput) + " bytes");
    Result<BitmapFont> font = format.read(bytes, options);
    if (font) {
        font->Source().format = std::string(format.id);
        font->Source().gzip = gzip;
    }
    return font;
}

namespace {

// A console font as a format of Unicode codes holds it, and what of its table does not come along.
struct ByUnicodeTable
{
    BitmapFont font;
    std::size_t sequences = 0; // entries of more than one code point
    std::size_t withoutCode = 0; // glyphs the table gives no single code point
    std::size_t shared = 0; // code points the table gives to more than one glyph
};

// Gives nothing unless the format asks for Unicode codes, the font's codes are glyph positions and
// it has a table. Otherwise it gathers (code point, glyph) pairs, sorts them by code point and
// adds one glyph for each distinct code point, so a glyph with three single code points is written
// three times.
std::optional<ByUnicodeTable> FontByUnicodeTable(const BitmapFont &font, const FontFormat &format)
{
    if (!format.holds.codesByUnicodeTable || font.Meaning() != CodeMeaning::GlyphIndex
        || !font.HasUnicodeTable())
        return std::nullopt;
    ByUnicodeTable out{ BitmapFont(font.Width(), font.Height(), CodeMeaning::Unicode) };
    struct Place
    {
        char32_t point;
        std::size_t glyph; // index in `font`
    };
    std::vector<Place> places;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined)
            continue;
        // Stays false when the glyph has just sequences or code points above MaxCode. A glyph with
        // nothing but a sequence therefore counts both in sequences and in withoutCode.
        bool coded = false;
        for (const UnicodeEntry &entry : font.UnicodeEntriesOf(g.code)) {
            if (entry.points.size() != 1) {
                ++out.sequences;
            } else if (entry.points[0] <= MaxCode) {
                places.push_back({ entry.points[0], i });
                coded = true;
            }
        }
        out.withoutCode += !coded;
    }
    // The sort must be stable: pairs were pushed in glyph order, and the choice of the last glyph
    // below relies on that order surviving among equal code points.
    std::stable_sort(places.begin(), places.end(),
        [](const Place &a, const Place &b) { return a.point < b.point; });
    GlyphLoader loader(out.font, places.size());
    // Each pass takes one run of equal code points, [first, end). If glyphs 5 and 9 both claim
    // U+0041, the run has two pairs, shared becomes true and glyph 9 is added. One glyph listing
    // the same code point twice also makes a run of two, but is not shared.
    for (std::size_t first = 0; first < places.size();) {
        std::size_t end = first + 1;
        bool shared = false;
        for (; end < places.size() && places[end].point == places[first].point; ++end)
            shared = shared || places[end].glyph != places[first].glyph;
        out.shared += shared;
        // The console takes the table in glyph order: the last glyph given a code point shows it.
        const BitmapFont::GlyphView g = font.GlyphAt(places[end - 1].glyph);
        loader.Add(places[first].point, g.bytes, g.advance, true);
        first = end;
    }
    loader.Finish();
    // The properties and comments come along, so that CheckWrite on the converted font still
    // reports the ones the format drops.
    out.font.Source() = font.Source();
    return out;
}

} // namespace

std::string_view MeaningText(CodeMeaning meaning)
{
    switch (meaning) {
    case CodeMeaning::Windows1252:
        return "Windows-1252 characters";
    case CodeMeaning::Unicode:
        return "Unicode code points";
    case CodeMeaning::GlyphIndex:
        return "glyph positions";
    }
    // Reached just for a value outside the enumerators; with no default case, a compiler can warn
    // when a new one is not handled.
    return "";
}

std::string HexCode(char32_t code) { return "0x" + HexByte(static_cast<int>(code)); }

std::span<const FontFormat> FontFormats()
{
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid for callers. The order decides ties: the first format to recognise the bytes, or to
    // claim an extension, wins.
    static const std::vector<FontFormat> formats{
        PsfFontFormat(),
        HexFontFormat(),
        VkfFontFormat(),
        BdfFontFormat(),
        OtbFontFormat(),
        TtfFontFormat(),
        CpiFontFormat(),
        FntFontFormat(),
        FonFontFormat(),
        RawFontFormat(),
        PngFontFormat(),
        CFontFormat(),
        PcfFontFormat(),
        GfxFontFormat(),
        U8x8FontFormat(),
        // After the OpenType bitmap font, which claims the sfnt files that hold bitmaps alone.
        OutlineFontFormat(),
    };
    return formats;
}

const FontFormat *FindFormat(std::string_view id)
{
    for (const FontFormat &f : FontFormats()) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

const FontFormat *FormatForFileName(std::string_view fileName)
{
    const std::string ext = ExtensionOf(fileName);
    if (ext.empty())
        return nullptr;
    for (const FontFormat &f : FontFormats()) {
        if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end())
            return &f;
    }
    return nullptr;
}

const FontFormat *RecogniseFormat(ByteView bytes, std::string_view fileName)
{
    Bytes unpacked;
    if (IsGzip(bytes)) {
        // A failed unpacking is not reported here: the recognisers then get an empty view, and the
        // file name remains as the fallback.
        auto head = Gunzip(bytes, MaxInputBytes);
        if (head)
            unpacked = std::move(*head);
        bytes = unpacked;
    }
    return RecogniseUnpacked(bytes, fileName);
}

// Formats without a reader are passed over in both steps, so a format returned from here can be
// read.
const FontFormat *RecogniseUnpacked(ByteView bytes, std::string_view fileName)
{
    for (const FontFormat &f : FontFormats()) {
        if (f.recognise && f.read && f.recognise(bytes))
            return &f;
    }
    const FontFormat *byName = FormatForFileName(fileName);
    return byName && byName->read ? byName : nullptr;
}

Result<BitmapFont> DecodeFontAs(
    const FontFormat &format, ByteView bytes, const ReadOptions &options)
{
    // Asked first, so that a format without a reader gives that refusal rather than one about size
    // or gzip.
    if (!format.read)
        return DecodeUnpacked(format, bytes, false, options);
    if (bytes.size() > MaxInputBytes)
        return FormatError::In(FormatErrorKind::TooLarge, "File",
            "larger than " + GroupedNumber(MaxInputBytes) + " bytes");
    if (!IsGzip(bytes))
        return DecodeUnpacked(format, bytes, false, options);
    // Unpacking stops at the smaller limit, so a small compressed file cannot grow past what the
    // format accepts.
    auto unpacked = Gunzip(bytes, std::min(format.maxInput, MaxInputBytes));
    if (!unpacked)
        return unpacked.Error();
    return DecodeUnpacked(format, *unpacked, true, options);
}

Result<BitmapFont> DecodeFont(ByteView bytes, std::string_view fileName, const ReadOptions &options)
{
    if (bytes.size() > MaxInputBytes)
        return FormatError::In(FormatErrorKind::TooLarge, "File",
            "larger than " + GroupedNumber(MaxInputBytes) + " bytes");
    // Declared out here because bytes becomes a view of it and must stay valid until the reader is
    // done.
    Bytes unpacked;
    bool gzip = false;
    if (IsGzip(bytes)) {
        auto result = Gunzip(bytes, MaxInputBytes);
        if (!result)
            return result.Error();
        unpacked = std::move(*result);
        bytes = unpacked;
        gzip = true;
    }
    const FontFormat *format = RecogniseUnpacked(bytes, fileName);
    if (!format)
        return FormatError::In(
            FormatErrorKind::Unrecognised, "File", "not a font in any format this program reads");
    return DecodeUnpacked(*format, bytes, gzip, options);
}

Result<Bytes> EncodeFont(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options)
{
    // CheckWrite does not look at whether the format has a writer, so that is settled here. Of its
    // result, just a refusal stops the write; losses are for the caller to ask about beforehand.
    if (!format.write)
        return FormatError::In(
            FormatErrorKind::CannotWrite, std::string(format.name), "this format is read only");
    const WriteCheck check = CheckWrite(font, format, options);
    if (check.refusal)
        return *check.refusal;
    return EncodeChecked(font, format, options);
}

namespace {

// The font through the format's writer (a console font by its Unicode table), compressed as the
// options say.
Result<Bytes> WriteAndPack(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options)
{
    const std::optional<ByUnicodeTable> byTable = FontByUnicodeTable(font, format);
    Result<Bytes> bytes = format.write(byTable ? byTable->font : font, options);
    // The fallback is the flag of the font passed in: one read from a gzip file is compressed
    // again unless the options say otherwise.
    if (bytes && options.gzip.value_or(font.Source().gzip))
        return Gzip(*bytes);
    return bytes;
}

} // namespace

Result<Bytes> EncodeChecked(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options)
{
    if (!format.write)
        return FormatError::In(
            FormatErrorKind::CannotWrite, std::string(format.name), "this format is read only");
    if (!format.holds.withoutCode && font.WithoutCodeCount() > 0) {
        // No writer of a format without them sees a code beyond the code points.
        BitmapFont coded = font;
        // The codes are in ascending order and those without a code point start at
        // FirstWithoutCode, so they form the tail. The loop walks the original's codes while
        // removing from the copy, which leaves the iteration undisturbed. The nested call then
        // finds none and goes on to write.
        const auto codes = font.Codes();
        for (auto it = std::lower_bound(codes.begin(), codes.end(), FirstWithoutCode);
             it != codes.end(); ++it)
            coded.Remove(*it);
        return EncodeChecked(coded, format, options);
    }
    if (format.takesStrikes && !options.strikes.empty()) {
        // The other sizes are written as the font is: a console font by the code points of its
        // Unicode table.
        WriteOptions sized = options;
        // The options are const, so the strikes are converted in a copy. The main font needs no
        // such step here, as WriteAndPack converts it.
        for (BitmapFont &strike : sized.strikes) {
            if (std::optional<ByUnicodeTable> byTable = FontByUnicodeTable(strike, format))
                strike = std::move(byTable->font);
        }
        return WriteAndPack(font, format, sized);
    }
    return WriteAndPack(font, format, options);
}

// Refusals return early, before losses are gathered. The rest is tallied over the glyphs first and
// then turned into one line per kind of loss, with the format's own checks last.
WriteCheck CheckWrite(const BitmapFont &font, const FontFormat &format, const WriteOptions &options)
{
    WriteCheck check;
    const FormatHolds &h = format.holds;
    const std::string name(format.name);
    if (!font.HasSize()) {
        check.refusal
            = FormatError::In(FormatErrorKind::CannotWrite, name, "there is no font to write");
        return check;
    }
    if (h.sizeFits && !h.sizeFits(font.Width(), font.Height())) {
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, name,
            "it holds only cells of " + std::string(h.sizes) + ", not "
                + std::to_string(font.Width()) + " x " + std::to_string(font.Height()));
        return check;
    }
    if (const std::optional<ByUnicodeTable> byTable = FontByUnicodeTable(font, format)) {
        // The nested call ends the recursion, because the converted font's codes are Unicode and
        // it is not converted again. What the table itself loses is added after the losses of the
        // converted font.
        check = CheckWrite(byTable->font, format, options);
        if (byTable->sequences > 0)
            check.losses.push_back({ Loss::Kind::UnicodeTable, byTable->sequences,
                Counted(byTable->sequences, "sequence", "sequences") + " of the Unicode table" });
        if (byTable->withoutCode > 0)
            check.losses.push_back({ Loss::Kind::Codes, byTable->withoutCode,
                Counted(byTable->withoutCode, "glyph", "glyphs")
                    + " without a code point in the Unicode table" });
        if (byTable->shared > 0)
            check.losses.push_back({ Loss::Kind::Codes, byTable->shared,
                Counted(byTable->shared, "code point", "code points")
                    + " the Unicode table gives to several glyphs (the last of them keeps it, "
                      "as on the console)" });
        return check;
    }
    std::size_t beyond = 0;
    std::size_t narrow = 0;
    std::size_t withoutCode = 0;
    // With halfWidthsAsCells and a cell 16 wide, advances of 16 and 8 lose nothing, while 10 does.
    // Doubling the advance avoids rounding: 4 in a cell of 9 is a loss, as 8 is not 9.
    const auto widthLost = [&](int advance) {
        return advance != font.Width() && !(h.halfWidthsAsCells && 2 * advance == font.Width());
    };
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined)
            continue;
        // The chain counts a glyph under one heading at most: a glyph already lost for its code is
        // not reported again for its width.
        if (!HasCode(g.code)) {
            if (!h.withoutCode)
                ++withoutCode;
        } else if (g.code > h.lastCode)
            ++beyond;
        else if (!h.advanceWidths && widthLost(g.advance))
            ++narrow;
    }
    if (beyond > 0)
        check.losses.push_back({ Loss::Kind::Codes, beyond,
            Counted(beyond, "glyph", "glyphs") + " above code " + HexCode(h.lastCode) });
    if (!h.names) {
        std::vector<std::string> dropped;
        for (const FontProperty &p : font.Source().properties) {
            if (std::find(h.keptProperties.begin(), h.keptProperties.end(), p.name)
                == h.keptProperties.end())
                dropped.push_back(p.name);
        }
        const std::size_t properties = dropped.size();
        std::size_t named = 0;
        // Information may be held for a code whose glyph is not defined; such a name is not
        // counted.
        for (const BitmapFont::CodedInfo &i : font.Infos())
            named += !i.info.name.empty() && font.IsDefined(i.code);
        std::vector<std::string> what;
        if (properties > 0 && !h.keptProperties.empty()) {
            // Some are kept: name those that are not.
            std::string list;
            // At most six names are listed: with eight dropped, the text shows six, then ", ...",
            // after the full count.
            for (std::size_t k = 0; k < dropped.size() && k < 6; ++k)
                list += (k > 0 ? ", " : "") + dropped[k];
            if (dropped.size() > 6)
                list += ", ...";
            what.push_back(Counted(properties, "property", "properties") + " (" + list + ")");
        } else if (properties > 0) {
            what.push_back(Counted(properties, "property", "properties"));
        }
        if (!font.Source().comments.empty())
            what.push_back(Counted(font.Source().comments.size(), "comment", "comments"));
        if (named > 0)
            what.push_back("the names of " + Counted(named, "glyph", "glyphs"));
        if (!what.empty()) {
            // With properties, comments and glyph names all lost, the parts join as "the font's 2
            // properties, 3 comments and the names of 5 glyphs". With names alone the prefix is
            // left out, giving "the names of 5 glyphs".
            std::string text
                = (properties > 0 || !font.Source().comments.empty() ? "the font's " : "")
                + what[0];
            for (std::size_t k = 1; k < what.size(); ++k)
                text += (k + 1 == what.size() ? " and " : ", ") + what[k];
            // The count adds properties and named glyphs; comments appear in the text alone.
            check.losses.push_back({ Loss::Kind::Names, properties + named, text });
        }
    }
    if (withoutCode > 0)
        check.losses.push_back({ Loss::Kind::Codes, withoutCode,
            Counted(withoutCode, "glyph", "glyphs") + " without a code" });
    if (narrow > 0)
        check.losses.push_back({ Loss::Kind::AdvanceWidths, narrow,
            "the advance widths of " + Counted(narrow, "glyph", "glyphs") + " (they become "
                + std::to_string(font.Width()) + " wide)" });
    if (!h.unicodeTable && font.HasUnicodeTable())
        check.losses.push_back(
            { Loss::Kind::UnicodeTable, font.UnicodeTableCodes().size(), "the Unicode table" });
    if (h.meaning && *h.meaning != font.Meaning())
        check.losses.push_back({ Loss::Kind::Meaning, 0,
            "what the codes mean: " + std::string(MeaningText(font.Meaning())) + " are read as "
                + std::string(MeaningText(*h.meaning)) });
    // Both hooks get the check as filled so far, so they can add to the shared losses or set a
    // refusal.
    if (format.moreChecks)
        format.moreChecks(font, check);
    if (format.optionChecks)
        format.optionChecks(font, options, check);
    return check;
}

Result<Bytes> ReadFileBytes(const std::string &path, std::size_t limit, ReadError *readError)
{
    Bytes bytes;
    // A local error is filled even when the caller passes no readError, because the switch below
    // needs its kind. On success the caller's object is left untouched.
    ReadError error;
    if (ReadRegularFile(path, limit, bytes, &error))
        return bytes;
    if (readError)
        *readError = error;
    switch (error.kind) {
    case ReadRefusal::TooLarge:
        return FormatError::In(
            FormatErrorKind::TooLarge, "File", "larger than " + GroupedNumber(limit) + " bytes");
    case ReadRefusal::NotRegular:
        return FormatError::In(FormatErrorKind::Io, "File", "not a regular file");
    default:
        return FormatError::In(FormatErrorKind::Io, "File", std::strerror(error.code));
    }
}

} // namespace vesk
