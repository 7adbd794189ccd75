// Windows raster fonts: one font resource (.fnt), and font files of several sizes (.fon).
#include "fontinfo.h"
#include "formatlist.h"
#include "winfont/fnt.h"
#include "winfont/fon.h"

#include <algorithm>

namespace vesk {

namespace {

const std::string FntName = "Windows bitmap font";
const std::string FonName = "Windows font file";

// Judges by the version at 0 and the size at 2. The stated size must cover the header of its
// version and may be less than the file's, which allows bytes after the font, but not more. A file
// too short to hold a version reads as 0 and fails the first test.
bool RecogniseFnt(ByteView b)
{
    const unsigned version = winfont::U16At(b, 0);
    if (version != 0x200 && version != 0x300)
        return false;
    const std::size_t header = version == 0x300 ? 148 : 118;
    const std::uint32_t size = winfont::U32At(b, 2);
    return b.size() >= header && size >= header && size <= b.size();
}

Result<BitmapFont> ReadFntFile(ByteView b, const ReadOptions &options)
{
    return winfont::ReadFnt(b, FntName, options.codepage);
}

// The raster fonts of a .fon that the model holds, smallest first; of two of one height (a bold
// beside a regular), the first, as --size picks by height.
struct Face
{
    winfont::View bytes;
    winfont::FntSummary summary;
};

struct Faces
{
    std::vector<Face> faces;
    std::size_t vector = 0; // vector fonts left out
    std::size_t tooLarge = 0; // fonts higher than a cell may be
};

// Sorts the resources into faces to offer and reasons for leaving others out. On success `faces`
// is not empty, holds one face for each height and rises by height. Its views point into `b`,
// which must outlive them.
Result<Faces> FacesOf(ByteView b)
{
    const Result<std::vector<winfont::View>> resources = winfont::FontResources(b, FonName);
    if (!resources)
        return resources.Error();
    Faces out;
    std::optional<FormatError> firstBroken;
    for (const winfont::View bytes : *resources) {
        const std::optional<winfont::FntSummary> s = winfont::SummariseFnt(bytes);
        if (!s) {
            // Read to learn why, for the message when no font is left.
            if (!firstBroken) {
                // Only the first damaged font is read, and only for its error; should the read
                // succeed after all, a general message stands in.
                const Result<BitmapFont> read = winfont::ReadFnt(bytes, FonName, 0);
                firstBroken = read
                    ? FormatError::In(FormatErrorKind::BadData, FonName, "a font is damaged")
                    : read.Error();
            }
            continue;
        }
        if (s->vector) {
            ++out.vector;
            continue;
        }
        if (s->height < 1 || s->height > MaxCellSize) {
            ++out.tooLarge;
            continue;
        }
        const bool known = std::any_of(out.faces.begin(), out.faces.end(),
            [&](const Face &f) { return f.summary.height == s->height; });
        if (!known)
            out.faces.push_back({ bytes, *s });
    }
    // Heights are unique by now, which lets ReadFon find a face by its height alone.
    std::stable_sort(out.faces.begin(), out.faces.end(),
        [](const Face &a, const Face &c) { return a.summary.height < c.summary.height; });
    // Vector fonts are reported first, then height, then damage: a file of one vector font and one
    // damaged font gets the message about vector fonts.
    if (out.faces.empty()) {
        if (out.vector > 0)
            return FormatError::In(FormatErrorKind::Unsupported, FonName,
                "it holds only vector fonts (glyphs drawn as strokes), which this program does "
                "not read");
        if (out.tooLarge > 0)
            return FormatError::In(FormatErrorKind::Unsupported, FonName,
                "its fonts are more than 64 pixels high, more than can be edited");
        return firstBroken.value_or(
            FormatError::In(FormatErrorKind::BadData, FonName, "none of its fonts can be read"));
    }
    return out;
}

// Joins the heights as in "13", "13 and 16" or "13, 16 and 20".
std::string SizesText(const std::vector<Face> &faces)
{
    std::string text;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (i > 0)
            text += i + 1 == faces.size() ? " and " : ", ";
        text += std::to_string(faces[i].summary.height);
    }
    return text;
}

// A file without usable faces gives an empty survey, not an error; ReadFon calls FacesOf as well
// and passes its reason on.
FileSurvey SurveyFon(ByteView b)
{
    FileSurvey survey;
    const Result<Faces> faces = FacesOf(b);
    if (!faces)
        return survey;
    for (const Face &f : faces->faces) {
        const winfont::FntSummary &s = f.summary;
        // A width of 8 and a height of 16 give "8 x 16"; with a width of 0 the text is "16
        // pixels".
        std::string text = s.width > 0 ? std::to_string(s.width) + " x " + std::to_string(s.height)
                                       : std::to_string(s.height) + " pixels";
        if (!s.face.empty())
            text += " (" + s.face + ")";
        survey.faces.push_back({ s.height, 0, text });
    }
    return survey;
}

// Picks one face by height and reads only that one in full. A size of 0 means none was asked for:
// a single face is then taken, while several lead to an error that lists their sizes.
Result<BitmapFont> ReadFon(ByteView b, const ReadOptions &options)
{
    const Result<Faces> read = FacesOf(b);
    if (!read)
        return read.Error();
    const std::vector<Face> &faces = read->faces;
    const Face *face = faces.size() == 1 && options.size == 0 ? &faces[0] : nullptr;
    if (options.size > 0) {
        const auto it = std::find_if(faces.begin(), faces.end(),
            [&](const Face &f) { return f.summary.height == options.size; });
        if (it == faces.end())
            return FormatError::In(FormatErrorKind::Unsupported, FonName,
                "it has no font of " + std::to_string(options.size) + " pixels; its "
                    + (faces.size() == 1 ? "size is " : "sizes are ") + SizesText(faces));
        // Points into `read`, which lives until the function returns.
        face = &*it;
    }
    if (!face)
        return FormatError::In(FormatErrorKind::Unsupported, FonName,
            "it holds fonts of " + SizesText(faces)
                + " pixels; choose one of these sizes (--size N)");
    return winfont::ReadFnt(face->bytes, FonName, options.codepage);
}

// The font's own checks; `prefix` says which size of a .fon they are about.
std::optional<FormatError> CheckOne(const BitmapFont &font, const winfont::Charset &target,
    const std::string &place, const std::string &prefix, WriteCheck &check)
{
    Result<winfont::Encoding> encoding = winfont::Encode(font, target, place);
    if (!encoding) {
        FormatError error = encoding.Error();
        error.detail = prefix + error.detail;
        return error;
    }
    // Only the losses are moved out; the notes of the same encoding are still read below.
    std::vector<Loss> losses = std::move(encoding->losses);
    // MoreChecks lists these losses for the main font, whose prefix is empty. For a further size
    // they are added here, so that each carries the prefix.
    if (!prefix.empty()) {
        winfont::ListOtherLosses(font, losses);
        if (const std::size_t n = font.WithoutCodeCount())
            losses.push_back(
                { Loss::Kind::Codes, n, Counted(n, "glyph", "glyphs") + " without a code" });
    }
    for (Loss &loss : losses) {
        loss.text = prefix + loss.text;
        check.losses.push_back(std::move(loss));
    }
    for (const std::string &note : encoding->notes)
        check.notes.push_back(prefix + note);
    return std::nullopt;
}

void MoreChecks(const BitmapFont &font, WriteCheck &check)
{
    winfont::ListOtherLosses(font, check.losses);
}

// A character set that cannot be settled refuses at once. Otherwise CheckOne puts losses and notes
// into `check`, and only an encoding error becomes a refusal.
void FntOptionChecks(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
{
    const Result<winfont::Charset> target = winfont::TargetCharset(font, options.codepage, FntName);
    if (!target) {
        check.refusal = target.Error();
        return;
    }
    if (auto refusal = CheckOne(font, *target, FntName, {}, check))
        check.refusal = std::move(refusal);
}

// Made to stand in front of a message, hence the colon and space at its end: "the 16-pixel size:
// ".
std::string SizeText(const BitmapFont &font)
{
    return "the " + std::to_string(font.Height()) + "-pixel size: ";
}

// Checks the main font and then the strikes against one character set, chosen from the main font.
// It stops at the first refusal; losses and notes gathered until then stay in `check`.
void FonOptionChecks(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
{
    const Result<winfont::Charset> target = winfont::TargetCharset(font, options.codepage, FonName);
    if (!target) {
        check.refusal = target.Error();
        return;
    }
    if (auto refusal = CheckOne(font, *target, FonName, {}, check)) {
        check.refusal = std::move(refusal);
        return;
    }
    std::vector<int> heights{ font.Height() };
    const std::string face = winfont::FaceName(font, options.fileStem);
    for (const BitmapFont &strike : options.strikes) {
        // Comes first, as the tests below use the strike's height.
        if (!strike.HasSize()) {
            check.refusal
                = FormatError::In(FormatErrorKind::CannotWrite, FonName, "a size is no font");
            return;
        }
        // A second font of the same height could not be reached when the file is read back,
        // because FacesOf keeps one for each height. The list starts with the main font, so a
        // strike may not repeat its height either.
        if (std::find(heights.begin(), heights.end(), strike.Height()) != heights.end()) {
            check.refusal = FormatError::In(FormatErrorKind::CannotWrite, FonName,
                "it holds one font of each height, and " + std::to_string(strike.Height())
                    + " pixels is given twice");
            return;
        }
        heights.push_back(strike.Height());
        if (auto refusal = CheckOne(strike, *target, FonName, SizeText(strike), check)) {
            check.refusal = std::move(refusal);
            return;
        }
        // A differing family is worth a note, not a refusal: WriteFonFile gives every size the
        // face name of the main font.
        const std::string family = PropertyText(strike, FamilyProperty);
        if (!family.empty() && family != face)
            check.notes.push_back(
                SizeText(strike) + "it is written as the family " + face + ", not " + family);
    }
}

// Encodes anew, because the option checks keep only the losses and notes, not the encoding itself.
Result<Bytes> EncodedFnt(const BitmapFont &font, const winfont::Charset &target,
    const std::string &place, const std::string &face)
{
    const Result<winfont::Encoding> encoding = winfont::Encode(font, target, place);
    if (!encoding)
        return encoding.Error();
    return winfont::WriteFnt(font, *encoding, face);
}

Result<Bytes> WriteFntFile(const BitmapFont &font, const WriteOptions &options)
{
    const Result<winfont::Charset> target = winfont::TargetCharset(font, options.codepage, FntName);
    if (!target)
        return target.Error();
    return EncodedFnt(font, *target, FntName, winfont::FaceName(font, options.fileStem));
}

// Writes all sizes with the character set and face name of the main font. It does not look for two
// sizes of one height; FonOptionChecks is what refuses them.
Result<Bytes> WriteFonFile(const BitmapFont &font, const WriteOptions &options)
{
    const Result<winfont::Charset> target = winfont::TargetCharset(font, options.codepage, FonName);
    if (!target)
        return target.Error();
    const std::string face = winfont::FaceName(font, options.fileStem);
    // Holds pointers, so sorting moves no font; they refer to the caller's objects and are used
    // only within this call.
    std::vector<const BitmapFont *> sizes{ &font };
    for (const BitmapFont &strike : options.strikes)
        sizes.push_back(&strike);
    // Smallest first. WriteFon keeps this order in the resources, the font directory and the list
    // of points in the description.
    std::stable_sort(sizes.begin(), sizes.end(),
        [](const BitmapFont *a, const BitmapFont *b) { return a->Height() < b->Height(); });
    std::vector<Bytes> fonts;
    // One size that cannot be encoded fails the whole file, and no partial file is returned.
    for (const BitmapFont *size : sizes) {
        Result<Bytes> fnt = EncodedFnt(*size, *target, FonName, face);
        if (!fnt)
            return fnt.Error();
        fonts.push_back(std::move(*fnt));
    }
    return winfont::WriteFon(fonts, face);
}

// Shared by both formats, so a change here affects .fnt and .fon alike.
constexpr FormatHolds Holds{ .sizeFits = nullptr,
    .sizes = {},
    // Codes are placed in the character set by the option checks, which say what is left out.
    .lastCode = MaxCode,
    .advanceWidths = true,
    .halfWidthsAsCells = false,
    .unicodeTable = true,
    .codesByUnicodeTable = false,
    .withoutCode = false,
    .names = true,
    .meaning = std::nullopt };

} // namespace

FontFormat FntFontFormat()
{
    return FontFormat{
        .id = "fnt",
        .name = FntName,
        .extensions = { "fnt" },
        .recognise = RecogniseFnt,
        .read = ReadFntFile,
        .write = WriteFntFile,
        .holds = Holds,
        .moreChecks = MoreChecks,
        .optionChecks = FntOptionChecks,
    };
}

FontFormat FonFontFormat()
{
    return FontFormat{
        .id = "fon",
        .name = FonName,
        .extensions = { "fon" },
        .recognise =
            [](ByteView b) {
                // The cheap test comes first. FontResources then succeeds only for a file with at
                // least one font resource, so programs without fonts are not claimed, while a file
                // of vector fonts alone is recognised and ReadFon can say why it is not read.
                if (!winfont::LooksLikeExecutable(b))
                    return false;
                const Result<std::vector<winfont::View>> fonts = winfont::FontResources(b, FonName);
                return fonts.Ok();
            },
        .read = ReadFon,
        .write = WriteFonFile,
        .holds = Holds,
        .moreChecks = MoreChecks,
        .optionChecks = FonOptionChecks,
        .survey = SurveyFon,
        .takesStrikes = true,
    };
}

} // namespace vesk
