#include "fontfile.h"
#include "fontfixtures.h"
#include "readfile.h"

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

class TestFontFile : public QObject
{
    Q_OBJECT
private slots:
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

// The store every read starts from: a read only adds to it, and a refused one leaves it alone.
FontStore Before()
{
    FontStore s;
    s.ApplyPreset(0);
    s.CharDefined[0x7E] = true;
    s.FontData[0x7E] = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 };
    return s;
}

const char *const A8 = "01 02 03 04 05 06 07 08";
const char *const B8 = "F1 F2 F3 F4 F5 F6 F7 F8";

} // namespace

void TestFontFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytesPerChar");
    QTest::addColumn<GlyphRows>("glyphs");

    const QByteArray a = Hex(A8), b = Hex(B8);
    QTest::newRow("worked example")
        << Hex("04 08 08 41 60 90 90 F0 90 90 00 00 FF") << true << 4 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("60 90 90 F0 90 90") } };
    QTest::newRow("no end byte reads the same")
        << Hex("04 08 08 41 60 90 90 F0 90 90 00 00") << true << 4 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("60 90 90 F0 90 90") } };
    QTest::newRow("empty 16x16") << Hex("10 10 20 FF") << true << 16 << 16 << 32 << GlyphRows{};
    QTest::newRow("header alone") << Hex("08 08 08") << true << 8 << 8 << 8 << GlyphRows{};
    QTest::newRow("0xFF as the last record")
        << Hex("08 08 08 20") + b + Hex("FF") + a + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x20, true, b }, { 0xFF, true, a } };
    QTest::newRow("records in any order")
        << Hex("08 08 08 42") + b + Hex("41") + a + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, a }, { 0x42, true, b } };
    QTest::newRow("cut record keeps its bytes, not its flag")
        << Hex("08 08 08 41") + a + Hex("42 AA BB") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, a }, { 0x42, false, Hex("AA BB") } };
    QTest::newRow("cut record of an already defined code")
        << Hex("08 08 08 41") + a + Hex("41 CC") << true << 8 << 8 << 8
        << GlyphRows{ { 0x41, true, Hex("CC 02 03 04 05 06 07 08") } };
    QTest::newRow("duplicate records: the later wins") << Hex("08 08 08 41") + a + Hex("41") + b
            + Hex("FF") << true << 8 << 8 << 8 << GlyphRows{ { 0x41, true, b } };
    QTest::newRow("bytes after the end byte are glyph 0xFF and more records")
        << Hex("08 08 08 FF") + a + Hex("42") + b + Hex("FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0xFF, true, a }, { 0x42, true, b } };
    QTest::newRow("end byte then one byte: 0xFF gets it, stays undefined")
        << Hex("08 08 08 FF 5A") << true << 8 << 8 << 8 << GlyphRows{ { 0xFF, false, Hex("5A") } };
    QTest::newRow("all-zero record defines its character")
        << Hex("08 08 08 20 00 00 00 00 00 00 00 00 FF") << true << 8 << 8 << 8
        << GlyphRows{ { 0x20, true, {} } };
    QTest::newRow("16x16 record carries all 32 bytes")
        << Hex("10 10 20 41") + QByteArray(31, '\x01') + Hex("80 FF") << true << 16 << 16 << 32
        << GlyphRows{ { 0x41, true, QByteArray(31, '\x01') + Hex("80") } };

    // Refused: the store is left exactly as it was, sizes included.
    const auto refused = [](const char *name, const QByteArray &file) {
        const FontStore b = Before();
        QTest::newRow(name) << file << false << int(b.FontWidth) << int(b.FontHeight)
                            << int(b.BytesPerChar) << GlyphRows{};
    };
    refused("header 04 10 08", Hex("04 10 08 41") + a + Hex("FF"));
    refused("header 08 08 20", Hex("08 08 20 FF"));
    refused("header 10 10 08", Hex("10 10 08 41") + a + Hex("FF"));
    refused("width 5", Hex("05 08 08 FF"));
    refused("width 0", Hex("00 08 08 FF"));
    refused("width 0x20 with a 16x16 rest", Hex("20 10 20 FF"));
    refused("width 0xFF", Hex("FF 10 20 FF"));
    refused("file of 0 bytes", QByteArray());
    refused("file of 1 byte", Hex("04"));
    refused("file of 2 bytes", Hex("04 08"));
}

void TestFontFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytesPerChar);
    QFETCH(GlyphRows, glyphs);

    FontStore expected = Before();
    expected.FontWidth = static_cast<std::uint8_t>(width);
    expected.FontHeight = static_cast<std::uint8_t>(height);
    expected.BytesPerChar = static_cast<std::uint8_t>(bytesPerChar);
    ApplyRows(expected, glyphs);

    FontStore fromBytes = Before();
    const auto *data = reinterpret_cast<const std::uint8_t *>(file.constData());
    QCOMPARE(ReadFontBytes(fromBytes, { data, static_cast<std::size_t>(file.size()) }), ok);
    QVERIFY2(fromBytes == expected, qPrintable(Difference(fromBytes, expected)));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("font.vkf");
    QVERIFY(WriteBytes(path, file));
    FontStore fromFile = Before();
    QCOMPARE(ReadFontFile(fromFile, path.toStdString()), ok);
    QVERIFY2(fromFile == expected, qPrintable(Difference(fromFile, expected)));
}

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
    QTest::newRow("ascending codes, 0xFF last before the end byte")
        << 1 << GlyphRows{ { 0xFF, true, Hex(A8) }, { 0x00, true, Hex(B8) } }
        << Hex("08 08 08 00") + Hex(B8) + Hex("FF") + Hex(A8) + Hex("FF");
    QTest::newRow("undefined glyph with ink left out")
        << 1 << GlyphRows{ { 0x30, false, Hex("FF") } } << Hex("08 08 08 FF");
    QTest::newRow("4x8 low nibble counts as ink") << 0 << GlyphRows{ { 0x31, true, Hex("0F") } }
                                                  << Hex("04 08 08 31 0F 00 00 00 00 00 00 00 FF");
    QTest::newRow("bytes past BytesPerChar neither counted nor written")
        << 1
        << GlyphRows{ { 0x32, true, Hex("00 00 00 00 00 00 00 00 AA") },
               { 0x33, true, Hex("00 00 00 00 00 00 00 01 BB") } }
        << Hex("08 08 08 33 00 00 00 00 00 00 00 01 FF");
    QTest::newRow("16x16 ink in the last byte only")
        << 2 << GlyphRows{ { 0x41, true, QByteArray(31, '\0') + Hex("01") } }
        << Hex("10 10 20 41") + QByteArray(31, '\0') + Hex("01 FF");
}

void TestFontFile::write()
{
    QFETCH(int, preset);
    QFETCH(GlyphRows, glyphs);
    QFETCH(QByteArray, file);

    FontStore s;
    s.ApplyPreset(preset);
    ApplyRows(s, glyphs);
    const FontStore before = s;
    QCOMPARE(ToQByteArray(FontFileBytes(s)), file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("font.vkf");
    std::string reason;
    QVERIFY(WriteFontFile(s, path.toStdString(), dir.path().toStdString(), &reason));
    QCOMPARE(ReadBytes(path), file);
    QVERIFY(s == before); // the writer only reads the store
    // The temporary file and the new file beside the target are gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{ "font.vkf" });
}

void TestFontFile::largestFiles()
{
    for (int preset = 0; preset < 3; ++preset) {
        FontStore s;
        s.ApplyPreset(preset);
        for (int c = 0; c < CharCount; ++c) {
            s.CharDefined[c] = true;
            s.FontData[c][0] = 0x80;
        }
        QCOMPARE(FontFileBytes(s).size(), preset == 2 ? 8452u : 2308u);
    }
}

void TestFontFile::roundTrip_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("4x8") << 0;
    QTest::newRow("8x8") << 1;
    QTest::newRow("16x16") << 2;
}

void TestFontFile::roundTrip()
{
    QFETCH(int, preset);
    std::mt19937 rng(20240601u + static_cast<unsigned>(preset));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("font.vkf").toStdString();
    const std::string temp = dir.path().toStdString();

    for (int round = 0; round < 300; ++round) {
        const FontStore font = RandomFont(preset, rng);
        const FontStore expected = ExpectedAfterRoundTrip(font);
        const auto bytes = FontFileBytes(font);
        FontStore back;
        QVERIFY(ReadFontBytes(back, bytes));
        QVERIFY2(back == expected,
            qPrintable(QString("round %1: %2").arg(round).arg(Difference(back, expected))));

        // Through the disk for some of them.
        if (round % 10 == 0) {
            QVERIFY(WriteFontFile(font, path, temp));
            FontStore fromDisk;
            QVERIFY(ReadFontFile(fromDisk, path));
            QVERIFY2(fromDisk == expected,
                qPrintable(QString("round %1 on disk: %2")
                               .arg(round)
                               .arg(Difference(fromDisk, expected))));
        }
    }
}

void TestFontFile::readRefusesWhatIsNoFontFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A pipe nobody writes to would block the open; /dev/zero would never end.
    const QString pipe = dir.filePath("pipe.vkf");
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (const QString &path :
        { dir.filePath("missing.vkf"), dir.path(), QString(), pipe, QStringLiteral("/dev/zero") }) {
        FontStore s = Before();
        QVERIFY(!ReadFontFile(s, path.toStdString()));
        QVERIFY2(s == Before(), qPrintable(path));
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
    QVERIFY(ReadRegularFile(path.toStdString(), 3, bytes));
    QCOMPARE(bytes.size(), std::size_t(3));
    ReadError error;
    QVERIFY(!ReadRegularFile(path.toStdString(), 2, bytes, &error));
    QCOMPARE(error.kind, ReadRefusal::TooLarge);
    QCOMPARE(QString::fromStdString(error.reason),
        "It is larger than any font of its kind can be (more than 2 bytes).");

    for (const off_t size : { off_t(MaxFontFileSize) + 1, off_t(1) << 30 }) {
        QCOMPARE(::truncate(name.constData(), size), 0);
        FontStore s = Before();
        std::string reason;
        QVERIFY(!ReadFontFile(s, path.toStdString(), &reason));
        QVERIFY(s == Before());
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
    for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
        QVERIFY(WriteBytes(path, Hex("08 08 08")));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const pid_t grower = ::fork();
        QVERIFY(grower >= 0);
        if (grower == 0) {
            for (off_t size = 1 << 20;; size += 16 << 20)
                (void)::ftruncate(fd, size); // holes: no disk used
        }
        ::close(fd);
        while (QFileInfo(path).size() < 3 + 1)
            ::usleep(100); // opened small, read as it grows
        std::vector<std::uint8_t> bytes;
        ReadError error;
        const bool read = ReadRegularFile(path.toStdString(), Limit, bytes, &error);
        ::kill(grower, SIGKILL);
        ::waitpid(grower, nullptr, 0);
        if (read) {
            QVERIFY(bytes.size() <= Limit);
            continue;
        }
        QCOMPARE(error.kind, ReadRefusal::TooLarge);
        QVERIFY(bytes.empty());
        refused = true;
    }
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
    int opened[2];
    QCOMPARE(::pipe(opened), 0);
    const pid_t writer = ::fork();
    QVERIFY(writer >= 0);
    if (writer == 0) {
        ::close(opened[0]);
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY); // waits for a reader
        (void)!::write(opened[1], "o", 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(opened[1]);

    for (const QString &path : { pipe, QStringLiteral("/dev/null"), QStringLiteral("/dev/zero") }) {
        FontStore s = Before();
        std::string reason;
        QVERIFY(!ReadFontFile(s, path.toStdString(), &reason));
        QVERIFY(s == Before());
        QCOMPARE(QString::fromStdString(reason), QString("It is not a regular file."));
    }
    pollfd wait{ opened[0], POLLIN, 0 };
    const int before = ::poll(&wait, 1, 300);

    // Opening it here shows that the writer would have noticed.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_CLOEXEC);
    char c = 0;
    const ssize_t after = ::read(opened[0], &c, 1);
    ::close(fd);
    ::close(opened[0]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    QCOMPARE(before, 0);
    QCOMPARE(after, ssize_t(1));
}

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

void TestFontFile::tempPathFallsBackToCurrentDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved = qgetenv("TMPDIR");
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");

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

QTEST_APPLESS_MAIN(TestFontFile)
#include "tst_fontfile.moc"
