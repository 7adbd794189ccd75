#include "fontfixtures.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"
#include "pcftesting.h"
#include "toolrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace vesk;

Q_DECLARE_METATYPE(BitmapFont)

// X11 PCF fonts: every layout X reads (paddings, bit and byte orders, scan units, compressed or
// not), what we write read back, what the format cannot hold told, and damaged files refused.
class TestPcfFormat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsEveryLayout_data();
    void readsEveryLayout();
    void roundTrip_data();
    void roundTrip();
    void lossesAndNotes();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void everyCutIsRefused();

private:
    QTemporaryDir m_dir;
};

namespace {

const FontFormat &Pcf() { return *FindFormat("pcf"); }
const FontFormat &Bdf() { return *FindFormat("bdf"); }

QString ErrorText(const FormatError &error) { return QString::fromStdString(error.Message()); }

// A BDF of boxes of many widths (1 to 33 pixels, so that every padding shows), on both sides of
// the origin and the baseline, codes of one and two bytes, a glyph without a code and properties
// bdftopcf moves to its tables. A wide advance makes bdftopcf write uncompressed metrics.
QByteArray HandBdf(bool wideAdvance)
{
    QByteArray b = "STARTFONT 2.1\nFONT -hand-test-medium-r-normal--12-120-75-75-p-80-iso10646-1\n"
                   "SIZE 12 75 75\nFONTBOUNDINGBOX 33 12 -2 -3\nSTARTPROPERTIES 7\n"
                   "FAMILY_NAME \"Hand\"\nCOPYRIGHT \"a \"\"quoted\"\" word\"\n"
                   "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nDEFAULT_CHAR 65\n"
                   "FONT_ASCENT 9\nFONT_DESCENT 3\nENDPROPERTIES\n";
    b += wideAdvance ? "CHARS 7\n" : "CHARS 6\n";
    b += "STARTCHAR space\nENCODING 32\nSWIDTH 333 0\nDWIDTH 4 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
         "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 5 7 0 0\nBITMAP\n"
         "20\n50\n88\nF8\n88\n88\n88\nENDCHAR\n"
         "STARTCHAR wide\nENCODING 66\nSWIDTH 2583 0\nDWIDTH 31 0\nBBX 33 4 -2 -2\nBITMAP\n"
         "8000000080\n4000000100\nFFFFFFFF80\n0123456700\nENDCHAR\n"
         "STARTCHAR Omega\nENCODING 937\nSWIDTH 916 0\nDWIDTH 11 0\nBBX 9 12 1 -3\nBITMAP\n"
         "3E00\n4100\n8080\n8080\n8080\n8080\n4100\n2200\n2200\nE380\n0000\n8080\nENDCHAR\n"
         "STARTCHAR dot\nENCODING 9608\nSWIDTH 333 0\nDWIDTH 4 0\nBBX 1 1 3 5\nBITMAP\n"
         "80\nENDCHAR\n"
         "STARTCHAR orphan\nENCODING -1\nSWIDTH 333 0\nDWIDTH 4 0\nBBX 4 4 0 0\nBITMAP\n"
         "90\n60\n60\n90\nENDCHAR\n";
    if (wideAdvance)
        b += "STARTCHAR far\nENCODING 67\nSWIDTH 16000 0\nDWIDTH 200 0\nBBX 2 2 0 0\nBITMAP\n"
             "C0\n40\nENDCHAR\n";
    return b + "ENDFONT\n";
}

// Numbers in the byte order a table's format word gives.
std::uint32_t Get32(const QByteArray &b, qsizetype at, bool msb)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::uint32_t(std::uint8_t(b[at + k])) << (msb ? 24 - 8 * k : 8 * k);
    return v;
}

void Put32(QByteArray &b, qsizetype at, std::uint32_t v, bool msb)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char(v >> (msb ? 24 - 8 * k : 8 * k));
}

void Put16(QByteArray &b, qsizetype at, unsigned v, bool msb)
{
    b[at + (msb ? 0 : 1)] = char(v >> 8);
    b[at + (msb ? 1 : 0)] = char(v);
}

struct TocEntry
{
    std::uint32_t type, format;
    qsizetype size, offset;
    qsizetype at; // of the entry itself
};

std::vector<TocEntry> Toc(const QByteArray &b)
{
    std::vector<TocEntry> toc;
    for (std::uint32_t i = 0; i < Get32(b, 4, false); ++i) {
        const qsizetype at = 8 + 16 * qsizetype(i);
        toc.push_back({ Get32(b, at, false), Get32(b, at + 4, false),
            qsizetype(Get32(b, at + 8, false)), qsizetype(Get32(b, at + 12, false)), at });
    }
    return toc;
}

TocEntry Entry(const QByteArray &b, std::uint32_t type)
{
    for (const TocEntry &e : Toc(b)) {
        if (e.type == type)
            return e;
    }
    return {};
}

constexpr std::uint32_t PropertiesTable = 1, MetricsTable = 4, BitmapsTable = 8,
                        EncodingsTable = 32, NamesTable = 128;

// The file with its bitmaps laid out again, which bdftopcf does not do for 8-byte rows: rows
// padded to `pad` bytes, stored in units of `unit` bytes, bits and bytes in the orders given.
// `pcf` is as bdftopcf writes by default (most significant first, rows of 4 bytes, compressed
// metrics).
QByteArray Relayout(const QByteArray &pcf, int pad, int unit, bool msbBit, bool msbByte)
{
    const TocEntry metrics = Entry(pcf, MetricsTable), bitmaps = Entry(pcf, BitmapsTable);
    const int count
        = (std::uint8_t(pcf[metrics.offset + 4]) << 8) | std::uint8_t(pcf[metrics.offset + 5]);
    const qsizetype dataAt = bitmaps.offset + 8 + 4 * count + 16;
    QByteArray data;
    std::vector<std::uint32_t> offsets;
    for (int g = 0; g < count; ++g) {
        const auto m
            = [&](int k) { return int(std::uint8_t(pcf[metrics.offset + 6 + 5 * g + k])) - 0x80; };
        const int w = m(1) - m(0), h = m(3) + m(4);
        const qsizetype from = dataAt + Get32(pcf, bitmaps.offset + 8 + 4 * g, true);
        const int oldStride = (w + 31) / 32 * 4, stride = (w + 8 * pad - 1) / (8 * pad) * pad;
        offsets.push_back(std::uint32_t(data.size()));
        for (int r = 0; r < h; ++r) {
            QByteArray row = pcf.mid(from + r * oldStride, (w + 7) / 8);
            row.resize(stride, '\0');
            data += row;
        }
    }
    if (!msbBit) {
        for (char &c : data) {
            std::uint8_t v = std::uint8_t(c), r = 0;
            for (int i = 0; i < 8; ++i)
                r |= std::uint8_t((v >> i & 1) << (7 - i));
            c = char(r);
        }
    }
    if (msbBit != msbByte) {
        for (qsizetype i = 0; i + unit <= data.size(); i += unit)
            std::reverse(data.begin() + i, data.begin() + i + unit);
    }
    const std::uint32_t format = std::uint32_t(std::countr_zero(unsigned(pad)))
        | (msbByte ? 4u : 0u) | (msbBit ? 8u : 0u)
        | std::uint32_t(std::countr_zero(unsigned(unit))) << 4;
    QByteArray table(8 + 4 * count + 16, '\0');
    Put32(table, 0, format, false);
    Put32(table, 4, std::uint32_t(count), msbByte);
    for (int g = 0; g < count; ++g)
        Put32(table, 8 + 4 * g, offsets[std::size_t(g)], msbByte);
    Put32(table, 8 + 4 * count + 4 * std::countr_zero(unsigned(pad)), std::uint32_t(data.size()),
        msbByte);
    table += data;
    table.resize((table.size() + 3) / 4 * 4, '\0');
    // The tables again, in their order, the bitmaps replaced and the offsets moved. The others
    // say the same padding, unit and bit order, as bdftopcf's do: pcf2bdf takes them from the
    // last table it read.
    QByteArray out = pcf.left(8 + 16 * qsizetype(Toc(pcf).size()));
    for (const TocEntry &e : Toc(pcf)) {
        QByteArray bytes = e.type == BitmapsTable ? table : pcf.mid(e.offset, e.size);
        const std::uint32_t tableFormat
            = e.type == BitmapsTable ? format : (e.format & ~0x3Bu) | (format & 0x3Bu);
        Put32(bytes, 0, tableFormat, false);
        Put32(out, e.at + 4, tableFormat, false);
        Put32(out, e.at + 8, std::uint32_t(bytes.size()), false);
        Put32(out, e.at + 12, std::uint32_t(out.size()), false);
        out += bytes;
    }
    return out;
}

BitmapFont FromBdf(const QByteArray &bdf)
{
    auto font = DecodeFontAs(Bdf(), ViewOf(bdf));
    return font ? *font : BitmapFont();
}

} // namespace

void TestPcfFormat::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : { "bdftopcf", "pcf2bdf" })
        QVERIFY2(!Tool(tool).isEmpty(), tool);
}

void TestPcfFormat::readsEveryLayout_data()
{
    QTest::addColumn<QStringList>("options"); // bdftopcf's
    QTest::addColumn<int>("pad"); // > 0: laid out again with rows of that many bytes
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("msbBit");
    QTest::addColumn<bool>("msbByte");
    QTest::addColumn<bool>("wideAdvance");
    QTest::addColumn<int>("bitmapFormat"); // what the bitmaps table says, to be sure of the row
    // bdftopcf swaps the bytes of each glyph on its own, X and pcf2bdf those of the whole table:
    // with units wider than rows the file is not the BDF made into it, and reads as X reads it.
    QTest::addColumn<bool>("asMade");

    QTest::newRow("bdftopcf's own")
        << QStringList() << 0 << 0 << true << true << false << 0x0E << true;
    QTest::newRow("uncompressed metrics")
        << QStringList() << 0 << 0 << true << true << true << 0x0E << true;
    QTest::newRow("rows of 1 byte")
        << QStringList{ "-p1" } << 0 << 0 << true << true << false << 0x0C << true;
    QTest::newRow("rows of 2 bytes in units of 2")
        << QStringList{ "-p2", "-u2" } << 0 << 0 << true << true << false << 0x1D << true;
    QTest::newRow("least significant bit first")
        << QStringList{ "-l" } << 0 << 0 << true << true << false << 0x06 << true;
    QTest::newRow("least significant byte first, metrics uncompressed")
        << QStringList{ "-L" } << 0 << 0 << true << true << true << 0x0A << true;
    QTest::newRow("bits from the least, bytes from the most, units of 2") << QStringList{ "-l",
        "-M", "-u2", "-p2" } << 0 << 0 << true << true << false << 0x15 << true;
    QTest::newRow("bits from the most, bytes from the least, units of 4")
        << QStringList{ "-m", "-L", "-u4" } << 0 << 0 << true << true << false << 0x2A << true;
    QTest::newRow("units of 4 wider than rows of 1 byte") << QStringList{ "-l", "-M", "-u4",
        "-p1" } << 0 << 0 << true << true << false << 0x24 << false;
    QTest::newRow("rows of 8 bytes")
        << QStringList() << 8 << 1 << true << true << false << 0x0F << true;
    QTest::newRow("rows of 8 bytes, bits from the least, units of 4")
        << QStringList() << 8 << 4 << false << true << false << 0x27 << true;
    QTest::newRow("rows of 8 bytes, both from the least, units of 2")
        << QStringList() << 8 << 2 << false << false << false << 0x13 << true;
}

// Each layout reads as pcf2bdf reads it, and gives the glyphs, names and boxes of the BDF made
// into it.
void TestPcfFormat::readsEveryLayout()
{
    QFETCH(QStringList, options);
    QFETCH(int, pad);
    QFETCH(int, unit);
    QFETCH(bool, msbBit);
    QFETCH(bool, msbByte);
    QFETCH(bool, wideAdvance);
    QFETCH(int, bitmapFormat);
    QFETCH(bool, asMade);
    const QByteArray bdf = HandBdf(wideAdvance);
    const QString bdfPath = m_dir.filePath("hand.bdf");
    const QString pcfPath = m_dir.filePath("hand.pcf");
    WriteAll(bdfPath, bdf);
    const ToolRun made = RunTool("bdftopcf", options + QStringList{ "-o", pcfPath, bdfPath });
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QByteArray pcf = ReadBytes(pcfPath);
    if (pad > 0) {
        pcf = Relayout(pcf, pad, unit, msbBit, msbByte);
        WriteAll(pcfPath, pcf);
    }
    QCOMPARE(int(Entry(pcf, BitmapsTable).format), bitmapFormat);
    QCOMPARE(bool(Entry(pcf, MetricsTable).format & 0x100), !wideAdvance);

    const Result<BitmapFont> ours = DecodeFont(ViewOf(pcf), "no-extension");
    QVERIFY2(ours, ours ? "" : ours.Error().Message().c_str());
    QCOMPARE(ours->Source().format, std::string("pcf"));
    const Result<BitmapFont> judged = ThroughPcf2bdf(pcfPath);
    QVERIFY2(judged, judged ? "" : judged.Error().Message().c_str());
    QString difference = WholeFontDifference(WithCodesOnly(*ours), *judged);
    QVERIFY2(difference.isEmpty(), qPrintable("against pcf2bdf: " + difference));

    // The glyph without a code is kept, and every glyph is the BDF's, with its name and box.
    const BitmapFont hand = FromBdf(bdf);
    difference = GlyphDifference(*ours, hand);
    QVERIFY2(difference.isEmpty() == asMade, qPrintable("against the BDF: " + difference));
    QCOMPARE(ours->WithoutCodeCount(), std::size_t(1));
    QCOMPARE(ours->Ascent(), hand.Ascent());
    QCOMPARE(ours->Meaning(), CodeMeaning::Unicode);
    for (const char32_t code : hand.Codes()) {
        QCOMPARE(ours->GlyphNameOf(code), hand.GlyphNameOf(code));
        QCOMPARE(ours->InfoOf(code)->box, hand.InfoOf(code)->box);
        QCOMPARE(ours->InfoOf(code)->deviceWidth, hand.InfoOf(code)->deviceWidth);
    }
    QCOMPARE(QString::fromStdString(PropertyText(*ours, "COPYRIGHT")), "a \"quoted\" word");
    QCOMPARE(DefaultChar(*ours), std::optional<char32_t>(U'A'));
    QCOMPARE(ours->Source().fontName, hand.Source().fontName);
}

void TestPcfFormat::roundTrip_data()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<bool>("gzip");

    std::mt19937 rng(7);
    QTest::newRow("8x16 monospaced") << RandomFont(8, 16, rng) << false;
    BitmapFont proportional = RandomFont(12, 13, rng, true);
    proportional.SetAscent(10);
    QTest::newRow("proportional, gzip") << proportional << true;
    BitmapFont wide = RandomFont(64, 64, rng, true);
    Draw(wide, 0xFFFD, "##|##", 64);
    Draw(wide, 0x1F600, "#.#", 3); // beyond two bytes: dropped
    QTest::newRow("64x64, codes past 0xFFFF") << wide << false;
    QTest::newRow("1x1") << RandomFont(1, 1, rng) << false;
    BitmapFont below = RandomFont(6, 9, rng, true);
    below.SetAscent(0);
    QTest::newRow("all below the baseline") << below << false;
    QTest::newRow("no glyph") << BitmapFont(12, 10, CodeMeaning::Unicode) << false;
    QTest::newRow("windows-1252") << RandomFont(9, 15, rng, true, CodeMeaning::Windows1252)
                                  << false;
    QTest::newRow("positions of its own")
        << RandomFont(8, 8, rng, false, CodeMeaning::GlyphIndex) << false;
    BitmapFont console(8, 8, CodeMeaning::GlyphIndex);
    Draw(console, 1, "#.#|.#.");
    console.SetUnicodeEntries(1, { UnicodeEntry{ U"\u263A", false } });
    QTest::newRow("console font by its Unicode table") << console << false;
    QTest::newRow("read from a BDF: boxes, names, a glyph without a code")
        << FromBdf(HandBdf(true)) << false;
    BitmapFont edited = FromBdf(HandBdf(false));
    Draw(edited, 'A', "#####|#...#", 6);
    SetPropertyText(edited, "FOUNDRY", "Test \"Foundry\"");
    QTest::newRow("read from a BDF, one glyph edited") << edited << false;
}

// What we write reads back as the BDF we would write of the same font does (less what two bytes
// of code cannot reach), and writes again to the same bytes.
void TestPcfFormat::roundTrip()
{
    QFETCH(BitmapFont, font);
    QFETCH(bool, gzip);
    const WriteCheck check = CheckWrite(font, Pcf());
    QVERIFY(!check.refusal);
    const Result<Bytes> bytes = EncodeFont(font, Pcf(), { .gzip = gzip });
    QVERIFY2(bytes, bytes ? "" : bytes.Error().Message().c_str());
    QCOMPARE(RecogniseFormat(*bytes, "no-extension"), &Pcf());
    const Result<BitmapFont> back = DecodeFont(*bytes, "font.pcf");
    QVERIFY2(back, back ? "" : back.Error().Message().c_str());
    QCOMPARE(back->Source().format, std::string("pcf"));
    QCOMPARE(back->Source().gzip, gzip);

    const Result<Bytes> asBdf = EncodeFont(font, Bdf(), { .gzip = false });
    QVERIFY(asBdf);
    Result<BitmapFont> fromBdf = DecodeFontAs(Bdf(), *asBdf);
    QVERIFY(fromBdf);
    for (const char32_t code :
        std::vector<char32_t>(fromBdf->Codes().begin(), fromBdf->Codes().end())) {
        if (code > 0xFFFF && HasCode(code))
            fromBdf->Remove(code);
    }
    // bdftopcf keeps the SIZE line's point size and resolutions as properties; so do we.
    BitmapFont read = *back;
    for (const char *name : { "POINT_SIZE", "RESOLUTION_X", "RESOLUTION_Y" }) {
        if (PropertyText(*fromBdf, name).empty()) {
            QVERIFY2(!PropertyText(read, name).empty(), name);
            SetPropertyText(read, name, "");
        }
    }
    const QString difference = WholeFontDifference(read, *fromBdf);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const Result<Bytes> again = EncodeFont(*back, Pcf(), { .gzip = false });
    const Result<Bytes> first = EncodeFont(font, Pcf(), { .gzip = false });
    QVERIFY(again && first);
    QVERIFY(*again == *first);
}

// What PCF cannot hold is told: codes past two bytes, the one code of 65,536 that the encodings
// cannot name a glyph for, comments, RESOLUTION beside RESOLUTION_X and RESOLUTION_Y, a cell too
// far from the origin for 16-bit metrics. Glyphs without a code are kept, with a note that few
// programs see them.
void TestPcfFormat::lossesAndNotes()
{
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    Draw(font, 'A', "#.#");
    WriteCheck check = CheckWrite(font, Pcf());
    QVERIFY(!check.refusal);
    QVERIFY(check.losses.empty());
    QVERIFY(check.notes.empty());

    Draw(font, 0x1F600, "##");
    Draw(font, 0x10000, "##");
    check = CheckWrite(font, Pcf());
    QCOMPARE(check.losses,
        (std::vector<Loss>{ { Loss::Kind::Codes, 2, "2 glyphs above code 0xFFFF" } }));

    const BitmapFont withComment = FromBdf("STARTFONT 2.1\nCOMMENT made by hand\nFONT x\n"
                                           "SIZE 8 72 72\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 1\n"
                                           "STARTCHAR a\nENCODING -1\nBBX 1 1 0 0\nBITMAP\n80\n"
                                           "ENDCHAR\nENDFONT\n");
    check = CheckWrite(withComment, Pcf());
    QCOMPARE(check.losses, (std::vector<Loss>{ { Loss::Kind::Names, 0, "the font's 1 comment" } }));
    QCOMPARE(check.notes.size(), std::size_t(1));
    QVERIFY2(check.notes[0].find("glyphs without a code (1)") == 0, check.notes[0].c_str());

    // Read, RESOLUTION gives way to RESOLUTION_X and RESOLUTION_Y, as in pcf2bdf.
    const BitmapFont resolutions = FromBdf("STARTFONT 2.1\nFONT x\nSIZE 8 75 75\n"
                                           "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 3\n"
                                           "RESOLUTION 104\nRESOLUTION_X 75\nRESOLUTION_Y 75\n"
                                           "ENDPROPERTIES\nCHARS 0\nENDFONT\n");
    check = CheckWrite(resolutions, Pcf());
    QCOMPARE(check.losses,
        (std::vector<Loss>{ { Loss::Kind::Names, 1,
            "the property RESOLUTION, which RESOLUTION_X and RESOLUTION_Y stand for" } }));
    const Result<Bytes> withoutResolution = EncodeFont(resolutions, Pcf());
    QVERIFY(withoutResolution);
    const Result<BitmapFont> resolutionsBack = DecodeFont(*withoutResolution, "r.pcf");
    QVERIFY(resolutionsBack);
    QCOMPARE(PropertyText(*resolutionsBack, "RESOLUTION"), std::string());
    QCOMPARE(PropertyText(*resolutionsBack, "RESOLUTION_X"), std::string("75"));

    BitmapFont every(1, 1, CodeMeaning::Unicode);
    {
        GlyphLoader loader(every, 0x10000);
        const std::uint8_t ink = 0x80;
        for (char32_t code = 0; code <= 0xFFFF; ++code)
            loader.Add(code, { &ink, 1 }, 1, true);
    }
    check = CheckWrite(every, Pcf());
    QCOMPARE(check.losses.size(), std::size_t(1));
    QCOMPARE(check.losses[0].kind, Loss::Kind::Codes);
    QVERIFY(check.losses[0].text.find("0xFFFF") != std::string::npos);
    const Result<Bytes> written = EncodeFont(every, Pcf());
    QVERIFY(written);
    const Result<BitmapFont> back = DecodeFont(*written, "every.pcf");
    QVERIFY2(back, back ? "" : back.Error().Message().c_str());
    QCOMPARE(back->DefinedCount(), std::size_t(0xFFFF));
    QVERIFY(!back->HasGlyph(0xFFFF));

    const BitmapFont far = FromBdf("STARTFONT 2.1\nFONT x\nSIZE 8 72 72\n"
                                   "FONTBOUNDINGBOX 8 8 40000 0\nCHARS 1\nSTARTCHAR a\n"
                                   "ENCODING 65\nBBX 1 1 40000 0\nBITMAP\n80\nENDCHAR\nENDFONT\n");
    QVERIFY(far.HasSize());
    check = CheckWrite(far, Pcf());
    QVERIFY(check.refusal);
    QVERIFY2(check.refusal->Message().find("16-bit") != std::string::npos,
        check.refusal->Message().c_str());
}

namespace {

// A small font as we write it: most significant first, compressed metrics, rows of 4 bytes.
QByteArray Good()
{
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    Draw(font, 'A', "..#..|.#.#.|#...#|#####");
    Draw(font, 0x3A9, ".###.|#...#|.#.#.|##.##", 6);
    const auto bytes = EncodeFont(font, Pcf(), { .gzip = false });
    return bytes ? QBytes(*bytes) : QByteArray();
}

} // namespace

void TestPcfFormat::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    const QByteArray good = Good();
    const auto row
        = [&](const char *name, QByteArray file, FormatErrorKind kind, const char *message) {
              QTest::newRow(name) << file << int(kind) << QString(message);
          };
    const TocEntry metrics = Entry(good, MetricsTable), bitmaps = Entry(good, BitmapsTable),
                   encodings = Entry(good, EncodingsTable),
                   properties = Entry(good, PropertiesTable), names = Entry(good, NamesTable);
    QByteArray b;

    row("magic alone", good.left(4), FormatErrorKind::Truncated,
        "PCF: its table of contents is cut short");
    b = good;
    Put32(b, 4, 1000, false);
    row("more tables than the file holds", b, FormatErrorKind::Truncated,
        "PCF: its table of contents of 1,000 tables is cut short");
    b = good;
    Put32(b, metrics.at + 12, std::uint32_t(good.size()), false);
    row("a table past the end", b, FormatErrorKind::Truncated,
        "PCF metrics table: it lies beyond the end of the file");
    b = good;
    Put32(b, metrics.at, 1u << 12, false);
    row("no metrics", b, FormatErrorKind::BadData, "PCF: it has no metrics table");
    b = good;
    Put32(b, metrics.offset, 0x0E, false); // uncompressed: the count is 32 bits
    Put32(b, metrics.offset + 4, 0x7FFFFFFF, true);
    row("2^31 glyphs", b, FormatErrorKind::Truncated, "PCF metrics table: cut short");
    b = good;
    b[metrics.offset + 6 + 1] = char(0x80 + 100); // right side bearing of glyph 0
    row("a box 100 wide", b, FormatErrorKind::Unsupported,
        "PCF metrics table: a glyph box of 100 x 8 is larger than 64 x 64");
    b = good;
    b[metrics.offset + 6 + 1] = char(0x80 - 3);
    row("a box of negative width", b, FormatErrorKind::BadData,
        "PCF metrics table: glyph 0 has a box of -3 x 8");
    b = good;
    b[metrics.offset + 6] = char(0x80 - 60); // glyph 0 from -60 to -52, glyph 1 from 0 to 8
    b[metrics.offset + 7] = char(0x80 - 52);
    row("a cell 68 wide", b, FormatErrorKind::Unsupported,
        "PCF: a cell of 68 x 8 pixels is larger than 64 x 64");
    b = good;
    Put32(b, bitmaps.offset + 4, 3, true);
    row("bitmaps of another count", b, FormatErrorKind::BadData,
        "PCF bitmaps table: it holds 3 glyphs, the metrics 2");
    b = good;
    Put32(b, bitmaps.offset + 8, 0xFFFFFFF0, true);
    row("a bitmap past its data", b, FormatErrorKind::BadData,
        "PCF bitmaps table: the bitmap of glyph 0 lies beyond the table's end");
    b = good;
    Put32(b, bitmaps.offset + 8 + 8 + 8, 0x7FFFFFFF, true); // the size for rows of 4 bytes
    row("bitmap data of 2 GiB", b, FormatErrorKind::Truncated, "PCF bitmaps table: cut short");
    b = good;
    Put32(b, bitmaps.offset, 0x36, false); // bits from the least, bytes from the most, units of 8
    row("a scan unit of 8 bytes", b, FormatErrorKind::Unsupported,
        "PCF bitmaps table: its scan unit of 8 bytes is not one X reads");
    b = good;
    Put16(b, encodings.offset + 6, 0x1FF, true);
    row("columns past a byte", b, FormatErrorKind::BadData,
        "PCF encodings table: its columns 65 to 511 and rows 0 to 3 are not ranges of bytes");
    b = good;
    Put16(b, encodings.offset + 14, 2, true); // code 0x41
    row("a code for a glyph past the last", b, FormatErrorKind::BadData,
        "PCF encodings table: a code names glyph 2 of 2");
    b = good;
    Put32(b, properties.offset + 4, 0x7FFFFFFF, true);
    row("2^31 properties", b, FormatErrorKind::Truncated, "PCF properties table: cut short");
    b = good;
    Put32(b, properties.offset + 8, 0x7FFFFFFF, true);
    row("a property's name past its strings", b, FormatErrorKind::BadData,
        "PCF properties table: a property's name lies beyond the table's strings");
    // A properties table of its own at the end: `count` properties, all named by the string at
    // 0 of `strings` bytes without an end.
    const auto ownProperties = [&](std::uint32_t count, std::uint32_t strings) {
        QByteArray f = good;
        Put32(f, properties.at + 12, std::uint32_t(f.size()), false);
        QByteArray t(8 + 9 * qsizetype(count), '\0');
        Put32(t, 0, 0x0E, false);
        Put32(t, 4, count, true);
        t.resize((t.size() + 3) / 4 * 4, '\0');
        t += QByteArray(4, '\0');
        Put32(t, t.size() - 4, strings, true);
        t += QByteArray(qsizetype(strings), 'A');
        Put32(f, properties.at + 8, std::uint32_t(t.size()), false);
        return f + t;
    };
    row("70,000 properties", ownProperties(70000, 1), FormatErrorKind::Unsupported,
        "PCF properties table: 70,000 properties, more than the 65,536 a font may have");
    row("properties sharing a long name", ownProperties(60000, 1 << 20), FormatErrorKind::BadData,
        "PCF properties table: its properties share their strings far beyond what the table "
        "holds");
    b = good;
    Put32(b, names.offset + 4 + 4, 0xFFFF, true);
    row("a glyph name past its strings", b, FormatErrorKind::BadData,
        "PCF glyph names table: the name of glyph 0 lies beyond the table's strings");
}

void TestPcfFormat::damagedFilesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const Result<BitmapFont> read = DecodeFontAs(Pcf(), ViewOf(file));
    QVERIFY2(!read, "read");
    QCOMPARE(ErrorText(read.Error()), message);
    QCOMPARE(int(read.Error().kind), kind);
}

// Cut anywhere, a file is refused with the reason, never read in part.
void TestPcfFormat::everyCutIsRefused()
{
    const QByteArray good = Good();
    QVERIFY(DecodeFontAs(Pcf(), ViewOf(good)));
    for (qsizetype size = 0; size < good.size(); ++size) {
        const Result<BitmapFont> read = DecodeFontAs(Pcf(), ViewOf(good.left(size)));
        QVERIFY2(!read, qPrintable(QString("cut at %1 reads").arg(size)));
        QVERIFY(!read.Error().Message().empty());
    }
}

QTEST_GUILESS_MAIN(TestPcfFormat)
#include "tst_pcfformat.moc"
