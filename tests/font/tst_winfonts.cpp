/*
 * Writes fonts as Windows .fnt and .fon files and checks them in two ways: FreeType draws each
 * code and the result is compared with the source font, and our own reader must give the same font
 * back. ExpectedGlyphs works out, apart from the writer, which source glyph each of the 256 codes
 * should show, and both checks rest on it. Other tests cover several sizes in one file, the code
 * page tables, and the losses and refusals of CheckWrite. The last ones damage written files at
 * known offsets or build a PE file by hand. The FreeType library and a temporary folder are shared
 * by the tests and must be ready before the first of them.
 */
#include "charmap.h"
#include "codepages.h"
#include "fileservice.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"
#include "freetypejudge.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include FT_WINFONTS_H

#include <map>

using namespace vesk;

// Lets a BitmapFont be a column of a test table, as addColumn and QFETCH carry their values in a
// QVariant.
Q_DECLARE_METATYPE(BitmapFont)

// Windows fonts (.fnt, .fon): what we write is drawn by FreeType's winfonts driver as the font
// it came from, reads back as that font, holds several sizes, and what the format cannot hold or
// a damaged file is refused with the reason.
class TestWinFonts : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before the first test and its table, and cleanupTestCase after the last
    // test.
    void initTestCase();
    void cleanupTestCase();
    void freetypeDrawsWhatWeWrote_data();
    void freetypeDrawsWhatWeWrote();
    void roundTrip_data();
    void roundTrip();
    void severalSizes();
    void codePageTables_data();
    void codePageTables();
    void losses_data();
    void losses();
    void refusals_data();
    void refusals();
    void damagedFiles_data();
    void damagedFiles();
    void portableExecutables();

private:
    // Fills the table of two tests, so each fixture is both drawn by FreeType and read back. It
    // writes into m_dir and is run again for each of the two.
    void AddFixtures();

    // Holds the converted BDF and the .fon that ftdump reads; the folder is deleted together with
    // the test object.
    QTemporaryDir m_dir;
    // Opened in initTestCase and closed in cleanupTestCase; Judge opens its faces in it and closes
    // them before it returns.
    FT_Library m_library = nullptr;
};

namespace {

const FontFormat &Fnt() { return *FindFormat("fnt"); }
const FontFormat &Fon() { return *FindFormat("fon"); }

// What a Windows font keeps of a glyph: its ink left of its advance.
BitmapFont Clipped(BitmapFont font)
{
    // The codes are copied first, so the loop does not walk the font's own list while WritePixel
    // changes the font.
    for (const char32_t code : std::vector<char32_t>(font.Codes().begin(), font.Codes().end())) {
        for (int y = 0; y < font.Height(); ++y) {
            // With a cell 8 wide and an advance of 3, columns 3 to 7 are cleared. An advance as
            // wide as the cell clears nothing.
            for (int x = font.Advance(code); x < font.Width(); ++x)
                font.WritePixel(code, x, y, false);
        }
    }
    return font;
}

int CodePageOf(const BitmapFont &font, int codepage)
{
    // A code page asked for wins over the font's own meaning. Without one, a Windows-1252 font
    // gives 1252 and other fonts give 0, which stands for no code page.
    return codepage != 0 ? codepage : font.Meaning() == CodeMeaning::Windows1252 ? 1252 : 0;
}

// The code of the source font whose glyph each code of the written font shows: positions without
// a Unicode table stay; otherwise each code shows the glyph that draws its character in the
// code page.
std::map<int, char32_t> ExpectedGlyphs(const BitmapFont &font, int codepage)
{
    std::map<int, char32_t> out;
    // Such a font gives no characters to look up, so a code page cannot move its glyphs; codes
    // above 0xFF have no place in a one-byte font and are left out.
    if (font.Meaning() == CodeMeaning::GlyphIndex && !font.HasUnicodeTable()) {
        for (const char32_t code : font.Codes()) {
            if (code <= 0xFF && font.IsDefined(code))
                out[int(code)] = code;
        }
        return out;
    }
    const CharacterMap map(font);
    for (int c = 0; c < 256; ++c) {
        // Two steps that can both fail: the code page may have no character at this code, and the
        // font may have no glyph for that character. Either way the code stays out of the map, and
        // a reader should show the default character there. In code page 1251, 0xC0 is U+0410, so
        // code 0xC0 shows the glyph the source font has for U+0410.
        const auto ch = CodePageCharacter(CodePageOf(font, codepage), std::uint8_t(c));
        const auto code = ch ? map.CodeOf(*ch) : std::nullopt;
        if (code && font.IsDefined(*code))
            out[c] = *code;
    }
    return out;
}

// The font passed to EncodeFont is one size of the file; `strikes` are the further sizes to put
// beside it.
WriteOptions Options(int codepage, std::vector<BitmapFont> strikes = {})
{
    WriteOptions options;
    options.gzip = false; // a console font read from .psf.gz
    options.codepage = codepage;
    options.strikes = std::move(strikes);
    return options;
}

QString Why(const FormatError &error) { return QString::fromStdString(error.Message()); }

// FreeType's face of a written file against the font it came from: every code 0 to 255 drawn,
// a code without a glyph as the default character, each glyph as wide as its advance.
QStringList Judge(FT_Library library, const Bytes &file, long faceIndex, const BitmapFont &font,
    int codepage, int charset)
{
    // Faults are gathered in a list, so one run shows several of them; an empty list means the
    // file passed. FreeType does not copy a file opened from memory, so `file` has to outlive the
    // face.
    QStringList faults;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), faceIndex, &face))
        return { "FreeType does not open the file" };
    FT_WinFNT_HeaderRec header;
    // The order matters: the header is filled by the last call, which runs only if the checks
    // before it passed. A failure leaves at once, since the code below reads the header.
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes != 1
        || face->available_sizes[0].height != font.Height()
        || FT_Get_WinFNT_Header(face, &header) != 0) {
        FT_Done_Face(face);
        return { "not one raster font of the cell's height" };
    }
    if (header.charset != charset)
        faults << QString("character set %1, not %2").arg(header.charset).arg(charset);
    if (header.ascent != font.Ascent())
        faults << QString("ascent %1, not %2").arg(header.ascent).arg(font.Ascent());
    // A raster face has only fixed sizes, and one has to be selected before a glyph can be loaded.
    FT_Select_Size(face, 0);
    // FreeType selects a Unicode charmap by itself if there is one. With none selected,
    // FT_Load_Char would take the code for a glyph index, so the first charmap is set by hand.
    if (!face->charmap && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    const std::map<int, char32_t> expected = ExpectedGlyphs(font, codepage);
    // The header stores the default character relative to the first one: with a first character of
    // 32 and a stored 96, the code is 128.
    const int defaultCode = header.first_char + header.default_char;
    if (!expected.contains(defaultCode))
        faults << QString("the default character %1 has no glyph").arg(defaultCode);
    // Stops at eight faults, so that a font that is wrong throughout does not flood the log. If
    // the default character has no glyph the loop does not run at all, because the lookup for
    // codes without a glyph would throw.
    for (int c = 0; c < 256 && faults.size() < 8 && expected.contains(defaultCode); ++c) {
        const auto it = expected.find(c);
        const char32_t source = it != expected.end() ? it->second : expected.at(defaultCode);
        // The mono target asks for one-bit pixels, so no smoothing comes between the file and the
        // comparison.
        if (const FT_Error error
            = FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
            faults << QString("code %1 does not load: error %2").arg(c).arg(error);
            // After a failed load the slot does not hold this code's glyph, so there is nothing to
            // compare.
            continue;
        }
        const SlotVerdict v = CompareSlot(face->glyph, font, source, true);
        if (!v.fault.isEmpty())
            faults << QString("code %1").arg(c) + v.fault;
    }
    FT_Done_Face(face);
    return faults;
}

// The character set byte the header should carry: 0 is Windows' ANSI set, 204 the Russian one and
// 255 the OEM set shared by the DOS code pages. A header byte cannot equal -1, so a page without
// an entry here shows up as a fault in Judge.
int CharsetOf(int codepage)
{
    switch (codepage) {
    case 1252:
        return 0;
    case 1251:
        return 204;
    default:
        return IsDosCodePage(codepage) ? 255 : -1;
    }
}

// Makes a repeatable random font: the same seed gives the same glyphs. It is clipped at once, so
// that what is read back can be compared with it directly, without allowing for lost ink. The
// ascent is about three quarters of the height: 8 for a height of 10, and 1 for a height of 1,
// where the quarter rounds to 0. A null family leaves the font without a name.
BitmapFont Sized(int width, int height, bool proportional, unsigned seed, const char *family)
{
    std::mt19937 rng(seed);
    BitmapFont font
        = Clipped(RandomFont(width, height, rng, proportional, CodeMeaning::Windows1252));
    font.SetAscent(height - height / 4);
    if (family)
        (void)SetPropertyText(font, FamilyProperty, family);
    return font;
}

// Little-endian fields of a file made or damaged here.
void Put16(Bytes &b, std::size_t at, unsigned v)
{
    // The low byte goes first: 0x8005 is stored as 05 80. Both bytes must already be there, since
    // nothing is appended; PeFile grows its data before it fills in fields.
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(Bytes &b, std::size_t at, std::uint32_t v)
{
    // The low half comes first, as the bytes do in Put16.
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
unsigned Get16(const Bytes &b, std::size_t at) { return b[at] | unsigned(b[at + 1]) << 8; }

// A failed write gives an empty file instead of an error, so the tests of written files first
// check that there are bytes.
Bytes Written(const BitmapFont &font, const FontFormat &format, const WriteOptions &options = {})
{
    const Result<Bytes> bytes = EncodeFont(font, format, options);
    return bytes ? *bytes : Bytes{};
}

} // namespace

void TestWinFonts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(FT_Init_FreeType(&m_library), 0);
}

void TestWinFonts::cleanupTestCase() { FT_Done_FreeType(m_library); }

// The fonts both the judge and the round trip take: the .vkf fixtures, a console font, a
// proportional BDF of the test data, and fonts made here for what those lack.
void TestWinFonts::AddFixtures()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<int>("codepage");
    // The folder comes from the build as a macro. Fonts that cannot be read or have no glyph get
    // no row, as there would be nothing to draw.
    const QDir corpus(VESK_FUZZ_CORPUS);
    for (const QString &name : corpus.entryList({ "*.vkf" }, QDir::Files, QDir::Name)) {
        if (const auto font = ReadPath(corpus.filePath(name)); font && font->DefinedCount() > 0)
            QTest::newRow(qPrintable(name)) << *font << 0;
    }
    const auto console = ReadPath("/usr/share/consolefonts/Lat15-Fixed16.psf.gz");
    // If the font is not installed, the row is added with an empty font. Such a font has no size,
    // and the tests turn that into a failure with a plain reason, where a row left out would go
    // unnoticed.
    QTest::newRow("console font as code page 437") << (console ? *console : BitmapFont()) << 437;
    const QString bdf = m_dir.filePath("cu12.bdf");
    // The tool turns the installed PCF font into a BDF file in the temporary folder, which
    // ReadPath then opens. If the tool fails, the row gets an empty font, as above.
    const ToolRun made = RunTool("pcf2bdf", { "-o", bdf, "/usr/share/fonts/X11/misc/cu12.pcf.gz" });
    const auto proportional = made.exitCode == 0 ? ReadPath(bdf) : Result<BitmapFont>(BitmapFont());
    QTest::newRow("proportional BDF as code page 1252")
        << (proportional ? *proportional : BitmapFont()) << 1252;
    // The smallest cell possible, and a font without a family name.
    QTest::newRow("1 x 1") << Sized(1, 1, false, 1, nullptr) << 0;
    BitmapFont large = Sized(64, 64, true, 2, "Large");
    // Each code gets a glyph, a pixel at (c % 32, c / 4), which stays within the 64 rows as 255 /
    // 4 is 63, and an advance from 33 to 64. Those widths take 5 to 8 bytes a row, 6.5 on average,
    // so the pixels alone need 6.5 x 64 x 256 = 106,496 bytes, too many for version 2.
    for (char32_t c = 0; c < 256; ++c) {
        large.Define(c);
        large.WritePixel(c, int(c % 32), int(c / 4), true);
        large.SetAdvance(c, 33 + int(c % 32));
    }
    QTest::newRow("64 x 64, every code: version 3") << large << 0;
    // The 64 letters from U+0410 to U+044F are the codes 0xC0 to 0xFF of code page 1251. Their
    // advances run from 1 to 9; where the advance is 1, as at U+0414, the second row's ink lies
    // right of it and is lost on writing.
    BitmapFont cyrillic(9, 14, CodeMeaning::Unicode);
    for (char32_t c = 0x410; c < 0x450; ++c)
        Draw(cyrillic, c, QString("#").repeated(int(c % 9) + 1) + "|.#", int(c % 9) + 1);
    Draw(cyrillic, 'A', "#.#|###", 3);
    QTest::newRow("Unicode as code page 1251") << cyrillic << 1251;
    // Every third code has a glyph, so the codes between must show the default character. The font
    // has no Unicode table: its glyphs stay at their positions, and code page 850 only decides how
    // the file is marked.
    BitmapFont positions(8, 8, CodeMeaning::GlyphIndex);
    for (char32_t c = 0; c < 256; c += 3)
        Draw(positions, c, QString(".#").repeated(int(c % 4) + 1) + "|#");
    QTest::newRow("positions as code page 850") << positions << 850;
}

void TestWinFonts::freetypeDrawsWhatWeWrote_data() { AddFixtures(); }

void TestWinFonts::freetypeDrawsWhatWeWrote()
{
    QFETCH(BitmapFont, font);
    QFETCH(int, codepage);
    // Catches the empty fonts AddFixtures puts in for files that are not installed.
    if (!font.HasSize())
        QFAIL("the fonts of the test data are not installed");
    const int charset = CharsetOf(CodePageOf(font, codepage));
    const Bytes fnt = Written(font, Fnt(), Options(codepage));
    QVERIFY(!fnt.empty());
    // The .fnt is the bare font and the .fon wraps it in a program file; the same judge, with the
    // same expectations, takes both.
    QStringList faults = Judge(m_library, fnt, 0, font, codepage, charset);
    QVERIFY2(faults.isEmpty(), qPrintable(".fnt: " + faults.join("; ")));
    const Bytes fon = Written(font, Fon(), Options(codepage));
    QVERIFY(!fon.empty());
    faults = Judge(m_library, fon, 0, font, codepage, charset);
    QVERIFY2(faults.isEmpty(), qPrintable(".fon: " + faults.join("; ")));
}

void TestWinFonts::roundTrip_data() { AddFixtures(); }

void TestWinFonts::roundTrip()
{
    QFETCH(BitmapFont, font);
    QFETCH(int, codepage);
    if (!font.HasSize())
        QFAIL("the fonts of the test data are not installed");
    // SetPropertyText returns something true only on failure, hence the negation. The ß lies
    // outside ASCII, so the encoding of the name is tested as well.
    QVERIFY(!SetPropertyText(font, FamilyProperty, "Große Schrift"));
    QVERIFY(!SetPropertyText(font, StyleProperty, "Bold Italic"));
    QVERIFY(!SetPropertyText(font, CopyrightProperty, "(c) 2025 Somebody"));
    const Bytes fnt = Written(font, Fnt(), Options(codepage));
    QVERIFY(!fnt.empty());
    // The name has no extension, so only the content can tell the format.
    QCOMPARE(RecogniseFormat(fnt, "no-extension"), &Fnt());
    // A DOS font is read in the code page it was written in.
    const ReadOptions read{ .codepage = IsDosCodePage(codepage) ? codepage : 0 };
    // The header marks all DOS code pages alike, so the reader has to be told which one. For the
    // Windows pages the option stays 0 and the file's own mark must be enough.
    const auto back = DecodeFont(fnt, "font.fnt", read);
    QVERIFY2(back.Ok(), back.Ok() ? "" : back.Error().Message().c_str());
    QCOMPARE(back->Source().format, std::string("fnt"));
    QCOMPARE(back->Width(), font.Width());
    QCOMPARE(back->Height(), font.Height());
    QCOMPARE(back->Ascent(), font.Ascent());
    const int page = CodePageOf(font, codepage);
    // Only code page 1252 has a meaning of its own. A font in another page reads back as glyph
    // positions, and a Unicode table says which character each one has.
    QCOMPARE(back->Meaning(), page == 1252 ? CodeMeaning::Windows1252 : CodeMeaning::GlyphIndex);
    const std::map<int, char32_t> expected = ExpectedGlyphs(font, codepage);
    // Must come before the lookup of the last code below, which needs at least one entry in the
    // map.
    QVERIFY(!expected.empty());
    if (page != 1252) {
        // Positions of the code page, each with its character.
        const int last = expected.rbegin()->first;
        QVERIFY(back->HasUnicodeTable());
        QCOMPARE(CharacterMap(*back).CharacterOf(char32_t(last)),
            CodePageCharacter(page, std::uint8_t(last)));
    }
    // Version 2 while it fits in 64 KiB.
    QCOMPARE(int(fnt[1]), fnt.size() > 0xFFFF ? 3 : 2);
    // The source keeps the ink the format drops, so the glyphs that are read are compared with a
    // clipped copy of it.
    const BitmapFont clipped = Clipped(font);
    for (int c = 0; c < 256; ++c) {
        // A code is defined in the font read back exactly when the map has it; the default
        // character a viewer would show for the others must not turn into glyphs.
        const auto it = expected.find(c);
        QVERIFY2(
            back->IsDefined(char32_t(c)) == (it != expected.end()), qPrintable(HexCode(c).c_str()));
        if (it == expected.end())
            continue;
        // The widths come from the source glyph that was chosen, which may sit under another code:
        // 0xC0 in code page 1251 is compared with U+0410.
        QCOMPARE(back->Advance(char32_t(c)), font.Advance(it->second));
        QCOMPARE(Picture(*back, char32_t(c)), Picture(clipped, it->second));
    }
    QCOMPARE(QString::fromStdString(PropertyText(*back, FamilyProperty)), QString("Große Schrift"));
    QCOMPARE(QString::fromStdString(PropertyText(*back, StyleProperty)), QString("Bold Italic"));
    QCOMPARE(QString::fromStdString(PropertyText(*back, CopyrightProperty)),
        QString("(c) 2025 Somebody"));
    // Written again without naming the code page, it is the same file: the font says its own.
    QVERIFY(Written(*back, Fnt()) == fnt);
    // A .fon of the one size reads as the same font.
    const auto fromFon = DecodeFont(Written(font, Fon(), Options(codepage)), "font.fon", read);
    QVERIFY2(fromFon.Ok(), fromFon.Ok() ? "" : fromFon.Error().Message().c_str());
    // The two readings are compared with each other, glyphs and properties, so the checks above
    // count for the .fon too.
    QCOMPARE(GlyphDifference(*fromFon, *back), QString());
    QCOMPARE(fromFon->Source().properties, back->Source().properties);
}

// A .fon of three sizes made by --strike: FreeType and ftdump see each, the survey lists them,
// the reader takes the one asked for and refuses to guess.
void TestWinFonts::severalSizes()
{
    // Three heights, 8, 13 and 20. The middle one is the font that is written and the other two
    // are added to it, the larger first, so the ascending order expected below cannot come from
    // the order they were given in.
    const BitmapFont small = Sized(6, 8, false, 3, "Sizes");
    const BitmapFont middle = Sized(11, 13, true, 4, "Sizes");
    BitmapFont large = Sized(12, 20, true, 5, "Other Name");
    const Bytes fon = Written(middle, Fon(), Options(0, { large, small }));
    QVERIFY(!fon.empty());
    QCOMPARE(RecogniseFormat(fon, "no-extension"), &Fon());

    // The label gives width and height for a font of one width, and only the height for a
    // proportional one, which has no single width to name.
    const std::vector<FaceEntry> faces{ { 8, 0, "6 x 8 (Sizes)" }, { 13, 0, "13 pixels (Sizes)" },
        { 20, 0, "20 pixels (Sizes)" } };
    QCOMPARE(Fon().survey(fon).faces, faces);
    // A code page asked for does not hide fonts that carry none of their own.
    QCOMPARE(OpenFaces(Fon().survey(fon), ReadOptions{ .codepage = 850 }).size(), std::size_t(3));

    // In ascending height, because the index into this array is also the face index given to
    // FreeType.
    const BitmapFont *sources[] = { &small, &middle, &large };
    for (long i = 0; i < 3; ++i) {
        const BitmapFont &source = *sources[i];
        const QStringList faults = Judge(m_library, fon, i, source, 0, 0);
        QVERIFY2(faults.isEmpty(), qPrintable(QString("face %1: ").arg(i) + faults.join("; ")));
        // The height alone picks the font, as no two sizes in the file share it.
        const auto read = DecodeFont(fon, "sizes.fon", ReadOptions{ .size = source.Height() });
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        // No clipping is needed here, as Sized has already removed the ink the format would drop.
        QCOMPARE(GlyphDifference(*read, source), QString());
        // Every size takes the family of the font the others were added to.
        QCOMPARE(PropertyText(*read, FamilyProperty), std::string("Sizes"));
    }
    // With several sizes and none asked for, reading fails; the message has to list the sizes and
    // name the option that picks one.
    const auto none = DecodeFont(fon, "sizes.fon");
    QVERIFY(!none.Ok());
    QVERIFY2(Why(none.Error()).contains("8, 13 and 20") && Why(none.Error()).contains("--size"),
        qPrintable(Why(none.Error())));
    const auto missing = DecodeFont(fon, "sizes.fon", ReadOptions{ .size = 9 });
    QVERIFY(!missing.Ok());
    QVERIFY2(
        Why(missing.Error()).contains("no font of 9 pixels"), qPrintable(Why(missing.Error())));

    // The editor's question offers the sizes; the one chosen is read, a declined one nothing.
    const Result<FontInput> input = ProbeBytes(fon, "sizes.fon");
    QVERIFY(input.Ok());
    // The callback records what it was offered and picks the last entry, the 20-pixel one, so the
    // test sees both the question and the effect of the answer.
    ReadRequest request;
    std::vector<FaceEntry> offered;
    request.askFace = [&](const std::vector<FaceEntry> &open) -> std::optional<FaceEntry> {
        offered = open;
        return open.back();
    };
    const Result<BitmapFont> chosen = ReadProbedFont(*input, request);
    QVERIFY(chosen.Ok());
    QCOMPARE(offered, faces);
    QCOMPARE(GlyphDifference(*chosen, large), QString());
    // An empty answer means the user declined. It is reported as an error of the kind Cancelled,
    // which a caller can tell from a damaged file.
    request.askFace = [](const std::vector<FaceEntry> &) { return std::optional<FaceEntry>(); };
    QCOMPARE(ReadProbedFont(*input, request).Error().kind, FormatErrorKind::Cancelled);

    // ftdump sees three fixed sizes of the one family.
    const QString path = m_dir.filePath("sizes.fon");
    {
        // The block ends before ftdump starts, so the file is closed and its bytes are on disk by
        // then.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QBytes(fon));
    }
    const ToolRun dump = RunTool("ftdump", { path });
    QVERIFY2(dump.exitCode == 0, qPrintable(Describe(dump)));
    const QString dumped = QString::fromUtf8(dump.out);
    QVERIFY2(dumped.contains("There are 3 faces"), qPrintable(dumped));
    QCOMPARE(dumped.count(QRegularExpression("family:\\s+Sizes\\n")), 3);
    QCOMPARE(dumped.count("FreeType driver:     winfonts"), 3);
    // The comma belongs to the pattern: without it, "height 8" would also match a height of 80.
    for (const int height : { 8, 13, 20 })
        QVERIFY2(dumped.contains(QString("height %1,").arg(height)), qPrintable(dumped));

    // The other name is said; a height given twice is refused.
    const WriteCheck check = CheckWrite(middle, Fon(), Options(0, { large, small }));
    QVERIFY(!check.refusal);
    // The small size already has the family Sizes, so only the 20-pixel one, called Other Name,
    // earns a note. It is a note and not a refusal: the file is still written.
    QCOMPARE(check.notes.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(check.notes[0]).contains("20-pixel size")
            && QString::fromStdString(check.notes[0]).contains("Other Name"),
        check.notes[0].c_str());
    // The reader picks a size by its height, so two of the same height could not be told apart.
    const WriteCheck twice = CheckWrite(middle, Fon(), Options(0, { small, small }));
    QVERIFY(twice.refusal);
    QVERIFY2(
        Why(*twice.refusal).contains("8 pixels is given twice"), qPrintable(Why(*twice.refusal)));
}

void TestWinFonts::codePageTables_data()
{
    QTest::addColumn<int>("codepage");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("character"); // -1: none
    // In the DOS pages the codes below 0x20 and 0x7F are pictures, not controls: 0x01 is the
    // smiling face U+263A.
    QTest::newRow("437: a DOS picture") << 437 << 0x01 << 0x263A;
    QTest::newRow("437: the house") << 437 << 0x7F << 0x2302;
    QTest::newRow("437: C cedilla") << 437 << 0x80 << 0xC7;
    QTest::newRow("437: full block") << 437 << 0xDB << 0x2588;
    QTest::newRow("850: dotless i") << 850 << 0xD5 << 0x131;
    QTest::newRow("866: A") << 866 << 0x80 << 0x410;
    QTest::newRow("1250: s caron") << 1250 << 0x9A << 0x161;
    QTest::newRow("1251: A") << 1251 << 0xC0 << 0x410;
    QTest::newRow("1251: a control where it has none") << 1251 << 0x98 << 0x98;
    QTest::newRow("1253: no character") << 1253 << 0xAA << -1;
    QTest::newRow("1252: euro") << 1252 << 0x80 << 0x20AC;
    QTest::newRow("Mac Roman: A diaeresis") << 10000 << 0x80 << 0xC4;
    // An unknown code page is no error here: like a code without a character, it gives no value.
    QTest::newRow("no such code page") << 999 << 0x41 << -1;
}

void TestWinFonts::codePageTables()
{
    QFETCH(int, codepage);
    QFETCH(int, code);
    QFETCH(int, character);
    const auto c = CodePageCharacter(codepage, std::uint8_t(code));
    // An absent character becomes -1, which no code point can be, so one integer column serves
    // both kinds of row.
    QCOMPARE(c ? int(*c) : -1, character);
    // The table of 1252 is the one the editor reads .vkf fonts by.
    for (int b = 0; b < 256 && codepage == 1252; ++b)
        QCOMPARE(CodePageCharacter(1252, std::uint8_t(b)),
            std::optional<char32_t>(Cp1252ToUnicode(std::uint8_t(b))));
}

void TestWinFonts::losses_data()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<int>("codepage");
    QTest::addColumn<int>("kind"); // Loss::Kind; -1: nothing lost
    QTest::addColumn<QString>("text");

    // The base of several rows: two glyphs within code page 1252 that lose nothing. The rows made
    // from it add one thing each, so the loss found must come from that.
    BitmapFont plain(8, 8);
    Draw(plain, 'A', "#.#|.#.");
    Draw(plain, 0xE9, "##|##");
    QTest::newRow("Windows-1252: nothing") << plain << 0 << -1 << "";
    BitmapFont beyond = plain;
    Draw(beyond, 0x100, "#");
    QTest::newRow("a code above 0xFF")
        << beyond << 0 << int(Loss::Kind::Codes) << "1 glyph above code 0xFF";
    // U+4E00 is not in code page 1252 and is lost, while the A stays, so the font can still be
    // written.
    BitmapFont unicode(8, 8, CodeMeaning::Unicode);
    Draw(unicode, 'A', "#");
    Draw(unicode, 0x4E00, "##");
    QTest::newRow("a character the code page lacks")
        << unicode << 1252 << int(Loss::Kind::Codes)
        << "1 glyph whose characters code page 1252 does not have";
    // Seven pixels of ink with an advance of 3 leave four pixels to the right, which the format
    // has no place for.
    BitmapFont wide = plain;
    Draw(wide, 'B', "#######", 3);
    QTest::newRow("ink right of the advance")
        << wide << 0 << int(Loss::Kind::Pixels) << "ink right of the advance of 1 glyph";
    // Without a Unicode table the positions are the codes, so 0x41 fits in one byte and 0x141 does
    // not. The code page plays no part in that.
    BitmapFont positions(8, 8, CodeMeaning::GlyphIndex);
    Draw(positions, 0x41, "#");
    Draw(positions, 0x141, "#");
    QTest::newRow("a position above 0xFF")
        << positions << 437 << int(Loss::Kind::Codes) << "1 glyph above position 0xFF";
    // The first entry is a single character the code page has. The second is a sequence of two, A
    // and a combining accent, which no single code of the page can stand for.
    BitmapFont table(8, 8, CodeMeaning::GlyphIndex);
    Draw(table, 0x41, "#");
    table.SetUnicodeEntries(
        0x41, { UnicodeEntry{ U"A", false }, UnicodeEntry{ U"A\u0301", true } });
    QTest::newRow("a sequence of the table")
        << table << 437 << int(Loss::Kind::UnicodeTable) << "1 entry of the Unicode table";
    // The family has a field in the file and is kept, so only FOUNDRY counts as lost.
    BitmapFont named = plain;
    QVERIFY(!SetPropertyText(named, "FOUNDRY", "Misc"));
    QVERIFY(!SetPropertyText(named, FamilyProperty, "Kept"));
    QTest::newRow("a property it has no field for")
        << named << 0 << int(Loss::Kind::Names) << "1 property besides its family";
}

void TestWinFonts::losses()
{
    QFETCH(BitmapFont, font);
    QFETCH(int, codepage);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const WriteCheck check = CheckWrite(font, Fnt(), Options(codepage));
    QVERIFY(!check.refusal);
    QStringList listed;
    for (const Loss &loss : check.losses)
        listed << QString::fromStdString(loss.text);
    // A row that expects no loss ends here; the checks below look at the first loss and need one
    // to be there.
    if (kind < 0) {
        QVERIFY2(check.losses.empty(), qPrintable(listed.join("; ")));
        return;
    }
    // Exactly one loss: a second one would mean that the check reports something the row did not
    // cause.
    QCOMPARE(check.losses.size(), std::size_t(1));
    QCOMPARE(int(check.losses[0].kind), kind);
    QVERIFY2(listed[0].contains(text), qPrintable(listed[0]));
    // Written anyway, the rest is there.
    const auto back = DecodeFont(
        Written(font, Fnt(), Options(codepage)), "f.fnt", ReadOptions{ .codepage = codepage });
    QVERIFY(back.Ok());
    // A loss must not empty the font: each of these rows has at least one glyph that fits.
    QVERIFY(back->DefinedCount() > 0);
}

void TestWinFonts::refusals_data()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<int>("codepage");
    QTest::addColumn<QString>("why");
    // Serves two rows: without a code page its codes cannot be turned into bytes, and with page
    // 999 there is no table to do it by.
    BitmapFont unicode(8, 8, CodeMeaning::Unicode);
    Draw(unicode, 'A', "#");
    QTest::newRow("Unicode without a code page")
        << unicode << 0 << "codes are Unicode code points; name the code page";
    const auto console = ReadPath("/usr/share/consolefonts/Lat15-Fixed16.psf.gz");
    QTest::newRow("a console font without a code page")
        << (console ? *console : BitmapFont()) << 0
        << "codes are glyph positions; name the code page";
    QTest::newRow("a code page without a table") << unicode << 999 << "code page 999 is not one";
    QTest::newRow("no glyph") << BitmapFont(8, 8) << 0 << "it has no glyph";
    // The code page exists and the font has a glyph, but the two have nothing in common. Where
    // some glyphs fit this is only a loss; where none does, it is a refusal.
    BitmapFont han(8, 8, CodeMeaning::Unicode);
    Draw(han, 0x4E00, "#");
    QTest::newRow("no glyph in the code page") << han << 1252 << "none of its glyphs has a code";
}

void TestWinFonts::refusals()
{
    QFETCH(BitmapFont, font);
    QFETCH(int, codepage);
    QFETCH(QString, why);
    if (!font.HasSize())
        QFAIL("the fonts of the test data are not installed");
    // Both formats must refuse for the same reason, and EncodeFont must fail as well, so that a
    // caller who skips CheckWrite gets no file.
    for (const FontFormat *format : { &Fnt(), &Fon() }) {
        const WriteCheck check = CheckWrite(font, *format, Options(codepage));
        QVERIFY(check.refusal);
        QVERIFY2(Why(*check.refusal).contains(why), qPrintable(Why(*check.refusal)));
        QVERIFY(!EncodeFont(font, *format, Options(codepage)).Ok());
    }
}

void TestWinFonts::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why");
    // The seed is fixed, so the offsets and glyphs are the same in each run. Each row copies the
    // intact file and spoils one thing in it, so that the reason tested is the first fault the
    // reader meets.
    BitmapFont font = Sized(8, 10, true, 6, "Damaged");
    const Bytes fnt = Written(font, Fnt());
    const auto row = [](const char *name, const Bytes &b, const char *why) {
        QTest::newRow(name) << QBytes(b) << QString(why);
    };
    // Byte 66 begins the type field of the font header, and its lowest bit marks a vector font.
    Bytes vector = fnt;
    vector[66] |= 1;
    row("a vector font", vector, "vector font");
    Bytes version1 = fnt;
    Put16(version1, 0, 0x100);
    row("version 1", version1, "version 1");
    // The version 2 header takes 118 bytes before the character table, so 100 bytes stop inside
    // it. The next row keeps the header and cuts into the glyph data.
    row("cut inside the header", Bytes(fnt.begin(), fnt.begin() + 100), "ends inside the header");
    row("cut inside the glyphs", Bytes(fnt.begin(), fnt.end() - 40), "the font ends here");
    Bytes past = fnt;
    // The character table starts at 118 with four bytes a character, the width and then the offset
    // of its pixels, and byte 95 holds the first character. If that is 32, the entry of A is at
    // 118 + 4 x 33 = 250 and its offset field at 252.
    Put16(past, 118 + 4 * ('A' - past[95]) + 2, 0xFFF0);
    row("a glyph past the end", past, "lies beyond the end of the font");
    Bytes tall = fnt;
    // The word at 88 is the pixel height, here set one above the largest cell.
    Put16(tall, 88, 65);
    row("65 pixels high", tall, "at most 64");
    Bytes wide = fnt;
    // The same table entry as above, but its first word, the width.
    Put16(wide, 118 + 4 * ('B' - wide[95]), 65);
    row("a glyph 65 pixels wide", wide, "at most 64");

    const Bytes fon = Written(font, Fon());
    // The NE header starts at 0x80 in the files we write, and its word at 0x24 gives the resource
    // table counted from the start of that header. In the table the shift takes 2 bytes, the font
    // directory's type 8 and its one entry 12, so the fonts' type begins 22 bytes in.
    const std::size_t table = 0x80 + Get16(fon, 0x80 + 0x24);
    // The resource table: the shift, the font directory's type and entry, the fonts' type.
    const std::size_t fontType = table + 2 + 8 + 12;
    Bytes outside = fon;
    // A type takes 8 bytes, then come its entries, each beginning with the offset of its data in
    // units of the shift. The largest offset points far past the end of this file.
    Put16(outside, fontType + 8, 0xFFFF);
    row("a font past the end of the file", outside, "lies beyond the end of the file");
    Bytes many = fon;
    // The word after the type's number is its count of entries; 65,535 of them would run far
    // beyond the table.
    Put16(many, fontType + 2, 0xFFFF);
    row("a huge count of fonts", many, "resource table is cut short");
    Bytes endless = fon;
    // A type number of zero ends the list. All words from the first type up to the next table,
    // whose offset is at 0x26, are overwritten, so that the zero is gone and the reader must stop
    // by the size instead.
    for (std::size_t i = table + 2; i < Get16(fon, 0x80 + 0x26) + 0x80u; i += 2)
        Put16(endless, i, 0x8001);
    row("types that never end", endless, "resource table is cut short");
    Bytes shifted = fon;
    Put16(shifted, table, 17);
    row("an alignment shift of 17", shifted, "more than 16");
    Bytes noFonts = fon;
    // The high bit marks a number instead of a name, and the number of a font resource is 8. With
    // 5 in its place the table is well formed but has no fonts.
    Put16(noFonts, fontType, 0x8005);
    row("no font resource", noFonts, "holds no fonts");
    Bytes vectorOnly = fon;
    // The font's place in the file is its offset times two to the power of the shift: an offset of
    // 0x20 with a shift of 4 is 0x200. The bit at 66 is the one that marks a vector font, as in
    // the .fnt row.
    vectorOnly[std::size_t(Get16(fon, fontType + 8)) * (1u << Get16(fon, table)) + 66] |= 1;
    row("only vector fonts", vectorOnly, "only vector fonts");
    Bytes dos = fon;
    // The word at 0x3C points to the newer header behind the DOS one; zero means there is none.
    Put32(dos, 0x3C, 0);
    row("a DOS program", dos, "DOS program");
}

void TestWinFonts::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    // Both kinds of file share one table, and the MZ at the start tells which extension fits.
    const std::string name = file.startsWith("MZ") ? "damaged.fon" : "damaged.fnt";
    const auto read = DecodeFont(ViewOf(file), name);
    QVERIFY(!read.Ok());
    QVERIFY2(Why(read.Error()).contains(why), qPrintable(Why(read.Error())));
    // Cut anywhere, a file is refused with a reason or read, never more.
    for (qsizetype size = 0; size < file.size(); size += 1 + size / 4) {
        // The lengths go 0, 1, 2, 3, 4, 6, 8, 11 and on by a quarter: close together in the
        // headers, where a cut matters most, and few in the glyph data. A cut that can still be
        // read is accepted, but a refusal must give its reason.
        const auto cut = DecodeFont(ViewOf(file.first(size)), name);
        if (!cut)
            QVERIFY(!cut.Error().Message().empty());
    }
}

namespace {

// A 32-bit executable (PE) whose resource section holds the fonts, each under its own name in
// the three levels of type, name and language. `flat` makes the font type's entry point to data
// rather than to a directory.
Bytes PeFile(const std::vector<Bytes> &fonts, bool flat = false)
{
    // The section is loaded at Rva but lies at Raw in the file. Links between resource directories
    // count from the start of the section, while the pointer to the data itself is an address in
    // memory, so a reader needs both numbers.
    constexpr std::uint32_t Rva = 0x1000, Raw = 0x200;
    Bytes rsrc(16 + 8, 0);
    // A resource directory is 16 bytes, with its count of numbered entries at 14, followed by 8
    // bytes for each entry: the number and a link.
    rsrc[14] = 1; // one entry by id
    // Type 8 is the font resource.
    Put32(rsrc, 16, 8);
    const std::size_t names = rsrc.size();
    // The high bit of a link says that it leads to a further directory. Without it the same offset
    // stands for a data entry, which the type level does not normally have.
    Put32(rsrc, 20, flat ? std::uint32_t(names) : 0x80000000u | std::uint32_t(names));
    // With two fonts the names are at 24 and end at 56, the language directories are at 56 and 80,
    // the data entries at 104 and 120, and the first font begins at 136.
    rsrc.resize(names + 16 + 8 * fonts.size());
    Put16(rsrc, names + 14, unsigned(fonts.size()));
    std::vector<std::size_t> languages, data, at;
    // Positions are kept as offsets, since growing `rsrc` may move its bytes and would leave
    // pointers dangling.
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        languages.push_back(rsrc.size());
        rsrc.resize(rsrc.size() + 16 + 8);
        Put16(rsrc, languages[i] + 14, 1);
        Put32(rsrc, names + 16 + 8 * i, std::uint32_t(i + 1));
        Put32(rsrc, names + 20 + 8 * i, 0x80000000u | std::uint32_t(languages[i]));
    }
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        data.push_back(rsrc.size());
        rsrc.resize(rsrc.size() + 16);
        // The language entry has no high bit in its link: it leads to the data entry and ends the
        // three levels.
        Put32(rsrc, languages[i] + 16, 0x409);
        Put32(rsrc, languages[i] + 20, std::uint32_t(data[i]));
    }
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        at.push_back(rsrc.size());
        rsrc.insert(rsrc.end(), fonts[i].begin(), fonts[i].end());
        // For the first of two fonts this is 0x1000 + 136 = 0x1088; a reader gets back to the file
        // by subtracting Rva and adding Raw.
        Put32(rsrc, data[i], Rva + std::uint32_t(at[i]));
        Put32(rsrc, data[i] + 4, std::uint32_t(fonts[i].size()));
    }
    // The headers have exactly Raw bytes, so the section appended at the end lands where its
    // header says it is.
    Bytes pe(Raw, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    Put32(pe, 0x3C, 0x40);
    pe[0x40] = 'P';
    pe[0x41] = 'E';
    // The file header follows the four bytes of the PE signature at 0x40 and takes 20 bytes, so
    // the optional header starts at 0x58.
    const std::size_t coff = 0x44, optional = coff + 20;
    Put16(pe, coff, 0x14C);
    Put16(pe, coff + 2, 1);
    Put16(pe, coff + 16, 0xE0);
    // 0x10B marks the 32-bit form of the optional header, in which the data directories begin at
    // 96.
    Put16(pe, optional, 0x10B);
    Put32(pe, optional + 92, 16);
    // The resource directory is the third of the data directories, which take 8 bytes each, hence
    // 96 + 16 for its address and 96 + 20 for its size.
    Put32(pe, optional + 96 + 16, Rva);
    Put32(pe, optional + 96 + 20, std::uint32_t(rsrc.size()));
    const std::size_t section = optional + 0xE0;
    std::copy_n(".rsrc", 5, pe.begin() + std::ptrdiff_t(section));
    // The section's size in memory, its address, its size in the file and its place in the file,
    // in that order.
    Put32(pe, section + 8, std::uint32_t(rsrc.size()));
    Put32(pe, section + 12, Rva);
    Put32(pe, section + 16, std::uint32_t(rsrc.size()));
    Put32(pe, section + 20, Raw);
    pe.insert(pe.end(), rsrc.begin(), rsrc.end());
    return pe;
}

} // namespace

// Some Windows versions make .fon files as 32-bit executables: their fonts read as an NE file's.
void TestWinFonts::portableExecutables()
{
    const BitmapFont small = Sized(5, 9, false, 7, "Portable");
    const BitmapFont large = Sized(10, 18, true, 8, "Portable");
    // The larger font comes first in the file, so the ascending list below shows that the survey
    // sorts the sizes.
    const Bytes pe = PeFile({ Written(large, Fnt()), Written(small, Fnt()) });
    QCOMPARE(RecogniseFormat(pe, "no-extension"), &Fon());
    const std::vector<FaceEntry> faces{ { 9, 0, "5 x 9 (Portable)" },
        { 18, 0, "18 pixels (Portable)" } };
    QCOMPARE(Fon().survey(pe).faces, faces);
    for (const BitmapFont *source : { &small, &large }) {
        const auto read = DecodeFont(pe, "pe.fon", ReadOptions{ .size = source->Height() });
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        QCOMPARE(GlyphDifference(*read, *source), QString());
    }
    // The type entry points to data where a directory should be, and the reader must say so and
    // not follow it.
    const auto flat = DecodeFont(PeFile({ Written(small, Fnt()) }, true), "flat.fon");
    QVERIFY(!flat.Ok());
    QVERIFY2(
        Why(flat.Error()).contains("usual resource directories"), qPrintable(Why(flat.Error())));
    Bytes outside = PeFile({ Written(small, Fnt()) });
    // This overwrites the address of the resource directory. The only section starts at 0x1000 and
    // is far too short to reach 0x9000, so the address belongs to no part of the file.
    Put32(outside, 0x44 + 20 + 96 + 16, 0x9000);
    const auto lost = DecodeFont(outside, "outside.fon");
    QVERIFY(!lost.Ok());
    QVERIFY2(Why(lost.Error()).contains("outside the file"), qPrintable(Why(lost.Error())));
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWinFonts)
#include "tst_winfonts.moc"
