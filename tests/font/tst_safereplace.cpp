/*
 * Runs SafeReplace on real files in throwaway folders and checks what it leaves on disk: content,
 * mode, owner, attributes, links and stray files. The usual path is to build a folder tree, write
 * an old font, save another one over it and compare the result with a snapshot taken before. A
 * SaveFault callback is handed the steps of a save and returns 0 to go on or an errno value to
 * fail that step; some tests use it just to look at the folder mid-save or to end the process.
 * Saves that need other rights or limits go through RunInChild, whose first function prepares the
 * child and whose second one saves, so the test process keeps its own rights. Where a row needs
 * rights or attributes the system does not give, most tests skip it.
 */
#include "fontfixtures.h"
#include "safereplace.h"
#include "savefixtures.h"
#include "sharedfolder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>

#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/xattr.h>

using namespace vesk;

// Qt Test keeps table cells by meta type, so both types must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(SaveFault)
Q_DECLARE_METATYPE(SavePlace)

namespace {

using Bytes = std::vector<std::uint8_t>;

// More than the writer's first piece of 4096 bytes, so a failure can come part-way.
const Bytes OldFont = EncodeVkf(FullFont(2, 1));
// Must also be longer than one piece, since rows that fail the second BesideWrite or InPlaceWrite
// call need a second call to happen, and longer than 5000 bytes for fileSizeLimitFailsTheSave.
const Bytes NewFont = EncodeVkf(FullFont(2, 2));
// Fits under the 5000-byte limit in fileSizeLimitFailsTheSave, and is shorter than OldFont, so
// writing it in place leaves an old tail to cut off.
const Bytes SmallFont = EncodeVkf(FullFont(0, 3)); // one piece

QByteArray Q(const Bytes &b) { return ToQByteArray(b); }

// SafeReplace takes its paths as std::string in the file system's encoding, which is what
// encodeName gives.
std::string S(const QString &path) { return QFile::encodeName(path).toStdString(); }

// A target font in a folder of its own, and a temporary folder beside it.
struct Place
{
    // Declared first because the paths below are built from it. It is also destroyed after the
    // body of ~Place has run, so the folders are writable again when the tree is removed. Files
    // put directly in it, such as twin.vkf, lie outside what Clean() looks at.
    QTemporaryDir root;
    QString fonts = root.filePath("fonts");
    QString temp = root.filePath("tmp");
    QString target = fonts + "/font.vkf";

    Place()
    {
        QDir().mkpath(fonts);
        QDir().mkpath(temp);
    }
    // The results of chmod do not matter here: a test may have removed the temporary folder
    // itself.
    ~Place()
    {
        // Whatever a test locked, the folder can go.
        ::chmod(QFile::encodeName(fonts).constData(), 0755);
        ::chmod(QFile::encodeName(temp).constData(), 0755);
    }
    // The mode is set by chmod after the write, so the umask has no say in it and even 0444 does
    // not hinder writing the content.
    bool WriteOld(const Bytes &bytes = OldFont, mode_t mode = 0644)
    {
        return WriteBytes(target, Q(bytes))
            && ::chmod(QFile::encodeName(target).constData(), mode) == 0;
    }
    // Leaves the mode for new files and the choice of a temp copy at their defaults; tests that
    // need those call SafeReplace directly.
    bool Save(const Bytes &bytes, SaveError *error = nullptr, const SaveFault &fault = {}) const
    {
        return SafeReplace(S(target), bytes, S(temp), error, fault);
    }
    // Nothing but the target beside it, and nothing in the temporary folder.
    bool Clean() const
    {
        // Entries lists names with a leading dot too, so a hidden file left over by a save makes
        // this false.
        return Entries(fonts) == QStringList{ "font.vkf" } && Entries(temp).isEmpty();
    }
};

// Makes the given step fail with err on its nth call (counted from 1).
SaveFault FailAt(SaveStep step, int nth, int err = EIO)
{
    // The callback is copied, for one into and out of the test table, and a by-value capture is
    // constant in the lambda. Behind a shared pointer all copies advance one count.
    auto calls = std::make_shared<int>(0);
    // The count moves only when the step matches, because && stops early. FailAt(BesideWrite, 2,
    // ENOSPC) gives 0 on the first BesideWrite, ENOSPC on the second and 0 again from the third
    // on, so it fails once.
    return [=](SaveStep s) { return s == step && ++*calls == nth ? err : 0; };
}

// When a fails the step, b is not asked and its count stays where it was. With a on InPlaceWrite
// and b on Restore, the two cannot disturb each other.
SaveFault Both(SaveFault a, SaveFault b)
{
    return [=](SaveStep s) {
        const int err = a(s);
        return err ? err : b(s);
    };
}

std::string Reason(int err) { return std::strerror(err); }

// With flags 0 the attribute is made or replaced. It returns false where the file system takes no
// user attributes, which the caller uses to skip.
bool SetAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
               static_cast<std::size_t>(value.size()), 0)
        == 0;
}

// The value comes without a closing zero, so its length is passed on. A missing attribute reads as
// "(none)", and so does one over 256 bytes, since getxattr then fails with ERANGE.
QByteArray Attribute(const QString &path, const char *name)
{
    char buf[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, buf, sizeof buf);
    return n < 0 ? QByteArray("(none)") : QByteArray(buf, n);
}

// The namespace sharedfolder has an IsRoot and a Place of its own, so a test that opens that
// namespace has to qualify both names.
bool IsRoot() { return ::geteuid() == 0; }

} // namespace

// Qt Test fills a table from the slot ending in _data and runs the slot of the same name once for
// each row, so a QSKIP there drops one row and not the whole test. The tests share only the
// constant fonts, so they do not depend on each other's order.
class TestSafeReplace : public QObject
{
    Q_OBJECT
private slots:
    void keepsOwnerModeAndAttributes_data();
    void keepsOwnerModeAndAttributes();
    void newFileHasItsFinalModeBeforeTheFirstByte_data();
    void newFileHasItsFinalModeBeforeTheFirstByte();
    void newTargetTakesTheModeAskedFor_data();
    void newTargetTakesTheModeAskedFor();
    void refusesReadOnlyTarget();
    void refusesSpecialTargets_data();
    void refusesSpecialTargets();
    void danglingLinkCreatesTheFileItNames();
    void mayFollowLink_data();
    void mayFollowLink();
    void linksPlantedInSharedFolders_data();
    void linksPlantedInSharedFolders();
    void savesInPlace_data();
    void savesInPlace();
    void inPlaceFaultsPutTheOldContentBack_data();
    void inPlaceFaultsPutTheOldContentBack();
    void failedStepsLeaveTheOldFile_data();
    void failedStepsLeaveTheOldFile();
    void fileSizeLimitFailsTheSave_data();
    void fileSizeLimitFailsTheSave();
    void unusableTempFolderFallsBackBesideTheTarget_data();
    void unusableTempFolderFallsBackBesideTheTarget();
    void contentArrivesWholeWithOrWithoutTheTempCopy_data();
    void contentArrivesWholeWithOrWithoutTheTempCopy();
    void failureNamesThePlaceThatFailed();
    void swappedTempFilesNeverReachAnotherFile_data();
    void swappedTempFilesNeverReachAnotherFile();
    void killedSaveLeftoverGoesWithTheNextSave();
};

void TestSafeReplace::keepsOwnerModeAndAttributes_data()
{
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("withoutChown");
    // Whether the old file itself must be overwritten; the test tells this by the inode number.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("own file") << false << false << false;
    QTest::newRow("another user's file, chown allowed") << true << false << false;
    // Without CAP_CHOWN a new file would belong to the caller, so the only way to keep the owner
    // is to write into the old file.
    QTest::newRow("another user's file, chown refused: in place") << true << true << true;
}

void TestSafeReplace::keepsOwnerModeAndAttributes()
{
    QFETCH(bool, otherOwner);
    QFETCH(bool, withoutChown);
    QFETCH(bool, inPlace);
    Place p;
    QVERIFY(p.WriteOld(OldFont, 0640));
    if (!SetAttribute(p.target, "user.vesk.note", "kept"))
        QSKIP("This file system keeps no user attributes");
    if (otherOwner) {
        if (!IsRoot())
            QSKIP("Giving a file to another user needs root");
        // chown takes any numbers, with no account behind them. User and group differ so that a
        // mix-up of the two would show.
        QCOMPARE(::chown(QFile::encodeName(p.target).constData(), 4321, 4322), 0);
    }
    // Taken after the chown, so it holds the owner that the save has to keep.
    const struct stat before = StatOf(p.target);

    const ChildResult r
        = RunInChild([&] { return !withoutChown || DropCapabilities({ CAP_CHOWN }); },
            [&](std::string &text) {
                SaveError e;
                const bool ok = p.Save(NewFont, &e);
                text = e.Message();
                return ok;
            });
    if (r.kind == ChildResult::NotPrepared)
        QSKIP("This process cannot give up the right to change owners");
    QVERIFY2(r.kind == ChildResult::Succeeded, r.text.c_str());

    const struct stat after = StatOf(p.target);
    QCOMPARE(ReadBytes(p.target), Q(NewFont));
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(Attribute(p.target, "user.vesk.note"), QByteArray("kept"));
    // The old file still exists while a new one is made beside it, so the new one cannot get the
    // same inode number by chance. Equal numbers therefore mean a save in place, different ones a
    // rename.
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QVERIFY(p.Clean());
}

void TestSafeReplace::newFileHasItsFinalModeBeforeTheFirstByte_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("others may read") << 0604;
}

// What another user could see of the new file while it is written: never more than the mode
// the file ends with, and never the content under a wider mode.
void TestSafeReplace::newFileHasItsFinalModeBeforeTheFirstByte()
{
    QFETCH(int, mode);
    Place p;
    QVERIFY(p.WriteOld(OldFont, mode_t(mode)));
    std::map<QString, struct stat> seen;
    // BesideWrite is reported before its bytes are written, so at the first call the new file is
    // there but still empty. The check on seen.empty() keeps later calls from replacing that first
    // look.
    const SaveFault look = [&](SaveStep step) {
        if (step == SaveStep::BesideWrite && seen.empty()) {
            for (const QString &name : Entries(p.fonts))
                seen[name] = StatOf(p.fonts + "/" + name);
        }
        return 0;
    };
    QVERIFY(p.Save(NewFont, nullptr, look));
    // The target and one new file. Zero would mean that the step was never reached, and the loop
    // below would then check nothing.
    QCOMPARE(seen.size(), std::size_t(2));
    for (const auto &[name, st] : seen) {
        if (name == "font.vkf")
            continue;
        QVERIFY2(name.startsWith(".font.vkf."), qPrintable(name));
        QCOMPARE(st.st_mode & 07777, mode_t(mode));
        QCOMPARE(st.st_size, off_t(0));
    }
    QCOMPARE(StatOf(p.target).st_mode & 07777, mode_t(mode));
    QCOMPARE(ReadBytes(p.target), Q(NewFont));
}

void TestSafeReplace::newTargetTakesTheModeAskedFor_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // The umask cuts the mode asked for, as it does with open(): 0666 & ~022 = 0644. In the next
    // row 0600 has no bits that 022 could take away.
    QTest::newRow("a document, umask 022") << 0666 << 022 << 0644;
    QTest::newRow("owner-only, umask 022") << 0600 << 022 << 0600;
    // With umask 0 nothing is cut, so the 0600 has to come from the mode asked for alone.
    QTest::newRow("owner-only, umask 0") << 0600 << 0 << 0600;
}

// A file only its owner may read is never readable by others, not even before its first byte.
void TestSafeReplace::newTargetTakesTheModeAskedFor()
{
    QFETCH(int, asked);
    QFETCH(int, mask);
    QFETCH(int, mode);
    Place p;
    // 07777 is none of the expected modes, so it marks that no look was taken yet. If BesideWrite
    // never came, the comparison below would fail.
    mode_t besideMode = 07777;
    const SaveFault look = [&](SaveStep step) {
        if (step == SaveStep::BesideWrite && besideMode == 07777) {
            // No old target was written here, so the new file is the single entry and the loop
            // ends with its mode.
            for (const QString &name : Entries(p.fonts))
                besideMode = StatOf(p.fonts + "/" + name).st_mode & 07777;
        }
        return 0;
    };
    // The umask belongs to the whole process. It is put back before the first check, because a
    // failing QVERIFY returns at once and would leave the changed mask to the tests that follow.
    const mode_t before = ::umask(mode_t(mask));
    const bool saved = SafeReplace(S(p.target), NewFont, S(p.temp), nullptr, look, unsigned(asked));
    ::umask(before);
    QVERIFY(saved);
    QCOMPARE(besideMode, mode_t(mode));
    QCOMPARE(StatOf(p.target).st_mode & 07777, mode_t(mode));
    QCOMPARE(ReadBytes(p.target), Q(NewFont));
    QVERIFY(p.Clean());
}

// A rename over a read-only file needs write rights on the folder only, so the system would let a
// new file take its place. The refusal has to come from a look at the target's own mode.
void TestSafeReplace::refusesReadOnlyTarget()
{
    Place p;
    QVERIFY(p.WriteOld(OldFont, 0444));
    // Root writes a read-only file; without its overrides it meets the mode as users do.
    const ChildResult r = RunInChild([] { return !IsRoot() || DropFileOverrides(); },
        [&](std::string &text) {
            SaveError e;
            const bool ok = p.Save(NewFont, &e);
            text = e.Message();
            return ok;
        });
    if (r.kind == ChildResult::NotPrepared)
        QSKIP("This process cannot give up root's file rights");
    QCOMPARE(r.kind, ChildResult::Failed);
    QCOMPARE(QString::fromStdString(r.text),
        QString("Cannot write %1: Permission denied.").arg(p.target));
    QCOMPARE(ReadBytes(p.target), Q(OldFont));
    QCOMPARE(StatOf(p.target).st_mode & 07777, mode_t(0444));
    QVERIFY(p.Clean());
}

void TestSafeReplace::refusesSpecialTargets_data()
{
    QTest::addColumn<QString>("kind");
    // The folder and the loop give the system's own texts for EISDIR and ELOOP; pipes and sockets
    // get a text that is not one of the system's.
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << "Not a regular file";
    QTest::newRow("socket") << "socket"
                            << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("loop of links") << "loop"
                                   << "Too many levels of symbolic links";
}

void TestSafeReplace::refusesSpecialTargets()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Place p;
    const QByteArray target = QFile::encodeName(p.target);
    int sock = -1;
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(target.constData(), 0600), 0);
    } else if (kind == "socket") {
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        // sun_path is a short fixed array, so a long temporary path has to fail here and not
        // overrun it in the memcpy. The strict < leaves room for the closing zero, which the
        // zeroed addr already holds.
        QVERIFY(std::size_t(target.size()) < sizeof addr.sun_path);
        std::memcpy(addr.sun_path, target.constData(), std::size_t(target.size()));
        // It is bind that creates the socket file under the target's name.
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(p.target));
    } else {
        // Each link names the other, font.vkf to other.vkf and back, so resolving the target never
        // ends at a file.
        QVERIFY(QFile::link(p.fonts + "/other.vkf", p.target));
        QVERIFY(QFile::link(p.target, p.fonts + "/other.vkf"));
    }
    const QStringList before = Entries(p.fonts);
    // The names alone would not show a pipe or socket replaced by a regular file of the same name,
    // so the type is compared as well.
    const mode_t type = StatOf(p.target).st_mode & S_IFMT;

    SaveError e;
    QVERIFY(!p.Save(NewFont, &e));
    if (sock >= 0)
        ::close(sock);
    QCOMPARE(e.place, SavePlace::Target);
    QCOMPARE(QString::fromStdString(e.reason), reason);
    QCOMPARE(StatOf(p.target).st_mode & S_IFMT, type);
    QCOMPARE(Entries(p.fonts), before);
    QVERIFY(Entries(p.temp).isEmpty());
}

void TestSafeReplace::danglingLinkCreatesTheFileItNames()
{
    Place p;
    QVERIFY(QDir(p.fonts).mkdir("real"));
    // Relative, as links usually are, through a second link.
    QVERIFY(QFile::link("real/font.vkf", p.fonts + "/hop.vkf"));
    // The chain is font.vkf to hop.vkf to real/font.vkf. The folder real exists but the file in it
    // does not yet.
    QVERIFY(QFile::link("hop.vkf", p.target));
    QVERIFY(p.Save(NewFont));
    // Both must still be links: renaming a new file over the name that was passed in would replace
    // the link and leave the folder real empty.
    QVERIFY(QFileInfo(p.target).isSymLink());
    QVERIFY(QFileInfo(p.fonts + "/hop.vkf").isSymLink());
    QCOMPARE(ReadBytes(p.fonts + "/real/font.vkf"), Q(NewFont));
    QCOMPARE(Entries(p.fonts + "/real"), QStringList{ "font.vkf" });

    // A link into a folder that is not there names that folder.
    QVERIFY(QFile::link("missing/font.vkf", p.fonts + "/lost.vkf"));
    SaveError e;
    QVERIFY(!SafeReplace(S(p.fonts + "/lost.vkf"), NewFont, S(p.temp), &e));
    QCOMPARE(e.place, SavePlace::TargetFolder);
    QCOMPARE(QString::fromStdString(e.path), p.fonts + "/missing");
    QCOMPARE(e.reason, Reason(ENOENT));
}

void TestSafeReplace::mayFollowLink_data()
{
    // The rows spell out one rule: a link is refused only if its folder is both sticky and
    // writable by others, and the link belongs neither to the caller nor to the folder's owner.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<uint>("caller");
    QTest::addColumn<bool>("followed");
    QTest::newRow("own link in a shared folder") << 01777 << 0u << 1000u << 1000u << true;
    QTest::newRow("another user's link in a shared folder")
        << 01777 << 0u << 1001u << 1000u << false;
    QTest::newRow("folder owner's link") << 01777 << 500u << 500u << 1000u << true;
    QTest::newRow("root's link in root's shared folder") << 01777 << 0u << 0u << 1000u << true;
    // Here the caller is the folder's owner, yet that does not help: it is the link's owner, 1001,
    // who counts.
    QTest::newRow("root follows no planted link either") << 01777 << 0u << 1001u << 0u << false;
    // 01002 holds nothing but the sticky bit and the write bit for others, so these two alone must
    // be enough to refuse.
    QTest::newRow("others may write only") << 01002 << 0u << 1001u << 1000u << false;
    QTest::newRow("not sticky") << 0777 << 0u << 1001u << 1000u << true;
    // 01775 lacks the 0002 bit, so the link is followed even though the folder is sticky and the
    // link's owner is a third user.
    QTest::newRow("sticky, others may not write") << 01775 << 0u << 1001u << 1000u << true;
}

void TestSafeReplace::mayFollowLink()
{
    QFETCH(int, folderMode);
    QFETCH(uint, folderOwner);
    QFETCH(uint, linkOwner);
    QFETCH(uint, caller);
    QFETCH(bool, followed);
    // MayFollowLink decides from two stat records and a user id, so they can be made up by hand
    // and no root or second user is needed.
    struct stat folder = {};
    folder.st_mode = S_IFDIR | mode_t(folderMode);
    folder.st_uid = folderOwner;
    struct stat link = {};
    link.st_mode = S_IFLNK | 0777;
    link.st_uid = linkOwner;
    QCOMPARE(MayFollowLink(folder, link, caller), followed);
}

void TestSafeReplace::linksPlantedInSharedFolders_data()
{
    QTest::addColumn<uint>("linkOwner");
    // "file" makes the target's own name the link, "folder" makes a folder on the way to it the
    // link, and "through" has a link of the victim's own lead to the planted one.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("sharedMode");
    QTest::addColumn<bool>("followed");
    using namespace sharedfolder;
    QTest::newRow("another user's link as the file") << Attacker << "file" << 01777 << false;
    QTest::newRow("another user's link as a folder on the way")
        << Attacker << "folder" << 01777 << false;
    QTest::newRow("another user's link reached through the victim's own")
        << Attacker << "through" << 01777 << false;
    QTest::newRow("the victim's own link") << Victim << "file" << 01777 << true;
    QTest::newRow("the victim's own link as a folder") << Victim << "folder" << 01777 << true;
    QTest::newRow("the folder owner's link") << FolderOwner << "file" << 01777 << true;
    // Differs from the first row in the sticky bit alone, and the outcome turns round.
    QTest::newRow("another user's link, folder not sticky") << Attacker << "file" << 0777 << true;
}

// The victim saves to a name in the shared folder where a link to the victim's private file
// waits; run as the victim, as the save would be.
void TestSafeReplace::linksPlantedInSharedFolders()
{
    QFETCH(uint, linkOwner);
    QFETCH(QString, where);
    QFETCH(int, sharedMode);
    QFETCH(bool, followed);
    using namespace sharedfolder;
    if (!sharedfolder::IsRoot())
        QSKIP("Making files of other users needs root");
    sharedfolder::Place p;
    QVERIFY(p.Make(Q(OldFont), mode_t(sharedMode)));

    QString target;
    QString planted;
    if (where == "file") {
        planted = target = p.shared + "/out.vkf";
        QVERIFY(p.Link(p.secret, planted, linkOwner));
    } else if (where == "folder") {
        // The link leads to the home folder, so shared/fonts/secret names the private file without
        // being a link itself.
        planted = p.shared + "/fonts";
        target = planted + "/secret";
        QVERIFY(p.Link(p.home, planted, linkOwner));
    } else {
        // mine.vkf in the home folder leads to out.vkf in the shared folder, and that one to the
        // private file. The first link is the victim's own, so the refusal has to come at the
        // second.
        planted = p.shared + "/out.vkf";
        target = p.home + "/mine.vkf";
        QVERIFY(p.Link(p.secret, planted, linkOwner));
        QVERIFY(p.Link(planted, target, Victim));
    }
    // Listed after planting, so both a link that was removed and a file left behind would show.
    const QStringList shared = Entries(p.shared);
    const QStringList home = Entries(p.home);

    const ChildResult r = RunInChild([] { return BecomeUser(Victim); },
        [&](std::string &text) {
            SaveError e;
            const bool ok = SafeReplace(S(target), NewFont, S(p.home), &e);
            // The child hands back a single string, so the reason and the full message travel in
            // it together with a bar between them.
            text = ok ? std::string() : e.reason + "|" + e.Message();
            return ok;
        });
    // This test already runs as root here, so failing to become the victim is an error and not a
    // ground to skip.
    QVERIFY(r.kind != ChildResult::NotPrepared);
    QCOMPARE(Entries(p.shared), shared);
    QCOMPARE(Entries(p.home), home);
    const struct stat secret = StatOf(p.secret);
    QCOMPARE(secret.st_uid, Victim);
    QCOMPARE(secret.st_mode & 07777, mode_t(0600));
    if (followed) {
        QVERIFY2(r.kind == ChildResult::Succeeded, r.text.c_str());
        QCOMPARE(ReadBytes(p.secret), Q(NewFont));
        return;
    }
    QCOMPARE(r.kind, ChildResult::Failed);
    // The link to blame is the planted one, which in the "through" case is not the target that was
    // passed in. The full message is the same text as the reason, hence the doubled string.
    const QString reason = PlantedLink(planted);
    QCOMPARE(QString::fromStdString(r.text), reason + "|" + reason);
    QCOMPARE(ReadBytes(p.secret), Q(OldFont));
}

void TestSafeReplace::savesInPlace_data()
{
    QTest::addColumn<QString>("why");
    // A new file renamed over one name would leave the other hard links with the old content.
    QTest::newRow("several hard links") << "links";
    QTest::newRow("folder takes no new file") << "folder";
    QTest::newRow("owner cannot be given to a new file") << "owner";
}

void TestSafeReplace::savesInPlace()
{
    QFETCH(QString, why);
    Place p;
    QVERIFY(p.WriteOld(OldFont, 0640));
    const QString twin = p.root.filePath("twin.vkf");
    if (why == "links") {
        QVERIFY(::link(QFile::encodeName(p.target).constData(), QFile::encodeName(twin).constData())
            == 0);
    } else if (why == "owner") {
        if (!IsRoot())
            QSKIP("Giving a file to another user needs root");
        QCOMPARE(::chown(QFile::encodeName(p.target).constData(), 4321, 4322), 0);
        QCOMPARE(::chmod(QFile::encodeName(p.target).constData(), 0666), 0);
    } else {
        // Mode 0555 stops files from being made or renamed in the folder, while the target in it
        // can still be opened for writing.
        QCOMPARE(::chmod(QFile::encodeName(p.fonts).constData(), 0555), 0);
    }
    const struct stat before = StatOf(p.target);

    const ChildResult r = RunInChild(
        [&] {
            // Each case gives up only what it needs. If the preparation returns false, the save is
            // not tested and the row is skipped.
            if (why == "owner")
                return DropCapabilities({ CAP_CHOWN });
            if (why == "folder") // a process that writes there anyway cannot show the case
                return (!IsRoot() || DropFileOverrides())
                    && ::access(QFile::encodeName(p.fonts).constData(), W_OK) != 0;
            return true;
        },
        [&](std::string &text) {
            SaveError e;
            const bool ok = p.Save(NewFont, &e);
            text = e.Message();
            return ok;
        });
    if (r.kind == ChildResult::NotPrepared)
        QSKIP("This process cannot give up root's file rights");
    QVERIFY2(r.kind == ChildResult::Succeeded, r.text.c_str());

    const struct stat after = StatOf(p.target);
    QCOMPARE(ReadBytes(p.target), Q(NewFont));
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    // Both names share one inode, so the new content must be readable under the other one too.
    if (why == "links")
        QCOMPARE(ReadBytes(twin), Q(NewFont));
    QVERIFY(p.Clean());
}

void TestSafeReplace::inPlaceFaultsPutTheOldContentBack_data()
{
    QTest::addColumn<SaveFault>("fault");
    QTest::addColumn<bool>("shorter"); // the new content shorter than the old
    QTest::addColumn<SavePlace>("place");
    QTest::addColumn<bool>("restored");
    const SavePlace target = SavePlace::Target;
    // The failure comes while the old content is still being copied out, so the temporary folder
    // is named and not the target.
    QTest::newRow("copying the old content away")
        << FailAt(SaveStep::Backup, 2) << false << SavePlace::TempFolder << true;
    QTest::newRow("first write") << FailAt(SaveStep::InPlaceWrite, 1) << false << target << true;
    QTest::newRow("write part-way") << FailAt(SaveStep::InPlaceWrite, 2) << false << target << true;
    // SmallFont goes out in a single write, so the second InPlaceWrite call is the one that cuts
    // off the rest of the old file.
    QTest::newRow("cutting to the new length")
        << FailAt(SaveStep::InPlaceWrite, 2) << true << target << true;
    QTest::newRow("flush") << FailAt(SaveStep::InPlaceFlush, 1) << false << target << true;
    // Restore gets through one piece before it fails, so the target is left incomplete and the
    // copy in the temporary folder is the only whole one. This is the one row where that copy has
    // to stay.
    QTest::newRow("write part-way, then writing back")
        << Both(FailAt(SaveStep::InPlaceWrite, 2), FailAt(SaveStep::Restore, 2)) << false << target
        << false;
}

void TestSafeReplace::inPlaceFaultsPutTheOldContentBack()
{
    QFETCH(SaveFault, fault);
    QFETCH(bool, shorter);
    QFETCH(SavePlace, place);
    QFETCH(bool, restored);
    Place p;
    QVERIFY(p.WriteOld());
    const QString twin = p.root.filePath("twin.vkf"); // a second link keeps the save in place
    QVERIFY(
        ::link(QFile::encodeName(p.target).constData(), QFile::encodeName(twin).constData()) == 0);

    SaveError e;
    QVERIFY(!p.Save(shorter ? SmallFont : NewFont, &e, fault));
    QCOMPARE(e.place, place);
    QCOMPARE(e.reason, Reason(EIO));
    // A count of 2 shows that the target is still the file twin.vkf names and that no new file
    // took its place.
    QCOMPARE(StatOf(p.target).st_nlink, nlink_t(2));
    if (restored) {
        QCOMPARE(ReadBytes(p.target), Q(OldFont));
        QVERIFY(e.keptOldContent.empty());
        QVERIFY(p.Clean());
        return;
    }
    // The user is told where the old content went, and it is all there.
    const QString kept = QString::fromStdString(e.keptOldContent);
    QCOMPARE(QFileInfo(kept).absolutePath(), p.temp);
    QCOMPARE(ReadBytes(kept), Q(OldFont));
    QCOMPARE(QString::fromStdString(e.Message()),
        QString("Cannot write %1: Input/output error. Its old content could not be written back "
                "and is kept in %2.")
            .arg(p.target, kept));
    // Clean() would be false here, since the kept copy lies in the temporary folder on purpose.
    QCOMPARE(Entries(p.fonts), QStringList{ "font.vkf" });
}

void TestSafeReplace::failedStepsLeaveTheOldFile_data()
{
    QTest::addColumn<SaveFault>("fault");
    QTest::addColumn<int>("err");
    QTest::newRow("new file") << FailAt(SaveStep::BesideCreate, 1, ENOSPC) << ENOSPC;
    QTest::newRow("write part-way") << FailAt(SaveStep::BesideWrite, 2, ENOSPC) << ENOSPC;
    QTest::newRow("flush") << FailAt(SaveStep::BesideFlush, 1) << EIO;
    // Until the rename succeeds, the target's name still leads to the untouched old file. A
    // failure in any of these steps therefore needs nothing written back, only the new file
    // removed.
    QTest::newRow("rename") << FailAt(SaveStep::Rename, 1) << EIO;
}

void TestSafeReplace::failedStepsLeaveTheOldFile()
{
    QFETCH(SaveFault, fault);
    QFETCH(int, err);
    Place p;
    QVERIFY(p.WriteOld(OldFont, 0640));
    const struct stat before = StatOf(p.target);
    SaveError e;
    QVERIFY(!p.Save(NewFont, &e, fault));
    // The new file is made in the target's folder, so that folder is named; a failed write in
    // place names the target itself.
    QCOMPARE(e.place, SavePlace::TargetFolder);
    QCOMPARE(QString::fromStdString(e.path), p.fonts);
    QCOMPARE(e.reason, Reason(err));
    QCOMPARE(ReadBytes(p.target), Q(OldFont));
    // The same inode means it is the old file itself and not a copy with equal content.
    QCOMPARE(StatOf(p.target).st_ino, before.st_ino);
    QVERIFY(p.Clean());
}

void TestSafeReplace::fileSizeLimitFailsTheSave_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("new file beside the target") << false;
    QTest::newRow("in place") << true;
}

// The limit lets the old content through but not the new: the program must live on, say why,
// and keep the old file.
void TestSafeReplace::fileSizeLimitFailsTheSave()
{
    QFETCH(bool, inPlace);
    Place p;
    QVERIFY(p.WriteOld(SmallFont));
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(p.target).constData(),
                    QFile::encodeName(p.root.filePath("twin.vkf")).constData())
            == 0);
    const ChildResult r = RunInChild(
        [] {
            // A write past the limit raises SIGXFSZ, which ends a process by default. Once it is
            // ignored, the write fails with EFBIG and the save can report it.
            IgnoreFileSizeSignal();
            // 5000 lies above the first piece of 4096 bytes, so the limit is met only after some
            // bytes have been written. The hard limit is lowered too and might not be raised
            // again, which is one more reason for a child.
            const rlimit limit{ 5000, 5000 };
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&](std::string &text) {
            SaveError e;
            const bool ok = p.Save(NewFont, &e);
            text = e.reason;
            return ok;
        });
    QCOMPARE(r.kind, ChildResult::Failed);
    QCOMPARE(r.text, Reason(EFBIG));
    QCOMPARE(ReadBytes(p.target), Q(SmallFont));
    QVERIFY(p.Clean());
}

void TestSafeReplace::unusableTempFolderFallsBackBesideTheTarget_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("gone") << "gone";
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("full") << "full";
}

void TestSafeReplace::unusableTempFolderFallsBackBesideTheTarget()
{
    QFETCH(QString, how);
    Place p;
    QVERIFY(p.WriteOld(OldFont, 0640));
    if (how == "gone")
        QVERIFY(QDir(p.temp).removeRecursively());
    if (how == "read-only")
        QCOMPARE(::chmod(QFile::encodeName(p.temp).constData(), 0555), 0);
    // A full disk is played by failing the first TempCopy step with ENOSPC; the other two rows
    // change the folder itself.
    const SaveFault fault = how == "full" ? FailAt(SaveStep::TempCopy, 1, ENOSPC) : SaveFault();

    const ChildResult r = RunInChild(
        [&] {
            // Only the read-only row needs preparing. The access() call makes sure that the folder
            // really refuses this process; otherwise the row would pass without showing anything.
            return how != "read-only"
                || ((!IsRoot() || DropFileOverrides())
                    && ::access(QFile::encodeName(p.temp).constData(), W_OK) != 0);
        },
        [&](std::string &text) {
            SaveError e;
            const bool ok = p.Save(NewFont, &e, fault);
            text = e.Message();
            return ok;
        });
    if (r.kind == ChildResult::NotPrepared)
        QSKIP("This process cannot give up root's file rights");
    QVERIFY2(r.kind == ChildResult::Succeeded, r.text.c_str());
    QCOMPARE(ReadBytes(p.target), Q(NewFont));
    QCOMPARE(StatOf(p.target).st_mode & 07777, mode_t(0640));
    QCOMPARE(Entries(p.fonts), QStringList{ "font.vkf" });
    if (how != "gone")
        QVERIFY(Entries(p.temp).isEmpty());
}

void TestSafeReplace::contentArrivesWholeWithOrWithoutTheTempCopy_data()
{
    QTest::addColumn<bool>("tempCopy");
    QTest::addColumn<int>("size");
    // Several MiB go in pieces of growing size, past the largest.
    QTest::newRow("font, temp copy") << true << int(NewFont.size());
    QTest::newRow("font, no temp copy") << false << int(NewFont.size());
    // + binds tighter than the streaming <<, so the cell gets 3145728 + 77 = 3145805. The odd 77
    // bytes keep the size from being a multiple of a round piece size, so a short last piece is
    // written too.
    QTest::newRow("3 MiB, temp copy") << true << (3 << 20) + 77;
    QTest::newRow("3 MiB, no temp copy") << false << (3 << 20) + 77;
}

void TestSafeReplace::contentArrivesWholeWithOrWithoutTheTempCopy()
{
    QFETCH(bool, tempCopy);
    QFETCH(int, size);
    Place p;
    QVERIFY(p.WriteOld());
    Bytes content = NewFont;
    content.resize(static_cast<std::size_t>(size));
    // i * 7 alone repeats every 256 bytes, so pieces written twice or in the wrong place could
    // look alike. i / 4099 goes up by one every 4099 bytes and shifts the pattern. For the rows of
    // NewFont's own size the loop does not run.
    for (std::size_t i = NewFont.size(); i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
    auto steps = std::make_shared<std::vector<SaveStep>>();
    const SaveFault record = [steps](SaveStep s) {
        steps->push_back(s);
        return 0;
    };
    SaveError e;
    QVERIFY2(SafeReplace(S(p.target), content, S(p.temp), &e, record, 0666,
                 tempCopy ? TempCopy::Made : TempCopy::Skipped),
        e.Message().c_str());
    QCOMPARE(ReadBytes(p.target), Q(content));
    // Equal content would not tell which way was taken; the recorded steps do. TempCopy must
    // appear exactly when the copy was asked for, while BesideWrite is expected both ways.
    QCOMPARE(std::count(steps->begin(), steps->end(), SaveStep::TempCopy) > 0, tempCopy);
    QVERIFY(std::count(steps->begin(), steps->end(), SaveStep::BesideWrite) > 0);
    QVERIFY(p.Clean());
}

// When both folders fail, the message is about the one that matters: the target's.
void TestSafeReplace::failureNamesThePlaceThatFailed()
{
    Place p;
    QVERIFY(QDir(p.temp).removeRecursively());
    const QString target = p.fonts + "/missing/font.vkf";
    SaveError e;
    QVERIFY(!SafeReplace(S(target), NewFont, S(p.temp), &e));
    QCOMPARE(e.place, SavePlace::TargetFolder);
    QCOMPARE(QString::fromStdString(e.Message()),
        QString("Cannot write a file in the folder %1/missing: No such file or directory.")
            .arg(p.fonts));
    // The save reports a missing folder and does not make it.
    QVERIFY(!QFileInfo::exists(p.fonts + "/missing"));

    // An old file that must be written in place needs the temporary folder for its old content.
    QVERIFY(p.WriteOld());
    QVERIFY(::link(QFile::encodeName(p.target).constData(),
                QFile::encodeName(p.root.filePath("twin.vkf")).constData())
        == 0);
    // e still holds the first failure, so this one also checks that old details do not linger.
    // With the target's folder fine this time, the missing temporary folder is the one to name.
    QVERIFY(!p.Save(NewFont, &e));
    QCOMPARE(QString::fromStdString(e.Message()),
        QString("Cannot use the temporary folder %1: No such file or directory.").arg(p.temp));
    QCOMPARE(ReadBytes(p.target), Q(OldFont));
}

void TestSafeReplace::swappedTempFilesNeverReachAnotherFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("new file beside the target") << false;
    QTest::newRow("in place, with its named copy of the old content") << true;
}

// Another user of a shared temporary folder without the sticky bit swaps every file it sees
// there for a link to a file of the victim's while saves run. The saves must never write
// through such a link.
void TestSafeReplace::swappedTempFilesNeverReachAnotherFile()
{
    QFETCH(bool, inPlace);
    Place p;
    QCOMPARE(::chmod(QFile::encodeName(p.temp).constData(), 0777), 0);
    const QString victim = p.root.filePath("victim.txt");
    QVERIFY(WriteBytes(victim, "the victim's own text"));
    QVERIFY(p.WriteOld());
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(p.target).constData(),
                    QFile::encodeName(p.root.filePath("twin.vkf")).constData())
            == 0);

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    // Plain strings made before the thread starts, so the thread uses no Qt objects; only the two
    // atomics are changed while both threads run.
    const std::string temp = S(p.temp);
    const std::string link = S(victim);
    std::thread attacker([&] {
        while (!stop) {
            DIR *dir = ::opendir(temp.c_str());
            if (!dir)
                continue;
            while (const dirent *entry = ::readdir(dir)) {
                // Passes over "." and "..", and with them all hidden names.
                if (entry->d_name[0] == '.')
                    continue;
                const std::string path = temp + "/" + entry->d_name;
                struct stat st = {};
                // lstat looks at the name itself, so a link planted earlier is not taken for a
                // file and swapped again. The save may remove the file between any two of these
                // calls, so a swap counts only if all of them succeed.
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                    && ::unlink(path.c_str()) == 0 && ::symlink(link.c_str(), path.c_str()) == 0)
                    ++swaps;
            }
            ::closedir(dir);
        }
    });

    int saved = 0;
    Bytes expected = OldFont;
    for (int round = 0; round < 150; ++round) {
        const Bytes &bytes = round % 2 ? OldFont : NewFont;
        // In place, some saves fail part-way, so the old content is read back too.
        const bool fail = inPlace && round % 4 < 2;
        const bool ok
            = p.Save(bytes, nullptr, fail ? FailAt(SaveStep::InPlaceWrite, 2) : SaveFault());
        QCOMPARE(ok, !fail);
        if (ok) {
            expected = bytes;
            ++saved;
        }
        // Checked after each round, because the next good save would cover up a damaged file.
        QVERIFY2(ReadBytes(p.target) == Q(expected), qPrintable(QString("round %1").arg(round)));
    }
    stop = true;
    attacker.join();
    QCOMPARE(ReadBytes(victim), QByteArray("the victim's own text"));
    QCOMPARE(Entries(p.fonts), QStringList{ "font.vkf" });
    // The number of swaps depends on timing, so it is reported and not checked.
    qInfo("%d saves through, %d files swapped for links", saved, swaps.load());
}

// A save killed part-way leaves one hidden file beside the target, named from it; the next
// save of that target removes it, but not a file another save is still writing, and not one
// of another target.
void TestSafeReplace::killedSaveLeftoverGoesWithTheNextSave()
{
    Place p;
    QVERIFY(p.WriteOld());
    for (int kill = 0; kill < 2; ++kill) {
        const ChildResult r = RunInChild([] { return true; },
            [&](std::string &) {
                return p.Save(NewFont, nullptr, [](SaveStep step) {
                    // BesideFlush comes after the content is written and before the rename.
                    // SIGKILL cannot be caught, so no clean-up code of the save gets to run.
                    if (step == SaveStep::BesideFlush)
                        ::raise(SIGKILL);
                    return 0;
                });
            });
        QCOMPARE(r.kind, ChildResult::Died);
        const QStringList left = Entries(p.fonts);
        QCOMPARE(left.size(), 2); // the second killed save removed the first one's leftover
        // The list is sorted with the dot name first, so left[0] is the leftover.
        QVERIFY2(left[0].startsWith(".font.vkf.") && left[1] == "font.vkf", qPrintable(left[0]));
        QVERIFY(Entries(p.temp).isEmpty());
        QCOMPARE(ReadBytes(p.target), Q(OldFont));
    }

    // Both names have the form of a save's own hidden file; they differ only in the target they
    // are named from.
    const QString busy = p.fonts + "/.font.vkf.abc123.tmp";
    const QString other = p.fonts + "/.other.vkf.abc123.tmp";
    QVERIFY(WriteBytes(busy, "being written") && WriteBytes(other, "another target's"));
    const int busyFd = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(busyFd >= 0);
    // Plays a save that is still writing. A flock lock belongs to the open file it was taken on,
    // so it holds against another open of the same file even within this process.
    QCOMPARE(::flock(busyFd, LOCK_EX), 0);
    QVERIFY(p.Save(NewFont));
    // The leftover of the second killed save is gone, while the locked file and the one named from
    // other.vkf stayed.
    QCOMPARE(Entries(p.fonts),
        (QStringList{ ".font.vkf.abc123.tmp", ".other.vkf.abc123.tmp", "font.vkf" }));
    ::close(busyFd);
    // Closing busyFd let go of the lock, so now the same file counts as a leftover and is removed.
    QVERIFY(p.Save(OldFont));
    QCOMPARE(Entries(p.fonts), (QStringList{ ".other.vkf.abc123.tmp", "font.vkf" }));
    QCOMPARE(ReadBytes(p.target), Q(OldFont));
}

// Runs without a QCoreApplication, since the tests need no event loop. The moc file is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(TestSafeReplace)
#include "tst_safereplace.moc"
