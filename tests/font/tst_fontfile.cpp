/*
 * Tests how .vkf fonts travel between bytes, files and glyph stores. Tables of hand-written files
 * go through DecodeVkf and OpenFontFile, and the result is compared with a store built from the
 * expected glyph rows. In the other direction stores are written with EncodeVkf and SaveVkf and
 * compared byte for byte, and random fonts make the full circle. The later tests feed the file
 * reader pipes, devices, oversized files and one that grows while it is read. Two of them fork a
 * child process, which has to be reaped before a failing check can leave the test.
 */
#include "filepaths.h"
#include "fontfixtures.h"
#include "readfile.h"
#include "sizepresets.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;

// The .vkf format through the format table and the file service, the three sizes it holds, and
// the reading of files.
class TestFontFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in this order. A slot ending in _data fills a table first,
    // and the slot of the same name without the ending then runs once for each row.
    void presets_data();
    void presets();
    void read_data();
    void read();
    void write_data();
    void write();
    void largestFiles();
    void roundTrip_data();
    void roundTrip();
    void readRefusesWhatIsNoFontFile();
    void readRefusesFilesLargerThanAnyFont();
    void readRefusesAGrowingFile();
    void readOpensNoSpecialFile();
    void stripPath_data();
    void stripPath();
    void tempPathFallsBackToCurrentDirectory();
};

namespace {

// Two glyph bodies of eight bytes with no byte in common, so swapped or mixed records show in a
// comparison. No byte is zero, so both count as ink when written.
const char *const A8 = "01 02 03 04 05 06 07 08";
const char *const B8 = "F1 F2 F3 F4 F5 F6 F7 F8";

// The full text expected for each refused row of read(), including files too short to hold the
// three header bytes.
const QString HeaderRefused = "VKF header: not a font of 4 x 8, 8 x 8 or 16 x 16 pixels";

} // namespace

// The bytes column is the size of one glyph: rows times whole bytes per row. Four pixels still
// take a full byte, so 4 x 8 needs 8 x 1 = 8, while 16 x 16 needs 16 x 2 = 32.
void TestFontFile::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << 0 << 4 << 8 << 8 << "Size: 4 x 8";
    QTest::newRow("1") << 1 << 8 << 8 << 8 << "Size: 8 x 8";
    QTest::newRow("2") << 2 << 16 << 16 << 32 << "Size: 16 x 16";
}

void TestFontFile::presets()
{
    QFETCH(int, index);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytes);
    QFETCH(QString, status);
    // The order of the presets matters: other tests here pass the same numbers 0 to 2 to
    // ApplyPreset.
    const SizePreset &p = SizePresets.at(std::size_t(index));
    QCOMPARE(int(p.width), width);
    QCOMPARE(int(p.height), height);
    QCOMPARE(int(p.bytesPerChar), bytes);
    // The text is built from pointer and length together, so it does not rely on a closing null.
    QCOMPARE(QString::fromUtf8(
                 SizeStatusText(p.width).data(), qsizetype(SizeStatusText(p.width).size())),
        status);
    // The way back: width, height and glyph size together must lead to the index they were taken
    // from.
    QCOMPARE(PresetIndexOf(p.width, p.height, p.bytesPerChar), std::optional<int>(index));
}

// A file is a header of width, height and bytes per glyph, then records of one code byte and the
// glyph's bytes, then 0xFF. The expected glyphs are given as code, defined flag and bytes.
void TestFontFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytesPerChar");
    QTest::addColumn<GlyphRows>("glyphs");

    const QByteArray a = Hex(A8), b = Hex(B8);
    // Split up: 04 08 08 is the header, 41 the code, the next eight bytes the glyph, FF the end.
    // The expected glyph lists six bytes; those left out count as zero, like the last two in the
    // file.
    QTest::newRow("worked example")
        << Hex("04 08 08 41 60 90 90 F0 90 90 00 00 FF") << true << 4 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("60 90 90 F0 90 90") } };
    QTest::newRow("no end byte reads the same")
        << Hex("04 08 08 41 60 90 90 F0 90 90 00 00") << true << 4 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("60 90 90 F0 90 90") } };
    QTest::newRow("empty 16x16") << Hex("10 10 20 FF") << true << 16 << 16 << 32 << GlyphRows{};
    QTest::newRow("header alone") << Hex("08 08 08") << true << 8 << 8 << 8 << GlyphRows{};
    // 0xFF is both the end byte and a valid code, and what follows decides. The first FF here has
    // eight bytes behind it and is a glyph; the second has nothing behind it and ends the file.
    QTest::newRow("0xFF as the last record")
        << Hex("08 08 08 20") + b + Hex("FF") + a + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x20, true, b }, { 0xFF, true, a } };
    QTest::newRow("records in any order")
        << Hex("08 08 08 42") + b + Hex("41") + a + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, a }, { 0x42, true, b } };
    // Code 0x42 gets two of its eight bytes. They are stored at the front of the glyph, but only a
    // complete record sets the defined flag.
    QTest::newRow("cut record keeps its bytes, not its flag")
        << Hex("08 08 08 41") + a + Hex("42 AA BB") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, a }, { 0x42, false, Hex("AA BB") } };
    // The second record brings one byte: CC replaces 01, the bytes 02 to 08 stay from the first
    // record, and so does the flag that record set.
    QTest::newRow("cut record of an already defined code")
        << Hex("08 08 08 41") + a + Hex("41 CC") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("CC 02 03 04 05 06 07 08") } };
    QTest::newRow("duplicate records: the later wins") << Hex("08 08 08 41") + a + Hex("41") + b
            + Hex("FF") << true << 8 << 8 << 8 << GlyphRows{ { 0x41, true, b } };
    // Reading does not stop at the first 0xFF. With eight bytes behind it, it is taken as a
    // record, and the 42 after that starts the next one.
    QTest::newRow("bytes after the end byte are glyph 0xFF and more records")
        << Hex("08 08 08 FF") + a + Hex("42") + b + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0xFF, true, a }, { 0x42, true, b } };
    QTest::newRow("end byte then one byte: 0xFF gets it, stays undefined")
        << Hex("08 08 08 FF 5A") << true << 8 << 8 << 8 << GlyphRows{ { 0xFF, false, Hex("5A") } };
    // Being defined comes from a complete record, not from ink. Writing this font again leaves the
    // glyph out, as write_data() shows.
    QTest::newRow("all-zero record defines its character")
        << Hex("08 08 08 20 00 00 00 00 00 00 00 00 FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x20, true, {} } };
    // The last byte differs from the 31 before it, so a reader that stops early or shifts the
    // bytes is noticed.
    QTest::newRow("16x16 record carries all 32 bytes")
        << Hex("10 10 20 41") + QByteArray(31, '\x01') + Hex("80 FF") << true << 16 << 16 << 32
        << GlyphRows{ { 0x41, true, QByteArray(31, '\x01') + Hex("80") } };
    // 4 x 8: the low nibble of every row is never drawn, but it is read and written back.
    QTest::newRow("4x8 low nibble bits")
        << Hex("040808 41 F00F8F1F2F3F4F5F 42 0102030405060708 FF") << true << 4 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("F00F8F1F2F3F4F5F") },
               { 0x42, true, Hex("0102030405060708") } };
    QTest::newRow("8x8 cut record is stored, not defined")
        << Hex("080808 30 3C4242424242423C 31 1818") << true << 8 << 8 << 8
        << GlyphRows{ { 0x30, true, Hex("3C4242424242423C") }, { 0x31, false, Hex("1818") } };
    // Sets the outermost bit of both bytes in each of the 16 rows, 32 bytes in all, so swapped
    // bytes within a row would show.
    const QByteArray column = Hex("8001").repeated(16);
    QTest::newRow("16x16 glyph and a cut one")
        << Hex("101020 FE") + column + Hex("41 FFFF") << true << 16 << 16 << 32
        << GlyphRows{ { 0xFE, true, column }, { 0x41, false, Hex("FFFF") } };

    // The zeros only fill the columns. read() still builds a store from them, but it leaves the
    // loop pass before comparing a refused font with it.
    const auto refused = [](const char *name, const QByteArray &file) {
        QTest::newRow(name) << file << false << 0 << 0 << 0 << GlyphRows{};
    };
    // All three header bytes must belong to the same size. Here width 4 and 8 bytes per glyph fit
    // 4 x 8, and the height of 16 alone gets the file refused.
    refused("header 04 10 08", Hex("04 10 08 41") + a + Hex("FF"));
    refused("header 08 08 20", Hex("08 08 20 FF"));
    refused("header 10 10 08", Hex("10 10 08 41") + a + Hex("FF"));
    refused("width 5", Hex("05 08 08 FF"));
    refused("width 0", Hex("00 08 08 FF"));
    refused("width 0x20 with a 16x16 rest", Hex("20 10 20 FF"));
    refused("width 0xFF", Hex("FF 10 20 FF"));
    refused("file of 0 bytes", QByteArray());
    refused("file of 1 byte", Hex("04"));
    // The two bytes agree with a 4 x 8 header, but without the third there is no font.
    refused("file of 2 bytes", Hex("04 08"));
}

// Decodes the same bytes from memory and from disk and holds both results to one expectation, so
// the two ways in cannot drift apart. A refused row has to give the same message on both.
void TestFontFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytesPerChar);
    QFETCH(GlyphRows, glyphs);
    const FixtureFont expected = StoreOf(width, height, bytesPerChar, glyphs);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("font.vkf");
    QVERIFY(WriteBytes(path, file));
    const Result<BitmapFont> fromBytes = DecodeVkf(file);
    const Result<BitmapFont> fromFile = OpenFontFile(path.toStdString());
    // Pointers keep the two results from being copied into the list.
    for (const Result<BitmapFont> *font : { &fromBytes, &fromFile }) {
        QCOMPARE(font->Ok(), ok);
        if (!ok) {
            QCOMPARE(QString::fromStdString(font->Error().Message()), HeaderRefused);
            continue;
        }
        // The first star follows the pointer, the second takes the font out of its Result. That is
        // allowed here because refused rows have already gone on to the next pass.
        QCOMPARE(Difference(**font, expected), QString("equal"));
        QCOMPARE((*font)->Source().format, std::string("vkf"));
        // What was read writes back as the format says: defined glyphs with ink, in code order.
        const Result<Bytes> written = EncodeFont(**font, VkfFormat());
        QVERIFY(written.Ok());
        QCOMPARE(ToQByteArray(*written), ExpectedFile(expected));
    }
}

// A glyph is written when it is defined and has a bit set within its bytes per glyph. A defined
// blank character is therefore lost in the file, and reading it back gives an undefined one.
void TestFontFile::write_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<GlyphRows>("glyphs");
    QTest::addColumn<QByteArray>("file");

    const QByteArray worked = Hex("60 90 90 F0 90 90 00 00");
    QTest::newRow("worked example") << 0 << GlyphRows{ { 0x41, true, worked } }
                                    << Hex("04 08 08 41 60 90 90 F0 90 90 00 00 FF");
    QTest::newRow("defined blank character left out")
        << 0 << GlyphRows{ { 0x20, true, {} }, { 0x41, true, worked } }
        << Hex("04 08 08 41 60 90 90 F0 90 90 00 00 FF");
    QTest::newRow("empty 16x16") << 2 << GlyphRows{} << Hex("10 10 20 FF");
    QTest::newRow("16x16 with blank defined characters only")
        << 2 << GlyphRows{ { 0x00, true, {} }, { 0xFF, true, {} } } << Hex("10 10 20 FF");
    // The rows name 0xFF before 0x00, so the order in the file has to come from the writer.
    QTest::newRow("ascending codes, 0xFF last before the end byte")
        << 1 << GlyphRows{ { 0xFF, true, Hex(A8) }, { 0x00, true, Hex(B8) } }
        << Hex("08 08 08 00") + Hex(B8) + Hex("FF") + Hex(A8) + Hex("FF");
    // Ink alone is not enough: the glyph has bits set but no flag, which leaves the header and the
    // end byte.
    QTest::newRow("undefined glyph with ink left out")
        << 1 << GlyphRows{ { 0x30, false, Hex("FF") } } << Hex("08 08 08 FF");
    // A row of four pixels uses the upper half of its byte. 0F shows nothing on screen, yet it is
    // a bit set and the record must survive.
    QTest::newRow("4x8 low nibble counts as ink") << 0 << GlyphRows{ { 0x31, true, Hex("0F") } }
                                                  << Hex("04 08 08 31 0F 00 00 00 00 00 00 00 FF");
    // The ninth byte lies outside an 8 x 8 glyph. For 0x32 the AA there does not count as ink, so
    // the glyph is dropped; for 0x33 the eighth byte, 01, counts and BB is not written.
    QTest::newRow("bytes past BytesPerChar neither counted nor written")
        << 1
        << GlyphRows{ { 0x32, true, Hex("00 00 00 00 00 00 00 00 AA") },
               { 0x33, true, Hex("00 00 00 00 00 00 00 01 BB") } }
        << Hex("08 08 08 33 00 00 00 00 00 00 00 01 FF");
    // Guards against an ink test that looks at fewer than all 32 bytes.
    QTest::newRow("16x16 ink in the last byte only")
        << 2 << GlyphRows{ { 0x41, true, QByteArray(31, '\0') + Hex("01") } }
        << Hex("10 10 20 41") + QByteArray(31, '\0') + Hex("01 FF");
}

// Checks the bytes in memory first and then the saved file, so a failure tells whether encoding or
// saving is at fault.
void TestFontFile::write()
{
    QFETCH(int, preset);
    QFETCH(GlyphRows, glyphs);
    QFETCH(QByteArray, file);

    FixtureFont s;
    s.ApplyPreset(preset);
    ApplyRows(s, glyphs);
    QCOMPARE(ToQByteArray(EncodeVkf(s)), file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("font.vkf");
    std::string reason;
    // The target's own directory also serves as the temporary one, so the listing below shows
    // whatever either step leaves behind.
    QVERIFY2(SaveVkf(s, path.toStdString(), dir.path().toStdString(), &reason), reason.c_str());
    QCOMPARE(ReadBytes(path), file);
    // The temporary file and the new file beside the target are gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{ "font.vkf" });
}

// Fills all 256 codes to reach the largest file of each size. With 8 bytes per glyph that is 3 +
// 256 x 9 + 1 = 2308 bytes, with 32 bytes it is 3 + 256 x 33 + 1 = 8452.
void TestFontFile::largestFiles()
{
    for (int preset = 0; preset < 3; ++preset) {
        FixtureFont s;
        s.ApplyPreset(preset);
        for (int c = 0; c < 256; ++c) {
            s.CharDefined[c] = true;
            // One set bit per glyph is needed, because the writer leaves out blank ones and the
            // file would shrink to four bytes.
            s.FontData[c][0] = 0x80;
        }
        QCOMPARE(EncodeVkf(s).size(), preset == 2 ? 8452u : 2308u);
    }
}

void TestFontFile::roundTrip_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("4x8") << 0;
    QTest::newRow("8x8") << 1;
    QTest::newRow("16x16") << 2;
}

// Writes and reads 300 random fonts of each size. The result is compared with what the format can
// keep, not with the font itself, since undefined and blank glyphs do not survive writing.
void TestFontFile::roundTrip()
{
    QFETCH(int, preset);
    // A fixed seed plus the preset gives the same number sequence on each run, so the round named
    // in a failure can be reached again, and each size gets its own sequence.
    std::mt19937 rng(20240601u + static_cast<unsigned>(preset));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("font.vkf").toStdString();
    const std::string temp = dir.path().toStdString();

    for (int round = 0; round < 300; ++round) {
        const FixtureFont font = RandomFont(preset, rng);
        const FixtureFont expected = ExpectedAfterRoundTrip(font);
        const Bytes bytes = EncodeVkf(font);
        const Result<BitmapFont> back = DecodeVkf(ToQByteArray(bytes));
        QVERIFY(back.Ok());
        // Difference() returns "equal" or a text saying what differs, which is why it serves both
        // as the test and as the message.
        QVERIFY2(Difference(*back, expected) == "equal",
            qPrintable(QString("round %1: %2").arg(round).arg(Difference(*back, expected))));

        // Through the disk for some of them, where each pixel is also where the first release
        // drew it.
        if (round % 10 == 0) {
            // Each of these 30 saves goes to the same path, so all but the first replace an
            // existing file.
            QVERIFY(SaveVkf(font, path, temp));
            const Result<BitmapFont> fromDisk = OpenFontFile(path);
            QVERIFY(fromDisk.Ok());
            QVERIFY2(Difference(*fromDisk, expected) == "equal",
                qPrintable(QString("round %1 on disk: %2")
                               .arg(round)
                               .arg(Difference(*fromDisk, expected))));
            // Adds 1 for each pixel that differs and compares once at the end, instead of running
            // a check macro for up to 256 x 16 x 16 = 65,536 pixels a round.
            int misplaced = 0;
            for (int c = 0; c < 256; ++c) {
                for (int y = 0; y < expected.FontHeight; ++y) {
                    for (int x = 0; x < expected.FontWidth; ++x)
                        misplaced += fromDisk->PixelIsSet(char32_t(c), x, y)
                            != expected.PixelIsSet(c, x, y);
                }
            }
            QCOMPARE(misplaced, 0);
        }
    }
}

// A missing file, a directory, an empty path, a pipe and an endless device must each come back as
// a failed Result, without blocking the test.
void TestFontFile::readRefusesWhatIsNoFontFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A pipe nobody writes to would block the open; /dev/zero would never end.
    const QString pipe = dir.filePath("pipe.vkf");
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (const QString &path :
        { dir.filePath("missing.vkf"), dir.path(), QString(), pipe, QStringLiteral("/dev/zero") }) {
        QVERIFY2(!OpenFontFile(path.toStdString()).Ok(), qPrintable(path));
    }
}

// Sparse files: a valid header, then holes that read as zeros (records of code 0), so only
// the size can tell them from a font.
void TestFontFile::readRefusesFilesLargerThanAnyFont()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("huge.vkf");
    QVERIFY(WriteBytes(path, Hex("08 08 08")));
    const QByteArray name = QFile::encodeName(path);
    // The limit itself, on a small scale: a file of exactly the limit is read.
    std::vector<std::uint8_t> bytes;
    // The file has exactly three bytes, so limit 3 must accept it and limit 2 below must refuse
    // it. The reason names the limit, not the size of the file.
    QVERIFY(ReadRegularFile(path.toStdString(), 3, bytes));
    QCOMPARE(bytes.size(), std::size_t(3));
    ReadError error;
    QVERIFY(!ReadRegularFile(path.toStdString(), 2, bytes, &error));
    QCOMPARE(error.kind, ReadRefusal::TooLarge);
    QCOMPARE(QString::fromStdString(error.reason),
        "It is larger than any font of its kind can be (more than 2 bytes).");

    // One byte over the limit, then 1 GiB. truncate() lengthens the file without writing data, and
    // the cast to off_t comes before the addition so that the sum has the type truncate() takes.
    for (const off_t size : { off_t(MaxInputBytes) + 1, off_t(1) << 30 }) {
        QCOMPARE(::truncate(name.constData(), size), 0);
        std::string reason;
        QVERIFY(!OpenFontFile(path.toStdString(), &reason).Ok());
        QCOMPARE(QString::fromStdString(reason),
            "It is larger than any font of its kind can be (more than 64 MiB).");
    }
}

// Small when it is opened, then growing for as long as it is read: the reader stops at its
// limit instead of following it.
void TestFontFile::readRefusesAGrowingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("growing.vkf");
    // The reader of every format stops at its limit; a small one keeps the test quick.
    constexpr std::size_t Limit = 4 << 20;
    // A busy machine may let the reader reach the end before the file grows again; that read
    // is sound too, so the test goes on until the file has outgrown a read.
    bool refused = false;
    // Up to 20 attempts, ending with the first refusal. Each attempt starts its own child process
    // and reaps it again.
    for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
        QVERIFY(WriteBytes(path, Hex("08 08 08")));
        // Opened before the fork so that the child has the descriptor ready. O_CLOEXEC closes it
        // on exec, not on fork, so the child can use it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const pid_t grower = ::fork();
        QVERIFY(grower >= 0);
        if (grower == 0) {
            // The sizes run 1 MiB, 17 MiB, 33 MiB and so on: the first is below the 4 MiB limit,
            // the second already above it. The loop has no end of its own; the parent's SIGKILL
            // stops it.
            for (off_t size = 1 << 20;; size += 16 << 20)
                (void)::ftruncate(fd, size); // holes: no disk used
        }
        ::close(fd);
        // The header is three bytes, so a size of four or more shows that the child has begun to
        // grow the file.
        while (QFileInfo(path).size() < 3 + 1)
            ::usleep(100); // opened small, read as it grows
        std::vector<std::uint8_t> bytes;
        ReadError error;
        // The result is kept and looked at after the child is killed and reaped. A check that
        // failed before that would return from the test and leave the child running.
        const bool read = ReadRegularFile(path.toStdString(), Limit, bytes, &error);
        ::kill(grower, SIGKILL);
        ::waitpid(grower, nullptr, 0);
        // A read that succeeds must still have kept within the limit. It proves nothing about
        // growth, so another attempt follows.
        if (read) {
            QVERIFY(bytes.size() <= Limit);
            continue;
        }
        QCOMPARE(error.kind, ReadRefusal::TooLarge);
        // A refusal must not hand over the part read so far.
        QVERIFY(bytes.empty());
        refused = true;
    }
    // Fails when no attempt saw the file outgrow the read, so the test cannot pass without having
    // tried the refusal.
    QVERIFY(refused);
}

// Opening a pipe releases a writer that waits for a reader, so a refused pipe must not have been
// opened at all; a device is refused by its type as well.
void TestFontFile::readOpensNoSpecialFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath("pipe.vkf");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A second, unnamed pipe on which the child reports that its open() of the named pipe has
    // returned.
    int opened[2];
    QCOMPARE(::pipe(opened), 0);
    const pid_t writer = ::fork();
    QVERIFY(writer >= 0);
    // The child leaves through _exit, which runs no destructors or exit handlers, so its copy of
    // the QTemporaryDir does not delete the directory the parent is still using.
    if (writer == 0) {
        ::close(opened[0]);
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY); // waits for a reader
        (void)!::write(opened[1], "o", 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(opened[1]);

    // The named pipe comes first while the child waits on it. The message must be the one about
    // the file type, which shows that the type was the reason for the refusal.
    for (const QString &path : { pipe, QStringLiteral("/dev/null"), QStringLiteral("/dev/zero") }) {
        std::string reason;
        QVERIFY(!OpenFontFile(path.toStdString(), &reason).Ok());
        QCOMPARE(QString::fromStdString(reason), QString("It is not a regular file."));
    }
    // Waits up to 300 ms for the child's byte. A result of 0 means the child is still blocked. The
    // parent has closed its own write end, so a child that had ended would be reported here as a
    // hang-up.
    pollfd wait{ opened[0], POLLIN, 0 };
    const int before = ::poll(&wait, 1, 300);

    // Opening it here shows that the writer would have noticed.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_CLOEXEC);
    char c = 0;
    // Blocks until the child, released by the open above, has sent its byte.
    const ssize_t after = ::read(opened[0], &c, 1);
    ::close(fd);
    ::close(opened[0]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // The checks wait until the descriptors are closed and the child is reaped, because a failing
    // one returns at once.
    QCOMPARE(before, 0);
    QCOMPARE(after, ssize_t(1));
}

// Slash and backslash both separate, whatever the platform, and the last of either kind decides:
// "a\b/c.vkf" and "a/b\c.vkf" both give "c.vkf". A path that ends in a separator has an empty
// name.
void TestFontFile::stripPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("backslashes") << "C:\\fonts\\sample.vkf"
                                 << "sample.vkf";
    QTest::newRow("bare name") << "sample.vkf"
                               << "sample.vkf";
    QTest::newRow("ends in a backslash") << "C:\\fonts\\"
                                         << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("slashes") << "/home/user/fonts/sample.vkf"
                             << "sample.vkf";
    QTest::newRow("ends in a slash") << "fonts/"
                                     << "";
    QTest::newRow("slash after backslash") << "a\\b/c.vkf"
                                           << "c.vkf";
    QTest::newRow("backslash after slash") << "a/b\\c.vkf"
                                           << "c.vkf";
}

void TestFontFile::stripPath()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(StripPath(path.toStdString())), name);
}

// FindTempPath() must return TMPDIR when it names an existing directory, and the current directory
// when it names one that does not exist.
void TestFontFile::tempPathFallsBackToCurrentDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // qgetenv() gives an empty value both for an unset and for an empty variable, so whether it
    // was set is kept apart.
    const QByteArray saved = qgetenv("TMPDIR");
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");

    // The variable belongs to the whole process. Both results are collected and the old value is
    // put back before anything is compared, so a failure cannot leak the changed setting into
    // later code.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const std::string found = FindTempPath();
    qputenv("TMPDIR", dir.filePath("missing").toLocal8Bit());
    const std::string fallback = FindTempPath();
    if (hadTmpdir)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");

    QCOMPARE(QString::fromStdString(found), dir.path());
    QCOMPARE(fallback, std::filesystem::current_path().string());
}

// Makes a main() without an application object. The .moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestFontFile)
#include "tst_fontfile.moc"
