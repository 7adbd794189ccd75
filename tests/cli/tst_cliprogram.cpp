// The built program run as a user runs it from a shell: no display, no Qt platform plugin.
#include "../font/cpifixtures.h"
#include "../font/fontfixtures.h"
#include "../font/savefixtures.h"
#include "../font/sharedfolder.h"
#include "fontformat.h"
#include "programrun.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>

#include <functional>
#include <map>

// Each test starts the real program in a process of its own and judges it by exit status, output,
// error text and the files it leaves. The fixture fonts are written once by initTestCase into a
// folder all the tests share, so a test must not overwrite one of those files or take the name of
// another's output carelessly.
class TestCliProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void codePageFileAndDamagedFont();
    void statuses_data();
    void statuses();
    void standardInputAndOutput();
    void failedStandardOutput_data();
    void failedStandardOutput();
    void fileNamesThatAreNotUtf8();
    void unusableStandardInput_data();
    void unusableStandardInput();
    void refusedConversionKeepsTheTarget();
    void linksPlantedInSharedFolders_data();
    void linksPlantedInSharedFolders();
    void renderVkf_data();
    void renderVkf();
    void renderProportionalBdf();
    void renderUnifontHex();
    void consoleFonts_data();
    void consoleFonts();
    void unifont();
    void openTypeBitmap();
    void windowsFonts();
    void trueType();
    void severalSizes();
    void outlineFonts();
    void fontCollections();

private:
    // Gives a name inside the shared temporary folder. It creates nothing.
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Deleted with its contents when the test object is destroyed, so no test removes its own
    // files.
    QTemporaryDir m_dir;
    // The bytes of clean.vkf, kept for giving the font on standard input and for comparing what
    // comes back from a conversion. Set in initTestCase and only read after that.
    QByteArray m_clean;
};

namespace {

// The whole font is read from the system's own copy; the tests that use it fail where it is not
// installed.
const QString Unifont = QStringLiteral("/usr/share/unifont/unifont.hex");

using Run = ProgramRun;

// Asks the format table linked into this test, not the program, whether a format exists. Tests use
// it to skip instead of failing when a format is left out of the build.
bool HasFormat(const char *id) { return vesk::FindFormat(id) != nullptr; }

// An 8 x 8 .vkf file as the program writes it: records of defined glyphs with ink, by code,
// then the end byte.
QByteArray Vkf8x8(const std::map<int, QByteArray> &glyphs)
{
    // Three header bytes. The 16 x 16 file that refusedConversionKeepsTheTarget reads back starts
    // 10 10 20 in hex, with 0x20, that is 32, bytes of rows to a glyph.
    QByteArray bytes("\x08\x08\x08", 3);
    // A std::map walks its keys in ascending order, which gives the order by code that the format
    // wants. Each record is one code byte and the rows, 9 bytes here, so the 94 glyphs of
    // CleanGlyphs make 3 + 94 x 9 + 1 = 850 bytes.
    for (const auto &[code, rows] : glyphs) {
        bytes += char(code);
        bytes += rows;
    }
    return bytes + char(0xFF);
}

// Printable ASCII, each its own glyph (its code in the top row, a full bottom row), no space.
std::map<int, QByteArray> CleanGlyphs()
{
    std::map<int, QByteArray> glyphs;
    // The code in the top row makes each glyph different, so the check has no two alike to report.
    // For '!' the eight bytes are 21 00 00 00 00 00 00 FF. The space is left undefined, which the
    // check accepts too.
    for (int c = 0x21; c <= 0x7E; ++c)
        glyphs[c] = QByteArray(1, char(c)) + QByteArray(6, 0) + char(0xFF);
    return glyphs;
}

// A glyph as the test reads it from a font file: its advance and rows of '#' and '.'.
struct TestGlyph
{
    // In pixels. Expected reads this many characters from each row, so the rows must be at least
    // as long.
    int advance;
    QStringList rows;
};
using GlyphSource = std::function<std::optional<TestGlyph>(char32_t)>;

// The image the layout rule gives: glyphs side by side by advance, lines a cell high, a cell-wide
// box outline for a character without a glyph, white paper, each pixel scale x scale.
QImage Expected(
    const GlyphSource &glyphOf, int cellWidth, int cellHeight, const QString &text, int scale)
{
    // A line break at the end yields one more, empty line, which still adds a cell's height to the
    // picture: "H\n" is two lines high.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first pass only measures: the widest line sets the width. It must count advances exactly
    // as the drawing pass does, with the cell's width for a character that has no glyph, or plot
    // would reach outside the image.
    int width = 0;
    for (const QString &line : lines) {
        int x = 0;
        // Going by code points rather than by QChar keeps a character beyond U+FFFF as one, where
        // UTF-16 has two units for it.
        for (const char32_t ch : line.toUcs4()) {
            const auto glyph = glyphOf(ch);
            x += glyph ? glyph->advance : cellWidth;
        }
        width = std::max(width, x);
    }
    QImage image(width * scale, int(lines.size()) * cellHeight * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Takes unscaled coordinates and fills a square. At scale 3 the pixel (2, 1) covers x from 6
    // to 8 and y from 3 to 5.
    const auto plot = [&](int x, int y) {
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                image.setPixel(x * scale + dx, y * scale + dy, qRgb(0, 0, 0));
    };
    for (int row = 0; row < lines.size(); ++row) {
        int left = 0;
        const int top = row * cellHeight;
        for (const char32_t ch : lines[row].toUcs4()) {
            const auto glyph = glyphOf(ch);
            const int advance = glyph ? glyph->advance : cellWidth;
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < advance; ++x) {
                    // A glyph needs at least cellHeight rows, as they are indexed without a check.
                    // Pixels to the right of the advance are never looked at. Without a glyph the
                    // expression draws the four edges of the box instead.
                    const bool ink = glyph
                        ? glyph->rows[y][x] == QLatin1Char('#')
                        : x == 0 || y == 0 || x == advance - 1 || y == cellHeight - 1;
                    if (ink)
                        plot(left + x, top + y);
                }
            }
            left += advance;
        }
    }
    return image;
}

// Rows of '#' and '.' from bytes, rowBytes bytes a row, most significant bit leftmost.
QStringList RowsOf(const QByteArray &bytes, int rowBytes, int width)
{
    QStringList rows;
    // Bytes at the end that do not fill a whole row are dropped. With two bytes a row, 32 bytes
    // give 16 rows.
    for (qsizetype at = 0; at + rowBytes <= bytes.size(); at += rowBytes) {
        QString row;
        // x / 8 picks the byte and x % 8 the bit, counted from the top: for x = 9 that is the
        // second byte and the mask 0x40. Bits past the width are padding and are not read.
        for (int x = 0; x < width; ++x)
            row += (uchar(bytes[at + x / 8]) & (0x80 >> (x % 8))) ? QLatin1Char('#')
                                                                  : QLatin1Char('.');
        rows.append(row);
    }
    return rows;
}

// Compares the PNG the program wrote with the expected image, naming the first wrong pixel.
void CompareImage(const QByteArray &png, const QImage &expected)
{
    // Both images are brought to one pixel format, so the comparison is of colours and does not
    // depend on how the PNG stores them.
    const QImage got = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!got.isNull(), "not a PNG image");
    // Must come before the loop: with different sizes, pixel() would be asked for places outside
    // the expected image.
    QCOMPARE(got.size(), expected.size());
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            // QFAIL leaves the function at the first difference, so a picture that is wrong all
            // over gives one message and not thousands. The calling test goes on afterwards,
            // marked as failed.
            if (got.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got.pixel(x, y), 0, 16)
                                     .arg(expected.pixel(x, y), 0, 16)));
        }
    }
}

// Unpacks with the system's zcat, so the program's own gzip code is not checked against itself. If
// zcat cannot run, the result is empty and the caller's comparison fails.
QByteArray Gunzip(const QString &path)
{
    QProcess zcat;
    zcat.start(QStringLiteral("zcat"), { path });
    zcat.waitForFinished();
    return zcat.readAllStandardOutput();
}

} // namespace

// Qt Test calls this once before the other tests and skips them all if it fails. It writes the
// input fonts that the tables name.
void TestCliProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clean = Vkf8x8(CleanGlyphs());
    WriteAll(Path("clean.vkf"), m_clean);
    // Three flaws, each of which gives one line of the "check, findings" row in statuses_data.
    // Another change here alters what that row must expect.
    std::map<int, QByteArray> flawed = CleanGlyphs();
    flawed[0x20] = QByteArray(8, 0x10); // an inked space
    flawed.erase(0x41); // no A
    // The two glyphs differ in CleanGlyphs by their top row, so copying one is what makes them the
    // same. The finding is reported at the higher code, 0x4F, and names 0x30.
    flawed[0x4F] = flawed[0x30]; // O drawn as zero
    WriteAll(Path("flawed.vkf"), Vkf8x8(flawed));
    WriteAll(Path("notes.txt"), "not a font\n");
    QByteArray many;
    // 513 glyphs, one more than the 512 that the Linux console loads, so the note appears at the
    // smallest count that calls for it. Sixty-four hex digits are 32 bytes, a blank 16 x 16 glyph.
    for (int code = 0x4E00; code < 0x4E00 + 513; ++code)
        many += QByteArray::number(code, 16).toUpper() + ':' + QByteArray(64, '0') + '\n';
    WriteAll(Path("many.hex"), many);
}

// The arguments here leave out the program's name, unlike those of the in-process tests, as
// RunProgram supplies it. Status 0 is success, 1 means findings of a check or an editor that could
// not start, and 2 a usage error or a file that could not be handled.
void TestCliProgram::statuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Each expected text is a part of what is written; an empty list means nothing may be.
    QTest::addColumn<QStringList>("outParts");
    QTest::addColumn<QStringList>("errParts");

    const QString clean = Path("clean.vkf");
    const QStringList none;
    QTest::newRow("info")
        << QStringList{ "info", clean } << 0
        << QStringList{ "format: vkf (VKF font)\ncell: 8 x 8\nglyphs: 94\ncodes: 0x21 to 0x7E\n"
                        "meaning: Windows-1252 characters\nunicode table: no\n" }
        << none;
    // A check that finds nothing says nothing, so a script can go by the status or by the silence.
    QTest::newRow("check, nothing found") << QStringList{ "check", clean } << 0 << none << none;
    QTest::newRow("check, findings")
        << QStringList{ "check", Path("flawed.vkf") } << 1
        << QStringList{ "0x20: the space character is not blank\n"
                        "0x41: Latin Capital Letter A is not defined\n"
                        "0x4F: Latin Capital Letter O has the same glyph as 0x30 (Digit Zero)\n" }
        << none;
    QTest::newRow("program help lists the commands")
        << QStringList{ "--help" } << 0
        << QStringList{ "Usage: vesk-font-editor [options] [FILE]", "convert IN OUT", "render FONT",
               "info FONT", "check FONT" }
        << none;
    QTest::newRow("command help")
        << QStringList{ "convert", "--help" } << 0
        << QStringList{ "Usage: vesk-font-editor [options] convert IN OUT", "--lossy", "--to",
               "vkf" }
        << none;
    QTest::newRow("command version") << QStringList{ "info", "--version" } << 0
                                     << QStringList{ "vesk-font-editor 3.0.0\n" } << none;
    QTest::newRow("unknown option") << QStringList{ "info", "--frobnicate",
        clean } << 2 << none << QStringList{ "vesk-font-editor: ", "frobnicate", "info --help" };
    // Mistakes that once started the editor, which then aborted without a display.
    const QStringList usage{ "Usage: vesk-font-editor [options] [FILE]" };
    QTest::newRow("unknown command") << QStringList{ "frobnicate" } << 2 << none
                                     << QStringList{ "unknown command 'frobnicate'" };
    QTest::newRow("misspelt command") << QStringList{ "conver", "a",
        "b" } << 2 << none << QStringList{ "unknown command 'conver'", "did you mean 'convert'?" };
    QTest::newRow("unknown option alone") << QStringList{ "--frobnicate" } << 2 << none << usage;
    // RunProcess takes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM out of the environment, so
    // this refusal comes on a desktop as well.
    QTest::newRow("editor without a display")
        << QStringList{ clean } << 1 << none
        << QStringList{ "vesk-font-editor: cannot start the editor: no display (DISPLAY or "
                        "WAYLAND_DISPLAY is not set)\n" };
    // The conversion succeeds. The limit is the console's and not the file format's, so it is only
    // a note on standard error and the status stays 0.
    QTest::newRow("more glyphs than the console loads")
        << QStringList{ "convert", Path("many.hex"), Path("many.psf") } << 0 << none
        << QStringList{ "vesk-font-editor: note on " + Path("many.psf")
               + ": kbd and the Linux console load at most 512 glyphs\n" };
    QTest::newRow("too many files")
        << QStringList{ "info", clean, clean } << 2 << none << QStringList{ "1 file name, not 2" };
    QTest::newRow("missing file") << QStringList{ "check", Path("none.vkf") } << 2 << none
                                  << QStringList{ "none.vkf: No such file or directory" };
    QTest::newRow("a folder") << QStringList{ "info", m_dir.path() } << 2 << none
                              << QStringList{ "not a regular file" };
    QTest::newRow("not a font") << QStringList{ "check", Path("notes.txt") } << 2 << none
                                << QStringList{ "notes.txt: not a font" };
    QTest::newRow("unknown format") << QStringList{ "convert", clean, "-", "--to", "woff" } << 2
                                    << none << QStringList{ "unknown format 'woff'" };
    // "-" has no extension from which the format could be chosen.
    QTest::newRow("standard output needs --to")
        << QStringList{ "convert", clean, "-" } << 2 << none << QStringList{ "--to" };
    QTest::newRow("output name without a format") << QStringList{ "convert", clean,
        Path("out.xyz") } << 2 << none << QStringList{ "out.xyz: no format" };
    // One side of a cell means nothing without the other, so the message names the option that is
    // absent.
    QTest::newRow("cell width alone")
        << QStringList{ "info", clean, "--width", "8" } << 2 << none << QStringList{ "--height" };
    QTest::newRow("render without text")
        << QStringList{ "render", clean, "-o", "-" } << 2 << none << QStringList{ "--text" };
    QTest::newRow("render scale too large") << QStringList{ "render", clean, "-t", "A", "-o", "-",
        "--scale", "17" } << 2 << none << QStringList{ "--scale" };
    // The whole value must be a number: "2x" is refused and not read as 2.
    QTest::newRow("render scale not a number") << QStringList{ "render", clean, "-t", "A", "-o",
        "-", "--scale", "2x" } << 2 << none << QStringList{ "'2x'" };
    // The limit counts bytes of UTF-8, not characters. U+00E9 takes two, so 32,768 of them and one
    // "A" make 65,537 bytes, one too many, though the text has only 32,769 characters.
    QTest::newRow("render text too long")
        << QStringList{ "render", clean, "-t", QString(32768, QChar(0xE9)) + "A", "-o", "-" } << 2
        << none << QStringList{ "--text takes at most 65,536 bytes, not 65,537" };
    // 32,767 x 2 + 2 is exactly 65,536, the largest text allowed. The font has no glyph for
    // U+00E9, which does not stop the drawing. IHDR is the name of a PNG's first chunk and shows
    // that an image was written.
    QTest::newRow("render text at the limit, in bytes")
        << QStringList{ "render", clean, "-t", QString(32767, QChar(0xE9)) + "AA", "-o", "-" } << 0
        << QStringList{ "IHDR" } << none;
    // The plain C array's options: characters by what the font's codes mean (the euro sign is
    // 0x80 in a .vkf font, which has no glyph there).
    QTest::newRow("C array options")
        << QStringList{ "convert", clean, "-", "--to", "c", "--text", "BA\u20ac", "--layout",
               "columns-lsb", "--lossy" }
        << 0
        << QStringList{ "#define FONT_FIRST 0x41\n#define FONT_COUNT 2\n#define FONT_COLUMNS_LSB "
                        "1\n",
               "int font_index(uint32_t code)" }
        << QStringList{ "note on standard output: no glyph for 1 character of the text: U+20AC" };
    QTest::newRow("C options for another format")
        << QStringList{ "convert", clean, "-", "--to", "gfx", "--trim" } << 2 << none
        << QStringList{ "--layout, --text, --range and --trim are for the plain C array (--to c), "
                        "not C source, Adafruit-GFX font" };
    QTest::newRow("unknown layout")
        << QStringList{ "convert", clean, "-", "--to", "c", "--layout", "pages" } << 2 << none
        << QStringList{ "unknown layout 'pages' (layouts: rows-msb, rows-lsb, columns-msb, "
                        "columns-lsb)" };
    // The first range is good and the second runs backwards; the message quotes the whole option
    // and then only the part that is wrong.
    QTest::newRow("bad range")
        << QStringList{ "convert", clean, "-", "--to", "c", "--range", "0x41-0x5A,0x7E-0x61" } << 2
        << none << QStringList{ "--range 0x41-0x5A,0x7E-0x61: '0x7E-0x61' ends before it starts" };
    QTest::newRow("empty text") << QStringList{ "convert", clean, "-", "--to", "c", "--text", "" }
                                << 2 << none << QStringList{ "--text names no character" };
    // --lossy allows some characters to be left out, but not all of them: an array without a
    // single glyph is refused even so.
    QTest::newRow("nothing asked for has a glyph")
        << QStringList{ "convert", clean, "-", "--to", "c", "--range", "0x100-0x200", "--lossy" }
        << 2 << none << QStringList{ "none of the characters and codes asked for has a glyph" };
    // The text is a backslash and an "n", which render reads as a line break, so no character
    // remains to be drawn.
    QTest::newRow("render nothing to draw") << QStringList{ "render", clean, "-t", "\\n", "-o",
        "-" } << 2 << none << QStringList{ "no character" };
}

void TestCliProgram::statuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, outParts);
    QFETCH(QStringList, errParts);

    const Run run = RunProgram(args);
    // The error text goes into the failure message, since the status alone would not tell why the
    // program stopped.
    QVERIFY2(run.status == status,
        qPrintable(QStringLiteral("status %1, err: %2").arg(run.status).arg(run.err)));
    // The program writes UTF-8, so each part is encoded before the search. An empty list demands
    // that the stream stayed empty, which also catches stray warnings on a run that succeeds.
    const auto check = [](const QByteArray &text, const QStringList &parts) {
        if (parts.isEmpty())
            QVERIFY2(text.isEmpty(), text.constData());
        for (const QString &part : parts)
            QVERIFY2(text.contains(part.toUtf8()),
                qPrintable(part + QStringLiteral(" not in: ") + QString::fromUtf8(text)));
    };
    check(run.out, outParts);
    check(run.err, errParts);
}

void TestCliProgram::standardInputAndOutput()
{
    // A .vkf file has no signature: from standard input it needs --from.
    Run run = RunProgram({ "info", "-" }, m_clean);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("--from"), run.err.constData());

    // Read and written in the same format, the font must come back byte for byte, with nothing
    // added to the output or the error stream.
    run = RunProgram({ "convert", "-", "-", "--from", "vkf", "--to", "vkf" }, m_clean);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, m_clean);
    QCOMPARE(run.err, QByteArray());

    run = RunProgram({ "check", "--from", "vkf", "-" }, m_clean);
    QCOMPARE(run.status, 0);

    run = RunProgram({ "render", "-", "--from", "vkf", "-t", "!", "-o", "-" }, m_clean);
    QCOMPARE(run.status, 0);
    // Shows that the image bytes start the output, with no message ahead of them.
    QVERIFY(run.out.startsWith("\x89PNG\r\n"));
    const QImage image = QImage::fromData(run.out, "PNG");
    // One character of an 8 x 8 font at the default scale: the picture is the cell itself, without
    // a margin.
    QCOMPARE(image.size(), QSize(8, 8));

    // Written to a file, the PNG is the same.
    run = RunProgram({ "render", Path("clean.vkf"), "-t", "!", "-o", Path("out.png") });
    QCOMPARE(run.status, 0);
    QCOMPARE(QImage(Path("out.png")), image);
}

void TestCliProgram::failedStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    // The size standard output may grow to as a file, or -1: /dev/full, where no write fits.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("reason"); // empty: nothing was written, so nothing failed

    const QString clean = Path("clean.vkf");
    const QString full = QStringLiteral("No space left on device");
    // The device /dev/full accepts being opened but fails each write as if the disk were full, so
    // the error appears only when output is really sent.
    QTest::newRow("convert") << QStringList{ "convert", clean, "-", "--to", "bdf" } << -1 << full;
    QTest::newRow("render") << QStringList{ "render", clean, "-t", "!", "-o", "-" } << -1 << full;
    QTest::newRow("info") << QStringList{ "info", clean } << -1 << full;
    // With its output lost this check ends with 2, although its findings alone would give 1: the
    // caller must not take the findings for delivered.
    QTest::newRow("check with findings")
        << QStringList{ "check", Path("flawed.vkf") } << -1 << full;
    QTest::newRow("check, nothing to say") << QStringList{ "check", clean } << -1 << QString();
    QTest::newRow("help") << QStringList{ "--help" } << -1 << full;
    QTest::newRow("command help") << QStringList{ "convert", "--help" } << -1 << full;
    QTest::newRow("version") << QStringList{ "--version" } << -1 << full;
    // A size limit fails differently: the first bytes fit and a later write does not. The limits
    // of 1024 and 100 bytes must stay below the length of what each command writes, or nothing
    // fails.
    QTest::newRow("convert past the file-size limit")
        << QStringList{ "convert", clean, "-", "--to", "bdf" } << 1024 << "File too large";
    QTest::newRow("help past the file-size limit")
        << QStringList{ "--help" } << 100 << "File too large";
}

// Output that does not arrive is a failure the program reports, not a success.
void TestCliProgram::failedStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    const QString file = limit < 0 ? QStringLiteral("/dev/full") : Path("limited.out");
    // Two rows share this name, so the file from the earlier one is removed and the size checked
    // at the end belongs to this run.
    if (limit >= 0)
        QFile::remove(file);
    const Run run = RunProgram(args, {}, [&](QProcess &process) {
        process.setStandardOutputFile(file);
        // The modifier runs in the child process just before the program replaces it, so the limit
        // binds the program and not the test. A process that writes past the limit is also sent
        // SIGXFSZ, which ends it by default; the status 2 expected below means the program has to
        // outlive that signal.
        if (limit >= 0)
            process.setChildProcessModifier([limit] {
                const rlimit size{ rlim_t(limit), rlim_t(limit) };
                ::setrlimit(RLIMIT_FSIZE, &size);
            });
    });
    // Nothing was written, so the full device goes unnoticed and the run is a success.
    if (reason.isEmpty()) {
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        return;
    }
    QCOMPARE(run.status, 2);
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("vesk-font-editor: standard output: %1\n").arg(reason));
    // The file ends exactly at the limit: the part that fitted was written before the failure was
    // reported.
    if (limit >= 0)
        QCOMPARE(QFileInfo(file).size(), qint64(limit));
}

void TestCliProgram::unusableStandardInput_data()
{
    QTest::addColumn<int>("mode"); // how descriptor 0 is left: -1 closed, else opened so
    QTest::addColumn<QString>("reason");
    QTest::newRow("closed") << -1 << "closed";
    QTest::newRow("open for writing only") << int(O_WRONLY) << "not open for reading";
}

// With descriptor 0 closed, the next file the program opens would take it and be read as the
// font; "-" must say what is wrong instead.
void TestCliProgram::unusableStandardInput()
{
    QFETCH(int, mode);
    QFETCH(QString, reason);
    // A command that only describes the font and one that also writes it must give the same
    // message.
    for (const QStringList &args : { QStringList{ "info", "-", "--from", "vkf" },
             QStringList{ "convert", "-", "-", "--from", "vkf", "--to", "bdf" } }) {
        const Run run = RunProgram(args, {}, [mode](QProcess &process) {
            // QProcess has already set up the child's standard input by now, so closing it here is
            // final. The open() that follows takes the lowest free descriptor, which is 0, and so
            // standard input becomes /dev/null opened in the given mode.
            process.setChildProcessModifier([mode] {
                ::close(STDIN_FILENO);
                if (mode >= 0)
                    (void)::open("/dev/null", mode);
            });
        });
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err),
            QStringLiteral("vesk-font-editor: standard input: %1\n").arg(reason));
        // The conversion must stop before it writes anything, not send an empty or partial font.
        QCOMPARE(run.out, QByteArray());
    }
}

// A name the system keeps as bytes that are not UTF-8 is written and read as it is, not as
// the replacement character; the shell gives the bytes, as QProcess cannot.
void TestCliProgram::fileNamesThatAreNotUtf8()
{
    // Built from bytes, as a QString could not be relied on to carry the lone 0xE9 through to the
    // file system unchanged.
    const QByteArray raw = QFile::encodeName(m_dir.path()) + "/bad\xE9name.bdf";
    // After -c and the script, bash takes the next argument as $0 and the rest as $1 onward. The
    // program's path is thus "$0" in the scripts, and exec makes its status the one that
    // RunProcess sees.
    const auto shell = [](const QString &script, const QStringList &args) {
        return RunProcess(QStringLiteral("bash"),
            QStringList{ "-c", script, QStringLiteral(VESK_PROGRAM) } + args);
    };
    // Bash itself turns $'\xe9' into the single byte; the doubled backslash is only for the C++
    // string.
    Run run = shell(QStringLiteral("exec \"$0\" convert \"$1\" \"$2\"/$'bad\\xe9name.bdf'"),
        { Path("clean.vkf"), m_dir.path() });
    QVERIFY2(run.status == 0, run.err.constData());
    // access() takes the name as bytes and so proves which file was made; the next check rules out
    // one named with the replacement character.
    QVERIFY2(::access(raw.constData(), F_OK) == 0, "no file of the name's own bytes");
    QVERIFY(!QFile::exists(Path("bad\uFFFDname.bdf")));

    // Now the odd name is the input, so the reading side is covered too, and the font must have
    // survived both conversions.
    run = shell(QStringLiteral("exec \"$0\" convert \"$2\"/$'bad\\xe9name.bdf' \"$1\""),
        { Path("back.vkf"), m_dir.path() });
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(ReadBytes(Path("back.vkf")), m_clean);
}

void TestCliProgram::refusedConversionKeepsTheTarget()
{
    if (!HasFormat("hex"))
        QSKIP("the .hex format is not in the format table");
    // U+0100 is beyond what a .vkf file holds.
    WriteAll(Path("wide.hex"),
        "0041:0000000018242442427E424242420000\n"
        "0100:3C000000182424427E42424242420000\n");
    // The target already holds a good font, so the test can tell whether a refused conversion
    // disturbed it.
    const QString target = Path("target.vkf");
    WriteAll(target, m_clean);

    Run run = RunProgram({ "convert", Path("wide.hex"), target });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("1 glyph above code 0xFF") && run.err.contains("--lossy"),
        run.err.constData());
    // The loss is found before the target is touched: after status 2 the old file is there byte
    // for byte.
    QCOMPARE(ReadBytes(target), m_clean);

    // With --lossy the same conversion goes ahead, and the error stream still says what was left
    // out and from which file.
    run = RunProgram({ "convert", Path("wide.hex"), target, "--lossy" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains("left out of " + target.toUtf8() + ": 1 glyph above code 0xFF"),
        run.err.constData());
    const QByteArray written = ReadBytes(target);
    // The source glyphs are 8 wide, but the cell is 16 x 16, so A is stored with 32 bytes of rows.
    // The file is 3 + 1 + 32 + 1 = 37 bytes long.
    QCOMPARE(written.left(3), QByteArray("\x10\x10\x20", 3)); // .hex reads as 16 x 16
    QCOMPARE(written.size(), 3 + 1 + 32 + 1); // A alone, then the end byte
}

// The rows differ only in who owns the link. It is followed when it belongs to the user running
// the program or to the owner of the folder, and refused when it belongs to anyone else.
void TestCliProgram::linksPlantedInSharedFolders_data()
{
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link") << uint(sharedfolder::Attacker) << false;
    QTest::newRow("the victim's own link") << uint(sharedfolder::Victim) << true;
    QTest::newRow("the folder owner's link") << uint(sharedfolder::FolderOwner) << true;
}

// A conversion by the victim into a shared folder where a link to the victim's private file
// waits, as an attacker plants it in /tmp.
void TestCliProgram::linksPlantedInSharedFolders()
{
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    // Giving a link to another user and starting the program under another uid both take root, so
    // an ordinary run skips this test.
    if (!sharedfolder::IsRoot())
        QSKIP("Running the program as other users needs root");
    sharedfolder::Place p;
    const QByteArray secret = "the victim's own words\n";
    QVERIFY(p.Make(secret));
    const QString in = p.root.filePath("in.vkf");
    WriteAll(in, m_clean);
    // The font is written by root but read by the program as another user, so its mode is set
    // openly and does not depend on the umask.
    QCOMPARE(::chmod(QFile::encodeName(in).constData(), 0644), 0);
    const QString out = p.shared + "/out.vkf";
    QVERIFY(p.Link(p.secret, out, linkOwner));

    const Run run = RunProgramAs(sharedfolder::Victim, { "convert", in, out });
    // A followed link means that the file behind it is replaced by the converted font; the link is
    // not exchanged for a new file.
    if (followed) {
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(ReadBytes(p.secret), m_clean);
        return;
    }
    QCOMPARE(run.status, 2);
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("vesk-font-editor: ") + sharedfolder::PlantedLink(out) + '\n');
    // Besides the untouched contents, both folders are listed, since a refused write must not
    // leave a temporary file in either one.
    QCOMPARE(ReadBytes(p.secret), secret);
    QCOMPARE(Entries(p.home), QStringList{ "secret" });
    QCOMPARE(Entries(p.shared), QStringList{ "out.vkf" });
}

void TestCliProgram::renderVkf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    // U+20AC is 0x80 in Windows-1252; '?' and 'é' have no glyph; the space is undefined.
    QTest::newRow("one line") << QStringLiteral("Hi\u20AC!") << 1;
    // Three lines, as the last break opens an empty one. The longest has four characters, so the
    // picture is 4 x 8 x 3 = 96 wide and 3 x 8 x 3 = 72 high.
    QTest::newRow("lines of several lengths, scaled") << QStringLiteral("H\\n\u20ACi ?\\n") << 3;
    // A real line break works like the written "\n". At 16, the largest scale, two lines of at
    // most two cells make 256 x 256 pixels.
    QTest::newRow("real line break, missing glyphs") << QStringLiteral("\u00E9\nHi") << 16;
}

void TestCliProgram::renderVkf()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    std::map<int, QByteArray> glyphs{
        { 'H', QByteArray::fromHex("8181FF8181818100") },
        { 'i', QByteArray::fromHex("1000301010103800") },
        { '!', QByteArray::fromHex("1818181818001800") },
        { 0x80, QByteArray::fromHex("3C40F840F8403C00") },
    };
    WriteAll(Path("draw.vkf"), Vkf8x8(glyphs));
    // Repeats the font's meaning of codes for the characters in use: only the euro sign has a code
    // that differs from its code point. The count is tested first because operator[] on the map
    // would add an empty glyph.
    const GlyphSource glyphOf = [&](char32_t ch) -> std::optional<TestGlyph> {
        const int code = ch == U'\u20AC' ? 0x80 : int(ch);
        if (!glyphs.count(code))
            return std::nullopt;
        return TestGlyph{ 8, RowsOf(glyphs[code], 1, 8) };
    };

    const Run run = RunProgram({ "render", Path("draw.vkf"), "--text", text, "-o", "-", "--scale",
        QString::number(scale) });
    QVERIFY2(run.status == 0, run.err.constData());
    // The program receives the two characters "\n" and breaks the line there, while Expected
    // splits at real line breaks only, so the text is translated for it.
    QString drawn = text;
    drawn.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    CompareImage(run.out, Expected(glyphOf, 8, 8, drawn, scale));
}

void TestCliProgram::renderProportionalBdf()
{
    if (!HasFormat("bdf"))
        QSKIP("the BDF format is not in the format table");
    // Full-cell boxes of 6 x 8 with advances of 2 to 6; the rows are the cell's rows.
    const std::map<char32_t, std::pair<int, QByteArray>> glyphs{
        { U'i', { 2, QByteArray::fromHex("8000808080808000") } },
        { U'm', { 6, QByteArray::fromHex("0000D8A8A8A8A800") } },
        { U'w', { 6, QByteArray::fromHex("000088A8A8A85000") } },
        { U'\u00E6', { 6, QByteArray::fromHex("0000D02878A07800") } },
    };
    // The bounding box starts one pixel below the baseline, which agrees with an ascent of 7 and a
    // descent of 1. Every glyph has that same box, so its bitmap rows are the cell's rows without
    // a shift.
    QByteArray bdf = "STARTFONT 2.1\nFONT -test-prop-medium-r-normal--8-80-75-75-p-40-iso10646-1\n"
                     "SIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -1\nSTARTPROPERTIES 2\n"
                     "FONT_ASCENT 7\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 4\n";
    for (const auto &[code, glyph] : glyphs) {
        // SWIDTH is the advance in thousandths of the point size, at 8 points and 75 dots per
        // inch: an advance of 6 gives 6 x 1000 x 72 / 600 = 720. DWIDTH is the same advance in
        // pixels, and the one that Expected goes by.
        bdf += QStringLiteral("STARTCHAR u%1\nENCODING %2\nSWIDTH %3 0\nDWIDTH %4 0\n"
                              "BBX 6 8 0 -1\nBITMAP\n")
                   .arg(uint(code), 4, 16, QLatin1Char('0'))
                   .arg(uint(code))
                   .arg(glyph.first * 1000 * 72 / (8 * 75))
                   .arg(glyph.first)
                   .toUtf8();
        for (const char row : glyph.second)
            bdf += QByteArray(1, row).toHex().toUpper() + '\n';
        bdf += "ENDCHAR\n";
    }
    bdf += "ENDFONT\n";
    WriteAll(Path("prop.bdf"), bdf);
    const GlyphSource glyphOf = [&](char32_t ch) -> std::optional<TestGlyph> {
        const auto it = glyphs.find(ch);
        if (it == glyphs.end())
            return std::nullopt;
        // The rows keep the full cell width of 6 even for the narrow "i"; Expected draws only its
        // 2 pixels of advance.
        return TestGlyph{ it->second.first, RowsOf(it->second.second, 1, 6) };
    };
    // The "?" has no glyph and gets a box of the cell's width. The lines measure 6 + 2 + 6 + 2 =
    // 16 and 6 + 6 + 6 + 6 + 2 = 26 pixels, so the picture is 26 wide: a fixed advance would give
    // another size.
    const QString text = QStringLiteral("mimi\n\u00E6w?wi");
    for (const int scale : { 1, 2 }) {
        const Run run = RunProgram(
            { "render", Path("prop.bdf"), "-t", text, "-o", "-", "-s", QString::number(scale) });
        QVERIFY2(run.status == 0, run.err.constData());
        CompareImage(run.out, Expected(glyphOf, 6, 8, text, scale));
    }
}

void TestCliProgram::renderUnifontHex()
{
    if (!HasFormat("hex"))
        QSKIP("the .hex format is not in the format table");
    // Half-width and full-width glyphs, a code point beyond the basic plane that Unifont has
    // not (in its private use area), a combining mark.
    const QString text = QStringLiteral("Az\u00E9\u4E2D\n\u6587\uE000!\u0301");
    std::map<char32_t, QByteArray> lines;
    QFile file(Unifont);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<uint> wanted = text.toUcs4();
    // Reads the large file line by line and keeps only the glyphs the text needs, apart from the
    // program's own reader. A line is the code in hex, a colon and the rows in hex.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype colon = line.indexOf(':');
        const char32_t code = char32_t(line.left(colon).toUInt(nullptr, 16));
        if (wanted.contains(uint(code)))
            lines[code] = QByteArray::fromHex(line.mid(colon + 1));
    }
    // Makes sure that the text really holds a character without a glyph; a Unifont that had one
    // here would leave the box undrawn and the case untested.
    QVERIFY(!lines.count(0xE000));
    const GlyphSource glyphOf = [&](char32_t ch) -> std::optional<TestGlyph> {
        const auto it = lines.find(ch);
        if (it == lines.end())
            return std::nullopt;
        // The other length is 32 bytes, 16 rows of two bytes. The width also serves as the
        // advance, so narrow and wide glyphs stand side by side without gaps, and the combining
        // mark gets a place of its own.
        const int width = it->second.size() == 16 ? 8 : 16; // 16 bytes: an 8 x 16 glyph
        return TestGlyph{ width, RowsOf(it->second, width / 8, width) };
    };
    const Run run = RunProgram({ "render", Unifont, "-t", text, "-o", "-", "--scale", "2" });
    QVERIFY2(run.status == 0, run.err.constData());
    CompareImage(run.out, Expected(glyphOf, 16, 16, text, 2));
}

void TestCliProgram::consoleFonts_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("psf1Magic");

    // The fonts come from the system's folder; on a machine without them these rows fail rather
    // than skip.
    const QString dir = QStringLiteral("/usr/share/consolefonts/");
    // The info column is the complete output and is compared as a whole, so a line added to the
    // info command has to be added to both rows.
    QTest::newRow("PSF1 with a table")
        << dir + "Lat15-Fixed16.psf.gz"
        << "format: psf1 (Linux console font), gzip-compressed\ncell: 8 x 16\nglyphs: 256\n"
           "codes: 0x00 to 0xFF\nmeaning: glyph positions\nunicode table: yes\n"
           "ascent: 14\ndescent: 2\nfamily: none\nstyle: none\nproperties: 0\n"
           "glyphs without a code: 0\n"
        << "3604";
    QTest::newRow("PSF2 with a table")
        << dir + "Lat2-Terminus12x6.psf.gz"
        << "format: psf2 (Linux console font), gzip-compressed\ncell: 6 x 12\nglyphs: 256\n"
           "codes: 0x00 to 0xFF\nmeaning: glyph positions\nunicode table: yes\n"
           "ascent: 10\ndescent: 2\nfamily: none\nstyle: none\nproperties: 0\n"
           "glyphs without a code: 0\n"
        << "72b54a86";
}

void TestCliProgram::consoleFonts()
{
    if (!HasFormat("psf"))
        QSKIP("the PSF format is not in the format table");
    QFETCH(QString, font);
    QFETCH(QString, info);
    QFETCH(QString, psf1Magic);

    Run run = RunProgram({ "info", font });
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), info);

    // Written under a PSF name it keeps its version and every byte.
    run = RunProgram({ "convert", font, Path("copy.psf") });
    QVERIFY2(run.status == 0, run.err.constData());
    // Compared with the unpacked source: the name copy.psf asks for no compression, and the
    // Unicode table and header must survive as they were.
    QCOMPARE(ReadBytes(Path("copy.psf")), Gunzip(font));

    // --to psf2 asks for version 2 whatever the name; a gzip name compresses.
    run = RunProgram({ "convert", font, Path("v2.psfu.gz"), "--to", "psf2" });
    QVERIFY2(run.status == 0, run.err.constData());
    // These four bytes open a PSF2 file. For the first row they show that the version was changed,
    // and for the second that it was kept.
    QCOMPARE(Gunzip(Path("v2.psfu.gz")).left(4).toHex(), QByteArray("72b54a86"));

    // A console font through standard input and out, recognised by its content.
    run = RunProgram({ "convert", "-", "-", "--to", "psf1" }, ReadBytes(font));
    // The magic column stands for the cell's width here: the font that starts as PSF1 is 8 wide
    // and comes back unchanged, the other is 6 wide and cannot be written as PSF1.
    if (psf1Magic == QLatin1String("3604")) {
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.out, Gunzip(font));
    } else {
        // Only 8-wide cells have a PSF1 form.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("vesk-font-editor: standard output: "), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }

    run = RunProgram({ "check", font });
    // What the check finds in these fonts is not the point. Both 0 and 1 mean that the font was
    // read and examined; 2 would mean that it was not.
    QVERIFY2(run.status == 0 || run.status == 1, run.err.constData());
}

void TestCliProgram::unifont()
{
    if (!HasFormat("hex"))
        QSKIP("the .hex format is not in the format table");
    Run run = RunProgram({ "info", Unifont });
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.out.startsWith("format: hex")
            && run.out.contains("\nmeaning: Unicode code points\n")
            && run.out.contains("\nunicode table: no\n"),
        run.out.constData());

    // Through standard input, .hex is known by its content.
    run = RunProgram({ "convert", "-", "-", "--to", "hex" }, ReadBytes(Unifont));
    QVERIFY2(run.status == 0, run.err.constData());
    // The large font passes through both pipes in full, and not a byte of it may change.
    QCOMPARE(run.out, ReadBytes(Unifont));
}

// An .otb by its name or --to otb; console positions without a Unicode table have no
// characters, so they need --lossy; a size the file has no strike of is refused with its sizes.
void TestCliProgram::openTypeBitmap()
{
    // A raw ROM of 256 glyphs 8 x 8: positions without a table.
    const QString positions = Path("positions.rom");
    {
        // The inner block closes the file, so all its bytes are on disk before the program reads
        // it.
        QFile rom(positions);
        QVERIFY(rom.open(QIODevice::WriteOnly));
        QByteArray bytes(2048, '\0');
        // Gives every glyph a different shape. Glyph g begins at i = 8g, where the value is 297g,
        // or 41g modulo 256; as 41 is odd, no two of the 256 glyphs share a first byte. Glyph 1
        // starts with 41.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 37 + i / 8);
        rom.write(bytes);
    }
    const QString out = Path("positions.otb");
    ProgramRun r = RunProgram({ "convert", positions, out });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("U+F000") && r.err.contains("--lossy"), r.err.constData());
    QVERIFY(!QFile::exists(out));
    // The same conversion with consent. The positions move into the private use area in order, 0
    // to U+F000 and 255 to U+F0FF, which is the range that info reports below.
    r = RunProgram({ "convert", positions, out, "--lossy" });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("left out of") && r.err.contains("U+F000"), r.err.constData());
    r = RunProgram({ "info", out });
    QCOMPARE(r.status, 0);
    QVERIFY2(
        r.out.contains("format: otb (OpenType bitmap font)\ncell: 8 x 8\n"), r.out.constData());
    QVERIFY2(r.out.contains("meaning: Unicode code points"), r.out.constData());
    QVERIFY2(r.out.contains("codes: 0xF000 to 0xF0FF"), r.out.constData());
    // A bitmap font cannot be drawn at a size it does not hold, so the error lists those it has;
    // the size 8 right after is accepted.
    r = RunProgram({ "info", out, "--size", "12" });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("no strike of 12 pixels; its sizes are 8"), r.err.constData());
    r = RunProgram({ "info", out, "--size", "8" });
    QCOMPARE(r.status, 0);

    r = RunProgram({ "convert", Path("clean.vkf"), "-", "--to", "otb" });
    QCOMPARE(r.status, 0);
    // An sfnt file starts with the version 00 01 00 00. The length is given because the bytes
    // include zeros, at which a plain string would end.
    QVERIFY(r.out.startsWith(QByteArray("\0\1\0\0", 4)));
}

// A file of several fonts is listed by info, each with the options that read it, and read only
// when they pick one; a damaged console font is read with a warning and written clean.
void TestCliProgram::codePageFileAndDamagedFont()
{
    const QString file = Path("ega.cpi");
    // Two code pages in two heights make four fonts. The heights are given as 16, 8, yet info
    // lists the smaller one first.
    WriteAll(file, cpi::File(cpi::Kind::Dos, { 437, 850 }, { 16, 8 }));
    ProgramRun r = RunProgram({ "info", file });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out,
        QByteArray("format: cpi (DOS code page file)\nfonts: 4\n"
                   "font: code page 437, 8 x 8 (--codepage 437 --size 8)\n"
                   "font: code page 437, 8 x 16 (--codepage 437 --size 16)\n"
                   "font: code page 850, 8 x 8 (--codepage 850 --size 8)\n"
                   "font: code page 850, 8 x 16 (--codepage 850 --size 16)\n"));
    // The code page alone narrows four fonts to two, which is still a list; only together with a
    // size is one font left, as the conversion below needs.
    r = RunProgram({ "info", file, "--codepage", "850" });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("fonts: 2\n"), r.out.constData());

    const QString out = Path("cp850.psfu");
    r = RunProgram({ "convert", file, out });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("several fonts") && r.err.contains("--codepage and --size"),
        r.err.constData());
    r = RunProgram({ "convert", file, out, "--codepage", "850", "--size", "16" });
    QCOMPARE(r.status, 0);
    r = RunProgram({ "info", out });
    QVERIFY2(r.out.contains("cell: 8 x 16\n") && r.out.contains("unicode table: yes\n"),
        r.out.constData());

    const QString damaged = Path("damaged.psfu");
    // The font is whole, with two bytes too many after it. This is damage that can be passed over,
    // so the program warns with the count and carries on.
    WriteAll(damaged, ReadBytes(out) + "xy");
    const QString clean = Path("clean.psfu");
    r = RunProgram({ "convert", damaged, clean });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains(damaged.toUtf8() + ": Ignored 2 bytes after the Unicode table."),
        r.err.constData());
    // Writing drops the extra bytes: the result equals the file from before the damage.
    QCOMPARE(ReadBytes(clean), ReadBytes(out));

    // A headerless console font of 256 glyphs under any name, as setfont takes it.
    const QString headerless = Path("font.dat");
    // Such a file says nothing about itself, so the height follows from its length: 256 x 14 =
    // 3584 bytes, and 3584 / 256 gives 14 rows of 8 pixels. The extension .dat does not help,
    // hence --from raw.
    WriteAll(headerless, QByteArray(256 * 14, '\x18'));
    r = RunProgram({ "info", headerless, "--from", "raw" });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("cell: 8 x 14\nglyphs: 256\n"), r.out.constData());
}

// A .fon of three console font sizes made with --strike and --codepage: info lists the sizes
// with the option that reads each, a read without --size is refused naming them, and one with
// it reads that size.
void TestCliProgram::windowsFonts()
{
    const QString consoleFonts = QStringLiteral("/usr/share/consolefonts/Lat15-Fixed%1.psf.gz");
    const QString fon = Path("fixed.fon");
    // A Windows font file needs a code page, and a console font does not name one. The program
    // asks for it instead of choosing, and leaves no file behind.
    ProgramRun r = RunProgram({ "convert", consoleFonts.arg(16), fon });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("name the code page to write it in (--codepage N: 437, 850"),
        r.err.constData());
    QVERIFY(!QFile::exists(fon));
    // The input is one size and each --strike adds another. They are given as 16, 14, 18 and
    // listed in ascending order below.
    r = RunProgram({ "convert", consoleFonts.arg(16), fon, "--codepage", "850", "--lossy",
        "--strike", consoleFonts.arg(14), "--strike", consoleFonts.arg(18) });
    QCOMPARE(r.status, 0);
    // The characters that do not fit are reported per size, since the fonts may differ in what
    // they hold.
    QVERIFY2(
        r.err.contains("left out of") && r.err.contains("the 14-pixel size: "), r.err.constData());

    r = RunProgram({ "info", fon });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out,
        QByteArray("format: fon (Windows font file)\nfonts: 3\n"
                   "font: 8 x 14 (fixed) (--size 14)\nfont: 8 x 16 (fixed) (--size 16)\n"
                   "font: 8 x 18 (fixed) (--size 18)\n"));
    r = RunProgram({ "convert", fon, Path("fixed.bdf") });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("fonts of 14, 16 and 18 pixels; choose one of these sizes (--size N)"),
        r.err.constData());
    // Once a size is chosen, info describes that font in full instead of listing the sizes.
    r = RunProgram({ "info", fon, "--size", "18" });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("cell: 8 x 18\n") && r.out.contains("meaning: glyph positions\n")
            && r.out.contains("unicode table: yes\n"),
        r.out.constData());
    // Read as a DOS font of code page 850, it writes back to the same file without being told.
    r = RunProgram({ "convert", fon, Path("fixed18.fnt"), "--size", "18", "--codepage", "850" });
    QCOMPARE(r.status, 0);
    // No --codepage this time: the .fnt keeps the page it was made in, so reading and writing it
    // again gives the same bytes.
    r = RunProgram({ "convert", Path("fixed18.fnt"), Path("again.fnt") });
    QCOMPARE(r.status, 0);
    QCOMPARE(ReadBytes(Path("again.fnt")), ReadBytes(Path("fixed18.fnt")));

    // A .fnt holds a single font, so --strike is refused for it although .fon accepts the option.
    r = RunProgram({ "convert", Path("clean.vkf"), Path("clean.fnt"), "--strike", fon });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--strike is for formats that hold several sizes"), r.err.constData());
}

namespace {

// The sfnt tables' tags of a file.
QStringList TableTags(const QByteArray &file)
{
    QStringList tags;
    // An sfnt header is 12 bytes long; anything shorter has no tables to list.
    if (file.size() < 12)
        return tags;
    // The number of tables is a big-endian value in bytes 4 and 5. Records of 16 bytes follow the
    // header, each starting with a tag of 4, so the third tag stands at 12 + 2 x 16 = 44. The
    // second condition ends the loop in a file that is cut short.
    const int count = (uchar(file[4]) << 8) | uchar(file[5]);
    for (int i = 0; i < count && 12 + 16 * i + 4 <= file.size(); ++i)
        tags << QString::fromLatin1(file.mid(12 + 16 * i, 4));
    return tags;
}

} // namespace

void TestCliProgram::trueType()
{
    // By the extension, or --to ttf to standard output: outlines, no strike unless asked.
    const QString out = Path("clean.ttf");
    ProgramRun r = RunProgram({ "convert", Path("clean.vkf"), out });
    QCOMPARE(r.status, 0);
    const QByteArray file = ReadBytes(out);
    QVERIFY(file.startsWith(QByteArray("\0\1\0\0", 4)));
    // The full list, in the order of the directory. It has glyf for the outlines and neither EBLC
    // nor another bitmap table, which shows that strikes are not added unasked.
    QCOMPARE(TableTags(file),
        QStringList(
            { "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post" }));
    r = RunProgram({ "convert", Path("clean.vkf"), "-", "--to", "ttf", "--bitmaps" });
    QCOMPARE(r.status, 0);
    QVERIFY(TableTags(r.out).contains("EBLC") && TableTags(r.out).contains("glyf"));
    // An .otb consists of bitmaps anyway, so the option is refused there instead of being ignored.
    r = RunProgram({ "convert", Path("clean.vkf"), Path("clean.otb"), "--bitmaps" });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--bitmaps is for TrueType"), r.err.constData());
    QVERIFY(!QFile::exists(Path("clean.otb")));
    r = RunProgram({ "convert", "--help" });
    QVERIFY2(r.out.contains("otb, ttf, fnt"), r.out.constData());
}

// Console fonts of three heights as the sizes of one .otb: info lists them with the options
// that read them, each reads back as the file of that size alone does, and a read that does not
// name one is refused with the sizes.
void TestCliProgram::severalSizes()
{
    const QString fonts = QStringLiteral("/usr/share/consolefonts/");
    // These names give the height before the width: 12x6 is a cell 6 wide and 12 high.
    const QString f12 = fonts + "Lat2-Terminus12x6.psf.gz", f16 = fonts + "Lat2-Terminus16.psf.gz",
                  f32 = fonts + "Lat2-Terminus32x16.psf.gz";
    const QString sizes = Path("sizes.otb");
    // Given out of order, 16, 32 and 12, to show that the listing is sorted by size and not by the
    // command line.
    ProgramRun r = RunProgram({ "convert", f16, sizes, "--strike", f32, "--strike", f12 });
    QCOMPARE(r.status, 0);
    r = RunProgram({ "info", sizes });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out,
        QByteArray("format: otb (OpenType bitmap font)\nfonts: 3\n"
                   "font: 12 pixels (--size 12)\nfont: 16 pixels (--size 16)\n"
                   "font: 32 pixels (--size 32)\n"));
    for (const auto &[size, source] :
        { std::pair{ 12, f12 }, std::pair{ 16, f16 }, std::pair{ 32, f32 } }) {
        const QString alone = Path(QString("alone%1.otb").arg(size));
        QCOMPARE(RunProgram({ "convert", source, alone }).status, 0);
        r = RunProgram({ "info", sizes, "--size", QString::number(size) });
        QCOMPARE(r.status, 0);
        // The same but for the family, which each file takes from its name.
        const QByteArray single = RunProgram({ "info", alone }).out;
        // The family comes from the file name, "sizes" in one and "alone12" and so on in the
        // others, so that line is removed from both texts. All the rest must agree.
        QCOMPARE(r.out.replace("family: sizes\n", ""),
            QByteArray(single).replace(QString("family: alone%1\n").arg(size).toUtf8(), ""));
        // In all three fonts the width is half the height: 6 x 12, 8 x 16 and 16 x 32.
        QVERIFY(r.out.contains(QString("cell: %1 x %2\n").arg(size / 2).arg(size).toUtf8()));
        const QStringList text{ "--text", "Hello, Ωμέγα ÅÆØ ▒░", "-o", "-" };
        r = RunProgram(QStringList{ "render", sizes, "--size", QString::number(size) } + text);
        QCOMPARE(r.status, 0);
        QVERIFY(!r.out.isEmpty());
        // The two images are compared as bytes: the same program draws both, so equal glyphs and
        // metrics must give the same PNG.
        QCOMPARE(r.out, RunProgram(QStringList{ "render", alone } + text).out);
    }
    r = RunProgram({ "convert", sizes, Path("one.bdf") });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("12, 16 and 32 pixels") && r.err.contains("--size"), r.err.constData());
    QVERIFY(!QFile::exists(Path("one.bdf")));

    // A second font of one height is refused, and nothing is written.
    r = RunProgram(
        { "convert", f16, Path("twice.otb"), "--strike", fonts + "Lat2-TerminusBold16.psf.gz" });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("two are 16 pixels high"), r.err.constData());
    QVERIFY(!QFile::exists(Path("twice.otb")));
    // TrueType takes them as bitmap strikes beside its outlines, and says so.
    r = RunProgram({ "convert", f16, Path("sizes.ttf"), "--strike", f12 });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("bitmap strikes"), r.err.constData());
    QVERIFY(TableTags(ReadBytes(Path("sizes.ttf"))).contains("EBLC"));
    r = RunProgram({ "convert", f16, Path("sizes.bdf"), "--strike", f12 });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--strike is for formats that hold several sizes"), r.err.constData());
}

// An outline font is described without --size and drawn at the size --size gives, with the
// characters --range and --text name; render draws those of its text alone.
// info lists a collection's fonts with the option that reads each; --face reads one of them.
void TestCliProgram::fontCollections()
{
    const QString boxes = QStringLiteral(VESK_OUTLINE_FIXTURES "/boxes.ttc");
    Run r = RunProgram({ "info", boxes });
    QCOMPARE(r.status, 0);
    // The faces are numbered from 0, and the number to pass is printed beside each name.
    QCOMPARE(r.out,
        QByteArray("format: outline (Outline font)\nfonts: 2\n"
                   "font: Boxes Regular (--face 0)\nfont: Boxes Second Regular (--face 1)\n"));
    r = RunProgram({ "info", boxes, "--face", "1" });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("outline: drawn at a pixel size (--size N)\nfamily: Boxes Second\n"),
        r.out.constData());
    r = RunProgram({ "convert", boxes, "-", "--to", "bdf", "--size", "10", "--face", "1" });
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.out.contains("FAMILY_NAME \"Boxes Second\"\n"), r.out.constData());
    // Without --face a conversion takes the first font of the collection and does not refuse,
    // unlike a file of several sizes or code pages.
    r = RunProgram({ "convert", boxes, "-", "--to", "bdf", "--size", "10" });
    QVERIFY2(r.out.contains("FAMILY_NAME \"Boxes\"\n"), r.out.constData());
    // With two fonts the highest number is 1, so 2 is the first that is out of range, and the
    // message gives both the count and the range.
    r = RunProgram({ "convert", boxes, "-", "--to", "bdf", "--size", "10", "--face", "2" });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("it holds 2 fonts; --face takes 0 to 1"), r.err.constData());
    r = RunProgram({ "info", boxes, "--face", "first" });
    QCOMPARE(r.status, 2);
    QVERIFY2(
        r.err.contains("--face takes a font's number in a collection, from 0"), r.err.constData());
}

void TestCliProgram::outlineFonts()
{
    using namespace vesk;
    const QString sans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString mono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // Reads a font with the library inside the test, which gives the program's output something to
    // be compared with. A file that cannot be read comes back as the error and not as an empty
    // font.
    const auto read = [](const QString &path, ReadOptions options) {
        const Result<Bytes> bytes = ReadFileBytes(path.toStdString());
        return bytes ? DecodeFont(*bytes, path.toStdString(), options)
                     : Result<BitmapFont>(bytes.Error());
    };

    Run r = RunProgram({ "info", sans });
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith("format: ttf (TrueType font)\noutline: drawn at a pixel size "
                              "(--size N)\nfamily: DejaVu Sans\nstyle: Book\nglyphs: "),
        r.out.constData());
    // The glyph count is the last word of the output. Only a lower bound is checked, as the number
    // depends on the installed release of the font.
    QVERIFY2(r.out.split(' ').last().trimmed().toInt() > 5000, r.out.constData());
    // Both commands need pixels, which an outline font has only at a size, so they refuse and name
    // the option; info above managed without one.
    for (const QString command : { "convert", "check" }) {
        QStringList args{ command, sans };
        if (command == "convert")
            args << Path("sans.bdf");
        r = RunProgram(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("it is drawn at a pixel size; give one with --size N"),
            r.err.constData());
    }
    QVERIFY(!QFile::exists(Path("sans.bdf")));

    r = RunProgram({ "info", mono, "--size", "16" });
    QCOMPARE(r.status, 0);
    // The same font at the same size through the library supplies the numbers, so none of them is
    // fixed in the test.
    const Result<BitmapFont> whole = read(mono, { .size = 16 });
    QVERIFY(whole);
    QVERIFY2(r.out.startsWith(QStringLiteral("format: ttf (TrueType font)\ncell: %1 x %2\n"
                                             "glyphs: %3\n")
                                  .arg(whole->Width())
                                  .arg(whole->Height())
                                  .arg(whole->DefinedCount())
                                  .toUtf8()),
        r.out.constData());
    QVERIFY2(r.out.contains("family: DejaVu Sans Mono\nstyle: Book\n"), r.out.constData());

    // ASCII alone, in a cell as small as ASCII needs, kept as BDF.
    r = RunProgram({ "convert", mono, Path("mono.bdf"), "--size", "16", "--range", "0x20-0x7E" });
    QVERIFY2(r.status == 0, r.err.constData());
    const Result<BitmapFont> ascii = read(Path("mono.bdf"), {});
    QVERIFY(ascii);
    // 0x20 to 0x7E inclusive is 0x7E - 0x20 + 1 = 95 characters.
    QCOMPARE(ascii->DefinedCount(), std::size_t(95));
    QCOMPARE(ascii->FirstCode(), std::optional<char32_t>(0x20));
    QCOMPARE(ascii->LastCode(), std::optional<char32_t>(0x7E));
    // The cell is fitted to the characters that were read, so ASCII alone gets a narrower one than
    // the whole font.
    QVERIFY(ascii->Width() < whole->Width());
    // The same glyphs from the same origin: the cells' left edges lie where each font says.
    QVERIFY(ascii->Source().bdf && whole->Source().bdf);
    // xOffset tells where the cell's left edge lies from the glyph's origin. The two cells start
    // at different places, so their columns cannot be compared without it.
    const int left = ascii->Source().bdf->xOffset, wholeLeft = whole->Source().bdf->xOffset;
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        // Adding the offset measures both advances from the origin and cancels the difference
        // between the cells.
        QCOMPARE(ascii->Advance(c) + left, whole->Advance(c) + wholeLeft);
        for (int y = 0; y < ascii->Height(); ++y) {
            // Finds the same spot in the larger cell. Were the left edges 0 and -3, column 2 would
            // be column 5 there; were the ascents 13 and 18, row 0 would be row 5, which puts the
            // baselines on one line.
            for (int x = 0; x < ascii->Width(); ++x)
                QCOMPARE(ascii->PixelIsSet(c, x, y),
                    whole->PixelIsSet(
                        c, x + left - wholeLeft, y + whole->Ascent() - ascii->Ascent()));
        }
    }
    // --text picks the characters for any output, and still narrows a C array.
    r = RunProgram(
        { "convert", mono, "-", "--to", "c", "--size", "12", "--text", "Hi", "--lossy" });
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.out.contains("#define FONT_COUNT 2\n") && r.out.contains("/* 0x48 'H' */")
            && r.out.contains("/* 0x69 'i' */"),
        r.out.constData());
    // The message leaves out --text and --range, which it lists when the source is a bitmap font:
    // for an outline font those two choose the characters to draw and suit any output.
    r = RunProgram({ "convert", mono, Path("mono.bdf"), "--size", "12", "--layout", "rows-lsb" });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--layout and --trim are for the plain C array (--to c), not X11 BDF "
                            "font"),
        r.err.constData());

    // The check reads it at the size given: DejaVu Sans Mono's accents reach past its cell.
    r = RunProgram({ "check", mono, "--size", "16" });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("0x10F: ink beyond the advance width of"), r.out.constData());

    // Drawn with the characters of the text alone: lines as high as they need, not the font.
    const QString text = QStringLiteral("Hi,\nfi\u00e9!");
    r = RunProgram({ "render", sans, "--size", "20", "-t", text, "-o", "-" });
    QVERIFY2(r.status == 0, r.err.constData());
    // The options repeat what render was given. The text must be the same as above, since the
    // characters read decide the height of the cell.
    const Result<BitmapFont> drawn = read(sans, { .size = 20, .text = U"Hi,\nfi\u00e9!" });
    QVERIFY(drawn);
    // Reading more characters brings in taller ones. The smaller height shows that the lines are
    // sized by this text and not by a wider range.
    QVERIFY(drawn->Height() < read(sans, { .size = 20, .ranges = { { 0, 0x24F } } })->Height());
    // Takes the glyphs from the library's font, while the layout of the picture still comes from
    // Expected, so it is the program's placing of glyphs that is under test.
    const GlyphSource glyphOf = [&](char32_t ch) -> std::optional<TestGlyph> {
        if (!drawn->IsDefined(ch))
            return std::nullopt;
        TestGlyph glyph{ drawn->Advance(ch), {} };
        for (int y = 0; y < drawn->Height(); ++y) {
            QString row;
            for (int x = 0; x < drawn->Width(); ++x)
                row += drawn->PixelIsSet(ch, x, y) ? '#' : '.';
            glyph.rows << row;
        }
        return glyph;
    };
    CompareImage(r.out, Expected(glyphOf, drawn->Width(), drawn->Height(), "Hi,\nfi\u00e9!", 1));
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "tst_cliprogram.moc"
