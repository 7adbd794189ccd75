/*
 * Sends fonts through the C export and back: initTestCase gathers the fonts, and drawnBack exports
 * each of them with the options of a data row, compiles the result, runs it with a drawing program
 * and compares the printed lines with lines built from the font. ExpectedCodes works out which
 * codes an export holds without asking the exporter, and both the refusal check and the expected
 * lines rest on it. The fonts and the temporary folder are shared between rows, so each pair of
 * row and font gets a subfolder. digitsFitTheirBitmaps stands apart: it makes its own font and
 * measures the read-only data of the compiled object.
 */
#include "cexport.h"
#include "charmap.h"
#include "fileservice.h"
#include "fontfixtures.h"
#include "fontformat.h"
#include "formattesting.h"
#include "toolrun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

// The plain C array's options judged by C compilers: every export compiles for the host and for
// a Cortex-M0 without a warning, and a program of the test, which decodes the bytes by the
// layout rules alone, draws back every glyph the font has, finds each code through the lookup
// and no other. `make test` installs gcc and gcc-arm-none-eabi; a missing one fails the test.
class TestCExportJudge : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so drawnBack can count
    // on a filled m_fonts.
    void initTestCase();
    void drawnBack_data();
    void drawnBack();
    void digitsFitTheirBitmaps_data();
    void digitsFitTheirBitmaps();

private:
    // The name appears in failure messages and in the folder path, so it has to be unique among
    // the fixtures and usable as part of a file name.
    struct Fixture
    {
        QString name;
        BitmapFont font;
    };
    // Receives the sources, objects and programs; Qt deletes the folder when the test object goes.
    QTemporaryDir m_dir;
    // Filled once in initTestCase and just read afterwards.
    std::vector<Fixture> m_fonts;
};

namespace {

// Puts the tool's own error output into the failure text, so a compiler message can be read
// straight from the test log.
QString Describe(const QString &what, const ToolRun &r)
{
    return QString("%1: exit %2, stderr: %3")
        .arg(what)
        .arg(r.exitCode)
        .arg(QString::fromUtf8(r.err));
}

// With -Werror a warning becomes a failed run. The drawing program is built with these flags too,
// so it has to keep to strict C99 like the export it includes.
const QStringList HostC = { "-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic" };
// The same flags build the object whose size digitsFitTheirBitmaps measures.
const QStringList CortexM0 = { "-mcpu=cortex-m0", "-Os", "-Wall", "-Wextra", "-Werror" };

// A proportional BDF, made by hand: glyphs of their own widths, one with a descender, one
// beyond Latin-1.
const char *const ProportionalBdf = "STARTFONT 2.1\n"
                                    "FONT -test-prop-medium-r-normal--9-90-75-75-P-50-ISO10646-1\n"
                                    "SIZE 9 75 75\n"
                                    "FONTBOUNDINGBOX 7 9 0 -2\n"
                                    "STARTPROPERTIES 2\n"
                                    "FONT_ASCENT 7\n"
                                    "FONT_DESCENT 2\n"
                                    "ENDPROPERTIES\n"
                                    "CHARS 7\n"
                                    "STARTCHAR space\nENCODING 32\nSWIDTH 333 0\nDWIDTH 3 0\n"
                                    "BBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n"
                                    "STARTCHAR period\nENCODING 46\nSWIDTH 222 0\nDWIDTH 2 0\n"
                                    "BBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
                                    "STARTCHAR A\nENCODING 65\nSWIDTH 666 0\nDWIDTH 6 0\n"
                                    "BBX 5 7 0 0\nBITMAP\n20\n50\n88\n88\nF8\n88\n88\nENDCHAR\n"
                                    "STARTCHAR W\nENCODING 87\nSWIDTH 1000 0\nDWIDTH 7 0\n"
                                    "BBX 7 7 0 0\nBITMAP\n82\n82\n92\n92\nAA\nAA\n44\nENDCHAR\n"
                                    "STARTCHAR g\nENCODING 103\nSWIDTH 555 0\nDWIDTH 5 0\n"
                                    "BBX 4 7 0 -2\nBITMAP\n70\n90\n90\n70\n10\n10\nE0\nENDCHAR\n"
                                    "STARTCHAR i\nENCODING 105\nSWIDTH 222 0\nDWIDTH 2 0\n"
                                    "BBX 1 7 0 0\nBITMAP\n80\n00\n80\n80\n80\n80\n80\nENDCHAR\n"
                                    "STARTCHAR Omega\nENCODING 937\nSWIDTH 666 0\nDWIDTH 6 0\n"
                                    "BBX 5 6 0 0\nBITMAP\n70\n88\n88\n88\n50\nD8\nENDCHAR\n"
                                    "ENDFONT\n";

// Written from the layout rules, not from the writer: glyph i of the array (or of the bytes from
// f_STARTS[i], in the box f_OFFSETS[i] gives), drawn into a cell; "code advance: rows" a line.
const char *const DrawProgram = R"(#include <stdio.h>
#include <stdint.h>
#include <string.h>
#include "font.c"

#if (LAYOUT == 1 && !defined(F_ROWS_LSB)) || (LAYOUT == 2 && !defined(F_COLUMNS_MSB)) \
    || (LAYOUT == 3 && !defined(F_COLUMNS_LSB))
#error the export does not name its layout
#endif

static int pixel(const unsigned char *bytes, int width, int height, int x, int y)
{
#if LAYOUT < 2
    const unsigned char byte = bytes[y * ((width + 7) / 8) + x / 8];
    (void)height;
#if LAYOUT == 0
    return byte >> (7 - x % 8) & 1;
#else
    return byte >> (x % 8) & 1;
#endif
#else
    const unsigned char byte = bytes[x * ((height + 7) / 8) + y / 8];
    (void)width;
#if LAYOUT == 2
    return byte >> (7 - y % 8) & 1;
#else
    return byte >> (y % 8) & 1;
#endif
#endif
}

int main(void)
{
#ifdef F_COUNT
    const long count = F_COUNT;
#else
    const long count = (long)(sizeof f / sizeof f[0]);
#endif
    long i;
    for (i = 0; i < count; ++i) {
        char cell[F_HEIGHT][F_WIDTH + 1];
        const unsigned char *bytes;
        int bx = 0, by = 0, bw = F_WIDTH, bh = F_HEIGHT, x, y;
        int advance = F_WIDTH;
#ifdef F_FIRST
        const unsigned long code = F_FIRST + i;
#else
        const unsigned long code = f_CODES[i];
#endif
#ifdef WITH_WIDTHS
        advance = f_WIDTHS[i];
#endif
#ifdef F_TRIMMED
        bytes = f + f_STARTS[i];
        bx = f_OFFSETS[i][0];
        by = f_OFFSETS[i][1];
        bw = f_OFFSETS[i][2];
        bh = f_OFFSETS[i][3];
#else
        bytes = f[i];
#endif
        for (y = 0; y < F_HEIGHT; ++y) {
            memset(cell[y], '.', F_WIDTH);
            cell[y][F_WIDTH] = 0;
        }
        for (y = 0; y < bh; ++y)
            for (x = 0; x < bw; ++x)
                if (pixel(bytes, bw, bh, x, y))
                    cell[by + y][bx + x] = '#';
        printf("%lu %d:", code, advance);
        for (y = 0; y < F_HEIGHT; ++y)
            printf(" %s", cell[y]);
#ifdef WITH_INDEX
        if (f_index((uint32_t)code) != i)
            printf(" found at %d", f_index((uint32_t)code));
#endif
        printf("\n");
    }
#ifdef WITH_INDEX
    {
        unsigned long found = 0, c;
        for (c = 0; c <= 0x10FFFFul; ++c)
            found += f_index((uint32_t)c) >= 0;
        printf("lookup finds %lu of 0x110000, %d for 0xFFFFFFFF\n", found, f_index(0xFFFFFFFFu));
    }
#endif
    return 0;
}
)";

// The codes an export should hold, worked out here: the characters of the text (through what
// the font's codes mean) and the codes of the ranges that have a glyph, or every code from the
// first glyph to the last.
std::vector<char32_t> ExpectedCodes(const BitmapFont &font, const CExportOptions &c)
{
    // Stays in ascending order because Codes() is sorted, so front and back are the lowest and the
    // highest code further down.
    std::vector<char32_t> codes;
    const CharacterMap map(font);
    for (const char32_t code : font.Codes()) {
        // Undefined glyphs and codes beyond 0xFFFF are not expected in an export, even where a
        // range covers them.
        if (!font.IsDefined(code) || code > 0xFFFF)
            continue;
        // Without a subset each remaining glyph is wanted. With one, a match in the text or in a
        // range is enough, and a code named by both is still added once.
        bool wanted = !c.Subset();
        // The text holds characters while the font's codes may be glyph indexes, so characters go
        // through the map. Ranges are compared with the codes directly.
        for (const char32_t ch : c.text)
            wanted = wanted || map.CodeOf(ch) == code;
        for (const CodeSpan &r : c.ranges)
            wanted = wanted || (code >= r.first && code <= r.last);
        if (wanted)
            codes.push_back(code);
    }
    // A whole export has no gaps: glyphs at 0x41 and 0x44 alone give 0x41, 0x42, 0x43 and 0x44.
    // The added codes have no glyph and are expected to be drawn blank.
    if (!c.Subset() && !codes.empty()) {
        // Copied before clear(), after which there is no first or last element to read.
        const char32_t first = codes.front(), last = codes.back();
        codes.clear();
        for (char32_t code = first; code <= last; ++code)
            codes.push_back(code);
    }
    return codes;
}

} // namespace

void TestCExportJudge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every .vkf the tests keep that is a font with glyphs.
    const QDir corpus(VESK_FUZZ_CORPUS);
    const QStringList vkfs = corpus.entryList({ "*.vkf" }, QDir::Files);
    QVERIFY(!vkfs.isEmpty());
    for (const QString &name : vkfs) {
        const QByteArray bytes = ReadBytes(corpus.filePath(name));
        // A file that does not decode, or has no defined glyph, is passed over instead of failing
        // the test.
        const auto font = DecodeFontAs(*FindFormat("vkf"), ViewOf(bytes));
        if (font && font->DefinedCount() > 0)
            m_fonts.push_back({ name, *font });
    }
    // Guards the skipping above: a decoder that turned nearly everything away would otherwise
    // leave little to compare and still pass.
    QVERIFY(m_fonts.size() >= 4);
    const auto bdf = DecodeFontAs(*FindFormat("bdf"), ViewOf(QByteArray(ProportionalBdf)));
    // Error() is read only if decoding failed, whichever way the macro evaluates its message.
    QVERIFY2(bdf.Ok(), bdf.Ok() ? "" : bdf.Error().Message().c_str());
    // The cell width comes from the bounding box, while the i advances just 2 pixels. That
    // difference is what makes drawnBack test the table of widths.
    QCOMPARE(bdf->Width(), 7);
    QCOMPARE(bdf->Advance('i'), 2);
    m_fonts.push_back({ "proportional.bdf", *bdf });
    // Neither side is a multiple of 8, so rows and columns both end in padding bits: 12 x 20 takes
    // two bytes a row or three bytes a column.
    for (const auto &[width, height] : { std::pair{ 5, 7 }, std::pair{ 12, 20 } }) {
        // The seed follows from the size, 5 * 64 + 7 = 327 for the first, so the generator starts
        // from the same state on each run.
        std::mt19937 rng(width * 64 + height);
        m_fonts.push_back({ QString("%1x%2").arg(width).arg(height),
            RandomFont(width, height, rng, width == 12, CodeMeaning::GlyphIndex) });
    }
}

void TestCExportJudge::drawnBack_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<bool>("trim");
    // The space comes three times, and 0xFF and 0x3A9 also lie in the ranges below, so codes asked
    // for more than once must still be exported once.
    const QString text = "A B\u00ff Wig.\u20ac\u03a9 09~";
    const QString ranges = "0x20-0x2E,0x41-0x5A,0xE0-0xFF,0x3A9";
    // The position in this list is the layout number, given to the exporter and passed to the
    // drawing program as LAYOUT, so the order has to match both.
    const char *names[] = { "rows-msb", "rows-lsb", "columns-msb", "columns-lsb" };
    for (int layout = 0; layout < 4; ++layout) {
        // Five variants for each of the four layouts make 20 rows: the whole font, by text, by
        // ranges, trimmed, and everything at once.
        QTest::addRow("%s", names[layout]) << layout << QString() << QString() << false;
        QTest::addRow("%s text", names[layout]) << layout << text << QString() << false;
        QTest::addRow("%s ranges", names[layout]) << layout << QString() << ranges << false;
        QTest::addRow("%s trim", names[layout]) << layout << QString() << QString() << true;
        QTest::addRow("%s text ranges trim", names[layout]) << layout << text << ranges << true;
    }
}

void TestCExportJudge::drawnBack()
{
    QFETCH(int, layout);
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    QFETCH(bool, trim);
    const WriteOptions options = CExportOptionsOf(layout, text, ranges, trim);
    const FormatChoice c{ FindFormat("c"), std::nullopt };
    for (const Fixture &fixture : m_fonts) {
        const std::vector<char32_t> codes = ExpectedCodes(fixture.font, options.c);
        // Through the file service, as convert and the editor write.
        const WritePlan plan = PlanWrite(fixture.font, c, options, "f.c");
        // With no code to export, the plan has to carry a refusal, and there is nothing to
        // compile.
        if (codes.empty()) {
            QVERIFY2(plan.check.refusal, qPrintable(fixture.name));
            continue;
        }
        const auto bytes = EncodePlanned(plan);
        QVERIFY2(bytes.Ok(),
            qPrintable(fixture.name + ": " + (bytes ? "" : bytes.Error().Message().c_str())));
        // The files inside have fixed names, so each row and font needs its own folder. The spaces
        // of the tag become hyphens: "rows-msb text" with 5x7 gives rows-msb-text-5x7.
        const QString folder = m_dir.filePath(
            QString(QTest::currentDataTag()).replace(' ', '-') + "-" + fixture.name);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteBytes(folder + "/font.c", QBytes(*bytes)));
        // The drawing program includes font.c by its bare name, so the two must lie side by side.
        QVERIFY(WriteBytes(folder + "/draw.c", DrawProgram));

        // It compiles alone, for the host and for a Cortex-M0.
        ToolRun run = RunTool("gcc", HostC + QStringList{ "-c", "font.c", "-o", "host.o" }, folder);
        // The exit code alone would miss messages that do not stop the compiler, so stderr has to
        // be empty as well.
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(Describe(fixture.name, run)));
        run = RunTool(
            "arm-none-eabi-gcc", CortexM0 + QStringList{ "-c", "font.c", "-o", "m0.o" }, folder);
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(Describe(fixture.name, run)));

        // Drawn back by the layout rules: the font's pixels, advances and codes.
        bool proportional = false;
        for (const char32_t code : codes)
            proportional = proportional || fixture.font.Advance(code) != fixture.font.Width();
        const bool widths = proportional;
        // LAYOUT selects the bit order in pixel(). For 1 to 3 it also stops the build with #error
        // if the export does not define the macro naming its layout; 0 needs none.
        QStringList defines{ QString("-DLAYOUT=%1").arg(layout) };
        if (widths)
            defines << "-DWITH_WIDTHS";
        // A subset is looked up through f_index. The program then marks a glyph whose code leads
        // to another index and counts the hits from 0 to 0x10FFFF, so wrong and surplus hits both
        // change the output.
        if (options.c.Subset())
            defines << "-DWITH_INDEX";
        run = RunTool("gcc", HostC + defines + QStringList{ "draw.c", "-o", "draw" }, folder);
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(Describe(fixture.name, run)));
        run = RunTool(folder + "/draw", {}, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(Describe(fixture.name, run)));
        // One line for each glyph, and one more about the lookup for a subset.
        const QStringList drawn = QString::fromLatin1(run.out).split('\n', Qt::SkipEmptyParts);

        // Codes without a glyph in a span written whole are blank.
        const QString blank
            = QStringList(fixture.font.Height(), QString(fixture.font.Width(), '.')).join(' ');
        QStringList expected;
        for (const char32_t code : codes) {
            const bool defined = fixture.font.IsDefined(code);
            // Follows the format of the drawing program: code, advance, colon, then the rows
            // parted by spaces, which is why the bars in the picture are replaced. For the i of
            // the hand-made font exported whole, the line begins with "105 2:". Codes without a
            // glyph get the cell width.
            expected << QString("%1 %2: %3")
                            .arg(uint(code))
                            .arg(widths && defined ? fixture.font.Advance(code)
                                                   : fixture.font.Width())
                            .arg(defined ? Picture(fixture.font, code).replace('|', ' ') : blank);
        }
        // The count of hits must equal the number of codes, so a single extra code found anywhere
        // in the Unicode range shows here.
        if (options.c.Subset())
            expected << QString("lookup finds %1 of 0x110000, -1 for 0xFFFFFFFF").arg(codes.size());
        // Pixels that differ, for the message; the lines must be the same.
        int differ = 0;
        // The two lists and their lines may differ in length, so the indexes stop at the shorter.
        // The count can then be 0 although something differs, which is why the check compares the
        // lists themselves.
        for (qsizetype i = 0; i < std::min(drawn.size(), expected.size()); ++i) {
            for (qsizetype k = 0; k < std::min(drawn[i].size(), expected[i].size()); ++k)
                differ += drawn[i][k] != expected[i][k];
        }
        QVERIFY2(drawn == expected,
            qPrintable(QString("%1: %2 characters differ\n%3\n---\n%4")
                           .arg(fixture.name)
                           .arg(differ)
                           .arg(drawn.join('\n'), expected.join('\n'))));
    }
}

void TestCExportJudge::digitsFitTheirBitmaps_data()
{
    QTest::addColumn<int>("layout");
    // The test casts these numbers to CByteLayout, so they have to keep to the values of that
    // enum.
    QTest::newRow("rows-msb") << 0;
    QTest::newRow("rows-lsb") << 1;
    QTest::newRow("columns-msb") << 2;
    QTest::newRow("columns-lsb") << 3;
}

void TestCExportJudge::digitsFitTheirBitmaps()
{
    // The digits and a colon of an 8 x 16 font for a clock take their 11 x 16 bytes of flash and
    // a table of codes at most: nothing else of the font comes along.
    QFETCH(int, layout);
    // A fixed seed keeps the glyphs the same from run to run.
    std::mt19937 rng(816);
    const BitmapFont font = RandomFont(8, 16, rng, false, CodeMeaning::GlyphIndex);
    // The symbol name becomes the prefix of the names in the generated C, which the search for
    // clock_CODES relies on.
    WriteOptions options{ .symbolName = "clock" };
    options.c.layout = CByteLayout(layout);
    // Eleven characters that are 0x30 to 0x3A in ASCII, without a gap. An export with a table of
    // codes and one without are both accepted below.
    options.c.text = U"0123456789:";
    const WritePlan plan = PlanWrite(font, { FindFormat("c"), std::nullopt }, options, "clock.c");
    const auto bytes = EncodePlanned(plan);
    QVERIFY(bytes.Ok());
    const QString folder = m_dir.filePath(QString("clock-%1").arg(layout));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteBytes(folder + "/clock.c", QBytes(*bytes)));
    // Only the object is needed: its sections are measured, and it is not linked or run.
    ToolRun run = RunTool(
        "arm-none-eabi-gcc", CortexM0 + QStringList{ "-c", "clock.c", "-o", "clock.o" }, folder);
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(Describe("clock.c", run)));
    run = RunTool("arm-none-eabi-size", { "-A", "clock.o" }, folder);
    QVERIFY2(run.exitCode == 0, qPrintable(Describe("arm-none-eabi-size", run)));
    // The tool prints one section a line, and MultilineOption lets ^ match at the start of each.
    // The blank required after .rodata keeps out longer section names, and the captured digits are
    // the size in bytes.
    const QRegularExpressionMatch rodata
        = QRegularExpression("^\\.rodata\\s+(\\d+)", QRegularExpression::MultilineOption)
              .match(QString::fromLatin1(run.out));
    QVERIFY2(rodata.hasMatch(), run.out.constData());
    // Eleven codes of 2 bytes raise the limit from 176 to 198, and only if the export really has
    // the table.
    const int codeTable = QBytes(*bytes).contains("clock_CODES") ? 11 * 2 : 0;
    // A glyph of 8 x 16 takes 16 bytes in all four layouts: 16 rows of one byte or 8 columns of
    // two. The same bounds therefore hold for each data row.
    QVERIFY2(rodata.captured(1).toInt() <= 11 * 16 + codeTable, run.out.constData());
    QVERIFY2(rodata.captured(1).toInt() >= 11 * 16, run.out.constData()); // the glyphs are there
}

// No application object is created; the compilers and the drawing program are started through
// RunTool.
QTEST_APPLESS_MAIN(TestCExportJudge)
#include "tst_cexportjudge.moc"
