// The file service the editor and the command line share: one read and one unpacking per open,
// the caller's question for the cell size, and writes planned before anything is written.
#include "fileservice.h"
#include "gzip.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fstream>

using namespace vesk;

namespace {

void Store(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Unpacks as the service would, counting the calls.
struct CountingUnpacker
{
    int calls = 0;
    Unpacker Get()
    {
        return [this](ByteView bytes, std::size_t limit) {
            ++calls;
            return Gunzip(bytes, limit);
        };
    }
};

BitmapFont SmallFont()
{
    BitmapFont font(8, 16, CodeMeaning::Unicode);
    std::vector<std::uint8_t> glyph(16, 0);
    glyph[3] = 0x18;
    font.SetGlyphBytes(0x41, glyph);
    font.Define(0x41);
    return font;
}

} // namespace

class TestFileService : public QObject
{
    Q_OBJECT

private slots:
    void compressedFontIsUnpackedOncePerOpen_data();
    void compressedFontIsUnpackedOncePerOpen();
    void cellSizeQuestion();
    void refusals();
    void plannedWrite();
    void failedWriteKeepsTheOldFile();

private:
    QTemporaryDir m_dir;
    std::string PathOf(const char *name) const { return (m_dir.path() + '/' + name).toStdString(); }
};

void TestFileService::compressedFontIsUnpackedOncePerOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("asks");
    QTest::newRow("console font") << "a.psf.gz"
                                  << "psf" << false;
    // A raw ROM is read twice, for the guess and at the size chosen, but unpacked once.
    QTest::newRow("raw ROM with the size question") << "a.rom.gz"
                                                    << "raw" << true;
}

void TestFileService::compressedFontIsUnpackedOncePerOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(bool, asks);
    const FontFormat &f = *FindFormat(format.toStdString());
    const Result<Bytes> plain = EncodeFont(SmallFont(), f, { .gzip = false });
    QVERIFY(plain.Ok());
    const std::string path = PathOf(qPrintable(name));
    Store(path, Gzip(*plain));

    CountingUnpacker unpacker;
    const Result<FontInput> input = ProbeFile(path, nullptr, unpacker.Get());
    QVERIFY(input.Ok());
    QCOMPARE(input->format, &f);
    QVERIFY(input->gzip);
    QCOMPARE(input->bytes, *plain);
    int questions = 0;
    ReadRequest request;
    request.askCellSize = [&](CellSize guess) -> std::optional<CellSize> {
        ++questions;
        return guess;
    };
    const Result<BitmapFont> font = ReadProbedFont(*input, request);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(unpacker.calls, 1);
    QCOMPARE(questions, asks ? 1 : 0);
    QCOMPARE(font->Source().format, format.toStdString());
    QVERIFY(font->Source().gzip);
}

void TestFileService::cellSizeQuestion()
{
    // 16 bytes: one 8 x 16 glyph, or two of 8 x 8 when the user says so.
    Bytes rom(16, 0);
    rom[0] = 0xFF;
    const Result<FontInput> input = ProbeBytes(rom, "font.rom");
    QVERIFY(input.Ok());
    QCOMPARE(input->format, FindFormat("raw"));

    ReadRequest request;
    std::optional<CellSize> asked;
    request.askCellSize = [&](CellSize guess) -> std::optional<CellSize> {
        asked = guess;
        return CellSize{ 8, 8 };
    };
    const Result<BitmapFont> font = ReadProbedFont(*input, request);
    QVERIFY(font.Ok());
    QVERIFY(asked);
    QCOMPARE(font->Height(), 8);
    QCOMPARE(font->DefinedCount(), std::size_t(2));

    // A size given up front is not asked for.
    asked.reset();
    request.options = { .width = 4, .height = 4 };
    const Result<BitmapFont> given = ReadProbedFont(*input, request);
    QVERIFY(given.Ok());
    QVERIFY(!asked);
    QCOMPARE(given->Width(), 4);

    // Declining the question reads nothing.
    request.options = {};
    request.askCellSize = [](CellSize) -> std::optional<CellSize> { return std::nullopt; };
    const Result<BitmapFont> declined = ReadProbedFont(*input, request);
    QVERIFY(!declined.Ok());
    QCOMPARE(declined.Error().kind, FormatErrorKind::Cancelled);
}

void TestFileService::refusals()
{
    // A missing file: the command line's words, and the errno for the editor's.
    ReadError readError;
    const Result<FontInput> missing = ProbeFile(PathOf("none.psf"), &readError);
    QVERIFY(!missing.Ok());
    QCOMPARE(readError.kind, ReadRefusal::Unreadable);
    QCOMPARE(readError.code, ENOENT);
    QCOMPARE(missing.Error().Message(), std::string("File: No such file or directory"));

    // Bytes no format knows, under a name none claims.
    const Result<FontInput> unknown = ProbeBytes(Bytes{ 1, 2, 3 }, "notes.txt");
    QVERIFY(unknown.Ok());
    QVERIFY(!unknown->format);
    const Result<BitmapFont> none = ReadProbedFont(*unknown);
    QVERIFY(!none.Ok());
    QCOMPARE(none.Error().kind, FormatErrorKind::Unrecognised);

    // Named as a format, the bytes are read as that format and refused by it.
    ReadRequest asBdf;
    asBdf.as = FindFormat("bdf");
    const Result<BitmapFont> bdf = ReadProbedFont(*unknown, asBdf);
    QVERIFY(!bdf.Ok());
    QVERIFY(bdf.Error().kind != FormatErrorKind::Unrecognised);

    // Damaged gzip is refused at the probe.
    Bytes gz = Gzip(Bytes(100, 7));
    gz.resize(gz.size() / 2);
    QVERIFY(!ProbeBytes(gz, "a.psf.gz").Ok());
}

void TestFileService::plannedWrite()
{
    const BitmapFont font = SmallFont();
    // Nothing to lose in BDF; the C array names its data after the file.
    const WritePlan bdf = PlanWrite(font, *FormatById("bdf"), {}, PathOf("out.bdf"));
    QVERIFY(!bdf.check.refusal);
    QVERIFY(bdf.check.losses.empty());
    const WritePlan c = PlanWrite(font, *FormatById("c"), {}, "/x/8x16 bold.h");
    QCOMPARE(c.options.symbolName, std::string("_8x16_bold"));

    // A .vkf cell takes no 8 x 16 glyphs, and a name without a format is no plan at all.
    const WritePlan vkf = PlanWrite(font, *FormatById("vkf"), {}, PathOf("out.vkf"));
    QVERIFY(vkf.check.refusal);
    QVERIFY(!EncodePlanned(vkf).Ok());
    const WritePlan none = PlanWrite(font, FormatChoice{}, {}, PathOf("out"));
    QVERIFY(none.check.refusal);
    QCOMPARE(none.check.refusal->Message(),
        std::string("No font format has this file name's extension; choose a file type."));

    // The written file reads back as the font, and the source names what it now is.
    const WritePlan psf
        = PlanWrite(font, *FormatById("psf1"), { .gzip = true }, PathOf("o.psf.gz"));
    const Result<SourceInfo> written
        = WritePlanned(psf, { PathOf("o.psf.gz"), m_dir.path().toStdString() });
    QVERIFY2(written.Ok(), written.Ok() ? "" : written.Error().Message().c_str());
    QCOMPARE(written->format, std::string("psf"));
    QVERIFY(written->gzip);
    QCOMPARE(written->psf->version, 1);
    const Result<FontInput> back = ProbeFile(PathOf("o.psf.gz"));
    QVERIFY(back.Ok());
    const Result<BitmapFont> read = ReadProbedFont(*back);
    QVERIFY(read.Ok());
    // A console font keeps glyphs by position: the one glyph is found by its ink.
    bool found = false;
    for (std::size_t i = 0; i < read->GlyphCount(); ++i)
        found = found || (read->GlyphAt(i).defined && read->GlyphAt(i).bytes[3] == 0x18);
    QVERIFY(found);
}

void TestFileService::failedWriteKeepsTheOldFile()
{
    const std::string path = PathOf("kept.bdf");
    const Bytes old{ 'o', 'l', 'd' };
    Store(path, old);
    // A folder where the file is: nothing can be put there, and nothing else changes.
    const std::string blocked = PathOf("blocked");
    QVERIFY(QDir().mkpath(QString::fromStdString(blocked + "/x.bdf")));
    const WritePlan plan = PlanWrite(SmallFont(), *FormatById("bdf"), {}, blocked + "/x.bdf");
    const Result<SourceInfo> failed
        = WritePlanned(plan, { blocked + "/x.bdf", m_dir.path().toStdString() });
    QVERIFY(!failed.Ok());
    QVERIFY(!failed.Error().Message().empty());
    QCOMPARE(Load(path), old);
    // A refused plan writes nothing either.
    const WritePlan refused = PlanWrite(SmallFont(), *FormatById("vkf"), {}, path);
    QVERIFY(!WritePlanned(refused, { path, m_dir.path().toStdString() }).Ok());
    QCOMPARE(Load(path), old);
}

QTEST_GUILESS_MAIN(TestFileService)
#include "tst_fileservice.moc"
