/*
 * Checks what SaveVkf leaves on disk: the mode bits of the target, a symbolic link in its place,
 * the old file after a failed save and the target after a SIGKILL. FullFont builds the fonts,
 * ExpectedFile gives the bytes they must have on disk, and ModeOf and Entries read back modes and
 * folder contents. A save that needs process-wide limits, or that is to be killed, runs in a
 * forked child, so the test process keeps its own limits and rights.
 */
#include "fontfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;

class TestFontSave : public QObject
{
    Q_OBJECT
private slots:
    void keepsPermissions();
    void savesThroughSymbolicLink();
    void failureLeavesOldFile_data();
    void failureLeavesOldFile();
    void killedSaveLeavesOneWholeFont();
};

namespace {

// PartWay and FolderReadOnly need a child with a changed limit or changed rights; the other three
// fail through the target path alone.
enum class Failure { FolderMissing, FolderReadOnly, TargetIsFolder, EmptyName, PartWay };

// Defines all 256 codes and fills the bytes in use with a pattern that is never zero, since the
// lowest bit is set and survives the cast. With c = 255, i = 31 and seed = 2 the sum is 2190, | 1
// makes 2191, and the cast keeps the low 8 bits, 143.
FixtureFont FullFont(int preset, int seed)
{
    FixtureFont s;
    s.ApplyPreset(preset);
    for (int c = 0; c < 256; ++c) {
        s.CharDefined[c] = true;
        for (int i = 0; i < s.BytesPerChar; ++i)
            s.FontData[c][i] = static_cast<std::uint8_t>((c * 7 + i * 13 + seed) | 1);
    }
    return s;
}

// Follows symbolic links, as stat does. The failure value cannot equal a real result, which is
// masked to 07777.
mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Hidden and System bring dot files and broken links into the list, so a leftover temporary file
// shows; sorting by name lets two lists be compared directly.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t CurrentUmask()
{
    // The mask can only be read by setting it, so it is 0 for a moment and then put back.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// NotPrepared stands for a failed pipe, a prepare that returned false or a child that did not exit
// normally, and so stays apart from a save that reported failure.
enum class ChildSave { Saved, Failed, NotPrepared };

// Runs a save in a child process after `prepare` has changed what the child may do; the
// limits stay with the child.
template <typename Prepare>
ChildSave SaveInChild(const FixtureFont &font, const std::string &target, const std::string &temp,
    Prepare prepare, std::string &reason)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return ChildSave::NotPrepared;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Exit code 2 is kept for this case, as 0 and 1 carry the result of the save. _exit skips
        // the exit handlers and stdio buffers copied from the parent.
        if (!prepare())
            ::_exit(2);
        std::string why;
        const bool ok = SaveVkf(font, target, temp, &why);
        (void)!::write(fds[1], why.data(), why.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    char buf[256];
    ssize_t n;
    reason.clear();
    // The parent has closed its own write end, so read returns 0 once the child is gone. Draining
    // before waitpid keeps a long reason from blocking the child on a full pipe.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        reason.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return ChildSave::NotPrepared;
    return WEXITSTATUS(status) == 0 ? ChildSave::Saved : ChildSave::Failed;
}

// Files may not grow past `limit` bytes; the write that crosses it fails (SIGXFSZ ignored)
// instead of killing the process.
bool LimitFileSize(rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{ limit, limit };
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

// Root writes into read-only folders; without these capabilities it obeys the mode bits.
bool DropFileCapabilities()
{
    // Pid 0 means the calling thread. Version 3 splits each 64-bit set over two data structs; the
    // three capabilities dropped here have numbers below 32 and so sit in data[0].
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const std::uint32_t drop
        = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~drop;
    data[0].permitted &= ~drop;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Whether this process is stopped by a read-only folder.
bool ReadOnlyStops(const QString &folder)
{
    // Tries a real write instead of going by the mode bits, as the process may still have rights
    // that override them. A probe that got written is removed.
    const QString probe = folder + "/probe";
    if (!WriteBytes(probe, "x"))
        return true;
    QFile::remove(probe);
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Failure)

void TestFontSave::keepsPermissions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FixtureFont font = FullFont(1, 0);
    const QString fresh = dir.filePath("fresh.vkf");
    QVERIFY(SaveVkf(font, fresh.toStdString(), dir.path().toStdString()));
    // With a umask of 022 this is 0644.
    QCOMPARE(ModeOf(fresh), mode_t(0666 & ~CurrentUmask()));

    const QString old = dir.filePath("old.vkf");
    QVERIFY(WriteBytes(old, "old"));
    // 0604 differs from the mode a new file gets under common umasks, so a save that replaced the
    // file without carrying the mode over would show.
    QCOMPARE(::chmod(old.toLocal8Bit().constData(), 0604), 0);
    QVERIFY(SaveVkf(font, old.toStdString(), dir.path().toStdString()));
    QCOMPARE(ReadBytes(old), ExpectedFile(font));
    QCOMPARE(ModeOf(old), mode_t(0604));
    QCOMPARE(Entries(dir.path()), (QStringList{ "fresh.vkf", "old.vkf" }));
}

void TestFontSave::savesThroughSymbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/f.vkf");
    QVERIFY(WriteBytes(real, "old"));
    const QString link = dir.filePath("link.vkf");
    QVERIFY(QFile::link(real, link));
    const FixtureFont font = FullFont(2, 3);
    QVERIFY(SaveVkf(font, link.toStdString(), dir.path().toStdString()));
    // Renaming a new file over the link would turn it into a plain file and leave real with its
    // old bytes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadBytes(real), ExpectedFile(font));
    QCOMPARE(Entries(dir.path()), (QStringList{ "link.vkf", "real" }));
    QCOMPARE(Entries(dir.filePath("real")), QStringList{ "f.vkf" });
}

void TestFontSave::failureLeavesOldFile_data()
{
    QTest::addColumn<Failure>("failure");
    // The system's text for the errno of the step that failed: ENOENT, EACCES, EISDIR or EFBIG.
    QTest::addColumn<QString>("reason");
    QTest::newRow("target folder missing") << Failure::FolderMissing << "No such file or directory";
    QTest::newRow("new file in a read-only folder")
        << Failure::FolderReadOnly << "Permission denied";
    QTest::newRow("target is a folder") << Failure::TargetIsFolder << "Is a directory";
    QTest::newRow("empty file name") << Failure::EmptyName << "No such file or directory";
    QTest::newRow("write fails part-way") << Failure::PartWay << "File too large";
}

void TestFontSave::failureLeavesOldFile()
{
    QFETCH(Failure, failure);
    QFETCH(QString, reason);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString fonts = root.filePath("fonts");
    const QString temp = root.filePath("tmp");
    QVERIFY(QDir().mkpath(fonts) && QDir().mkpath(temp) && QDir().mkpath(fonts + "/sub.vkf"));
    const QString old = fonts + "/old.vkf";
    const FixtureFont oldFont = FullFont(0, 1);
    const QByteArray oldBytes = ExpectedFile(oldFont);
    QVERIFY(WriteBytes(old, oldBytes));
    QCOMPARE(::chmod(old.toLocal8Bit().constData(), 0640), 0);
    const QStringList fontsBefore = Entries(fonts);

    const FixtureFont font = FullFont(2, 2); // 8,452 bytes
    QString target = old;
    QString tempPath = temp;
    switch (failure) {
    case Failure::FolderMissing:
        target = fonts + "/missing/new.vkf";
        break;
    case Failure::FolderReadOnly:
        // An old file there is written in place; a new one has nowhere to go.
        target = fonts + "/new.vkf";
        // Undone right after the save, before the skip and the checks, which can return early and
        // would leave QTemporaryDir a folder it cannot empty.
        QCOMPARE(::chmod(fonts.toLocal8Bit().constData(), 0555), 0);
        break;
    case Failure::TargetIsFolder:
        target = fonts + "/sub.vkf";
        break;
    case Failure::EmptyName:
        target.clear();
        break;
    case Failure::PartWay:
        break;
    }

    std::string why;
    ChildSave outcome;
    if (failure == Failure::PartWay) {
        outcome = SaveInChild(
            font, target.toStdString(), tempPath.toStdString(), [] { return LimitFileSize(1000); },
            why);
    } else if (failure == Failure::FolderReadOnly) {
        // Run as root, the child gives up the capabilities that let it ignore the mode bits.
        outcome = SaveInChild(
            font, target.toStdString(), tempPath.toStdString(),
            [&] { return (::geteuid() != 0 || DropFileCapabilities()) && ReadOnlyStops(fonts); },
            why);
    } else {
        outcome = SaveVkf(font, target.toStdString(), tempPath.toStdString(), &why)
            ? ChildSave::Saved
            : ChildSave::Failed;
    }
    ::chmod(fonts.toLocal8Bit().constData(), 0755);
    if (outcome == ChildSave::NotPrepared)
        QSKIP("This process cannot be kept from writing into a read-only folder");

    QCOMPARE(outcome, ChildSave::Failed);
    QCOMPARE(QString::fromStdString(why), reason);
    QCOMPARE(ReadBytes(old), oldBytes);
    QCOMPARE(ModeOf(old), mode_t(0640));
    QCOMPARE(Entries(fonts), fontsBefore);
    QVERIFY(Entries(fonts + "/sub.vkf").isEmpty());
    QVERIFY(Entries(temp).isEmpty());
    QVERIFY(!QFileInfo::exists(fonts + "/missing"));
}

// A child saves two fonts in turn to one target and is killed at random moments; the target
// must always read back as exactly one of them, and at most one other file may be left beside
// it. VESK_KILL_ROUNDS sets how many kills (40 by default).
void TestFontSave::killedSaveLeavesOneWholeFont()
{
    // A value that is not a number reads as 0: no kills, only the first and last saves.
    const int rounds = qEnvironmentVariableIsSet("VESK_KILL_ROUNDS")
        ? qEnvironmentVariableIntValue("VESK_KILL_ROUNDS")
        : 40;
    int leftOne = 0;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string target = dir.filePath("font.vkf").toStdString();
    const std::string temp = dir.path().toStdString();
    // The two fonts differ in size, 32 and 8 bytes per glyph, so a cut or mixed file matches
    // neither.
    const FixtureFont fonts[2] = { FullFont(2, 3), FullFont(1, 4) };
    const QByteArray files[2] = { ExpectedFile(fonts[0]), ExpectedFile(fonts[1]) };
    QVERIFY(SaveVkf(fonts[0], target, temp));

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    int seen[2] = { 0, 0 };
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(fds[0]);
            // Starting from round alternates which font goes first: round 0 begins with fonts[1],
            // round 1 with fonts[0]. The loop ends only with the kill.
            for (int i = round;; ++i) {
                SaveVkf(fonts[(i + 1) % 2], target, temp);
                (void)!::write(fds[1], "s", 1);
            }
        }
        ::close(fds[1]);
        char done;
        QCOMPARE(::read(fds[0], &done, 1), ssize_t(1)); // at least one save is through
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        ::close(fds[0]);
        QVERIFY(WIFSIGNALED(status));

        const QByteArray now = ReadBytes(QString::fromStdString(target));
        const int which = now == files[0] ? 0 : now == files[1] ? 1 : -1;
        QVERIFY2(which >= 0,
            qPrintable(QString("round %1: target holds %2 bytes of neither font")
                           .arg(round)
                           .arg(now.size())));
        ++seen[which];
        QStringList left
            = QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.removeOne("font.vkf");
        // A save has finished in this round since the previous kill, so what earlier kills left
        // should be gone and leftovers must not add up.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(' ')));
        QVERIFY2(left.isEmpty() || left[0].startsWith(".font.vkf."), qPrintable(left.join(' ')));
        leftOne += int(left.size());
        const Result<BitmapFont> back = OpenFontFile(target);
        QVERIFY(back.Ok());
        QCOMPARE(Difference(*back, ExpectedAfterRoundTrip(fonts[which])), QString("equal"));
    }
    qInfo("%d kills: target held the first font %d times, the second %d times, never anything "
          "else; %d kills left one file beside it, none more",
        rounds, seen[0], seen[1], leftOne);
    // The next save clears what the last kill left.
    QVERIFY(SaveVkf(fonts[0], target, temp));
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{ "font.vkf" });
}

QTEST_APPLESS_MAIN(TestFontSave)
#include "tst_fontsave.moc"
