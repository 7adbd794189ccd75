/*
 * Carries fonts between files and memory. For reading, ProbeFile loads the bytes, ProbeBytes
 * unpacks and recognises them, and ReadProbedFont puts any open questions to the caller before
 * decoding. For writing, PlanWrite prepares a copy of the font and records a refusal or notes,
 * EncodePlanned turns the plan into bytes and WritePlanned saves them. Failures travel back as
 * return values, and a cancelled question is one of them.
 */
#include "fileservice.h"

#include "gzip.h"
#include "safereplace.h"

#include <algorithm>

namespace vesk {

Result<FontInput> ProbeFile(const std::string &path, ReadError *readError, const Unpacker &unpack)
{
    Result<Bytes> bytes = ReadFileBytes(path, MaxInputBytes, readError);
    if (!bytes)
        return bytes.Error();
    return ProbeBytes(std::move(*bytes), path, unpack);
}

Result<FontInput> ProbeBytes(Bytes bytes, std::string name, const Unpacker &unpack)
{
    // Bytes can arrive here without passing ProbeFile, so the size is tested again.
    if (bytes.size() > MaxInputBytes)
        return FormatError::In(FormatErrorKind::TooLarge, "File",
            "larger than " + GroupedNumber(MaxInputBytes) + " bytes");
    FontInput input;
    input.name = std::move(name);
    if (IsGzip(bytes)) {
        // The same limit is passed on for the unpacked data, since a small gzip file can expand to
        // a far larger one. A caller's unpacker takes the place of Gunzip.
        Result<Bytes> unpacked
            = unpack ? unpack(bytes, MaxInputBytes) : Gunzip(bytes, MaxInputBytes);
        if (!unpacked)
            return unpacked.Error();
        input.bytes = std::move(*unpacked);
        input.gzip = true;
    } else {
        input.bytes = std::move(bytes);
    }
    // Finding no format isn't an error yet: the caller may still name one in ReadRequest::as, and
    // ReadProbedFont refuses when neither is there.
    input.format = RecogniseUnpacked(input.bytes, input.name);
    return input;
}

// Questions come in a fixed order, cell size, font of a collection, outline size, then size and
// code page, because each answer narrows the next. An empty answer ends the read with Cancelled.
// The answers gather in a local copy of the options, which the final decode uses.
Result<BitmapFont> ReadProbedFont(const FontInput &input, const ReadRequest &request)
{
    const FontFormat *format = request.as ? request.as : input.format;
    if (!format)
        return FormatError::In(
            FormatErrorKind::Unrecognised, "File", "not a font in any format this program reads");
    ReadOptions options = request.options;
    if (format->asksCellSize && format->read && options.width == 0 && request.askCellSize) {
        // The question starts from the reader's own guess.
        const Result<BitmapFont> guess = format->read(input.bytes, {});
        // A failed guess doesn't end the read; the question then starts from 8 by 8.
        const CellSize start
            = guess ? CellSize{ guess->Width(), guess->Height() } : CellSize{ 8, 8 };
        const std::optional<CellSize> size = request.askCellSize(start);
        if (!size)
            return FormatError::In(FormatErrorKind::Cancelled, "File", "no cell size was chosen");
        options.width = size->width;
        options.height = size->height;
    }
    // The survey serves only the questions, so it is skipped when the caller can answer neither.
    if (format->survey && format->read && (request.askFace || request.askOutline)) {
        FileSurvey survey = SurveyFor(*format, input.bytes, options);
        // A collection's font is chosen first; its size is asked of that font.
        if (const std::vector<FaceEntry> fonts = OpenFaces(survey, options);
            fonts.size() > 1 && fonts.front().face >= 0 && request.askFace) {
            const std::optional<FaceEntry> face = request.askFace(fonts);
            if (!face)
                return FormatError::In(FormatErrorKind::Cancelled, "File", "no font was chosen");
            options.face = face->face;
            // With options.face now set, SurveyFor can use the format's surveyFace, so the
            // questions below concern the chosen font.
            survey = SurveyFor(*format, input.bytes, options);
        }
        if (survey.outline && options.size == 0 && request.askOutline) {
            std::optional<ReadOptions> chosen = request.askOutline(survey, options);
            if (!chosen)
                return FormatError::In(
                    FormatErrorKind::Cancelled, "File", "no pixel size was chosen");
            const int face = options.face; // the question asks the size, not the font
            options = std::move(*chosen);
            options.face = face;
        }
        // Filtered again with the options as they now stand: if sizes 10, 12 and 16 were listed
        // and 12 is already set, one entry is left and nothing is asked.
        const std::vector<FaceEntry> open = OpenFaces(survey, options);
        if (open.size() > 1 && request.askFace) {
            const std::optional<FaceEntry> face = request.askFace(open);
            if (!face)
                return FormatError::In(FormatErrorKind::Cancelled, "File", "no font was chosen");
            options.size = face->size;
            options.codepage = face->codepage;
        }
    }
    return DecodeUnpacked(*format, input.bytes, input.gzip, options);
}

// format.survey is called without a test, so the caller must have checked that the format has one.
FileSurvey SurveyFor(const FontFormat &format, ByteView bytes, const ReadOptions &options)
{
    return options.face >= 0 && format.surveyFace ? format.surveyFace(bytes, options.face)
                                                  : format.survey(bytes);
}

// Entries with a face number are fonts of a collection and are filtered by that number alone; the
// others go by size and code page. Zero leaves a filter open: with size 0 and code page 1252,
// entries of code page 1252 or 0 stay and one of 1250 drops out.
std::vector<FaceEntry> OpenFaces(const FileSurvey &survey, const ReadOptions &options)
{
    std::vector<FaceEntry> open;
    for (const FaceEntry &face : survey.faces) {
        if (face.face >= 0) {
            if (options.face < 0 || face.face == options.face)
                open.push_back(face);
        } else if ((options.size == 0 || face.size == options.size)
            && (options.codepage == 0 || face.codepage == 0 || face.codepage == options.codepage)) {
            open.push_back(face);
        }
    }
    return open;
}

// Reads the bitmap fonts of the file that differ in height from the one the caller has. Outline
// files, files with fewer than two entries and formats that don't take strikes give an empty
// result.
OtherSizes OtherSizesOf(const FontInput &input, int height)
{
    OtherSizes other;
    const FontFormat *format = input.format;
    if (!format || !format->survey || !format->read || !format->takesStrikes)
        return other;
    const FileSurvey survey = format->survey(input.bytes);
    if (survey.outline || survey.faces.size() < 2)
        return other;
    std::vector<int> heights{ height };
    for (const FaceEntry &face : survey.faces) {
        ReadOptions options;
        options.size = face.size;
        options.codepage = face.codepage;
        Result<BitmapFont> font = format->read(input.bytes, options);
        // One unreadable font becomes a note in `dropped` and the loop goes on to the others.
        if (!font) {
            other.dropped.push_back({ Loss::Kind::Fonts, 0,
                "the file's font of " + face.text
                    + ", which cannot be read: " + font.Error().Message() });
            continue;
        }
        if (font->Height() == height)
            continue;
        // The first font of each height is kept: with `height` 13 and fonts of 13, 16 and 16
        // pixels, one font of 16 is returned and the second is noted as dropped.
        if (std::find(heights.begin(), heights.end(), font->Height()) != heights.end()) {
            other.dropped.push_back({ Loss::Kind::Fonts, 0,
                "the file's second font of " + std::to_string(font->Height()) + " pixels ("
                    + face.text + ")" });
            continue;
        }
        heights.push_back(font->Height());
        other.fonts.push_back(std::move(*font));
    }
    return other;
}

// Describes the font as the written file will hold it: warnings from the earlier read are cleared,
// the format becomes the chosen one, and gzip follows the font's source unless the options set it.
SourceInfo WritePlan::Written() const
{
    SourceInfo written = font.Source();
    written.warnings.clear();
    written.drawn = false;
    if (choice.format)
        written.format = std::string(choice.format->id);
    written.gzip = options.gzip.value_or(font.Source().gzip);
    return written;
}

// A plan comes back in any case, with a refusal in plan.check when the format is absent or read
// only. The order of the later steps matters: prepare, fill in names, narrow, then check what is
// left.
WritePlan PlanWrite(const BitmapFont &font, const FormatChoice &choice, WriteOptions options,
    const std::string &path)
{
    WritePlan plan{ font, choice, std::move(options), {} };
    if (!choice.format) {
        plan.check.refusal = FormatError::In(FormatErrorKind::CannotWrite, "",
            "No font format has this file name's extension; choose a file type.");
        return plan;
    }
    if (!choice.format->write) {
        plan.check.refusal = FormatError::In(FormatErrorKind::CannotWrite,
            std::string(choice.format->name), "this format is read only");
        return plan;
    }
    // Works on the plan's own copy, so the caller's font stays as it was.
    PrepareForWrite(plan.font, choice);
    if (!path.empty() && plan.options.symbolName.empty())
        plan.options.symbolName = CSymbolFor(path);
    if (!path.empty() && plan.options.fileStem.empty()) {
        // Without a slash, find_last_of gives npos and adding 1 wraps to 0, which keeps the whole
        // path. "out/sans.8.fnt" becomes "sans.8.fnt" and then, cut at the first dot, "sans".
        std::string stem = path.substr(path.find_last_of('/') + 1);
        stem = stem.substr(0, stem.find('.'));
        plan.options.fileStem = stem;
    }
    std::vector<std::string> notes;
    if (choice.format->narrow) {
        // An empty answer leaves the font whole. Narrowing comes before CheckWrite so that the
        // check judges the font that is really encoded.
        if (std::optional<BitmapFont> part = choice.format->narrow(plan.font, plan.options, notes))
            plan.font = std::move(*part);
    }
    plan.check = CheckWrite(plan.font, *choice.format, plan.options);
    // CheckWrite's result replaces plan.check as a whole, so the notes from narrowing are kept
    // apart until now and put in front.
    plan.check.notes.insert(plan.check.notes.begin(), notes.begin(), notes.end());
    return plan;
}

Result<Bytes> EncodePlanned(const WritePlan &plan)
{
    // This test also guards the dereference below: PlanWrite sets a refusal whenever choice.format
    // is null.
    if (plan.check.refusal)
        return *plan.check.refusal;
    return EncodeChecked(plan.font, *plan.choice.format, plan.options);
}

Result<SourceInfo> WritePlanned(const WritePlan &plan, const WriteTarget &target)
{
    // Encoding finishes before the target is touched, so a font that can't be encoded leaves an
    // existing file alone.
    const Result<Bytes> bytes = EncodePlanned(plan);
    if (!bytes)
        return bytes.Error();
    if (std::optional<std::string> failed = WriteFileBytes(*bytes, target))
        return FormatError::In(FormatErrorKind::Io, "File", std::move(*failed));
    return plan.Written();
}

// Here an empty result means success, and a text is the reason for failure.
std::optional<std::string> WriteFileBytes(ByteView bytes, const WriteTarget &target)
{
    SaveError error;
    if (SafeReplace(target.path, bytes, target.tempPath, &error, {}, 0666,
            target.tempCopy ? TempCopy::Made : TempCopy::Skipped))
        return std::nullopt;
    return error.Message();
}

} // namespace vesk
