#include "charmap.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"
#include "freetypejudge.h"
#include "sfnt/sfntread.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace vesk;

// What we write as OpenType bitmap fonts and as TrueType fonts on the pixel grid, judged by
// FreeType drawing every glyph (of the strike, or of the outlines at ppem = cell height), and by
// the font tools of the desktop: ftdump, fc-query, fontTools, ots-sanitize and fontlint. `make
// test` installs them; a missing tool fails the test rather than skipping it.
class TestOtbJudge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void freetypeDrawsEveryGlyph_data();
    void freetypeDrawsEveryGlyph();
    void freetypeDrawsEveryStrike_data();
    void freetypeDrawsEveryStrike();
    void blankGlyphsLoadAndZeroStaysMapped_data();
    void blankGlyphsLoadAndZeroStaysMapped();
    void metricsAgreeAcrossTables_data();
    void metricsAgreeAcrossTables();
    void desktopToolsSeeTheFace_data();
    void desktopToolsSeeTheFace();
    void fontlintFindsNoOutlineErrors();

private:
    QTemporaryDir m_dir;
    FT_Library m_library = nullptr;
};

namespace {

const char *UnifontHex = "/usr/share/unifont/unifont.hex";

// The glyph each Unicode character should draw, worked out here from what the codes mean: a
// console font's table read in glyph order (the last glyph given a point shows it, sequences
// have no character), Windows-1252 through its code page, positions without a table at
// U+F000 + position.
struct Expected
{
    char32_t code; // in the source font
    int advance;
};

std::map<char32_t, Expected> ExpectedCharacters(const BitmapFont &font)
{
    std::map<char32_t, Expected> out;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined || !HasCode(g.code))
            continue;
        switch (font.Meaning()) {
        case CodeMeaning::Unicode:
            out[g.code] = { g.code, g.advance };
            break;
        case CodeMeaning::Windows1252:
            out[g.code <= 0xFF ? Cp1252ToUnicode(std::uint8_t(g.code)) : g.code]
                = { g.code, g.advance };
            break;
        case CodeMeaning::GlyphIndex:
            if (!font.HasUnicodeTable()) {
                out[0xF000 + g.code] = { g.code, g.advance };
                break;
            }
            for (const UnicodeEntry &e : font.UnicodeEntriesOf(g.code)) {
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
    int glyphsDiffer = 0;
    int advancesDiffer = 0;
    int drawn = 0;
};

// How FreeType is to draw the file: from the strike at the cell height, or from the outlines
// at ppem = cell height, unhinted, one bit a pixel.
enum class Drawn { Strike, Outline };

// `othersMapped`: the file holds other sizes, whose characters the font may lack.
Verdict Judge(FT_Library library, const BitmapFont &font, const Bytes &otb, Drawn drawn,
    bool othersMapped = false)
{
    Verdict v;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, otb.data(), FT_Long(otb.size()), 0, &face)) {
        v.faults << "FreeType does not open the file";
        return v;
    }
    const auto fault = [&](const QString &text) {
        if (v.faults.size() < 8)
            v.faults << text;
    };
    FT_Int32 loadFlags = FT_LOAD_TARGET_MONO;
    if (drawn == Drawn::Outline) {
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.Height()))) {
            fault("not scalable to the cell height");
            FT_Done_Face(face);
            return v;
        }
        loadFlags |= FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    } else {
        int strike = -1;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            if (face->available_sizes[i].y_ppem == font.Height() * 64)
                strike = i;
        }
        if (strike < 0 || (!othersMapped && (FT_IS_SCALABLE(face) || face->num_fixed_sizes != 1))) {
            fault("not one fixed strike at the cell height");
            FT_Done_Face(face);
            return v;
        }
        FT_Select_Size(face, strike);
    }
    const std::map<char32_t, Expected> expected = ExpectedCharacters(font);
    std::size_t mapped = 0;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index)) {
        ++mapped;
        if (!expected.contains(char32_t(c)) && !othersMapped)
            fault(QString("U+%1 is mapped but not in the font").arg(c, 4, 16, QChar('0')));
    }
    if (othersMapped ? mapped < expected.size() : mapped != expected.size())
        fault(QString("%1 characters mapped, not %2").arg(mapped).arg(expected.size()));
    for (const auto &[character, source] : expected) {
        const QString name = QString("U+%1").arg(character, 4, 16, QChar('0'));
        const FT_UInt glyph = FT_Get_Char_Index(face, character);
        if (glyph == 0) {
            ++v.glyphsDiffer;
            fault(name + " is not mapped");
            continue;
        }
        if (const FT_Error error = FT_Load_Glyph(face, glyph, loadFlags)) {
            ++v.glyphsDiffer;
            fault(name + QString(" does not load: error %1").arg(error));
            continue;
        }
        ++v.drawn;
        const SlotVerdict slot = CompareSlot(face->glyph, font, source.code);
        v.advancesDiffer += slot.advanceDiffers;
        v.glyphsDiffer += slot.glyphDiffers;
        if (!slot.fault.isEmpty())
            fault(name + slot.fault);
    }
    FT_Done_Face(face);
    return v;
}

// The first font of each cell size among the console fonts.
QStringList ConsoleFontsOfEachSize()
{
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
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("source");
    QStringList sources;
    const QDir corpus(VESK_FUZZ_CORPUS);
    for (const QString &name : corpus.entryList({ "*.vkf" }, QDir::Files, QDir::Name)) {
        if (ReadPath(corpus.filePath(name)))
            sources << corpus.filePath(name);
    }
    const QStringList console = ConsoleFontsOfEachSize();
    if (console.isEmpty())
        sources << QString();
    sources << console;
    for (const char *misc : { "6x13.pcf.gz", "9x18.pcf.gz" })
        sources << QString("/usr/share/fonts/X11/misc/") + misc;
    sources << QString(UnifontHex);
    // Drawn here: every size from 1 x 1 to 64 x 64 in steps, proportional, with codes above
    // 0xFFFF, Windows-1252 codes and positions without a table; a cell far wider than high.
    for (const int size : { 1, 7, 12, 33, 64 })
        sources << QString("random:%1").arg(size);
    sources << "random-1252:9"
            << "random-positions:8"
            << "random-wide:64";
    // Every other code of the BMP: more runs than format 4 can hold, so format 12 maps them.
    sources << "gappy:3";
    for (const char *format : { "otb", "ttf" }) {
        for (const QString &source : sources) {
            const QString name = source.isEmpty() ? QString("no console fonts")
                : source.contains('/')            ? QFileInfo(source).fileName()
                                                  : source;
            QTest::newRow(qPrintable(QString("%1 %2").arg(format, name))) << format << source;
        }
    }
}

namespace {

// A font of the judge's rows: a file, or one made here ("random:12", "gappy:3").
std::optional<BitmapFont> SourceFont(const QString &source, const QTemporaryDir &dir, QString &why)
{
    if (source.startsWith("gappy")) {
        BitmapFont font(3, 3, CodeMeaning::Unicode);
        for (char32_t c = 0x20; c < 0xF000; c += 2) {
            font.Define(c);
            font.WritePixel(c, int(c / 2 % 3), int(c / 6 % 3), true);
            font.SetAdvance(c, int(c / 4 % 3) + 1);
        }
        return font;
    }
    if (source.startsWith("random")) {
        const int size = source.section(':', 1).toInt();
        std::mt19937 rng(size);
        const CodeMeaning meaning = source.startsWith("random-1252") ? CodeMeaning::Windows1252
            : source.startsWith("random-positions")                  ? CodeMeaning::GlyphIndex
                                                                     : CodeMeaning::Unicode;
        const int height = source.startsWith("random-wide") ? 2 : size;
        BitmapFont font = RandomFont(size, height, rng, true, meaning);
        if (meaning == CodeMeaning::Unicode) {
            for (const char32_t c : { 0x1F600u, 0x10FFFDu })
                Draw(font, c, QString(QString(size, '#') + '|').repeated(height).chopped(1));
        }
        font.SetAscent(height * 3 / 4);
        return font;
    }
    QString path = source;
    if (source.endsWith(".pcf.gz")) {
        path = dir.filePath(QFileInfo(source).fileName() + ".bdf");
        const ToolRun made = RunTool("pcf2bdf", { "-o", path, source });
        if (made.exitCode != 0) {
            why = Describe(made);
            return std::nullopt;
        }
    }
    auto read = ReadPath(path);
    if (!read) {
        why = QString::fromStdString(read.Error().Message());
        return std::nullopt;
    }
    return std::move(*read);
}

bool WriteFile(const QString &path, const Bytes &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QBytes(bytes)) == qint64(bytes.size());
}

} // namespace

void TestOtbJudge::freetypeDrawsEveryGlyph()
{
    QFETCH(QString, format);
    QFETCH(QString, source);
    if (source.isEmpty())
        QFAIL("the fonts of the test data are not installed");
    QString why;
    const std::optional<BitmapFont> font = SourceFont(source, m_dir, why);
    QVERIFY2(font, qPrintable(why));
    WriteOptions plain;
    plain.gzip = false; // a console font read from .psf.gz
    const auto written = EncodeFont(*font, *FindFormat(format.toStdString()), plain);
    QVERIFY2(written.Ok(), written.Ok() ? "" : written.Error().Message().c_str());
    const Verdict v
        = Judge(m_library, *font, *written, format == "ttf" ? Drawn::Outline : Drawn::Strike);
    QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join("; ")));
    QCOMPARE(v.glyphsDiffer, 0);
    QCOMPARE(v.advancesDiffer, 0);
    QCOMPARE(std::size_t(v.drawn), ExpectedCharacters(*font).size());
    if (source == UnifontHex) {
        qInfo("unifont.hex as %s: %d glyphs drawn, %zu bytes", qPrintable(format), v.drawn,
            written->size());
        QVERIFY2(written->size() <= (format == "ttf" ? 16'000'000u : 2'000'000u),
            qPrintable(QString::number(written->size())));
    }
    if (format == "ttf") {
        // The OpenType sanitizer browsers run on web fonts takes every table as it is.
        const QString path = m_dir.filePath("judged.ttf");
        QVERIFY(WriteFile(path, *written));
        const ToolRun ots = RunTool("ots-sanitize", { path });
        QVERIFY2(ots.exitCode == 0, qPrintable(Describe(ots) + QString::fromUtf8(ots.out)));
    }
}

// Several sizes in one file: FreeType finds a strike for each, and each draws its own font.
void TestOtbJudge::freetypeDrawsEveryStrike_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("sources");
    const QString consolefonts = "/usr/share/consolefonts/";
    const QStringList terminus{ consolefonts + "Lat2-Terminus12x6.psf.gz",
        consolefonts + "Lat2-Terminus16.psf.gz", consolefonts + "Lat2-Terminus32x16.psf.gz" };
    const QStringList random{ "random:7", "random:12", "random:33" };
    for (const char *format : { "otb", "ttf" }) {
        QTest::newRow(qPrintable(QString("%1 Terminus 12, 16, 32").arg(format)))
            << format << terminus;
        QTest::newRow(qPrintable(QString("%1 random 12, 7, 33").arg(format)))
            << format << QStringList{ random[1], random[0], random[2] };
    }
}

void TestOtbJudge::freetypeDrawsEveryStrike()
{
    QFETCH(QString, format);
    QFETCH(QStringList, sources);
    std::vector<BitmapFont> fonts;
    for (const QString &source : sources) {
        QString why;
        std::optional<BitmapFont> font = SourceFont(source, m_dir, why);
        QVERIFY2(font, qPrintable(source + ": " + why));
        fonts.push_back(std::move(*font));
    }
    WriteOptions options;
    options.gzip = false;
    options.strikes.assign(fonts.begin() + 1, fonts.end());
    const auto written = EncodeFont(fonts[0], *FindFormat(format.toStdString()), options);
    QVERIFY2(written.Ok(), written.Ok() ? "" : written.Error().Message().c_str());
    for (const BitmapFont &font : fonts) {
        const Verdict v = Judge(m_library, font, *written, Drawn::Strike, true);
        QVERIFY2(v.faults.isEmpty(),
            qPrintable(QString("%1 pixels: ").arg(font.Height()) + v.faults.join("; ")));
        QCOMPARE(v.glyphsDiffer, 0);
        QCOMPARE(v.advancesDiffer, 0);
        QCOMPARE(std::size_t(v.drawn), ExpectedCharacters(font).size());
    }
    if (format == "ttf") {
        // The outlines are the first font's.
        const Verdict v = Judge(m_library, fonts[0], *written, Drawn::Outline, true);
        QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join("; ")));
        QCOMPARE(v.glyphsDiffer, 0);
        const QString path = m_dir.filePath("strikes.ttf");
        QVERIFY(WriteFile(path, *written));
        const ToolRun ots = RunTool("ots-sanitize", { path });
        QVERIFY2(ots.exitCode == 0, qPrintable(Describe(ots) + QString::fromUtf8(ots.out)));
    }
}

void TestOtbJudge::blankGlyphsLoadAndZeroStaysMapped_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("otb") << "otb";
    QTest::newRow("ttf") << "ttf";
}

// Unifont's spaces hold no ink: each loads, empty, with its advance; U+0000 keeps its glyph.
void TestOtbJudge::blankGlyphsLoadAndZeroStaysMapped()
{
    QFETCH(QString, format);
    auto font = ReadPath(UnifontHex);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    const auto written = EncodeFont(*font, *FindFormat(format.toStdString()));
    QVERIFY(written.Ok());
    FT_Face face = nullptr;
    QCOMPARE(FT_New_Memory_Face(m_library, written->data(), FT_Long(written->size()), 0, &face), 0);
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (format == "ttf") {
        QCOMPARE(FT_Set_Pixel_Sizes(face, 0, 16), 0);
        flags |= FT_LOAD_RENDER | FT_LOAD_NO_HINTING;
    } else {
        QCOMPARE(FT_Select_Size(face, 0), 0);
    }
    std::vector<char32_t> blanks{ 0x20, 0x3000 };
    for (char32_t c = 0x2000; c <= 0x200A; ++c)
        blanks.push_back(c);
    for (const char32_t c : blanks) {
        QVERIFY2(font->IsDefined(c) && font->GlyphIsBlank(c), qPrintable(QString::number(c, 16)));
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        QVERIFY(glyph != 0);
        QCOMPARE(FT_Load_Glyph(face, glyph, flags), 0);
        QCOMPARE(face->glyph->advance.x, font->Advance(c) * 64);
        // FreeType gives an empty outline a bitmap of one clear pixel.
        const FT_Bitmap &map = face->glyph->bitmap;
        for (unsigned row = 0; row < map.rows; ++row) {
            for (unsigned col = 0; col < map.width; ++col)
                QVERIFY(!(map.buffer[row * unsigned(map.pitch) + col / 8] & (0x80 >> (col % 8))));
        }
        if (format == "otb")
            QCOMPARE(map.rows * map.width, 0u);
    }
    QVERIFY(font->IsDefined(0));
    QVERIFY(FT_Get_Char_Index(face, 0) != 0);
    FT_Done_Face(face);
}

namespace {

struct TableMetrics
{
    int hheaAscender, hheaDescender, hheaLineGap;
    int typoAscender, typoDescender, typoLineGap, winAscent, winDescent;
    unsigned fsSelection, os2Version, maxpVersion, postVersion;
    unsigned unitsPerEm;
    int xMaxExtent, headXMax;
    int maxPoints, maxContours; // version 1.0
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
    sfnt::Reader h(*hhea, 4);
    m.hheaAscender = h.S16();
    m.hheaDescender = h.S16();
    m.hheaLineGap = h.S16();
    sfnt::Reader o(*os2);
    m.os2Version = o.U16();
    sfnt::Reader sel(*os2, 62);
    m.fsSelection = sel.U16();
    sfnt::Reader typo(*os2, 68);
    m.typoAscender = typo.S16();
    m.typoDescender = typo.S16();
    m.typoLineGap = typo.S16();
    m.winAscent = int(typo.U16());
    m.winDescent = int(typo.U16());
    m.maxpVersion = sfnt::Reader(*maxp).U32();
    m.postVersion = sfnt::Reader(*post).U32();
    m.unitsPerEm = sfnt::Reader(*head, 18).U16();
    m.xMaxExtent = sfnt::Reader(*hhea, 16).S16();
    m.headXMax = sfnt::Reader(*head, 40).S16();
    sfnt::Reader most(*maxp, 6);
    m.maxPoints = int(most.U16());
    m.maxContours = int(most.U16());
    if (!h.Ok() || !typo.Ok())
        return std::nullopt;
    return m;
}

// The most points and the most contours a glyph of the glyf table has, through loca.
std::optional<std::pair<int, int>> CountOutlines(const Bytes &ttf)
{
    std::string why;
    const auto tables = sfnt::ReadDirectory(ttf, why);
    const auto head = tables ? tables->Find("head") : std::nullopt;
    const auto loca = tables ? tables->Find("loca") : std::nullopt;
    const auto glyf = tables ? tables->Find("glyf") : std::nullopt;
    const auto maxp = tables ? tables->Find("maxp") : std::nullopt;
    if (!head || !loca || !glyf || !maxp)
        return std::nullopt;
    const bool longOffsets = sfnt::Reader(*head, 50).S16() == 1;
    const unsigned glyphs = sfnt::Reader(*maxp, 4).U16();
    int points = 0, contours = 0;
    for (unsigned g = 0; g < glyphs; ++g) {
        sfnt::Reader at(*loca, longOffsets ? 4 * g : 2 * g);
        const std::uint32_t start = longOffsets ? at.U32() : 2 * at.U16();
        const std::uint32_t end = longOffsets ? at.U32() : 2 * at.U16();
        if (!at.Ok() || end > glyf->size())
            return std::nullopt;
        if (end == start)
            continue;
        sfnt::Reader glyph(*glyf, start);
        const int n = glyph.S16();
        if (n < 0)
            return std::nullopt; // we write no composite glyph
        glyph.Skip(8 + 2 * std::size_t(n - 1));
        contours = std::max(contours, n);
        points = std::max(points, int(glyph.U16()) + 1);
    }
    return std::pair{ points, contours };
}

} // namespace

void TestOtbJudge::metricsAgreeAcrossTables_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("otb") << "otb";
    QTest::newRow("ttf") << "ttf";
}

// hhea, the typographic and the Windows metrics say the same ascent and descent, from the font's
// baseline, with no line gap, and the font asks for the typographic ones. An outline font's
// maxp gives the most points and contours its glyphs have.
void TestOtbJudge::metricsAgreeAcrossTables()
{
    QFETCH(QString, format);
    for (const auto &[height, ascent] : { std::pair{ 16, 13 }, { 8, 8 }, { 13, 0 }, { 64, 50 } }) {
        std::mt19937 rng(height);
        BitmapFont font = RandomFont(height / 2 + 1, height, rng);
        font.SetAscent(ascent);
        const auto written = EncodeFont(font, *FindFormat(format.toStdString()));
        QVERIFY(written.Ok());
        const auto m = ReadTableMetrics(*written);
        QVERIFY(m);
        const int unit = int(m->unitsPerEm) / height;
        QCOMPARE(int(m->unitsPerEm), unit * height);
        QVERIFY(m->unitsPerEm >= 1024 && m->unitsPerEm <= 16384);
        QCOMPARE(m->hheaAscender, ascent * unit);
        QCOMPARE(m->hheaDescender, (ascent - height) * unit);
        QCOMPARE(m->typoAscender, m->hheaAscender);
        QCOMPARE(m->typoDescender, m->hheaDescender);
        QCOMPARE(m->winAscent, m->hheaAscender);
        QCOMPARE(m->winDescent, -m->hheaDescender);
        QCOMPARE(m->hheaLineGap, 0);
        QCOMPARE(m->typoLineGap, 0);
        QVERIFY(m->fsSelection & 0x80);
        QCOMPARE(m->os2Version, 4u);
        QCOMPARE(m->maxpVersion, format == "ttf" ? 0x00010000u : 0x00005000u);
        QCOMPARE(m->postVersion, 0x00030000u);
        // The widest ink's right edge, as the font's box says.
        QCOMPARE(m->xMaxExtent, m->headXMax);
        if (format == "ttf") {
            const auto most = CountOutlines(*written);
            QVERIFY(most);
            QCOMPARE(m->maxPoints, most->first);
            QCOMPARE(m->maxContours, most->second);
        }
    }
}

void TestOtbJudge::desktopToolsSeeTheFace_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("widths");
    // fontconfig's spacing: 0 proportional (not listed), 90 dual, 100 monospaced. It reads 110,
    // a character cell, only from a BDF or PCF font's SPACING property (through FreeType's BDF
    // interface); of an sfnt it knows the advances alone, so a character-cell font is 100.
    QTest::addColumn<int>("spacing");
    for (const char *format : { "otb", "ttf" }) {
        const QString f(format);
        QTest::newRow(qPrintable(f + " proportional")) << f << "proportional" << 0;
        QTest::newRow(qPrintable(f + " monospaced")) << f << "monospaced" << 100;
        QTest::newRow(qPrintable(f + " character cell")) << f << "cell" << 100;
        QTest::newRow(qPrintable(f + " half and full widths")) << f << "dual" << 90;
    }
}

// ftdump sees one fixed size at the cell height, or an outline font; fontconfig a bitmap face
// or a scalable one of the family, monospaced or not; and fontTools lists every table of our
// directory and takes each apart.
void TestOtbJudge::desktopToolsSeeTheFace()
{
    QFETCH(QString, format);
    QFETCH(QString, widths);
    QFETCH(int, spacing);
    const bool outline = format == "ttf";
    std::mt19937 rng(5);
    BitmapFont font = RandomFont(7, 13, rng, widths == "proportional");
    for (const char32_t c : font.Codes()) {
        // Monospaced: every advance 5, with ink past it in the 7 columns of the cell.
        if (widths == "monospaced")
            font.SetAdvance(c, 5);
        if (widths == "dual")
            font.SetAdvance(c, c % 2 ? 3 : 6);
    }
    QVERIFY(!SetPropertyText(font, FamilyProperty, "Judge Mono"));
    QVERIFY(!SetPropertyText(font, StyleProperty, "Bold"));
    const auto written = EncodeFont(font, *FindFormat(format.toStdString()));
    QVERIFY(written.Ok());
    const QString path = m_dir.filePath("judge." + format);
    QVERIFY(WriteFile(path, *written));

    const ToolRun dump = RunTool("ftdump", { path });
    QVERIFY2(dump.exitCode == 0, qPrintable(Describe(dump)));
    const QString dumped = QString::fromUtf8(dump.out);
    QVERIFY2(dumped.contains(QRegularExpression("family:\\s+Judge Mono")), qPrintable(dumped));
    QVERIFY2(dumped.contains(QRegularExpression("style:\\s+Bold")), qPrintable(dumped));
    // post's isFixedPitch, which .notdef (as wide as the cell) does not decide.
    QVERIFY2(dumped.contains(
                 QRegularExpression(spacing == 100 ? "fixed width:\\s+yes" : "fixed width:\\s+no")),
        qPrintable(dumped));
    if (outline) {
        QVERIFY2(dumped.contains(QRegularExpression("type:\\s+scalable")), qPrintable(dumped));
        QVERIFY2(dumped.contains(QRegularExpression("FreeType driver:\\s+truetype")),
            qPrintable(dumped));
    } else {
        QVERIFY2(dumped.contains(QRegularExpression("type:\\s+fixed size")), qPrintable(dumped));
        QVERIFY2(dumped.contains(QRegularExpression("y_ppem 13\\.000")), qPrintable(dumped));
        QVERIFY2(!dumped.contains("scalable"), qPrintable(dumped));
    }

    const ToolRun query = RunTool("fc-query", { path });
    QVERIFY2(query.exitCode == 0, qPrintable(Describe(query)));
    const QString queried = QString::fromUtf8(query.out);
    QVERIFY2(queried.contains("family: \"Judge Mono\""), qPrintable(queried));
    QVERIFY2(queried.contains(outline ? "outline: True" : "outline: False"), qPrintable(queried));
    QVERIFY2(queried.contains(outline ? "scalable: True" : "scalable: False"), qPrintable(queried));
    if (!outline)
        QVERIFY2(queried.contains(QRegularExpression("pixelsize: 13(\\(f\\))?\\b")),
            qPrintable(queried));
    // fontconfig leaves out the spacing of a proportional font.
    const QRegularExpression spaced("spacing: (\\d+)");
    const QRegularExpressionMatch found = spaced.match(queried);
    QCOMPARE(found.hasMatch() ? found.captured(1).toInt() : 0, spacing);

    // python3-fonttools has no ttx command of its own: its module is the same program.
    const ToolRun list = RunTool("python3", { "-m", "fontTools.ttx", "-l", path });
    QVERIFY2(list.exitCode == 0, qPrintable(Describe(list)));
    std::string why;
    const auto tables = sfnt::ReadDirectory(*written, why);
    QVERIFY(tables);
    QStringList ours, listed;
    for (const auto &[tag, view] : tables->tables)
        ours << QString::fromStdString(tag);
    for (const QString &line : QString::fromUtf8(list.out).split('\n')) {
        const QStringList words = line.simplified().split(' ');
        if (words.size() == 4 && words[1].startsWith("0x"))
            listed << words[0];
    }
    for (const char *needed : { "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post" })
        QVERIFY2(ours.contains(needed), needed);
    for (const char *needed : { "EBDT", "EBLC", "glyf", "loca" })
        QVERIFY2(ours.contains(needed) == (outline == (needed[0] != 'E')), needed);
    QCOMPARE(listed, ours);

    // fontTools takes every table apart, each glyph's image or outline included.
    const ToolRun decompiled = RunTool("python3", { "-m", "fontTools.ttx", "-q", "-o", "-", path });
    QVERIFY2(decompiled.exitCode == 0, qPrintable(Describe(decompiled)));
    QVERIFY2(!decompiled.err.contains("WARNING"), decompiled.err.constData());
    const QString xml = QString::fromUtf8(decompiled.out);
    if (outline) {
        QCOMPARE(std::size_t(xml.count(QRegularExpression("<TTGlyph "))), font.DefinedCount() + 1);
    } else {
        QCOMPARE(std::size_t(xml.count(QRegularExpression("<ebdt_bitmap_format_\\d+ "))),
            font.DefinedCount() + 1);
    }
}

// FontForge's checker on outlines made to be hard: pixels meeting only at corners (a
// checkerboard, diagonals, rings with holes that touch), random ink at several sizes, a console
// font and Unifont's CJK ideographs.
void TestOtbJudge::fontlintFindsNoOutlineErrors()
{
    BitmapFont patterns(8, 8, CodeMeaning::Unicode);
    Draw(patterns, 'A', "#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#");
    Draw(patterns, 'B', "#.......|.#......|..#.....|...#....|....#...|.....#..|......#.|.......#");
    Draw(patterns, 'C', "########|#......#|#.####.#|#.#..#.#|#.#..#.#|#.####.#|#......#|########");
    Draw(patterns, 'D', "###.....|#.#.....|###.....|...###..|...#.#..|...###..|......##|......##");
    Draw(patterns, 'E', ".#......|#.#.....|.#.#....|..#.#...|...#....|........|........|........");
    QStringList sources{ "patterns", "random:7", "random:33", "random-wide:64",
        "/usr/share/consolefonts/Lat2-Terminus16.psf.gz", "cjk" };
    for (const QString &source : sources) {
        BitmapFont font;
        if (source == "patterns") {
            font = patterns;
        } else if (source == "cjk") {
            auto unifont = ReadPath(UnifontHex);
            QVERIFY(unifont.Ok());
            font = BitmapFont(16, 16, CodeMeaning::Unicode);
            for (char32_t c = 0x4E00; c < 0x5200; ++c)
                Draw(font, c, Picture(*unifont, c), unifont->Advance(c));
        } else {
            QString why;
            std::optional<BitmapFont> made = SourceFont(source, m_dir, why);
            QVERIFY2(made, qPrintable(why));
            font = std::move(*made);
        }
        WriteOptions plain;
        plain.gzip = false;
        const auto ttf = EncodeFont(font, *FindFormat("ttf"), plain);
        QVERIFY(ttf.Ok());
        const QString path = m_dir.filePath("lint.ttf");
        QVERIFY(WriteFile(path, *ttf));
        // fontlint prints "ERROR n" for each fatal finding (a bit of FontForge's Validate() or
        // of its load state) and exits 1 when there is one; "WARNING n" ones are not fatal. The
        // only one it may warn of here is the OS/2 fsType, which we leave at installable (0),
        // so any finding at all is a fault. FontForge also logs "Missing required table: post"
        // on loading any font whose post table is version 3 (hex2otf's too): a load message,
        // not a finding.
        const ToolRun lint = RunTool("fontlint", { path });
        const QString said = QString::fromUtf8(lint.out);
        QVERIFY2(lint.exitCode == 0 && said.contains("PASS") && !said.contains("ERROR")
                && !said.contains("WARNING"),
            qPrintable(source + ": " + said + Describe(lint)));
    }
}

QTEST_GUILESS_MAIN(TestOtbJudge)
#include "tst_otbjudge.moc"
