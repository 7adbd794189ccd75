/*
 * Builds code page files in memory with cpi::File and opens them in two ways: Read passes a code
 * page and a size straight to DecodeFont, while other tests go through the file service's probe
 * and ReadProbedFont. Expected pixels come from cpi::Row, so a glyph taken from the wrong page or
 * height shows up as a wrong row. Damaged files are good ones with bytes cut or overwritten, and
 * one test reads files from the system instead. The tests share constants and helpers but no
 * changing state.
 */
#include "cpifixtures.h"
#include "fileservice.h"
#include "fontfixtures.h"
#include "fontformat.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// DOS code page files: every code page and height of each kind of file opens as its own font,
// with the Unicode table of its code page; a file of several fonts names them; damage is refused.
class TestCpiFormat : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data slot by name, so the two must be renamed together or
    // QFETCH finds no column.
    void everyFontOfEveryKind_data();
    void everyFontOfEveryKind();
    void severalFontsAreNamed();
    void unicodeTableOfTheCodePage_data();
    void unicodeTableOfTheCodePage();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void installedCodePageFiles();
};

namespace {

// The view is made from b's own pointer and length, so b has to stay alive and unchanged while the
// view is in use.
ByteView View(const QByteArray &b)
{
    return { reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()) };
}

// A code page or size of 0 leaves that choice open, which severalFontsAreNamed relies on.
Result<BitmapFont> Read(const QByteArray &file, const char *name, int codepage, int size)
{
    ReadOptions options;
    options.codepage = codepage;
    options.size = size;
    return DecodeFont(View(file), name, options);
}

const QList<int> Pages{ 437, 850 };
// Tallest first on purpose: the survey has to sort them to list 8 before 14 and 16, and the
// damaged "9 x 16" row counts on the first font in the file being 16 high.
const QList<int> Heights{ 16, 14, 8 };

} // namespace

void TestCpiFormat::everyFontOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("pages");
    const auto add
        = [](const char *tag, cpi::Kind kind, const QList<int> &pages, const char *name) {
              QTest::newRow(tag) << cpi::File(kind, pages, Heights) << QString(name) << pages;
          };
    add("MS-DOS", cpi::Kind::Dos, Pages, "ega.cpi");
    add("Windows NT", cpi::Kind::Nt, Pages, "ega.cpi");
    add("DR-DOS", cpi::Kind::Dr, Pages, "ega.cpi");
    // This kind gets a single code page, which is why the pages travel as a column and the test
    // does not simply loop over Pages.
    add("kbd's .cp", cpi::Kind::KbdCp, { 850 }, "850.cp");
}

void TestCpiFormat::everyFontOfEveryKind()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QList<int>, pages);
    for (const int page : pages) {
        for (const int height : Heights) {
            const auto font = Read(file, qPrintable(name), page, height);
            // Error() is asked for only when there is one, because the description can be
            // evaluated even when the check passes.
            QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
            QCOMPARE(font->Source().format, std::string("cpi"));
            QCOMPARE(font->Width(), 8);
            QCOMPARE(font->Height(), height);
            QCOMPARE(font->Meaning(), CodeMeaning::GlyphIndex);
            QCOMPARE(font->DefinedCount(), std::size_t(256));
            for (int code = 0; code < 256; ++code) {
                const auto bytes = font->GlyphBytes(char32_t(code));
                // At 8 pixels wide a row is exactly one byte, so y indexes the glyph's bytes
                // directly.
                for (int y = 0; y < height; ++y)
                    QCOMPARE(char(bytes[std::size_t(y)]), cpi::Row(page, height, code, y));
            }
        }
    }
}

// Each font listed for the question, smallest first within a code page; without a choice the
// reader names them, and a choice that leaves several open is no choice.
void TestCpiFormat::severalFontsAreNamed()
{
    const QByteArray file = cpi::File(cpi::Kind::Dos, Pages, Heights);
    const FontFormat &cpiFormat = *FindFormat("cpi");
    const FileSurvey survey = cpiFormat.survey(View(file));
    QStringList faces;
    for (const FaceEntry &face : survey.faces)
        faces << QString::fromStdString(face.text)
                + QString(" (%1/%2)").arg(face.codepage).arg(face.size);
    QCOMPARE(faces,
        QStringList({ "code page 437, 8 x 8 (437/8)", "code page 437, 8 x 14 (437/14)",
            "code page 437, 8 x 16 (437/16)", "code page 850, 8 x 8 (850/8)",
            "code page 850, 8 x 14 (850/14)", "code page 850, 8 x 16 (850/16)" }));

    // The three choices leave six, three and two fonts open. Code page 850 at 8 x 14 is among them
    // each time, so one search text serves all three refusals.
    for (const auto &[page, size] : { std::pair(0, 0), std::pair(850, 0), std::pair(0, 14) }) {
        const auto refused = Read(file, "ega.cpi", page, size);
        QVERIFY(!refused.Ok());
        const std::string why = refused.Error().Message();
        QVERIFY2(why.find("several fonts") != std::string::npos, why.c_str());
        QVERIFY2(why.find("code page 850, 8 x 14") != std::string::npos, why.c_str());
    }
    // Neither page in the file is 852, so nothing matches, and the message has to differ from the
    // one for too many matches.
    const auto none = Read(file, "ega.cpi", 852, 16);
    QVERIFY(!none.Ok());
    QVERIFY(none.Error().Message().find("no such font") != std::string::npos);

    // The file service asks among those the options leave open.
    const Result<FontInput> input = ProbeBytes(Bytes(file.begin(), file.end()), "ega.cpi");
    QVERIFY(input.Ok());
    ReadRequest request;
    // Only the size is fixed: of the six fonts, 437 at 14 and 850 at 14 remain to be asked about.
    request.options.size = 14;
    std::vector<FaceEntry> offered;
    request.askFace = [&](const std::vector<FaceEntry> &open) -> std::optional<FaceEntry> {
        offered = open;
        // The last one offered is code page 850, and the glyph row compared below shows that the
        // answer was followed.
        return open.back();
    };
    const Result<BitmapFont> chosen = ReadProbedFont(*input, request);
    QVERIFY(chosen.Ok());
    QCOMPARE(offered.size(), std::size_t(2));
    QCOMPARE(chosen->Height(), 14);
    QCOMPARE(chosen->GlyphBytes(0x41)[0], std::uint8_t(cpi::Row(850, 14, 0x41, 0)));
}

void TestCpiFormat::unicodeTableOfTheCodePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("point"); // 0: no entry
    // This row and the next use the same byte, 0x9B, so a table taken from the wrong code page
    // fails at least one of them.
    QTest::newRow("437 cent") << 437 << 0x9B << 0xA2u;
    QTest::newRow("850 o with stroke") << 850 << 0x9B << 0xF8u;
    QTest::newRow("437 box drawing") << 437 << 0xC4 << 0x2500u;
    QTest::newRow("letters are themselves") << 850 << 0x41 << 0x41u;
    QTest::newRow("a smiling face below the space") << 437 << 0x01 << 0x263Au;
    QTest::newRow("a house at 0x7F") << 850 << 0x7F << 0x2302u;
    QTest::newRow("nothing at 0") << 437 << 0 << 0u;
}

void TestCpiFormat::unicodeTableOfTheCodePage()
{
    QFETCH(int, page);
    QFETCH(int, position);
    QFETCH(uint, point);
    // Both pages are in the file at one height, so the page alone decides which font and which
    // table is read.
    const auto font = Read(cpi::File(cpi::Kind::Dos, Pages, { 16 }), "ega.cpi", page, 16);
    QVERIFY(font.Ok());
    QVERIFY(font->HasUnicodeTable());
    const UnicodeEntries entries = font->UnicodeEntriesOf(char32_t(position));
    if (point == 0) {
        QVERIFY(entries.empty());
        return;
    }
    // Exactly one entry is expected, holding one character; false says that it is not a sequence.
    QCOMPARE(entries, (UnicodeEntries{ { std::u32string(1, char32_t(point)), false } }));
}

void TestCpiFormat::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why");
    const QByteArray good = cpi::File(cpi::Kind::Dos, Pages, Heights);
    // The read asks for code page 437 at 16 while the bytes are missing from the end of the file,
    // so damage outside the chosen font counts too.
    QTest::newRow("cut in the glyphs") << good.left(good.size() - 100) << "are cut short";
    // The entries start at offset 25, so 20 bytes stop inside the header.
    QTest::newRow("cut in the header") << good.left(20) << "header is cut short";
    QByteArray many = good;
    // Both bytes of the count are 0xFF, which gives 65,535 in either byte order.
    many[23] = char(0xFF); // 65,535 code pages
    many[24] = char(0xFF);
    QTest::newRow("too many code pages") << many << "claims 65535 code pages";
    QByteArray loop = good;
    // The link to the next entry sits 2 bytes into an entry. Pointing it at offset 25, the first
    // entry itself, would keep a reader that follows links blindly going for ever.
    cpi::Put32(loop, 25 + 2, 25); // the first entry names itself as the next
    QTest::newRow("entries in a loop") << loop << "not listed one after another";
    QByteArray wide = good;
    // Past the 25-byte header, the 28-byte entry and 6 more bytes comes the first font's height,
    // then its width. The height stays 16, hence "9 x 16" in the message.
    wide[25 + 28 + 6 + 1] = 9; // the first font 9 pixels wide
    QTest::newRow("a font wider than 8") << wide << "9 x 16";
    QByteArray dr = cpi::File(cpi::Kind::Dr, { 437 }, { 8 });
    // Eight bytes are one glyph of height 8. The test asks for size 16, which this file lacks, so
    // the damage has to be reported before the missing size.
    QTest::newRow("DR-DOS glyphs past the end") << dr.left(dr.size() - 8) << "past the end";
}

void TestCpiFormat::damagedFilesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    const auto font = Read(file, "bad.cpi", 437, 16);
    QVERIFY(!font.Ok());
    const QString message = QString::fromStdString(font.Error().Message());
    QVERIFY2(message.startsWith("Code page file") && message.contains(why), qPrintable(message));
    // Nor is a damaged file listed as holding fonts to choose from.
    QVERIFY(FindFormat("cpi")->survey(View(file)).faces.empty());
}

// kbd's code page files, where a package has installed them: each font of each opens.
void TestCpiFormat::installedCodePageFiles()
{
    const QDir dir("/usr/share/consolefonts");
    // A folder that does not exist gives an empty list as well, so the test is skipped there and
    // does not fail.
    const QStringList names = dir.entryList({ "*.cp", "*.cp.gz", "*.cpi", "*.cpi.gz" });
    if (names.isEmpty())
        QSKIP("no code page files are installed");
    for (const QString &name : names) {
        const auto bytes = ReadFileBytes(dir.filePath(name).toStdString());
        QVERIFY(bytes.Ok());
        const Result<FontInput> input = ProbeBytes(*bytes, name.toStdString());
        QVERIFY(input.Ok() && input->format == FindFormat("cpi"));
        // The survey needs the probe's bytes, which are unpacked; those read from a .gz file are
        // still compressed.
        const FileSurvey survey = input->format->survey(input->bytes);
        QVERIFY2(!survey.faces.empty(), qPrintable(name));
        for (const FaceEntry &face : survey.faces) {
            ReadRequest request;
            // Size and code page together have to settle on one font, because this request has no
            // askFace to fall back on.
            request.options.size = face.size;
            request.options.codepage = face.codepage;
            const auto font = ReadProbedFont(*input, request);
            QVERIFY2(font.Ok(), qPrintable(name + ": " + QString::fromStdString(face.text)));
            QCOMPARE(font->Height(), face.size);
        }
    }
}

QTEST_APPLESS_MAIN(TestCpiFormat)
#include "tst_cpiformat.moc"
