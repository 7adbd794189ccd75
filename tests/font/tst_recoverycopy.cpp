#include "recoverycopy.h"
#include "recoveryfuzz.h"

#include <QDir>
#include <QtTest>

#include <zlib.h>

#include <limits>
#include <random>

using namespace vesk;

Q_DECLARE_METATYPE(RecoveryCopy)
Q_DECLARE_METATYPE(RecoveryRead)

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> Glyph(int size, int seed)
{
    std::vector<std::uint8_t> g(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed * 37 + i * 11 + 1);
    return g;
}

// A console font as read from a PSF2 file: glyph positions, a table with single points, a
// sequence, a one-point sequence and an empty one, and the header's choices.
RecoveryCopy ConsoleFont()
{
    RecoveryCopy c;
    c.font = BitmapFont(8, 16, CodeMeaning::GlyphIndex);
    for (char32_t code = 0; code < 20; ++code) {
        c.font.SetGlyphBytes(code, Glyph(16, int(code)));
        c.font.Define(code);
    }
    c.font.AppendUnicodeEntry(0, std::u32string(U"\u263A"), false);
    c.font.AppendUnicodeEntry(1, std::u32string(U"A"), false);
    c.font.AppendUnicodeEntry(1, std::u32string(U"\u0391"), false);
    c.font.AppendUnicodeEntry(2, std::u32string(U"e\u0301"), true);
    c.font.AppendUnicodeEntry(3, std::u32string(U"\u00E9"), true);
    c.font.AppendUnicodeEntry(4, std::u32string(), true);
    c.font.AppendUnicodeEntry(19, std::u32string(U"\U0010FFFF"), false);
    SourceInfo &s = c.font.Source();
    s.format = "psf";
    s.gzip = true;
    s.psf = PsfSource{ 2, 0x05, 0, 0x1, { 0xDE, 0xAD, 0x00 } };
    c.fileName = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";
    c.savedAt = 1'700'000'000'123;
    return c;
}

// A proportional Unicode font as read from BDF: advances, codes beyond the first plane,
// properties in file order and a name in UTF-8.
RecoveryCopy ProportionalFont()
{
    RecoveryCopy c;
    c.font = BitmapFont(9, 13, CodeMeaning::Unicode);
    const char32_t codes[] = { 0x20, 0x41, 0x6A, 0x3B1, 0x1F600, MaxCode };
    int advance = 1;
    for (const char32_t code : codes) {
        c.font.SetGlyphBytes(code, Glyph(c.font.BytesPerChar(), int(code % 251)));
        c.font.SetAdvance(code, advance);
        c.font.Define(code);
        advance = advance % 9 + 2;
    }
    SourceInfo &s = c.font.Source();
    s.format = "bdf";
    s.bdf = BdfSource{ 9, 13, -1, -3, 12, 75, 72 };
    s.fontName = "-Misc-Fixed-Medium-R-Normal--13-120-75-75-C-90-ISO10646-1";
    s.properties
        = { { "FOUNDRY", "\"Misc\"" }, { "COPYRIGHT", "\"\xC2\xA9 public\"" }, { "EMPTY", "" } };
    c.fileName = "/home/\xC3\xA5sa/fonts/caf\xC3\xA9.bdf";
    c.savedAt = -5; // a clock before 1970 still reads back
    return c;
}

// A .vkf font: ink beyond the four pixels of each row, and a glyph that holds bytes but is not
// part of the font, as a cut record leaves it.
RecoveryCopy NarrowFont()
{
    RecoveryCopy c;
    c.font = BitmapFont(4, 8);
    const std::uint8_t wide[8] = { 0xFF, 0x0F, 0x90, 0x01, 0xF1, 0x9F, 0x00, 0xFF };
    c.font.SetGlyphBytes(0x41, wide);
    c.font.Define(0x41);
    c.font.SetGlyphBytes(0x42, Glyph(8, 3));
    c.font.Define(0x43); // defined and blank
    c.font.Source().format = "vkf";
    return c;
}

// The largest cell, with its only glyph at the highest code; a table turned on but empty.
RecoveryCopy LargestCell()
{
    RecoveryCopy c;
    c.font = BitmapFont(64, 64, CodeMeaning::GlyphIndex);
    c.font.SetGlyphBytes(MaxCode, Glyph(MaxGlyphBytes, 9));
    c.font.SetAdvance(MaxCode, 63);
    c.font.SetHasUnicodeTable(true);
    c.savedAt = std::numeric_limits<std::int64_t>::max();
    return c;
}

// The checksum of a copy's bytes, put right after a change to them.
void Reseal(Bytes &bytes)
{
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + std::size_t(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Writes the layout the header documents, field by field, so that a test can put one wrong
// value into a copy that is otherwise whole and correctly sealed.
class Layout
{
public:
    void U8(int v) { m_payload.push_back(static_cast<std::uint8_t>(v)); }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(int(v >> (8 * i)) & 0xFF);
    }
    void U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void Str(std::string_view s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        for (const char ch : s)
            U8(static_cast<unsigned char>(ch));
    }
    Bytes Sealed(std::uint32_t version = RecoveryVersion, int sizeError = 0) const
    {
        Bytes out = { 'V', 'E', 'S', 'K', 'R', 'C', 'V', 'R' };
        const auto put = [&](std::uint64_t v, int n) {
            for (int i = 0; i < n; ++i)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(version, 4);
        put(m_payload.size() + std::uint64_t(sizeError), 8);
        out.insert(out.end(), m_payload.begin(), m_payload.end());
        put(0, 4);
        Reseal(out);
        return out;
    }

private:
    Bytes m_payload;
};

// What a test can make wrong in an otherwise good copy.
enum class Flaw {
    None,
    Width0,
    Width65,
    Height0,
    Meaning3,
    CodesDescend,
    CodeTwice,
    CodeTooHigh,
    Advance0,
    AdvanceWider,
    DefinedFlag2,
    GlyphCountTooHigh,
    TableWithoutFlag,
    TableCodeWithoutEntries,
    TableCodesDescend,
    SequenceFlag2,
    PointCountTooHigh,
    NameLongerThanTheFile,
    PsfFlag2,
    PropertyCountTooHigh,
    PropertyNameNotAnIdentifier,
    PropertyValueWithALineBreak,
    TrailingByte,
    // What no font reader gives, so that a recovered font is one the writers and readers take.
    TableCodeTooHigh,
    TablePointTooHigh,
    SinglePointOfTwo,
    SinglePointOfNone,
    UnknownFormat,
    PsfVersion3,
    Psf1Mode6,
    Psf2Version1,
    BdfWidth0,
    BdfHeight65,
    BdfNegativeSize,
    BdfOffsetTooFar,
    BdfOffsetJustBeyondTheReader,
    NewlineInFontName,
    BlankInPropertyName,
    EmptyPropertyName,
    // Version 2: names, metrics and comments.
    AscentAboveHeight,
    InfoForAMissingGlyph,
    InfosDescend,
    LineBreakInAGlyphName,
    LineBreakInAComment,
    BoxWiderThanACell,
    // A code for a glyph without one is no code of version 1.
    Version1WithoutCode,
    NulInFileName,
};

// An 8 x 8 Windows-1252 font of two glyphs ("A" of advance 5 and an undefined "B"), a table
// of one entry for "A" and a name, laid out by hand with one flaw.
// A copy as version 2 writes it, or as version 1 did (without names, metrics and comments).
Bytes HandMade(Flaw flaw, std::uint32_t version = RecoveryVersion)
{
    Layout l;
    l.U64(42);
    if (flaw == Flaw::NameLongerThanTheFile)
        l.U32(100000); // the rest of the payload is far shorter
    else if (flaw == Flaw::NulInFileName)
        l.Str(std::string_view("a.vkf\0.bashrc", 13));
    else
        l.Str("a.vkf");
    l.U8(flaw == Flaw::Width0 ? 0 : flaw == Flaw::Width65 ? 65 : 8);
    l.U8(flaw == Flaw::Height0 ? 0 : 8);
    l.U8(flaw == Flaw::Meaning3 ? 3 : 0);
    l.U32(flaw == Flaw::GlyphCountTooHigh ? 3 : 2);
    const std::uint32_t first = flaw == Flaw::CodesDescend ? 0x43 : 0x41;
    const std::uint32_t second = flaw == Flaw::CodeTwice ? first
        : flaw == Flaw::CodeTooHigh                      ? LastStorableCode + 1
        : flaw == Flaw::Version1WithoutCode              ? FirstWithoutCode
                                                         : 0x42;
    l.U32(first);
    l.U8(flaw == Flaw::Advance0 ? 0 : flaw == Flaw::AdvanceWider ? 9 : 5);
    l.U8(flaw == Flaw::DefinedFlag2 ? 2 : 1);
    for (int i = 0; i < 8; ++i)
        l.U8(0x18 + i);
    l.U32(second);
    l.U8(8);
    l.U8(0);
    for (int i = 0; i < 8; ++i)
        l.U8(0x80 >> i);
    l.U8(flaw == Flaw::TableWithoutFlag ? 0 : 1);
    l.U32(flaw == Flaw::TableCodeWithoutEntries || flaw == Flaw::TableCodesDescend ? 2 : 1);
    l.U32(flaw == Flaw::TableCodeTooHigh ? 0x110000 : 0x41);
    l.U32(1);
    l.U8(flaw == Flaw::SequenceFlag2 ? 2 : 0);
    const int points = flaw == Flaw::PointCountTooHigh ? 1000
        : flaw == Flaw::SinglePointOfTwo               ? 2
        : flaw == Flaw::SinglePointOfNone              ? 0
                                                       : 1;
    l.U32(std::uint32_t(points));
    for (int i = 0; i < std::min(points, 2); ++i)
        l.U32(flaw == Flaw::TablePointTooHigh ? 0x110000 : 0x41);
    if (flaw == Flaw::TableCodeWithoutEntries) {
        l.U32(0x42);
        l.U32(0);
    } else if (flaw == Flaw::TableCodesDescend) {
        l.U32(0x40);
        l.U32(1);
        l.U8(0);
        l.U32(1);
        l.U32(0x40);
    }
    l.Str(flaw == Flaw::UnknownFormat ? "woff" : "vkf");
    l.U8(0); // gzip
    const bool psf
        = flaw == Flaw::PsfVersion3 || flaw == Flaw::Psf1Mode6 || flaw == Flaw::Psf2Version1;
    l.U8(flaw == Flaw::PsfFlag2 ? 2 : psf ? 1 : 0);
    if (psf) {
        l.U32(flaw == Flaw::PsfVersion3 ? 3 : flaw == Flaw::Psf1Mode6 ? 1 : 2);
        l.U8(flaw == Flaw::Psf1Mode6 ? 6 : 0);
        l.U32(flaw == Flaw::Psf2Version1 ? 1 : 0);
        l.U32(0); // flags
        l.U32(0); // no header bytes beyond the known ones
    }
    const bool bdf = flaw == Flaw::BdfWidth0 || flaw == Flaw::BdfHeight65
        || flaw == Flaw::BdfNegativeSize || flaw == Flaw::BdfOffsetTooFar
        || flaw == Flaw::BdfOffsetJustBeyondTheReader;
    l.U8(bdf ? 1 : 0);
    if (bdf) {
        l.U32(flaw == Flaw::BdfWidth0 ? 0 : 8);
        l.U32(flaw == Flaw::BdfHeight65 ? 65 : 8);
        l.U32(flaw == Flaw::BdfOffsetTooFar                  ? 0x7FFFFFF0
                : flaw == Flaw::BdfOffsetJustBeyondTheReader ? (1 << 24) + 1
                                                             : 0);
        l.U32(std::uint32_t(-2));
        l.U32(flaw == Flaw::BdfNegativeSize ? std::uint32_t(-8) : 8);
        l.U32(75);
        l.U32(75);
    }
    l.Str(flaw == Flaw::NewlineInFontName ? "a\nSTARTCHAR x" : "");
    l.U32(flaw == Flaw::PropertyCountTooHigh ? 5 : 1);
    l.Str(flaw == Flaw::PropertyNameNotAnIdentifier ? "NAME\ntouch"
            : flaw == Flaw::BlankInPropertyName     ? "touch /tmp/x"
            : flaw == Flaw::EmptyPropertyName       ? ""
                                                    : "NAME");
    l.Str(flaw == Flaw::PropertyValueWithALineBreak ? "value\ntouch /tmp/x" : "value");
    if (version == 1 || flaw == Flaw::Version1WithoutCode)
        return l.Sealed(1);
    l.U32(1); // comments
    l.Str(flaw == Flaw::LineBreakInAComment ? "made\nSTARTCHAR x" : "made by hand");
    l.U8(1);
    l.U8(flaw == Flaw::AscentAboveHeight ? 9 : 6);
    l.U32(flaw == Flaw::InfosDescend ? 2 : 1); // glyph infos
    l.U32(flaw == Flaw::InfoForAMissingGlyph ? 0x43 : 0x42);
    l.Str(flaw == Flaw::LineBreakInAGlyphName ? "B\nENDCHAR" : "B");
    l.U8(1);
    for (const int v : { flaw == Flaw::BoxWiderThanACell ? 65 : 1, 8, 0, -2 })
        l.U32(std::uint32_t(v));
    l.U8(0); // no SWIDTH
    l.U8(1);
    l.U32(8);
    l.U32(0);
    l.U64(77);
    if (flaw == Flaw::InfosDescend) {
        l.U32(0x41);
        l.Str("A");
        l.U8(0);
        l.U8(0);
        l.U8(0);
        l.U64(0);
    }
    if (flaw == Flaw::TrailingByte)
        l.U8(0);
    return l.Sealed();
}

RecoveryCopy HandMadeExpected()
{
    RecoveryCopy c;
    c.savedAt = 42;
    c.fileName = "a.vkf";
    c.font = BitmapFont(8, 8);
    const std::uint8_t a[8] = { 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F };
    const std::uint8_t b[8] = { 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01 };
    c.font.SetGlyphBytes(0x41, a);
    c.font.SetAdvance(0x41, 5);
    c.font.Define(0x41);
    c.font.SetGlyphBytes(0x42, b);
    c.font.AppendUnicodeEntry(0x41, std::u32string(U"A"), false);
    c.font.Source().format = "vkf";
    c.font.Source().properties = { { "NAME", "value" } };
    c.font.Source().comments = { "made by hand" };
    c.font.SetAscent(6);
    c.font.SetInfo(0x42,
        GlyphInfo{
            "B", GlyphBox{ 1, 8, 0, -2 }, std::nullopt, std::array<std::int32_t, 2>{ 8, 0 }, 77 });
    return c;
}

RecoveryRead Decode(const Bytes &bytes)
{
    RecoveryCopy copy;
    return DecodeRecoveryCopy(bytes, copy);
}

} // namespace

Q_DECLARE_METATYPE(Flaw)

class TestRecoveryCopy : public QObject
{
    Q_OBJECT
private slots:
    void roundTripKeepsTheWholeDocument_data();
    void roundTripKeepsTheWholeDocument();
    void handMadeLayoutReads();
    void flawedCopiesAreRefused_data();
    void flawedCopiesAreRefused();
    void tornAndDamagedCopiesAreRefused();
    void laterVersionIsToldApart();
    void earlierVersionReads();
    void randomBytesNeverPassForACopy();
    void fuzzCorpus_data();
    void fuzzCorpus();
};

void TestRecoveryCopy::roundTripKeepsTheWholeDocument_data()
{
    QTest::addColumn<RecoveryCopy>("copy");
    QTest::newRow("console font with a table and its header") << ConsoleFont();
    QTest::newRow("proportional font with BDF properties") << ProportionalFont();
    QTest::newRow("ink beyond the width, glyph not in the font") << NarrowFont();
    QTest::newRow("64 x 64 at the highest code, empty table") << LargestCell();
    QTest::newRow("new font, never saved") << RecoveryCopy{ BitmapFont(8, 8), {}, 0 };
}

void TestRecoveryCopy::roundTripKeepsTheWholeDocument()
{
    QFETCH(RecoveryCopy, copy);
    const Bytes bytes = EncodeRecoveryCopy(copy);
    RecoveryCopy back;
    QCOMPARE(DecodeRecoveryCopy(bytes, back), RecoveryRead::Good);
    QVERIFY(back.font == copy.font);
    QCOMPARE(back.font.Source(), copy.font.Source());
    QCOMPARE(back.fileName, copy.fileName);
    QCOMPARE(back.savedAt, copy.savedAt);
    // The same document always gives the same bytes.
    QCOMPARE(EncodeRecoveryCopy(back), bytes);
}

// The hand-made layout of the next tests is the one the writer makes: without a flaw it reads,
// and writing what it read gives its bytes back.
void TestRecoveryCopy::handMadeLayoutReads()
{
    const Bytes bytes = HandMade(Flaw::None);
    RecoveryCopy back;
    QCOMPARE(DecodeRecoveryCopy(bytes, back), RecoveryRead::Good);
    QVERIFY(back == HandMadeExpected());
    QCOMPARE(EncodeRecoveryCopy(back), bytes);
}

void TestRecoveryCopy::flawedCopiesAreRefused_data()
{
    QTest::addColumn<Flaw>("flaw");
    QTest::newRow("width 0") << Flaw::Width0;
    QTest::newRow("width 65") << Flaw::Width65;
    QTest::newRow("height 0") << Flaw::Height0;
    QTest::newRow("unknown meaning of codes") << Flaw::Meaning3;
    QTest::newRow("codes descend") << Flaw::CodesDescend;
    QTest::newRow("a code twice") << Flaw::CodeTwice;
    QTest::newRow("code above the glyphs without a code") << Flaw::CodeTooHigh;
    QTest::newRow("glyph without a code in version 1") << Flaw::Version1WithoutCode;
    QTest::newRow("ascent above the height") << Flaw::AscentAboveHeight;
    QTest::newRow("name of a glyph the font lacks") << Flaw::InfoForAMissingGlyph;
    QTest::newRow("glyph names descend") << Flaw::InfosDescend;
    QTest::newRow("line break in a glyph name") << Flaw::LineBreakInAGlyphName;
    QTest::newRow("line break in a comment") << Flaw::LineBreakInAComment;
    QTest::newRow("glyph box wider than a cell") << Flaw::BoxWiderThanACell;
    QTest::newRow("advance 0") << Flaw::Advance0;
    QTest::newRow("advance wider than the cell") << Flaw::AdvanceWider;
    QTest::newRow("defined flag 2") << Flaw::DefinedFlag2;
    QTest::newRow("more glyphs than the bytes hold") << Flaw::GlyphCountTooHigh;
    QTest::newRow("table entries without a table") << Flaw::TableWithoutFlag;
    QTest::newRow("table code without entries") << Flaw::TableCodeWithoutEntries;
    QTest::newRow("table codes descend") << Flaw::TableCodesDescend;
    QTest::newRow("sequence flag 2") << Flaw::SequenceFlag2;
    QTest::newRow("more points than the bytes hold") << Flaw::PointCountTooHigh;
    QTest::newRow("string longer than the file") << Flaw::NameLongerThanTheFile;
    QTest::newRow("PSF flag 2") << Flaw::PsfFlag2;
    QTest::newRow("more properties than the bytes hold") << Flaw::PropertyCountTooHigh;
    QTest::newRow("property name not an identifier") << Flaw::PropertyNameNotAnIdentifier;
    QTest::newRow("line break in a property value") << Flaw::PropertyValueWithALineBreak;
    QTest::newRow("a byte after the last field") << Flaw::TrailingByte;
    QTest::newRow("table code above 0x10FFFF") << Flaw::TableCodeTooHigh;
    QTest::newRow("table point above 0x10FFFF") << Flaw::TablePointTooHigh;
    QTest::newRow("single table point of two points") << Flaw::SinglePointOfTwo;
    QTest::newRow("single table point of no point") << Flaw::SinglePointOfNone;
    QTest::newRow("format no reader has") << Flaw::UnknownFormat;
    QTest::newRow("PSF version 3") << Flaw::PsfVersion3;
    QTest::newRow("PSF1 mode 6") << Flaw::Psf1Mode6;
    QTest::newRow("PSF2 header version 1") << Flaw::Psf2Version1;
    QTest::newRow("BDF cell 0 wide") << Flaw::BdfWidth0;
    QTest::newRow("BDF cell 65 high") << Flaw::BdfHeight65;
    QTest::newRow("BDF point size below 0") << Flaw::BdfNegativeSize;
    QTest::newRow("BDF offset no reader gives") << Flaw::BdfOffsetTooFar;
    QTest::newRow("BDF offset one beyond what its reader takes")
        << Flaw::BdfOffsetJustBeyondTheReader;
    QTest::newRow("font name of two lines") << Flaw::NewlineInFontName;
    QTest::newRow("property name with a blank") << Flaw::BlankInPropertyName;
    QTest::newRow("empty property name") << Flaw::EmptyPropertyName;
    QTest::newRow("NUL in the file name") << Flaw::NulInFileName;
}

// Each flaw sits behind a correct checksum, so it is the reader's own checks that catch it.
void TestRecoveryCopy::flawedCopiesAreRefused()
{
    QFETCH(Flaw, flaw);
    RecoveryCopy untouched = NarrowFont();
    QCOMPARE(DecodeRecoveryCopy(HandMade(flaw), untouched), RecoveryRead::Malformed);
    QVERIFY(untouched == NarrowFont());
}

// A copy cut short anywhere, one byte longer, or with any one bit changed is never taken.
void TestRecoveryCopy::tornAndDamagedCopiesAreRefused()
{
    const Bytes good = EncodeRecoveryCopy(ConsoleFont());
    for (std::size_t n = 0; n < good.size(); ++n)
        QVERIFY2(Decode(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)))
                == RecoveryRead::Malformed,
            qPrintable(QString("cut to %1 bytes").arg(n)));
    Bytes longer = good;
    longer.push_back(0);
    QCOMPARE(Decode(longer), RecoveryRead::Malformed);
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = good;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            QVERIFY2(Decode(flipped) != RecoveryRead::Good,
                qPrintable(QString("bit %1 of byte %2").arg(bit).arg(i)));
        }
    }
    Layout empty;
    QCOMPARE(Decode(empty.Sealed(RecoveryVersion, 1)), RecoveryRead::Malformed);
    QCOMPARE(Decode(empty.Sealed(0)), RecoveryRead::Malformed);
}

// A copy of a later editor is not damaged: it is left for that editor.
void TestRecoveryCopy::laterVersionIsToldApart()
{
    Layout l;
    l.Str("anything a later version writes");
    QCOMPARE(Decode(l.Sealed(RecoveryVersion + 1)), RecoveryRead::Newer);
    Bytes ours = EncodeRecoveryCopy(NarrowFont());
    ours[8] = static_cast<std::uint8_t>(RecoveryVersion + 1);
    Reseal(ours);
    QCOMPARE(Decode(ours), RecoveryRead::Newer);
}

// A copy left by the second release still gives back its font, with the default metrics.
void TestRecoveryCopy::earlierVersionReads()
{
    RecoveryCopy back;
    QCOMPARE(DecodeRecoveryCopy(HandMade(Flaw::None, 1), back), RecoveryRead::Good);
    RecoveryCopy expected = HandMadeExpected();
    expected.font.Source().comments.clear();
    expected.font.SetInfo(0x42, {});
    QVERIFY(back.font.Source() == expected.font.Source());
    QVERIFY(!back.font.HasOwnAscent());
    QVERIFY(back.font.Infos().empty());
    QCOMPARE(back.font.GlyphBytes(0x41).size(), expected.font.GlyphBytes(0x41).size());
    QVERIFY(std::ranges::equal(back.font.GlyphBytes(0x42), expected.font.GlyphBytes(0x42)));
}

// Sealed random payloads: the reader never crashes or reads past them (the sanitizers watch),
// and whatever it does take, it writes back to the same bytes.
void TestRecoveryCopy::randomBytesNeverPassForACopy()
{
    std::mt19937 rng(11);
    const Bytes seed = HandMade(Flaw::None);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = seed;
        // Mostly small changes to a good copy, so that reading goes deep; some pure noise.
        if (round % 4 == 0) {
            bytes.resize(24 + rng() % 200);
            for (std::size_t i = 20; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(rng());
            const std::uint64_t size = bytes.size() - 24;
            for (int i = 0; i < 8; ++i)
                bytes[12 + std::size_t(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        } else {
            for (int changes = 1 + int(rng() % 3); changes > 0; --changes)
                bytes[20 + rng() % (bytes.size() - 24)] = static_cast<std::uint8_t>(rng());
        }
        Reseal(bytes);
        RecoveryCopy copy;
        if (DecodeRecoveryCopy(bytes, copy) == RecoveryRead::Good) {
            ++taken;
            QCOMPARE(EncodeRecoveryCopy(copy), bytes);
        }
    }
    QVERIFY(taken > 0); // some changes only touch pixels, which any value may hold
}

void TestRecoveryCopy::fuzzCorpus_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(VESK_FUZZ_DIR "/corpus-recovery");
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        QTest::newRow("no corpus") << QString();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// Replays the recovery reader's fuzzing corpus with the property its fuzz target checks
// (fuzz/recoveryfuzz.h), so that an input that once broke it stays covered.
void TestRecoveryCopy::fuzzCorpus()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QFAIL("the corpus folder fuzz/corpus-recovery is missing or empty");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const char *fault = CheckRecoveryRead(
        { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) });
    QVERIFY2(!fault, fault);
}

QTEST_APPLESS_MAIN(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
