/*
 * Encodes fonts from many sources as "otb" and has programs other than this library judge the
 * result. Judge opens the bytes in FreeType, compares the character map with ExpectedCharacters,
 * then draws each character and compares pixels and advance with the source. Further tests read
 * the metric tables byte by byte and run ftdump, fc-query and fontTools on a file in the temporary
 * directory. All FreeType work shares m_library, which initTestCase opens and cleanupTestCase
 * closes.
 */
#include "charmap.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"
#include "freetypejudge.h"
#include "sfnt/sfntread.h"
#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace vesk;

// What we write as OpenType bitmap fonts, judged by FreeType drawing every glyph of its strike,
// and by the font tools of the desktop: ftdump, fc-query and fontTools. `make test` installs
// them; a missing tool fails the test rather than skipping it.
class TestOtbJudge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void freetypeDrawsEveryGlyph_data();
    void freetypeDrawsEveryGlyph();
    void blankGlyphsLoadAndZeroStaysMapped();
    void metricsAgreeAcrossTables();
    void desktopToolsSeeABitmapFace();

private:
    // Holds the BDF conversions and the font given to the tools; the directory is removed together
    // with the test object.
    QTemporaryDir m_dir;
    // Faces are opened from this library, so each must be closed before cleanupTestCase releases
    // it.
    FT_Library m_library = nullptr;
};

namespace {

const char *UnifontHex = "/usr/share/unifont/unifont.hex";

QString Describe(const ToolRun &r)
{
    return QString("exit %1, stderr: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err));
}

Result<BitmapFont> ReadPath(const QString &path)
{
    auto bytes = ReadFileBytes(path.toStdString());
    if (!bytes)
        return bytes.Error();
    // The path goes along with the bytes, so its extension is there for the decoder to use.
    return DecodeFont(*bytes, path.toStdString());
}

// The glyph each Unicode character should draw, worked out here from what the codes mean: a
// console font's table read in glyph order (the last glyph given a point shows it, sequences
// have no character), Windows-1252 through its code page, positions without a table at
// U+F000 + position.
struct Expected
{
    char32_t code; // in the source font
    int advance;
};

// Assigning through the map's index lets a later glyph replace an earlier one. If glyphs 5 and 9
// both list U+0041, the map ends with 9. The source code is kept beside the character, because
// Judge needs it to fetch the pixels.
std::map<char32_t, Expected> ExpectedCharacters(const BitmapFont &font)
{
    std::map<char32_t, Expected> out;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        // A glyph that is undefined or has no code can stand for no character unless a table names
        // it, and is left out here.
        if (!g.defined || !HasCode(g.code))
            continue;
        switch (font.Meaning()) {
        case CodeMeaning::Unicode:
            out[g.code] = { g.code, g.advance };
            break;
        case CodeMeaning::Windows1252:
            // The code page takes a single byte, so larger codes stand for themselves.
            out[g.code <= 0xFF ? Cp1252ToUnicode(std::uint8_t(g.code)) : g.code]
                = { g.code, g.advance };
            break;
        case CodeMeaning::GlyphIndex:
            if (!font.HasUnicodeTable()) {
                // Position 0x41 is expected at U+F041.
                out[0xF000 + g.code] = { g.code, g.advance };
                break;
            }
            for (const UnicodeEntry &e : font.UnicodeEntriesOf(g.code)) {
                // An entry counts only when it is a single point and not a sequence. A glyph whose
                // entries are all sequences therefore adds nothing to the map.
                if (!e.sequence && e.points.size() == 1)
                    out[e.points[0]] = { g.code, g.advance };
            }
            break;
        }
    }
    return out;
}

// Draws every character FreeType maps from the strike and holds it against the source glyph:
// ink placed by bitmap_left and bitmap_top from the origin on the baseline, and the advance.
// The first faults, empty when none; counts of glyphs and advances that differ.
struct Verdict
{
    QStringList faults;
    // These counters go on after the list of faults is full, so they give the true extent of a
    // failure.
    int glyphsDiffer = 0;
    int advancesDiffer = 0;
    int drawn = 0;
};

Verdict Judge(FT_Library library, const BitmapFont &font, const Bytes &otb)
{
    Verdict v;
    FT_Face face = nullptr;
    // FreeType reads from the caller's memory and does not copy it, so otb has to outlive the
    // face. A result other than 0 is an error.
    if (FT_New_Memory_Face(library, otb.data(), FT_Long(otb.size()), 0, &face)) {
        v.faults << "FreeType does not open the file";
        return v;
    }
    const auto fault = [&](const QString &text) {
        // Eight texts are enough to see a pattern; a broken font of many thousand glyphs would
        // otherwise flood the report.
        if (v.faults.size() < 8)
            v.faults << text;
    };
    // y_ppem is in 26.6 fixed point, 64 to the pixel: a cell 13 high must give 832. The test for
    // scalability makes sure that FreeType sees no outlines.
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes != 1
        || face->available_sizes[0].y_ppem != font.Height() * 64) {
        fault("not one fixed strike at the cell height");
        FT_Done_Face(face);
        return v;
    }
    // The strike has to be selected before glyphs are loaded, since a face without outlines has no
    // other size to load them at.
    FT_Select_Size(face, 0);
    const std::map<char32_t, Expected> expected = ExpectedCharacters(font);
    std::size_t mapped = 0;
    FT_UInt index = 0;
    // FreeType sets index to 0 once there is no further character, which ends the walk, and at
    // once for an empty map.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index)) {
        ++mapped;
        if (!expected.contains(char32_t(c)))
            fault(QString("U+%1 is mapped but not in the font").arg(c, 4, 16, QChar('0')));
    }
    // Each character is visited once, so equal counts together with the membership test above mean
    // that the two sets are the same.
    if (mapped != expected.size())
        fault(QString("%1 characters mapped, not %2").arg(mapped).arg(expected.size()));
    const int ascent = font.Ascent();
    std::vector<std::uint8_t> cell;
    for (const auto &[character, source] : expected) {
        const QString name = QString("U+%1").arg(character, 4, 16, QChar('0'));
        const FT_UInt glyph = FT_Get_Char_Index(face, character);
        // Index 0 is the missing glyph, so getting it means that the character has no mapping.
        if (glyph == 0) {
            ++v.glyphsDiffer;
            fault(name + " is not mapped");
            continue;
        }
        if (const FT_Error error = FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO)) {
            ++v.glyphsDiffer;
            fault(name + QString(" does not load: error %1").arg(error));
            continue;
        }
        // Counts the glyphs that load, before any comparison. The caller checks it against the
        // number of expected characters, so a font cannot pass because nothing was looked at.
        ++v.drawn;
        const FT_GlyphSlot slot = face->glyph;
        // The advance is in 1/64 pixel as well: 7 pixels are 448.
        if (slot->advance.x != source.advance * 64) {
            ++v.advancesDiffer;
            fault(
                name + QString(" advances %1/64, not %2").arg(slot->advance.x).arg(source.advance));
        }
        // The pixels can only be compared as a 1-bit bitmap, so anything else counts as a
        // difference and skips the drawing.
        if (!IsMonoBitmap(slot)) {
            ++v.glyphsDiffer;
            fault(name + " is not a 1-bit bitmap");
            continue;
        }
        // The buffer is reused, so it has to be cleared for each glyph or ink from the one before
        // would remain.
        cell.assign(std::size_t(font.Width() * font.Height()), 0);
        bool outside = false;
        ForEachInk(slot, [&](int x, int dy) {
            // dy counts downwards from the baseline, and the cell's rows from its top. With an
            // ascent of 13, dy = -13 is row 0 and dy = 0 is row 13, the first one below the
            // baseline.
            const int y = ascent + dy;
            if (x < 0 || y < 0 || x >= font.Width() || y >= font.Height())
                outside = true;
            else
                cell[std::size_t(y * font.Width() + x)] = 1;
        });
        // Ink outside the cell already makes the glyph differ, and the loops then do not run.
        // Otherwise they stop at the first pixel that disagrees.
        bool same = !outside;
        for (int y = 0; y < font.Height() && same; ++y) {
            for (int x = 0; x < font.Width() && same; ++x)
                same
                    = cell[std::size_t(y * font.Width() + x)] == font.PixelIsSet(source.code, x, y);
        }
        if (!same) {
            ++v.glyphsDiffer;
            fault(name + " is drawn differently");
        }
    }
    FT_Done_Face(face);
    return v;
}

// The first font of each cell size among the console fonts.
QStringList ConsoleFontsOfEachSize()
{
    // The directory is read in name order, so the same installed fonts give the same choice on
    // each run. A file that cannot be read does not use up its size: the next font of that size
    // can still be taken.
    QStringList out;
    QSet<QString> sizes;
    const QDir dir("/usr/share/consolefonts");
    for (const QString &name : dir.entryList({ "*.psf*" }, QDir::Files, QDir::Name)) {
        const auto font = ReadPath(dir.filePath(name));
        if (!font)
            continue;
        const QString size = QString("%1x%2").arg(font->Width()).arg(font->Height());
        if (!sizes.contains(size)) {
            sizes.insert(size);
            out << dir.filePath(name);
        }
    }
    return out;
}

} // namespace

void TestOtbJudge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(FT_Init_FreeType(&m_library), 0);
}

void TestOtbJudge::cleanupTestCase() { FT_Done_FreeType(m_library); }

void TestOtbJudge::freetypeDrawsEveryGlyph_data()
{
    QTest::addColumn<QString>("source");
    const QDir corpus(VESK_FUZZ_CORPUS);
    // A corpus file that the reader refuses gets no row, since there is no font to write from it.
    for (const QString &name : corpus.entryList({ "*.vkf" }, QDir::Files, QDir::Name)) {
        if (ReadPath(corpus.filePath(name)))
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    const QStringList console = ConsoleFontsOfEachSize();
    // The empty source makes the test function fail with a clear message; without this row the
    // absence of console fonts would go unnoticed.
    if (console.isEmpty())
        QTest::newRow("no console fonts") << QString();
    for (const QString &path : console)
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    for (const char *misc : { "6x13.pcf.gz", "9x18.pcf.gz" })
        QTest::newRow(misc) << QString("/usr/share/fonts/X11/misc/") + misc;
    // The prefix of a source string selects the branch in the test function, and the number after
    // the colon is the cell size.
    QTest::newRow("unifont.hex") << QString(UnifontHex);
    // Drawn here: every size from 1 x 1 to 64 x 64 in steps, proportional, with codes above
    // 0xFFFF, Windows-1252 codes and positions without a table.
    for (const int size : { 1, 7, 12, 33, 64 })
        QTest::newRow(qPrintable(QString("random %1").arg(size))) << QString("random:%1").arg(size);
    QTest::newRow("random windows-1252") << "random-1252:9";
    QTest::newRow("random positions") << "random-positions:8";
    // Every other code of the BMP: more runs than format 4 can hold, so format 12 maps them.
    QTest::newRow("every other code") << "gappy:3";
}

void TestOtbJudge::freetypeDrawsEveryGlyph()
{
    QFETCH(QString, source);
    if (source.isEmpty())
        QFAIL("the fonts of the test data are not installed");
    BitmapFont font;
    if (source.startsWith("gappy")) {
        // Gives (0xF000 - 0x20) / 2 = 30704 characters, no two of them adjacent. Format 4 spends 8
        // bytes on each run, about 245000 in all, while its length field ends at 65535.
        font = BitmapFont(3, 3, CodeMeaning::Unicode);
        for (char32_t c = 0x20; c < 0xF000; c += 2) {
            font.Define(c);
            // Pixel and advance are derived from the code, so that neighbouring glyphs mostly
            // differ and a shifted mapping shows. For 0x20 the pixel is column 16 % 3 = 1, row 5 %
            // 3 = 2, and the advance is 8 % 3 + 1 = 3.
            font.WritePixel(c, int(c / 2 % 3), int(c / 6 % 3), true);
            font.SetAdvance(c, int(c / 4 % 3) + 1);
        }
    } else if (source.startsWith("random")) {
        // The number is both the cell size and the seed, so "random:12" gives the same 12 x 12
        // font each time.
        const int size = source.section(':', 1).toInt();
        std::mt19937 rng(size);
        const CodeMeaning meaning = source.startsWith("random-1252") ? CodeMeaning::Windows1252
            : source.startsWith("random-positions")                  ? CodeMeaning::GlyphIndex
                                                                     : CodeMeaning::Unicode;
        font = RandomFont(size, size, rng, true, meaning);
        if (meaning == CodeMeaning::Unicode) {
            // Draws a full block: for size 2 the text is "##|##|", and chopping the last separator
            // leaves two rows of two.
            for (const char32_t c : { 0x1F600u, 0x10FFFDu })
                Draw(font, c, QString(QString(size, '#') + '|').repeated(size).chopped(1));
        }
        // Integer division: size 7 gives 5 and size 64 gives 48, but size 1 gives 0, which puts
        // its single row below the baseline.
        font.SetAscent(size * 3 / 4);
    } else if (source.endsWith(".pcf.gz")) {
        // PCF goes through the external pcf2bdf first, and the BDF it writes is then read like any
        // other source file.
        const QString bdf = m_dir.filePath(QFileInfo(source).fileName() + ".bdf");
        const ToolRun made = RunTool("pcf2bdf", { "-o", bdf, source });
        QVERIFY2(made.exitCode == 0, qPrintable(Describe(made)));
        auto read = ReadPath(bdf);
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        font = std::move(*read);
    } else {
        auto read = ReadPath(source);
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        font = std::move(*read);
    }
    WriteOptions plain;
    plain.gzip = false; // a console font read from .psf.gz
    const auto otb = EncodeFont(font, *FindFormat("otb"), plain);
    QVERIFY2(otb.Ok(), otb.Ok() ? "" : otb.Error().Message().c_str());
    const Verdict v = Judge(m_library, font, *otb);
    // Checked before the counters because the texts name the characters at fault.
    QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join("; ")));
    QCOMPARE(v.glyphsDiffer, 0);
    QCOMPARE(v.advancesDiffer, 0);
    QCOMPARE(std::size_t(v.drawn), ExpectedCharacters(font).size());
    if (source == UnifontHex) {
        qInfo("unifont.hex: %d glyphs drawn, %zu bytes", v.drawn, otb->size());
        // An upper bound on the size of the written Unifont, so a strike that grows out of
        // proportion fails although each glyph is right.
        QVERIFY2(otb->size() <= 2'000'000, qPrintable(QString::number(otb->size())));
    }
}

// Unifont's spaces hold no ink: each loads, empty, with its advance; U+0000 keeps its glyph.
void TestOtbJudge::blankGlyphsLoadAndZeroStaysMapped()
{
    auto font = ReadPath(UnifontHex);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    const auto otb = EncodeFont(*font, *FindFormat("otb"));
    QVERIFY(otb.Ok());
    FT_Face face = nullptr;
    QCOMPARE(FT_New_Memory_Face(m_library, otb->data(), FT_Long(otb->size()), 0, &face), 0);
    QCOMPARE(FT_Select_Size(face, 0), 0);
    // With the eleven characters from U+2000 to U+200A these are 13 blanks.
    std::vector<char32_t> blanks{ 0x20, 0x3000 };
    for (char32_t c = 0x2000; c <= 0x200A; ++c)
        blanks.push_back(c);
    for (const char32_t c : blanks) {
        // Makes sure of the premise first: if the installed font had ink here, the checks below
        // would prove nothing about blank glyphs.
        QVERIFY2(font->IsDefined(c) && font->GlyphIsBlank(c), qPrintable(QString::number(c, 16)));
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        QVERIFY(glyph != 0);
        QCOMPARE(FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO), 0);
        QCOMPARE(face->glyph->advance.x, font->Advance(c) * 64);
        // The product is 0 as soon as either side is, so the test does not prescribe which way an
        // empty bitmap is described.
        QCOMPARE(face->glyph->bitmap.rows * face->glyph->bitmap.width, 0u);
    }
    QVERIFY(font->IsDefined(0));
    // Character 0 must lead to a glyph of its own, not to glyph 0, which FreeType also returns for
    // unmapped characters.
    QVERIFY(FT_Get_Char_Index(face, 0) != 0);
    FT_Done_Face(face);
}

namespace {

// Values as they stand in the tables, lengths in font units and not yet in pixels.
struct TableMetrics
{
    int hheaAscender, hheaDescender, hheaLineGap;
    int typoAscender, typoDescender, typoLineGap, winAscent, winDescent;
    unsigned fsSelection, os2Version, maxpVersion, postVersion;
    unsigned unitsPerEm;
    int xMaxExtent, headXMax;
};

std::optional<TableMetrics> ReadTableMetrics(const Bytes &otb)
{
    std::string why;
    const auto tables = sfnt::ReadDirectory(otb, why);
    if (!tables)
        return std::nullopt;
    const auto hhea = tables->Find("hhea");
    const auto os2 = tables->Find("OS/2");
    const auto maxp = tables->Find("maxp");
    const auto post = tables->Find("post");
    const auto head = tables->Find("head");
    if (!hhea || !os2 || !maxp || !post || !head)
        return std::nullopt;
    TableMetrics m{};
    // Starts after the 4-byte version; ascender, descender and line gap follow one another.
    sfnt::Reader h(*hhea, 4);
    m.hheaAscender = h.S16();
    m.hheaDescender = h.S16();
    m.hheaLineGap = h.S16();
    sfnt::Reader o(*os2);
    m.os2Version = o.U16();
    // fsSelection is at byte 62 of OS/2. The typographic ascender, descender and line gap begin at
    // 68 with the two Windows values right after them, so one reader takes all five in order.
    sfnt::Reader sel(*os2, 62);
    m.fsSelection = sel.U16();
    sfnt::Reader typo(*os2, 68);
    m.typoAscender = typo.S16();
    m.typoDescender = typo.S16();
    m.typoLineGap = typo.S16();
    m.winAscent = int(typo.U16());
    m.winDescent = int(typo.U16());
    // These two tables begin with a 32-bit version.
    m.maxpVersion = sfnt::Reader(*maxp).U32();
    m.postVersion = sfnt::Reader(*post).U32();
    m.unitsPerEm = sfnt::Reader(*head, 18).U16();
    // xMaxExtent is at byte 16 of hhea and xMax at byte 40 of head; both are signed.
    m.xMaxExtent = sfnt::Reader(*hhea, 16).S16();
    m.headXMax = sfnt::Reader(*head, 40).S16();
    // The typo reader goes to byte 78, the furthest point read in OS/2, so its state also covers
    // fsSelection at 62.
    if (!h.Ok() || !typo.Ok())
        return std::nullopt;
    return m;
}

} // namespace

// hhea, the typographic and the Windows metrics say the same ascent and descent, from the font's
// baseline, with no line gap, and the font asks for the typographic ones.
void TestOtbJudge::metricsAgreeAcrossTables()
{
    // The pairs include both extremes: 8 of 8 has nothing below the baseline, and 0 of 13 nothing
    // above it.
    for (const auto &[height, ascent] : { std::pair{ 16, 13 }, { 8, 8 }, { 13, 0 }, { 64, 50 } }) {
        std::mt19937 rng(height);
        BitmapFont font = RandomFont(height / 2 + 1, height, rng);
        font.SetAscent(ascent);
        const auto otb = EncodeFont(font, *FindFormat("otb"));
        QVERIFY(otb.Ok());
        const auto m = ReadTableMetrics(*otb);
        QVERIFY(m);
        // Font units per pixel. The check after it demands an exact division, because otherwise no
        // pixel edge would fall on a whole unit and the products below would not hold.
        const int unit = int(m->unitsPerEm) / height;
        QCOMPARE(int(m->unitsPerEm), unit * height);
        QCOMPARE(m->hheaAscender, ascent * unit);
        // Negative below the baseline: 13 of 16 gives -3 pixels, and 8 of 8 gives 0.
        QCOMPARE(m->hheaDescender, (ascent - height) * unit);
        QCOMPARE(m->typoAscender, m->hheaAscender);
        QCOMPARE(m->typoDescender, m->hheaDescender);
        QCOMPARE(m->winAscent, m->hheaAscender);
        // The Windows descent is stored as a positive distance, hence the change of sign.
        QCOMPARE(m->winDescent, -m->hheaDescender);
        QCOMPARE(m->hheaLineGap, 0);
        QCOMPARE(m->typoLineGap, 0);
        // Bit 7 of fsSelection asks programs to use the typographic metrics.
        QVERIFY(m->fsSelection & 0x80);
        QCOMPARE(m->os2Version, 4u);
        // Version 0.5 of maxp holds just the glyph count, and version 3.0 of post has no glyph
        // names.
        QCOMPARE(m->maxpVersion, 0x00005000u);
        QCOMPARE(m->postVersion, 0x00030000u);
        // The widest ink's right edge, as the font's box says.
        QCOMPARE(m->xMaxExtent, m->headXMax);
    }
}

// ftdump sees one fixed size at the cell height; fontconfig a bitmap face of the family; and
// fontTools lists every table of our directory.
void TestOtbJudge::desktopToolsSeeABitmapFace()
{
    std::mt19937 rng(5);
    BitmapFont font = RandomFont(7, 13, rng, true);
    QVERIFY(!SetPropertyText(font, FamilyProperty, "Judge Mono"));
    QVERIFY(!SetPropertyText(font, StyleProperty, "Bold"));
    const auto otb = EncodeFont(font, *FindFormat("otb"));
    QVERIFY(otb.Ok());
    const QString path = m_dir.filePath("judge.otb");
    {
        // The inner scope closes the file, so its bytes are written out before the first tool
        // opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QBytes(*otb));
    }

    const ToolRun dump = RunTool("ftdump", { path });
    QVERIFY2(dump.exitCode == 0, qPrintable(Describe(dump)));
    const QString dumped = QString::fromUtf8(dump.out);
    QVERIFY2(dumped.contains(QRegularExpression("family:\\s+Judge Mono")), qPrintable(dumped));
    QVERIFY2(dumped.contains(QRegularExpression("style:\\s+Bold")), qPrintable(dumped));
    QVERIFY2(dumped.contains(QRegularExpression("type:\\s+fixed size")), qPrintable(dumped));
    // The strike's height in pixels as ftdump prints it, with three decimals.
    QVERIFY2(dumped.contains(QRegularExpression("y_ppem 13\\.000")), qPrintable(dumped));
    QVERIFY2(!dumped.contains("scalable"), qPrintable(dumped));

    const ToolRun query = RunTool("fc-query", { path });
    QVERIFY2(query.exitCode == 0, qPrintable(Describe(query)));
    const QString queried = QString::fromUtf8(query.out);
    QVERIFY2(queried.contains("family: \"Judge Mono\""), qPrintable(queried));
    QVERIFY2(queried.contains("outline: False"), qPrintable(queried));
    QVERIFY2(queried.contains("scalable: False"), qPrintable(queried));
    // The pattern allows for the "(f)" that fontconfig may print after the number, and the word
    // boundary keeps 130 from passing as 13.
    QVERIFY2(
        queried.contains(QRegularExpression("pixelsize: 13(\\(f\\))?\\b")), qPrintable(queried));

    // python3-fonttools has no ttx command of its own: its module is the same program.
    const ToolRun list = RunTool("python3", { "-m", "fontTools.ttx", "-l", path });
    QVERIFY2(list.exitCode == 0, qPrintable(Describe(list)));
    std::string why;
    const auto tables = sfnt::ReadDirectory(*otb, why);
    QVERIFY(tables);
    QStringList ours, listed;
    for (const auto &[tag, view] : tables->tables)
        ours << QString::fromStdString(tag);
    for (const QString &line : QString::fromUtf8(list.out).split('\n')) {
        // A table line has four words: tag, checksum, length and offset, with the checksum in
        // hexadecimal. The title and the ruled lines do not fit this and drop out.
        const QStringList words = line.simplified().split(' ');
        if (words.size() == 4 && words[1].startsWith("0x"))
            listed << words[0];
    }
    for (const char *needed :
        { "EBDT", "EBLC", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post" })
        QVERIFY2(ours.contains(needed), needed);
    // Compares the order as well as the names of the tables.
    QCOMPARE(listed, ours);

    // fontTools takes every table apart, each glyph's image included.
    const ToolRun decompiled = RunTool("python3", { "-m", "fontTools.ttx", "-q", "-o", "-", path });
    QVERIFY2(decompiled.exitCode == 0, qPrintable(Describe(decompiled)));
    // fontTools can end with exit code 0 and still complain, so its error output is searched too.
    QVERIFY2(!decompiled.err.contains("WARNING"), decompiled.err.constData());
    const QString xml = QString::fromUtf8(decompiled.out);
    // Counts the opening tag of each image, whatever its format number. There is one more than the
    // font has defined glyphs, because the file also holds glyph 0, the one for missing
    // characters.
    QCOMPARE(std::size_t(xml.count(QRegularExpression("<ebdt_bitmap_format_\\d+ "))),
        font.DefinedCount() + 1);
}

QTEST_GUILESS_MAIN(TestOtbJudge)
#include "tst_otbjudge.moc"
