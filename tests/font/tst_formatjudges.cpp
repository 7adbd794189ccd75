#include "fontfixtures.h"
#include "fontformat.h"
#include "formattesting.h"
#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

// Our output judged by the tools of each format's own world: bdftopcf, pcf2bdf and FontForge
// for BDF, ImageMagick for raw ROMs and PNG sheets, gcc for C sources. `make test` installs them; a
// missing tool fails the test rather than skipping it.
class TestFormatJudges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bdf_data();
    void bdf();
    void rawAndPng_data();
    void rawAndPng();
    void cExports_data();
    void cExports();
    void bdfComesBackAsItWentIn_data();
    void bdfComesBackAsItWentIn();
    void fontForgeReadsTheSameFromOurBdf();

private:
    QTemporaryDir m_dir;
    // The BDF each round trip started from and the one we wrote, for FontForge to compare.
    QStringList m_roundTrips;
};

namespace {

QString Describe(const ToolRun &r)
{
    return QString("exit %1, stderr: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err));
}

// The font's ink and advances measured from each glyph's origin, so that a file with boxes
// trimmed to the ink and one with full-cell boxes compare equal: "code advance: x,y x,y...".
QStringList InkFromOrigin(const BitmapFont &font)
{
    const BdfSource origin = font.Source().bdf.value_or(BdfSource{});
    QStringList glyphs;
    for (const char32_t code : font.Codes()) {
        if (!font.IsDefined(code))
            continue;
        QString line = QString("%1 %2:").arg(uint(code)).arg(font.Advance(code) + origin.xOffset);
        for (int y = 0; y < font.Height(); ++y) {
            for (int x = 0; x < font.Width(); ++x) {
                if (font.PixelIsSet(code, x, y))
                    line += QString(" %1,%2")
                                .arg(x + origin.xOffset)
                                .arg(origin.yOffset + font.Height() - 1 - y);
            }
        }
        glyphs << line;
    }
    return glyphs;
}

// The lines of a BDF with trailing blanks and blank lines left out.
QStringList BdfLines(const QByteArray &text)
{
    QStringList lines;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray kept = line.trimmed();
        if (!kept.isEmpty())
            lines << QString::fromLatin1(kept);
    }
    return lines;
}

Result<BitmapFont> ReadFile(
    const QString &path, const char *format, const ReadOptions &options = {})
{
    const auto bytes = ReadFileBytes(path.toStdString());
    if (!bytes)
        return bytes.Error();
    return DecodeFontAs(*FindFormat(format), *bytes, options);
}

} // namespace

void TestFormatJudges::initTestCase() { QVERIFY(m_dir.isValid()); }

void TestFormatJudges::bdf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("proportional");
    QTest::newRow("4 x 8") << 4 << 8 << false;
    QTest::newRow("8 x 8") << 8 << 8 << false;
    QTest::newRow("8 x 16") << 8 << 16 << false;
    QTest::newRow("16 x 16") << 16 << 16 << false;
    QTest::newRow("6 x 12") << 6 << 12 << false;
    QTest::newRow("5 x 7") << 5 << 7 << false;
    QTest::newRow("10 x 12 proportional") << 10 << 12 << true;
}

void TestFormatJudges::bdf()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, proportional);
    std::mt19937 rng(width * 64 + height);
    const BitmapFont font = RandomFont(width, height, rng, proportional);
    const QString name = QString("bdf-%1x%2").arg(width).arg(height);
    const QString ours = m_dir.filePath(name + ".bdf");
    const auto bytes = EncodeFont(font, *FindFormat("bdf"));
    QVERIFY(bytes.Ok());
    QVERIFY(WriteBytes(ours, QBytes(*bytes)));

    // bdftopcf takes it without a word on standard error.
    const QString pcf = m_dir.filePath(name + ".pcf");
    const ToolRun compile = RunTool("bdftopcf", { "-o", pcf, ours }, m_dir.path());
    QVERIFY2(compile.exitCode == 0 && compile.err.isEmpty(), qPrintable(Describe(compile)));

    // pcf2bdf gives back the same glyphs: the same ink at the same place from each origin and
    // the same advances, though its boxes are trimmed to the ink.
    const QString back = m_dir.filePath(name + "-back.bdf");
    const ToolRun decompile = RunTool("pcf2bdf", { "-o", back, pcf }, m_dir.path());
    QVERIFY2(decompile.exitCode == 0, qPrintable(Describe(decompile)));
    const auto ourRead = ReadFile(ours, "bdf");
    const auto backRead = ReadFile(back, "bdf");
    QVERIFY2(backRead.Ok(), backRead.Ok() ? "" : backRead.Error().Message().c_str());
    QVERIFY(ourRead.Ok());
    QVERIFY2(
        GlyphDifference(*ourRead, font).isEmpty(), qPrintable(GlyphDifference(*ourRead, font)));
    QCOMPARE(InkFromOrigin(*backRead), InkFromOrigin(*ourRead));
    QCOMPARE(InkFromOrigin(*ourRead).size(), qsizetype(font.DefinedCount()));

    // FontForge opens it with every glyph at its code.
    const char *script = "import fontforge, sys\n"
                         "f = fontforge.open(sys.argv[1])\n"
                         "print(' '.join(str(s) for s in f.bitmapSizes))\n"
                         "print(' '.join(str(g.unicode) for g in f.glyphs() if g.unicode >= 0))\n";
    const ToolRun forge = RunTool("python3", { "-c", script, ours }, m_dir.path());
    QVERIFY2(forge.exitCode == 0, qPrintable(Describe(forge)));
    const QStringList lines = QString::fromUtf8(forge.out).trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString::number(height));
    QStringList seen = lines[1].split(' ');
    std::sort(seen.begin(), seen.end(),
        [](const QString &a, const QString &b) { return a.toUInt() < b.toUInt(); });
    QStringList expected;
    for (const char32_t code : font.Codes())
        expected << QString::number(uint(code));
    QCOMPARE(seen, expected);
}

void TestFormatJudges::rawAndPng_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("4 x 8") << 4 << 8;
    QTest::newRow("8 x 8") << 8 << 8;
    QTest::newRow("8 x 16") << 8 << 16;
    QTest::newRow("16 x 16") << 16 << 16;
    QTest::newRow("6 x 12") << 6 << 12;
}

void TestFormatJudges::rawAndPng()
{
    // ImageMagick reads the raw bytes as the body of a binary PBM (rows of whole bytes, the
    // leftmost pixel in the top bit), cuts the strip into cells and lays them out 16 a row: our
    // sheet must be that picture, pixel for pixel.
    QFETCH(int, width);
    QFETCH(int, height);
    std::mt19937 rng(width * 64 + height + 1);
    BitmapFont font = RandomFont(width, height, rng, false, CodeMeaning::GlyphIndex);
    for (char32_t c = 0; c < 0x100; ++c)
        font.Define(c);
    const auto raw = EncodeFont(font, *FindFormat("raw"));
    const auto png = EncodeFont(font, *FindFormat("png"));
    QVERIFY(raw.Ok() && png.Ok());
    QCOMPARE(raw->size(), std::size_t(256 * RowBytes(width) * height));
    const QString name = QString("sheet-%1x%2").arg(width).arg(height);
    const QString strip = m_dir.filePath(name + ".pbm");
    const QString ours = m_dir.filePath(name + ".png");
    QVERIFY(WriteBytes(
        strip, QString("P4\n%1 %2\n").arg(width).arg(256 * height).toLatin1() + QBytes(*raw)));
    QVERIFY(WriteBytes(ours, QBytes(*png)));

    const QString cells = m_dir.filePath(name + ".miff");
    const QString reference = m_dir.filePath(name + "-ref.png");
    const ToolRun crop = RunTool("convert",
        { strip, "-crop", QString("%1x%2").arg(width).arg(height), "+repage", cells },
        m_dir.path());
    QVERIFY2(crop.exitCode == 0, qPrintable(Describe(crop)));
    const ToolRun montage = RunTool(
        "montage", { cells, "-tile", "16x", "-geometry", "+0+0", reference }, m_dir.path());
    QVERIFY2(montage.exitCode == 0, qPrintable(Describe(montage)));
    const ToolRun compare
        = RunTool("compare", { "-metric", "AE", ours, reference, "null:" }, m_dir.path());
    QVERIFY2(compare.exitCode == 0, qPrintable(Describe(compare)));
    QCOMPARE(compare.err.trimmed(), QByteArray("0"));

    // And our reader takes ImageMagick's sheet to the same glyphs.
    const auto sheet = ReadFile(reference, "png", { width, height });
    QVERIFY(sheet.Ok());
    QVERIFY2(GlyphDifference(*sheet, font).isEmpty(), qPrintable(GlyphDifference(*sheet, font)));
}

namespace {

// Draws every glyph back from the exports through the layouts as the libraries document them,
// written here apart from our writers: one line per glyph, "<layout> <code> <advance>: rows".
const char *const DrawProgram = R"(#include <stdio.h>
#include <stdint.h>
#include <string.h>

/* Adafruit-GFX's structures; the export's own copy stays out behind the library's guard. */
#define _GFXFONT_H_
typedef struct {
    uint16_t bitmapOffset;
    uint8_t width, height, xAdvance;
    int8_t xOffset, yOffset;
} GFXglyph;
typedef struct {
    uint8_t *bitmap;
    GFXglyph *glyph;
    uint16_t first, last;
    uint8_t yAdvance;
} GFXfont;

#include "plain.c"
#include "gfx.h"
#ifdef WITH_U8X8
#include "u8x8.c"
#endif

static char cell[H][W + 1];

static void clear(void)
{
    for (int y = 0; y < H; ++y) {
        memset(cell[y], '.', W);
        cell[y][W] = 0;
    }
}

static void show(const char *layout, unsigned code, int advance)
{
    printf("%s %u %d:", layout, code, advance);
    for (int y = 0; y < H; ++y)
        printf(" %s", cell[y]);
    printf("\n");
}

int main(void)
{
    const int rowBytes = (PLAIN_WIDTH + 7) / 8;
    for (unsigned i = 0; i < sizeof plain / sizeof plain[0]; ++i) {
        clear();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (plain[i][y * rowBytes + x / 8] & (0x80 >> (x % 8)))
                    cell[y][x] = '#';
        show("plain", PLAIN_FIRST + i, W);
    }
    for (unsigned c = gfx.first; c <= gfx.last; ++c) {
        const GFXglyph *g = &gfx.glyph[c - gfx.first];
        const uint8_t *bits = gfx.bitmap + g->bitmapOffset;
        unsigned bit = 0;
        clear();
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x, ++bit)
                if (bits[bit / 8] & (0x80 >> (bit % 8)))
                    cell[ASCENT + g->yOffset + y][g->xOffset + x] = '#';
        show("gfx", c, g->xAdvance);
    }
#ifdef WITH_U8X8
    for (unsigned c = u8x8[0]; c <= u8x8[1]; ++c) {
        const uint8_t *tile = u8x8 + 4 + 8 * (c - u8x8[0]);
        clear();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (tile[x] >> y & 1)
                    cell[y][x] = '#';
        show("u8x8", c, 8);
    }
#endif
    return 0;
}
)";

} // namespace

void TestFormatJudges::cExports_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("proportional");
    QTest::newRow("8 x 8") << 8 << 8 << false;
    QTest::newRow("4 x 8") << 4 << 8 << false;
    QTest::newRow("16 x 16") << 16 << 16 << false;
    QTest::newRow("6 x 12 proportional") << 6 << 12 << true;
}

void TestFormatJudges::cExports()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, proportional);
    std::mt19937 rng(width * 64 + height + 2);
    const BitmapFont font = RandomFont(width, height, rng, proportional, CodeMeaning::GlyphIndex);
    const bool u8x8 = width == 8 && height == 8;
    const QString folder = m_dir.filePath(QString("c-%1x%2").arg(width).arg(height));
    QVERIFY(QDir().mkpath(folder));
    const QStringList gcc = { "-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic" };

    // Each export compiles on its own without a word.
    struct Export
    {
        const char *format, *symbol, *file;
    };
    QList<Export> exports{ { "c", "plain", "plain.c" }, { "gfx", "gfx", "gfx.h" } };
    if (u8x8)
        exports.append({ "u8x8", "u8x8", "u8x8.c" });
    for (const Export &e : exports) {
        const auto bytes = EncodeFont(font, *FindFormat(e.format), { .symbolName = e.symbol });
        QVERIFY2(bytes.Ok(), bytes.Ok() ? "" : bytes.Error().Message().c_str());
        QVERIFY(WriteBytes(folder + "/" + e.file, QBytes(*bytes)));
        const ToolRun compile = RunTool("gcc",
            gcc + QStringList{ "-x", "c", "-c", e.file, "-o", QString(e.symbol) + ".o" }, folder);
        QVERIFY2(compile.exitCode == 0 && compile.err.isEmpty(),
            qPrintable(QString(e.file) + ": " + Describe(compile)));
    }

    // The drawing program sees the same glyphs through every layout.
    QVERIFY(WriteBytes(folder + "/draw.c", DrawProgram));
    QStringList defines = { QString("-DW=%1").arg(width), QString("-DH=%1").arg(height),
        QString("-DASCENT=%1").arg(height - height / 8) };
    if (u8x8)
        defines << "-DWITH_U8X8";
    const ToolRun build
        = RunTool("gcc", gcc + defines + QStringList{ "draw.c", "-o", "draw" }, folder);
    QVERIFY2(build.exitCode == 0 && build.err.isEmpty(), qPrintable(Describe(build)));
    QProcess draw;
    draw.start(folder + "/draw", {});
    QVERIFY(draw.waitForFinished(30000));
    QCOMPARE(draw.exitCode(), 0);
    const QStringList drawn
        = QString::fromUtf8(draw.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    QStringList expected;
    const char32_t first = font.Codes().front(), last = font.Codes().back();
    const auto line = [&](const char *layout, char32_t code, int advance) {
        return QString("%1 %2 %3: %4")
            .arg(layout)
            .arg(uint(code))
            .arg(advance)
            .arg(Picture(font, code).replace('|', ' '));
    };
    for (char32_t c = first; c <= last; ++c)
        expected << line("plain", c, width);
    for (char32_t c = first; c <= last; ++c)
        expected << line("gfx", c, font.IsDefined(c) ? font.Advance(c) : width);
    if (u8x8) {
        for (char32_t c = first; c <= last; ++c)
            expected << line("u8x8", c, 8);
    }
    QCOMPARE(drawn, expected);
}

// Every font of xfonts-base as pcf2bdf writes it, and Unifont as hex2bdf does: opened and saved,
// each comes back line for line, and bdftopcf takes what we wrote without a word.
void TestFormatJudges::bdfComesBackAsItWentIn_data()
{
    QTest::addColumn<QString>("source");
    const QDir misc(QStringLiteral("/usr/share/fonts/X11/misc"));
    const QStringList fonts = misc.entryList({ QStringLiteral("*.pcf.gz") }, QDir::Files);
    if (fonts.isEmpty())
        QTest::newRow("no fonts in /usr/share/fonts/X11/misc") << QString();
    for (const QString &font : fonts)
        QTest::newRow(qPrintable(font)) << misc.filePath(font);
    QTest::newRow("unifont.hex") << QStringLiteral("/usr/share/unifont/unifont.hex");
}

void TestFormatJudges::bdfComesBackAsItWentIn()
{
    QFETCH(QString, source);
    if (source.isEmpty())
        QFAIL("xfonts-base is not installed");
    const QString name = QFileInfo(source).fileName().section('.', 0, 0);
    const QString original = m_dir.filePath(name + "-made.bdf");
    const ToolRun made = source.endsWith(".hex")
        ? RunTool("sh", { "-c", "hex2bdf < \"$0\" > \"$1\"", source, original }, m_dir.path())
        : RunTool("pcf2bdf", { "-o", original, source }, m_dir.path());
    QVERIFY2(made.exitCode == 0, qPrintable(Describe(made)));
    const QByteArray text = ReadBytes(original);

    const auto font = ReadFile(original, "bdf");
    if (!font) {
        // Only a cell the editor cannot hold is refused, and it says so.
        const QString why = QString::fromStdString(font.Error().Message());
        QVERIFY2(why.contains("larger than 64 x 64"), qPrintable(why));
        bool large = false;
        for (const QString &line : BdfLines(text)) {
            const QStringList words = line.split(' ');
            if (words.size() == 5 && (words[0] == "BBX" || words[0] == "FONTBOUNDINGBOX"))
                large = large || words[1].toInt() > 64 || words[2].toInt() > 64;
        }
        QVERIFY2(large, "refused a font whose boxes fit 64 x 64");
        return;
    }
    const auto written = EncodeFont(*font, *FindFormat("bdf"));
    QVERIFY2(written.Ok(), written.Ok() ? "" : written.Error().Message().c_str());
    const QStringList expected = BdfLines(text);
    const QStringList ours = BdfLines(QBytes(*written));
    for (qsizetype i = 0; i < std::min(expected.size(), ours.size()); ++i)
        QVERIFY2(expected[i] == ours[i],
            qPrintable(QString("line %1: %2 instead of %3").arg(i + 1).arg(ours[i], expected[i])));
    QCOMPARE(ours.size(), expected.size());

    const QString back = m_dir.filePath(name + "-ours.bdf");
    QVERIFY(WriteBytes(back, QBytes(*written)));
    const ToolRun compile
        = RunTool("bdftopcf", { "-o", m_dir.filePath(name + ".pcf"), back }, m_dir.path());
    QVERIFY2(compile.exitCode == 0 && compile.err.isEmpty(), qPrintable(Describe(compile)));
    m_roundTrips << original << back;
}

// FontForge opens every BDF we wrote above and finds what it finds in the file we started from:
// the glyph count, the glyph names, the ascent and the descent.
void TestFormatJudges::fontForgeReadsTheSameFromOurBdf()
{
    QVERIFY2(!m_roundTrips.isEmpty(), "no round trip ran before");
    const char *script = "import fontforge, sys\n"
                         "for path in sys.argv[1:]:\n"
                         "    f = fontforge.open(path)\n"
                         "    names = sorted(g.glyphname for g in f.glyphs())\n"
                         "    print(len(names), f.ascent, f.descent, ' '.join(names))\n"
                         "    f.close()\n";
    QStringList arguments{ "-c", script };
    arguments << m_roundTrips;
    const ToolRun forge = RunTool("python3", arguments, m_dir.path());
    QVERIFY2(forge.exitCode == 0, qPrintable(Describe(forge)));
    const QStringList lines = QString::fromUtf8(forge.out).trimmed().split('\n');
    QCOMPARE(lines.size(), m_roundTrips.size());
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        QVERIFY2(lines[i] == lines[i + 1], qPrintable(m_roundTrips[i + 1]));
        QVERIFY2(lines[i].section(' ', 0, 0).toInt() > 0, qPrintable(m_roundTrips[i]));
    }
}

QTEST_GUILESS_MAIN(TestFormatJudges)
#include "tst_formatjudges.moc"
