#pragma once

#include "bitmapfont.h"
#include "cexportoptions.h"
#include "formaterror.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// No format reads more than this, compressed or not.
inline constexpr std::size_t MaxInputBytes = 64u << 20;
// The most the glyphs of a font read may take in full cells: every code of the first 65,536 at
// 64 x 64. It bounds formats whose files hold far fewer bytes than their glyphs (a BDF glyph
// may be an empty box in a large cell).
inline constexpr std::size_t MaxGlyphStorage = 32u << 20;

// Choices a reader cannot take from the bytes alone.
struct ReadOptions
{
    // Cell size for formats that do not record it (raw ROMs, PNG sheets); 0 x 0: guess.
    int width = 0;
    int height = 0;
    // The font to read of a file holding several (a strike's pixels per em, a Windows or DOS
    // font's height); for an outline font, the pixel size to draw it at. 0: refuse a file of
    // several fonts, naming them, and an outline font.
    int size = 0;
    // The code page to read of a file holding several (a DOS .cpi); 0: refuse such a file when
    // it holds more than one, naming them.
    int codepage = 0;
    // The font to read of a collection (.ttc, .otc), by its number from 0; -1: the first.
    int face = -1;
    // Outline fonts: only these characters and codes; both empty: every code the font maps.
    std::u32string text{};
    std::vector<CodeSpan> ranges{};
};

// One of the fonts a file holds several of, by what ReadOptions picks it with.
struct FaceEntry
{
    int size = 0;
    int codepage = 0; // 0: the file has no code pages
    std::string text; // a line for the user: "16 pixels", "code page 850, 8 x 16"
    int face = -1; // a font of a collection: its number (ReadOptions::face), any size

    friend bool operator==(const FaceEntry &, const FaceEntry &) = default;
};

// What a file holds, told without reading its glyphs: for `info` and the editor's questions.
struct FileSurvey
{
    // Every font inside, smallest first; the reader must be told which when there are two or
    // more.
    std::vector<FaceEntry> faces;
    // An outline font, drawn at the pixel size the reader is told (ReadOptions::size).
    bool outline = false;
    std::string family; // outline fonts: as the font names itself
    std::string style;
    std::size_t glyphs = 0; // outline fonts: the glyphs it has
};

// Choices of a write beyond the font itself.
struct WriteOptions
{
    // gzip-compress the output; empty: as the font's source was.
    std::optional<bool> gzip{};
    // Identifier for formats that name their data (C sources); empty: the writer's default.
    std::string symbolName{};
    // The written file's name without folders and extensions, for formats that name the font
    // after it when the font names nothing; empty: a default name.
    std::string fileStem{};
    // The plain C array's layout, subset and trimming.
    CExportOptions c{};
    // Formats holding several sizes of one family: the other sizes, each a font of its own.
    std::vector<BitmapFont> strikes{};
    // Outline formats (TrueType): the glyphs also as a bitmap strike at the cell height (and the
    // strikes as more), which FreeType draws at those sizes in place of the outlines.
    bool bitmaps = false;
    // Formats of one code page a font (Windows .fnt): the code page the codes stand for; 0: the
    // one the font's meaning gives.
    int codepage = 0;
};

// One thing a format would drop when a font is written in it.
struct Loss
{
    enum class Kind {
        Codes, // codes beyond the format's range
        AdvanceWidths, // glyph advance widths other than those it stores
        UnicodeTable, // the table, or entries of it
        Meaning, // what the codes stand for
        Pixels, // ink outside what the format keeps of a glyph
        Names, // the font's properties and comments, the glyphs' names
        Fonts, // other fonts of the file written over, which the write cannot carry
    };
    Kind kind;
    std::size_t count; // glyphs or entries affected; 0 when it does not count by glyph
    std::string text; // one line for the user: "12 glyphs above code 0xFF"

    friend bool operator==(const Loss &, const Loss &) = default;
};

// Whether and how a font fits a format: a refusal when it has no form for it at all (a size it
// cannot hold), else what writing it would lose (empty: nothing).
struct WriteCheck
{
    std::optional<FormatError> refusal;
    std::vector<Loss> losses;
    // What the user should know of the written file though nothing is lost: one line each.
    std::vector<std::string> notes;
};

// What a format can hold, for the checks all formats share.
struct FormatHolds
{
    bool (*sizeFits)(int width, int height) = nullptr; // nullptr: any size of the model
    std::string_view
        sizes; // the sizes that fit, in words, for the refusal ("16 high, 8 or 16 wide")
    char32_t lastCode = MaxCode;
    bool advanceWidths = false; // per-glyph advance widths narrower than the cell
    // Without advance widths, glyphs half the cell wide (Unifont's 8 in 16) still lose nothing:
    // the format shows every glyph in a whole cell, so only other widths are a loss.
    bool halfWidthsAsCells = false;
    bool unicodeTable = false;
    // Its codes are Unicode: a console font with a Unicode table is written by the code points
    // the table gives each glyph, a glyph once per code point.
    bool codesByUnicodeTable = false;
    // Glyphs without a code (stored from FirstWithoutCode) are written; elsewhere they are lost.
    bool withoutCode = false;
    // The font's properties and comments and the glyphs' names are written.
    bool names = false;
    std::optional<CodeMeaning>
        meaning; // what its codes mean; empty: it keeps whatever the font says
    // Without `names`: the properties it writes all the same, or whose meaning its own fields
    // hold; the others are a loss.
    std::span<const std::string_view> keptProperties{};
};

// A file format: how to know it, read it and write it. Readers and writers work on bytes; the
// caller reads files (ReadFileBytes) and writes them through the safe replace.
struct FontFormat
{
    std::string_view id; // "psf": what SourceInfo::format holds
    std::string_view name; // for the file dialog: "Linux console font"
    std::vector<std::string_view>
        extensions; // lower-case without the dot; the first is the default
    // True when the bytes are surely this format; nullptr: known by extension only.
    bool (*recognise)(ByteView bytes) = nullptr;
    Result<BitmapFont> (*read)(ByteView bytes, const ReadOptions &options) = nullptr;
    // nullptr: read only. Writers drop what the format cannot hold; CheckWrite says what.
    Result<Bytes> (*write)(const BitmapFont &font, const WriteOptions &options) = nullptr;
    FormatHolds holds;
    // Format-specific losses beyond those FormatHolds describes; may be nullptr.
    void (*moreChecks)(const BitmapFont &font, WriteCheck &check) = nullptr;
    // Checks that depend on the options; may be nullptr.
    void (*optionChecks)(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
        = nullptr;
    // The part of the font the options ask for, before it is checked and written, with the
    // options rewritten to ask for just that part; notes tell what they asked for in vain.
    // Nothing when they ask for the whole font. May be nullptr.
    std::optional<BitmapFont> (*narrow)(
        const BitmapFont &font, WriteOptions &options, std::vector<std::string> &notes)
        = nullptr;
    // What the file holds when it may hold several fonts or an outline font; nullptr: one
    // bitmap font. Of a collection: its fonts as faces by number, and the first one's names.
    FileSurvey (*survey)(ByteView bytes) = nullptr;
    // The same for one font of a collection, by its number; nullptr: no collections.
    FileSurvey (*surveyFace)(ByteView bytes, int face) = nullptr;
    std::size_t maxInput = MaxInputBytes;
    // It writes WriteOptions::strikes as more sizes of the font.
    bool takesStrikes = false;
    // The file does not record its cell size: the editor asks, starting from the reader's guess.
    bool asksCellSize = false;
};

// "Windows-1252 characters", "Unicode code points", "glyph positions".
std::string_view MeaningText(CodeMeaning meaning);
// Hexadecimal digits as the text formats write them, upper case.
inline constexpr char HexDigits[] = "0123456789ABCDEF";
// "0x41", "0x1A5": the way every code is shown.
std::string HexCode(char32_t code);

// Every format, in the order of the file dialog.
std::span<const FontFormat> FontFormats();
const FontFormat *FindFormat(std::string_view id);
// By the name's extension, ignoring a trailing ".gz"; nullptr when none claims it.
const FontFormat *FormatForFileName(std::string_view fileName);

// The format of a file: by content first (looking inside gzip), then by the name's extension.
const FontFormat *RecogniseFormat(ByteView bytes, std::string_view fileName);

// The same for bytes already unpacked.
const FontFormat *RecogniseUnpacked(ByteView bytes, std::string_view fileName);

// Reads a whole file image: refuses input over the limit, unpacks gzip, picks the format as
// RecogniseFormat does and reads it. The font's Source() says the format and the compression.
Result<BitmapFont> DecodeFont(
    ByteView bytes, std::string_view fileName, const ReadOptions &options = {});
// Reads in a given format, also unpacking gzip.
Result<BitmapFont> DecodeFontAs(
    const FontFormat &format, ByteView bytes, const ReadOptions &options = {});

// Reads bytes already unpacked in a given format; `gzip` says what the file was.
Result<BitmapFont> DecodeUnpacked(
    const FontFormat &format, ByteView bytes, bool gzip, const ReadOptions &options = {});

// The file image of the font in the format (compressed as the options say).
Result<Bytes> EncodeFont(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options = {});
// The same for a font whose CheckWrite in the format found no refusal: the check is not run again.
Result<Bytes> EncodeChecked(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options = {});

// What writing the font in the format with the options would refuse or lose.
WriteCheck CheckWrite(
    const BitmapFont &font, const FontFormat &format, const WriteOptions &options = {});

struct ReadError;

// The whole file, refusing what is not a regular file and anything over `limit` bytes; on a
// refusal *readError (if given) keeps its kind, errno and sentence.
Result<Bytes> ReadFileBytes(
    const std::string &path, std::size_t limit = MaxInputBytes, ReadError *readError = nullptr);

} // namespace vesk
