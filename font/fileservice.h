#pragma once

// The one way fonts come from files and go to them, for the editor and the command line alike.
// A file is read once and unpacked once, recognised, and read into a font, with the questions its
// format needs answered by the caller. A write is planned first (what the format refuses, what it
// would lose, what the user should know), and only then encoded and put in place through the safe
// replace.

#include "bitmapfont.h"
#include "fontformat.h"
#include "formatchoice.h"
#include "readfile.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

// A font file as read: its content unpacked, and what it is.
struct FontInput
{
    std::string name; // as given (native bytes), for its extension; empty for standard input
    Bytes bytes; // unpacked when the file was gzip-compressed
    bool gzip = false;
    const FontFormat *format = nullptr; // by content, else by the name; nullptr: none knows it
};

// Unpacks gzip data of at most `limit` bytes; the probe's one step that a test may count.
using Unpacker = std::function<Result<Bytes>(ByteView bytes, std::size_t limit)>;

// Reads the file at `path` (native bytes) once, unpacks it once and recognises it. On a read
// failure the error words it for the command line; *readError (if given) keeps the kind, errno
// and sentence for a caller that words it its own way.
Result<FontInput> ProbeFile(
    const std::string &path, ReadError *readError = nullptr, const Unpacker &unpack = {});
// The same for bytes already read (standard input); `name` may be empty.
Result<FontInput> ProbeBytes(Bytes bytes, std::string name, const Unpacker &unpack = {});

struct CellSize
{
    int width = 0;
    int height = 0;
};

// How to read a probed file.
struct ReadRequest
{
    // Read as this format whatever the content says; nullptr: the recognised one.
    const FontFormat *as = nullptr;
    // A cell size given up front for formats that do not record it; 0 x 0: none given.
    ReadOptions options{};
    // For such a format when no size is given: the reader's guess in, the size to read at out;
    // nothing cancels the read. Without it the guess is taken.
    std::function<std::optional<CellSize>(CellSize guess)> askCellSize{};
    // For a file of several fonts when the options do not pick one: which to read (the faces
    // the options left open, two or more; a collection's fonts before their size is asked);
    // nothing cancels. Without it the reader refuses, naming them, or reads a collection's
    // first font.
    std::function<std::optional<FaceEntry>(const std::vector<FaceEntry> &faces)> askFace{};
    // For an outline font when no pixel size is given: the size and the characters to draw
    // (ReadOptions::size, text, ranges), starting from the options given; nothing cancels.
    std::function<std::optional<ReadOptions>(const FileSurvey &survey, const ReadOptions &given)>
        askOutline{};
};

// What the file holds, for the options: of a collection whose font they name, that font alone.
// The format must have a survey.
FileSurvey SurveyFor(const FontFormat &format, ByteView bytes, const ReadOptions &options);

// The faces of the survey that the options leave open (a size or code page of 0 leaves it open;
// a face of no code page is open to any, which then says what its codes are; a collection's
// font is open to any size).
std::vector<FaceEntry> OpenFaces(const FileSurvey &survey, const ReadOptions &options);

// Reads the probed file into a font whose Source() says the format and the compression. A
// refusal when no format knows it (Unrecognised) or when the caller's question was declined
// (Cancelled).
Result<BitmapFont> ReadProbedFont(const FontInput &input, const ReadRequest &request = {});

// The fonts a file of several sizes holds besides the one of `height` pixels, read as they are:
// what a write over that file in its own format carries as WriteOptions::strikes, so that saving
// one size keeps the others. A font of the same height is the one written; of two others of one
// height the format holds the first.
struct OtherSizes
{
    std::vector<BitmapFont> fonts;
    std::vector<Loss> dropped; // fonts of the file that cannot be carried, and why
};
OtherSizes OtherSizesOf(const FontInput &input, int height);

// A write, settled before anything is written.
struct WritePlan
{
    BitmapFont font; // as it goes out: the source made what the write repeats
    FormatChoice choice;
    WriteOptions options;
    WriteCheck check; // refused, lost, noted

    // The source the open font has once the write is done: its format and compression.
    SourceInfo Written() const;
};

// Plans writing `font` in `choice` to `path` (native bytes; empty for standard output), which
// names C data after itself.
WritePlan PlanWrite(const BitmapFont &font, const FormatChoice &choice, WriteOptions options,
    const std::string &path);

// The file's bytes; the refusal when the plan has one.
Result<Bytes> EncodePlanned(const WritePlan &plan);

// How a write puts its bytes in place.
struct WriteTarget
{
    std::string path; // native bytes
    std::string tempPath; // the temporary folder
    // A command writing a large font skips the copy in the temporary folder: it adds nothing to
    // the safety of the rename and costs a second write of every byte.
    bool tempCopy = true;
};

// Encodes the plan and puts it at the target through the safe replace; on failure the old file
// is as it was and the error says where and why in one line.
Result<SourceInfo> WritePlanned(const WritePlan &plan, const WriteTarget &target);
// Puts bytes already made at the target the same way.
std::optional<std::string> WriteFileBytes(ByteView bytes, const WriteTarget &target);

} // namespace vesk
