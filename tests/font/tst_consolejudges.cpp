#include "fontfixtures.h"
#include "fontformat.h"
#include "gzip.h"
#include "toolrun.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <random>

using namespace vesk;

// Real fonts nobody here drew, and the tools of each format's own ecosystem as judges of what we
// write. `make test` installs them (kbd, console-setup-linux, unifont, unifont-bin, xfonts-utils).
class TestConsoleJudges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void consoleFontsAsKbdReadsThem();
    void kbdJudgesHandMadeFonts_data();
    void kbdJudgesHandMadeFonts();
    void unifontRoundTrips();
    void consoleFontInUnicodeFormats_data();
    void consoleFontInUnicodeFormats();
    void psfxtableAcceptsOurPsf_data();
    void psfxtableAcceptsOurPsf();
    void unifontToolsAcceptOurHex_data();
    void unifontToolsAcceptOurHex();

private:
    QTemporaryDir m_dir;
};

namespace {

const char *ConsoleFonts = "/usr/share/consolefonts";
const char *UnifontHex = "/usr/share/unifont/unifont.hex";

QByteArray ToQ(const Bytes &b) { return ToQByteArray(b); }

QString Quoted(const QString &path) { return "'" + path + "'"; }

// kbd's reader judges each console font: one psfxtable reads, we must read and write back byte
// for byte; one it refuses (a damaged file) we may refuse, with a message. kbdReads says which;
// fault what we did wrong, empty when nothing.
struct KbdJudgement
{
    bool kbdReads = false;
    QString fault;
};

KbdJudgement JudgeWithKbd(const QString &path)
{
    KbdJudgement judgement;
    // psfxtable reads no gzip itself.
    judgement.kbdReads
        = Shell(QString("zcat -f %1 | psfxtable -o /dev/null").arg(Quoted(path))).exitCode == 0;
    const auto file = ReadFileBytes(path.toStdString());
    if (!file) {
        judgement.fault = QString::fromStdString(file.Error().Message());
        return judgement;
    }
    const auto font = DecodeFont(*file, path.toStdString());
    if (!font) {
        const QString message = QString::fromStdString(font.Error().Message());
        if (judgement.kbdReads)
            judgement.fault = "kbd reads it, we refuse it: " + message;
        else if (font.Error().detail.empty())
            judgement.fault = "refused without a reason";
        return judgement;
    }
    if (!judgement.kbdReads)
        return judgement;
    const auto written = EncodeFont(*font, *FindFormat("psf"));
    if (!written) {
        judgement.fault = QString::fromStdString(written.Error().Message());
        return judgement;
    }
    // Compressed fonts go back compressed; what is inside is the same byte for byte.
    if (IsGzip(*written) != IsGzip(*file))
        judgement.fault = "compressed differently";
    else if ((IsGzip(*file) ? *Gunzip(*file, MaxInputBytes) : *file)
        != (IsGzip(*written) ? *Gunzip(*written, MaxInputBytes) : *written))
        judgement.fault = "written back differently";
    return judgement;
}

// A PSF2 font of two 8 x 1 glyphs with a Unicode table ("A" and "B"), as kbd reads it.
QByteArray SmallPsf2()
{
    QByteArray bytes;
    // Magic, version, header size, flags (a table), glyph count, bytes a glyph, height, width.
    bytes += QByteArray::fromHex("72b54a86 00000000 20000000 01000000");
    bytes += QByteArray::fromHex("02000000 01000000 01000000 08000000");
    bytes += QByteArray::fromHex("183c"); // the glyphs
    bytes += QByteArray::fromHex("41ff 42ff"); // the table: "A", then "B"
    return bytes;
}

QByteArray Gzipped(const QByteArray &bytes)
{
    QProcess gzip;
    gzip.start("gzip", { "-c", "-n" });
    gzip.write(bytes);
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
}

// A font of random glyphs at positions 0..count-1 of a console font.
BitmapFont RandomConsoleFont(int width, int height, int count, bool table, std::mt19937 &rng)
{
    BitmapFont font(width, height, CodeMeaning::GlyphIndex);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> glyph(static_cast<std::size_t>(font.BytesPerChar()));
    for (int c = 0; c < count; ++c) {
        for (auto &b : glyph)
            b = static_cast<std::uint8_t>(byte(rng));
        // Only pixels inside the cell: kbd keeps the rest too, but the check is on real ink.
        font.SetGlyphBytes(char32_t(c), glyph);
        for (int y = 0; y < height; ++y) {
            for (int x = width; x < 8 * font.RowBytes(); ++x)
                font.WritePixel(char32_t(c), x, y, false);
        }
        font.Define(char32_t(c));
    }
    if (table) {
        font.SetHasUnicodeTable(true);
        for (int c = 0; c < count; c += 2) {
            UnicodeEntries e{ { std::u32string(1, char32_t(0x2500 + c)), false } };
            if (c % 6 == 0)
                e.push_back({ std::u32string(1, char32_t(0x10000 + c)), false });
            if (c % 10 == 0)
                e.push_back({ std::u32string{ char32_t('a' + c % 26), 0x301 }, true });
            font.SetUnicodeEntries(char32_t(c), std::move(e));
        }
    }
    return font;
}

// The code points kbd's psfgettable gives each glyph of the console font PATH: code point ->
// glyph position, a later glyph taking a code point from an earlier one, as the console does.
// Sequences ("U+0065, U+0301") are left out.
std::map<uint, uint> KbdCodePoints(const QString &path, const QString &folder)
{
    const QString plain = folder + "/table-input.psf";
    const ToolRun table
        = Shell(QString("zcat -f %1 > %2 && psfgettable %2").arg(Quoted(path), Quoted(plain)));
    std::map<uint, uint> points;
    if (table.exitCode != 0)
        return points;
    for (const QString &line : QString::fromLatin1(table.out).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QStringList words = line.simplified().split(' ');
        bool ok = false;
        const uint glyph = words.value(0).toUInt(&ok, 16);
        if (!ok)
            return {};
        bool inSequence = false;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const bool continues = words[i].endsWith(',');
            if (!inSequence && !continues)
                points[words[i].mid(2).toUInt(nullptr, 16)] = glyph;
            inSequence = continues;
        }
    }
    return points;
}

// Where a font's glyph has ink, as "x,y" words.
QStringList InkOf(const BitmapFont &font, char32_t code)
{
    QStringList ink;
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = 0; x < font.Width(); ++x) {
            if (font.PixelIsSet(code, x, y))
                ink << QString("%1,%2").arg(x).arg(y);
        }
    }
    return ink;
}

} // namespace

void TestConsoleJudges::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : { "psfxtable", "hex2bdf", "bdftopcf", "unidup" }) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QFAIL(qPrintable(
                QString("%1 is missing: run `make deps` (scripts/packages.txt)").arg(tool)));
    }
}

void TestConsoleJudges::consoleFontsAsKbdReadsThem()
{
    // Whatever fonts this machine has: the test command installs console-setup-linux, and other
    // packages (console-data) may add fonts kbd itself refuses.
    const QDir dir(ConsoleFonts);
    const QStringList names
        = dir.entryList({ "*.psf", "*.psfu", "*.psf.gz", "*.psfu.gz" }, QDir::Files);
    QVERIFY2(!names.isEmpty(), "no console fonts: install console-setup-linux");
    int versions[3] = {};
    QStringList failures;
    for (const QString &name : names) {
        const KbdJudgement judgement = JudgeWithKbd(dir.filePath(name));
        if (!judgement.fault.isEmpty())
            failures << name + ": " + judgement.fault;
        if (!judgement.kbdReads)
            continue;
        const auto font
            = DecodeFont(*ReadFileBytes(dir.filePath(name).toStdString()), name.toStdString());
        if (font)
            ++versions[font->Source().psf->version];
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QVERIFY2(versions[1] > 0 && versions[2] > 0, "expected both PSF1 and PSF2 fonts");
}

void TestConsoleJudges::kbdJudgesHandMadeFonts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kbdReads");
    QTest::addColumn<QString>("warning"); // what we say we passed over in a damaged font

    const QByteArray font = SmallPsf2();
    QTest::newRow("whole") << font << true << "";
    QTest::newRow("whole, compressed") << Gzipped(font) << true << "";
    // As lat5u-16.psf.gz of console-data.
    QTest::newRow("a byte after the table")
        << font + '\0' << false << "Ignored 1 byte after the Unicode table.";
    QTest::newRow("a byte after the table, compressed")
        << Gzipped(font + '\0') << false << "Ignored 1 byte after the Unicode table.";
    QTest::newRow("a table one entry short")
        << font.left(font.size() - 2) << false
        << "The Unicode table stops before glyph 1 of 2; 1 glyph has no entries.";
    QByteArray noTable = font.left(font.size() - 4);
    noTable[12] = 0; // no table flag
    QTest::newRow("bytes after the glyphs of a font without a table")
        << noTable + "xyz" << false << "Ignored 3 bytes after the last glyph.";
    QByteArray psf1 = QByteArray::fromHex("36040208") + QByteArray(256 * 8, '\x18');
    for (int i = 0; i < 256; ++i)
        psf1 += QByteArray::fromHex("4100ffff");
    QTest::newRow("psf1, bytes after the table")
        << psf1 + "ab" << false << "Ignored 2 bytes after the Unicode table.";
}

// kbd refuses a damaged font; we open it, say what was passed over, and write it clean.
void TestConsoleJudges::kbdJudgesHandMadeFonts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kbdReads);
    QFETCH(QString, warning);
    const QString path = m_dir.filePath(QTest::currentDataTag() + QString(".psf"));
    QVERIFY(WriteBytes(path, bytes));
    const KbdJudgement judgement = JudgeWithKbd(path);
    QCOMPARE(judgement.kbdReads, kbdReads);
    QVERIFY2(judgement.fault.isEmpty(), qPrintable(judgement.fault));

    const auto font = DecodeFont(*ReadFileBytes(path.toStdString()), path.toStdString());
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    const std::vector<std::string> warnings = font->Source().warnings;
    QCOMPARE(warnings.size(), std::size_t(warning.isEmpty() ? 0 : 1));
    if (warning.isEmpty())
        return;
    QCOMPARE(QString::fromStdString(warnings[0]), warning);
    const auto written = EncodeFont(*font, *FindFormat("psf"), { .gzip = false });
    QVERIFY(written.Ok());
    const QString clean = m_dir.filePath(QTest::currentDataTag() + QString("-clean.psf"));
    QVERIFY(WriteBytes(clean, ToQ(*written)));
    const ToolRun run = Shell(QString("psfxtable -i %1 -o /dev/null").arg(Quoted(clean)));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto back = DecodeFont(*written, clean.toStdString());
    QVERIFY(back.Ok());
    QVERIFY(back->Source().warnings.empty());
    for (const char32_t code : font->Codes())
        QVERIFY(std::ranges::equal(back->GlyphBytes(code), font->GlyphBytes(code)));
}

void TestConsoleJudges::unifontRoundTrips()
{
    const auto file = ReadFileBytes(UnifontHex);
    QVERIFY2(file.Ok(), "no unifont.hex: install unifont");
    const auto font = DecodeFont(*file, UnifontHex);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QVERIFY(font->DefinedCount() > 50000);
    // Both widths are there.
    QCOMPARE(font->Advance(0x41), 8);
    QCOMPARE(font->Advance(0x4E00), 16);
    const auto written = EncodeFont(*font, *FindFormat("hex"));
    QVERIFY(written.Ok());
    QVERIFY(*written == *file);
}

void TestConsoleJudges::consoleFontInUnicodeFormats_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("format");
    // X's own tools, from our file to a PCF and back to BDF.
    QTest::addColumn<QString>("toBdf");

    const QString terminus16 = QString(ConsoleFonts) + "/Lat2-Terminus16.psf.gz";
    const QString pcfAndBack = "bdftopcf -o %2.pcf %1 && pcf2bdf -o %2 %2.pcf";
    QTest::newRow("PSF1 to BDF") << terminus16 << "bdf" << pcfAndBack;
    QTest::newRow("PSF1 to Unifont") << terminus16 << "hex"
                                     << "hex2bdf < %1 > %2.bdf && bdftopcf -o %2.pcf %2.bdf && "
                                        "pcf2bdf -o %2 %2.pcf";
    QTest::newRow("PSF2 16 x 32 to BDF") << QString(ConsoleFonts) + "/Uni2-Terminus32x16.psf.gz"
                                         << "bdf" << pcfAndBack;
}

void TestConsoleJudges::consoleFontInUnicodeFormats()
{
    QFETCH(QString, font);
    QFETCH(QString, format);
    QFETCH(QString, toBdf);

    const auto file = ReadFileBytes(font.toStdString());
    QVERIFY2(file.Ok(), qPrintable(font + ": install console-setup-linux"));
    const auto console = DecodeFont(*file, font.toStdString());
    QVERIFY(console.Ok());
    const std::map<uint, uint> expected = KbdCodePoints(font, m_dir.path());
    QVERIFY2(!expected.empty(), "psfgettable gave no table");

    // Nothing to ask: the table's code points are the codes, each glyph written for each.
    const FontFormat &target = *FindFormat(format.toStdString());
    const WriteCheck check = CheckWrite(*console, target);
    QVERIFY(!check.refusal);
    QVERIFY2(check.losses.empty(), check.losses.empty() ? "" : check.losses[0].text.c_str());
    const auto bytes = EncodeFont(*console, target, { .gzip = false });
    QVERIFY(bytes.Ok());
    const QString ours = m_dir.filePath(QTest::currentDataTag() + QString(".") + format);
    QVERIFY(WriteBytes(ours, ToQ(*bytes)));
    if (format == "bdf")
        QVERIFY(ToQ(*bytes).contains("\nCHARSET_REGISTRY \"ISO10646\"\n"));

    const QString back = m_dir.filePath(QTest::currentDataTag() + QString("-back.bdf"));
    const ToolRun tools = Shell(toBdf.arg(Quoted(ours), Quoted(back)));
    QVERIFY2(tools.exitCode == 0 && tools.err.isEmpty(), tools.err.constData());
    const auto backBytes = ReadFileBytes(back.toStdString());
    QVERIFY(backBytes.Ok());
    const auto judged = DecodeFont(*backBytes, back.toStdString());
    QVERIFY(judged.Ok());
    QCOMPARE(judged->DefinedCount(), expected.size());
    for (const auto &[point, glyph] : expected) {
        QVERIFY2(judged->IsDefined(point), qPrintable(QString("U+%1").arg(point, 4, 16)));
        // The tools' boxes are trimmed to the ink: the ink is compared from the top left of
        // the cell, which both fonts place alike.
        QCOMPARE(InkOf(*judged, point), InkOf(*console, glyph));
    }
}

void TestConsoleJudges::psfxtableAcceptsOurPsf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("version"); // the version the font came from: 0 for a new font
    QTest::newRow("4x8 table") << 4 << 8 << 256 << true << 0;
    QTest::newRow("4x8 no table") << 4 << 8 << 256 << false << 0;
    QTest::newRow("8x8 psf1 table") << 8 << 8 << 256 << true << 1;
    QTest::newRow("8x8 psf1 no table") << 8 << 8 << 512 << false << 1;
    QTest::newRow("8x8 psf2") << 8 << 8 << 256 << true << 0;
    QTest::newRow("8x16 psf1 512") << 8 << 16 << 512 << true << 1;
    QTest::newRow("8x16 psf2 300") << 8 << 16 << 300 << true << 0;
    QTest::newRow("16x16 table") << 16 << 16 << 512 << true << 0;
    QTest::newRow("16x16 no table") << 16 << 16 << 256 << false << 0;
    QTest::newRow("6x12 table") << 6 << 12 << 256 << true << 0;
    QTest::newRow("5x7 no table") << 5 << 7 << 96 << false << 0;
}

void TestConsoleJudges::psfxtableAcceptsOurPsf()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, count);
    QFETCH(bool, table);
    QFETCH(int, version);
    std::mt19937 rng(static_cast<unsigned>(width * 1000 + height * 10 + count));
    BitmapFont font = RandomConsoleFont(width, height, count, table && version != 1, rng);
    if (version == 1) {
        PsfSource source;
        source.version = 1;
        font.Source().psf = source;
        if (table) { // PSF1 holds UCS-2 only
            for (int c = 0; c < count; c += 3)
                font.SetUnicodeEntries(char32_t(c),
                    { { std::u32string(1, char32_t(0x2500 + c)), false },
                        { std::u32string{ 'e', 0x301 }, true } });
        }
    }
    QVERIFY(CheckWrite(font, *FindFormat("psf")).losses.empty());
    const auto bytes = EncodeFont(font, *FindFormat("psf"));
    QVERIFY(bytes.Ok());
    QCOMPARE((*bytes)[0] == 0x36, version == 1);
    const QString ours = m_dir.filePath(QTest::currentDataTag() + QString(".psf"));
    const QString copy = m_dir.filePath(QTest::currentDataTag() + QString("-copy.psf"));
    QVERIFY(WriteBytes(ours, ToQ(*bytes)));
    const ToolRun run = Shell(
        QString("psfxtable -i %1 -o %2%3").arg(Quoted(ours), Quoted(copy), table ? "" : " -nt"));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(ReadBytes(copy), ToQ(*bytes));
    // And we read back what we wrote.
    const auto back = DecodeFont(*bytes, ours.toStdString());
    QVERIFY(back.Ok());
    for (int c = 0; c < count; ++c)
        QVERIFY(std::ranges::equal(back->GlyphBytes(char32_t(c)), font.GlyphBytes(char32_t(c))));
}

void TestConsoleJudges::unifontToolsAcceptOurHex_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("8x16") << 8;
    QTest::newRow("16x16 with 8-wide glyphs") << 16;
}

void TestConsoleJudges::unifontToolsAcceptOurHex()
{
    QFETCH(int, width);
    std::mt19937 rng(static_cast<unsigned>(width));
    std::uniform_int_distribution<int> byte(0, 255);
    BitmapFont font(width, 16, CodeMeaning::Unicode);
    std::vector<std::uint8_t> glyph(static_cast<std::size_t>(font.BytesPerChar()));
    // Code points of the basic plane only: bdftopcf takes no larger encoding.
    for (const char32_t code : { 0x20u, 0x41u, 0xE9u, 0x2500u, 0x4E00u, 0xFFFDu }) {
        for (auto &b : glyph)
            b = static_cast<std::uint8_t>(byte(rng));
        const bool narrow = width == 8 || code < 0x2500;
        if (narrow && width == 16) {
            for (std::size_t i = 1; i < glyph.size(); i += 2)
                glyph[i] = 0;
        }
        font.SetGlyphBytes(code, glyph);
        font.Define(code);
        font.SetAdvance(code, narrow ? 8 : 16);
    }
    QVERIFY(CheckWrite(font, *FindFormat("hex")).losses.empty());
    const auto bytes = EncodeFont(font, *FindFormat("hex"));
    QVERIFY(bytes.Ok());
    const QString path = m_dir.filePath(QTest::currentDataTag() + QString(".hex"));
    QVERIFY(WriteBytes(path, ToQ(*bytes)));
    const ToolRun bdf = Shell(QString("hex2bdf < %1 | bdftopcf -o /dev/null").arg(Quoted(path)));
    QCOMPARE(bdf.exitCode, 0);
    QVERIFY2(bdf.err.isEmpty(), bdf.err.constData());
    const ToolRun dup = Shell(QString("unidup %1").arg(Quoted(path)));
    QCOMPARE(dup.exitCode, 0);
    QVERIFY2(dup.out.isEmpty() && dup.err.isEmpty(), (dup.out + dup.err).constData());
    const auto back = DecodeFont(*bytes, path.toStdString());
    QVERIFY(back.Ok());
    if (width == 16)
        QCOMPARE(*back, [&] {
            BitmapFont expected = font;
            expected.Source().format = "hex";
            expected.SetAscent(14); // Unifont's baseline, which .hex does not record
            return expected;
        }());
}

QTEST_GUILESS_MAIN(TestConsoleJudges)
#include "tst_consolejudges.moc"
