#include "document.h"
#include "recoveryfixtures.h"
#include "recoverykeeper.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;

namespace {

constexpr int Delay = 40; // milliseconds from a change to its copy in these tests

const std::uint8_t Ink[8] = { 0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00 };

mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The user "nobody", who owns none of the test's files.
constexpr uid_t OtherUser = 65534;

// Gives the file (a link itself, not what it names) to another user; only root may.
bool GiveAway(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser) == 0;
}

bool IsRegularFile(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A writer that fails with the system's reason for a full disk while `failing` says so.
RecoveryKeeper::CopyWriter FullDiskWhile(std::shared_ptr<std::atomic<bool>> failing)
{
    return [failing](const std::string &path, auto bytes, std::string &reason) {
        if (*failing) {
            reason = std::strerror(ENOSPC);
            return false;
        }
        return RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    };
}

// An open 8 x 8 font named a.vkf and a keeper of its copies in a folder of the test's own.
struct Fixture
{
    QTemporaryDir root;
    QString folder = root.filePath("data/recovery");
    Document doc;
    std::unique_ptr<RecoveryKeeper> keeper;

    explicit Fixture(int delay = Delay)
    {
        BitmapFont font(8, 8);
        font.Define(0x41);
        doc.Replace(font, QStringLiteral("/fonts/a.vkf"));
        keeper = std::make_unique<RecoveryKeeper>(doc, folder, delay);
    }
    QString CopyPath() const { return QString::fromStdString(keeper->Folder().CopyPath()); }
    bool HasCopy() const { return QFileInfo::exists(CopyPath()); }
    // Waits for the next write to end; false when none came.
    bool NextCopy()
    {
        QSignalSpy written(keeper.get(), &RecoveryKeeper::CopyWritten);
        return written.wait(5000) && written.first().first().toBool();
    }
    // The copy holds the open font as it is now, under its file name.
    bool CopyIsTheDocument() const
    {
        const auto copy = CopyIn(CopyPath());
        return copy && copy->font == doc.Font() && copy->fileName == doc.FileName().toStdString();
    }
};

} // namespace

class TestRecoveryKeeper : public QObject
{
    Q_OBJECT
private slots:
    void copyHoldsTheDocumentOwnerOnly();
    void steadyDrawingIsStillCopied();
    void noCopyWhileAStrokeIsOpen();
    void copyGoesWhenNothingIsUnsaved_data();
    void copyGoesWhenNothingIsUnsaved();
    void changeDuringAWriteIsCopiedAfterIt();
    void savedDuringAWriteLeavesNoCopy();
    void failedWriteIsTriedAgain();
    void unusableFolderKeepsNothing();
    void twoEditorsNeverTakeEachOthersCopies();
    void orphansAreClaimedNewestFirst();
    void claimedCopyIsOfferedToOneEditorAtATime();
    void answersToAClaim();
    void filesOfAnotherUserAreLeftAlone_data();
    void filesOfAnotherUserAreLeftAlone();
    void damagedCopyIsKeptAndTold_data();
    void damagedCopyIsKeptAndTold();
    void linkPlantedAsACopyIsNotAdopted();
    void copiesAreNotWrittenThroughALink();
    void linkAsTheFolderIsRefused();
    void folderOfAnotherUserIsRefused();
    void failingCopiesAreToldOnce();
    void unusableFolderIsToldOnce();
    void fontTooLargeForACopyIsTold();
};

void TestRecoveryKeeper::copyHoldsTheDocumentOwnerOnly()
{
    Fixture f;
    QVERIFY(f.keeper->Folder().IsUsable());
    QCOMPARE(ModeOf(f.folder), mode_t(0700));
    QVERIFY(!f.HasCopy()); // nothing unsaved yet
    QSignalSpy started(f.keeper.get(), &RecoveryKeeper::CopyStarted);
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    f.doc.SetAdvance(0x41, 6);
    QVERIFY(f.NextCopy());
    QCOMPARE(started.count(), 1); // both changes in one copy
    QVERIFY(f.CopyIsTheDocument());
    QCOMPARE(ModeOf(f.CopyPath()), mode_t(0600));
    const QString id = QString::fromStdString(f.keeper->Folder().Id());
    QCOMPARE(FolderEntries(f.folder), Sorted({ id + ".lock", id + ".recovery" }));
    QCOMPARE(ModeOf(f.folder + "/" + id + ".lock"), mode_t(0600));
}

// A change keeps the next copy due; later changes do not push it back.
void TestRecoveryKeeper::steadyDrawingIsStillCopied()
{
    Fixture f(200);
    QSignalSpy started(f.keeper.get(), &RecoveryKeeper::CopyStarted);
    for (int i = 0; i < 40 && started.isEmpty(); ++i) {
        f.doc.StrokePixel(0x41, i % 8, (i / 8) % 8, true);
        f.doc.EndStroke();
        QTest::qWait(20);
    }
    QVERIFY(!started.isEmpty());
}

void TestRecoveryKeeper::noCopyWhileAStrokeIsOpen()
{
    Fixture f;
    QSignalSpy started(f.keeper.get(), &RecoveryKeeper::CopyStarted);
    f.doc.StrokePixel(0x41, 0, 0, true);
    f.doc.StrokePixel(0x41, 1, 0, true);
    QTest::qWait(Delay * 5);
    QVERIFY(started.isEmpty());
    f.doc.StrokePixel(0x41, 2, 0, true);
    f.doc.EndStroke();
    QVERIFY(f.NextCopy());
    QCOMPARE(started.count(), 1);
    QVERIFY(f.CopyIsTheDocument());
    QCOMPARE(CopyIn(f.CopyPath())->font.GlyphBytes(0x41)[0], std::uint8_t(0xE0));
}

enum class Unsaved { Saved, Replaced, UndoneToSaved, EditorEnded };
Q_DECLARE_METATYPE(Unsaved)

void TestRecoveryKeeper::copyGoesWhenNothingIsUnsaved_data()
{
    QTest::addColumn<Unsaved>("how");
    QTest::newRow("saved") << Unsaved::Saved;
    QTest::newRow("New or Open replaced the font") << Unsaved::Replaced;
    QTest::newRow("undone back to the saved state") << Unsaved::UndoneToSaved;
    QTest::newRow("normal exit") << Unsaved::EditorEnded;
}

void TestRecoveryKeeper::copyGoesWhenNothingIsUnsaved()
{
    QFETCH(Unsaved, how);
    Fixture f;
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(f.NextCopy());
    QVERIFY(f.HasCopy());
    switch (how) {
    case Unsaved::Saved:
        f.doc.MarkSaved();
        break;
    case Unsaved::Replaced:
        f.doc.Replace(BitmapFont(4, 8), QString());
        break;
    case Unsaved::UndoneToSaved:
        f.doc.Undo();
        break;
    case Unsaved::EditorEnded:
        f.keeper.reset();
        QCOMPARE(FolderEntries(f.folder), QStringList());
        return;
    }
    QVERIFY(!f.HasCopy());
    QTest::qWait(Delay * 3);
    QVERIFY(!f.HasCopy());
    // The next change brings it back (a whole glyph: in a replaced font 0x41 is not there to
    // clear).
    f.doc.SetGlyph(0x41, {}, QStringLiteral("Paste"));
    QVERIFY(f.NextCopy());
    QVERIFY(f.CopyIsTheDocument());
}

// The writer is held inside the first write while the font changes again.
void TestRecoveryKeeper::changeDuringAWriteIsCopiedAfterIt()
{
    Fixture f;
    auto entered = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    std::atomic<int> writes = 0;
    f.keeper->SetWriter([&, entered, go](const std::string &path, auto bytes, std::string &reason) {
        if (writes++ == 0) {
            entered->release();
            go->acquire();
        }
        return RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    });
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QTRY_VERIFY(entered->available() > 0);
    QVERIFY(f.keeper->WriteUnderWay());
    f.doc.SetAdvance(0x41, 3);
    QTest::qWait(Delay * 3); // the next copy falls due while the first is written
    QCOMPARE(writes.load(), 1);
    go->release();
    QTRY_COMPARE(writes.load(), 2);
    QTRY_VERIFY(!f.keeper->WriteUnderWay());
    QVERIFY(f.CopyIsTheDocument());
    QCOMPARE(CopyIn(f.CopyPath())->font.Advance(0x41), 3);
}

// A save that comes while a copy is being written waits for it, so the copy does not come back.
void TestRecoveryKeeper::savedDuringAWriteLeavesNoCopy()
{
    Fixture f;
    auto entered = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    f.keeper->SetWriter([entered, go](const std::string &path, auto bytes, std::string &reason) {
        entered->release();
        go->acquire();
        return RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    });
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QTRY_VERIFY(entered->available() > 0);
    std::thread later([go] {
        std::this_thread::sleep_for(std::chrono::milliseconds(Delay));
        go->release();
    });
    f.doc.MarkSaved();
    later.join();
    QVERIFY(!f.keeper->WriteUnderWay());
    QVERIFY(!f.HasCopy());
    QTest::qWait(Delay * 3);
    QVERIFY(!f.HasCopy());
}

void TestRecoveryKeeper::failedWriteIsTriedAgain()
{
    Fixture f;
    std::atomic<int> writes = 0;
    f.keeper->SetWriter([&](const std::string &path, auto bytes, std::string &reason) {
        return writes++ > 0 && RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    });
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(!f.NextCopy());
    QVERIFY(f.NextCopy()); // with no further change
    QVERIFY(f.CopyIsTheDocument());
}

void TestRecoveryKeeper::unusableFolderKeepsNothing()
{
    QTemporaryDir root;
    QVERIFY(WriteBytes(root.filePath("file"), "x"));
    Document doc;
    doc.Replace(BitmapFont(8, 8), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No recovery copies: "));
    RecoveryKeeper keeper(doc, root.filePath("file/recovery"), Delay);
    QVERIFY(!keeper.Folder().IsUsable());
    QSignalSpy started(&keeper, &RecoveryKeeper::CopyStarted);
    doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QTest::qWait(Delay * 3);
    QVERIFY(started.isEmpty());
    QVERIFY(keeper.ClaimOrphans().empty());
    QCOMPARE(FolderEntries(root.path()), QStringList{ "file" });
}

// Two editors at once, each with a copy: neither is offered the other's, and the one that ends
// takes only its own.
void TestRecoveryKeeper::twoEditorsNeverTakeEachOthersCopies()
{
    Fixture a;
    Document otherDoc;
    otherDoc.Replace(BitmapFont(16, 16), QStringLiteral("b.vkf"));
    auto b = std::make_unique<RecoveryKeeper>(otherDoc, a.folder, Delay);
    a.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(a.NextCopy());
    QSignalSpy bWritten(b.get(), &RecoveryKeeper::CopyWritten);
    otherDoc.SetGlyph(0x42, Ink, QStringLiteral("Paste"));
    QVERIFY(bWritten.wait(5000));
    QCOMPARE(FolderEntries(a.folder).size(), 4);

    QVERIFY(a.keeper->ClaimOrphans().empty());
    QVERIFY(b->ClaimOrphans().empty());
    QCOMPARE(FolderEntries(a.folder).size(), 4);
    b.reset();
    QVERIFY(a.keeper->ClaimOrphans().empty());
    const QString id = QString::fromStdString(a.keeper->Folder().Id());
    QCOMPARE(FolderEntries(a.folder), Sorted({ id + ".lock", id + ".recovery" }));
    QVERIFY(a.CopyIsTheDocument());
}

// What killed editors left: copies offered newest first, their half-written files removed,
// files without a copy removed, damaged copies set aside, a later version's copy left alone.
void TestRecoveryKeeper::orphansAreClaimedNewestFirst()
{
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    QVERIFY(LeaveDeadEditor(folder, "101-aaaaaaaa", SmallCopy(1, 1000, "old.vkf")));
    QVERIFY(LeaveDeadEditor(folder, "102-bbbbbbbb", SmallCopy(2, 3000, "")));
    QVERIFY(WriteBytes(folder + "/.102-bbbbbbbb.recovery.k3x9q1.tmp", "half"));
    QVERIFY(LeaveDeadEditor(folder, "103-cccccccc", std::nullopt)); // ended before a copy
    QVERIFY(WriteBytes(folder + "/.103-cccccccc.recovery.a1b2c3.tmp", "half"));
    QVERIFY(LeaveDeadEditor(folder, "104-dddddddd", std::nullopt, "not a copy"));
    QByteArray later = EncodedCopy(SmallCopy(4, 9000, "later.vkf"));
    later[8] = char(RecoveryVersion + 1);
    QVERIFY(LeaveDeadEditor(folder, "105-eeeeeeee", std::nullopt, later));
    // A copy whose lock file is gone belongs to no one either.
    QVERIFY(WriteBytes(folder + "/106-ffffffff.recovery", EncodedCopy(SmallCopy(6, 2000, "x"))));

    Document doc;
    RecoveryKeeper keeper(doc, folder, Delay);
    const std::vector<RecoveryClaim> claims = keeper.ClaimOrphans();
    QCOMPARE(claims.size(), std::size_t(3));
    QVERIFY(claims[0].Copy() == SmallCopy(2, 3000, ""));
    QVERIFY(claims[1].Copy() == SmallCopy(6, 2000, "x"));
    QVERIFY(claims[2].Copy() == SmallCopy(1, 1000, "old.vkf"));
    const QString own = QString::fromStdString(keeper.Folder().Id());
    QCOMPARE(FolderEntries(folder),
        Sorted({ "101-aaaaaaaa.lock", "101-aaaaaaaa.recovery", "102-bbbbbbbb.lock",
            "102-bbbbbbbb.recovery", "104-dddddddd.recovery.damaged", "105-eeeeeeee.lock",
            "105-eeeeeeee.recovery", "106-ffffffff.lock", "106-ffffffff.recovery",
            own + ".lock" }));
}

// While one starting editor asks about a copy, another does not offer it; once the first keeps
// it, the other may.
void TestRecoveryKeeper::claimedCopyIsOfferedToOneEditorAtATime()
{
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    QVERIFY(LeaveDeadEditor(folder, "201-aaaaaaaa", SmallCopy(1, 1000, "a.vkf")));
    Document docA;
    Document docB;
    RecoveryKeeper a(docA, folder, Delay);
    RecoveryKeeper b(docB, folder, Delay);
    std::vector<RecoveryClaim> claims = a.ClaimOrphans();
    QCOMPARE(claims.size(), std::size_t(1));
    QVERIFY(b.ClaimOrphans().empty());
    claims[0].Keep();
    QVERIFY(b.ClaimOrphans().size() == 1);
}

void TestRecoveryKeeper::answersToAClaim()
{
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    const RecoveryCopy first = SmallCopy(1, 1000, "/fonts/a.vkf");
    const RecoveryCopy second = SmallCopy(2, 2000, "");
    QVERIFY(LeaveDeadEditor(folder, "301-aaaaaaaa", first));
    QVERIFY(LeaveDeadEditor(folder, "302-bbbbbbbb", second));
    Document doc;
    RecoveryKeeper keeper(doc, folder, Delay);
    const QString own = QString::fromStdString(keeper.Folder().Id());

    std::vector<RecoveryClaim> claims = keeper.ClaimOrphans();
    QCOMPARE(claims.size(), std::size_t(2));
    claims[0].Discard(); // No: the newer copy and its lock go
    claims[1].Keep(); // Cancel
    QCOMPARE(FolderEntries(folder),
        Sorted({ "301-aaaaaaaa.lock", "301-aaaaaaaa.recovery", own + ".lock" }));

    // The next start's Yes: the copy becomes this editor's own, the dead editor's lock goes.
    claims = keeper.ClaimOrphans();
    QCOMPARE(claims.size(), std::size_t(1));
    doc.Replace(claims[0].Copy().font, QString::fromStdString(claims[0].Copy().fileName));
    doc.MarkModified();
    QVERIFY(keeper.Adopt(claims[0]));
    QCOMPARE(FolderEntries(folder), Sorted({ own + ".lock", own + ".recovery" }));
    QVERIFY(CopyIn(folder + "/" + own + ".recovery") == first);
}

enum class Foreign { Copy, Lock, CopyWithoutLock, LinkAsCopy };
Q_DECLARE_METATYPE(Foreign)

void TestRecoveryKeeper::filesOfAnotherUserAreLeftAlone_data()
{
    QTest::addColumn<Foreign>("planted");
    QTest::newRow("copy of another user") << Foreign::Copy;
    QTest::newRow("lock file of another user") << Foreign::Lock;
    QTest::newRow("copy of another user without a lock") << Foreign::CopyWithoutLock;
    QTest::newRow("link of another user as a copy") << Foreign::LinkAsCopy;
}

// A copy planted by another user names the file the victim's Save writes: it is never read,
// offered, adopted or removed, and neither is its lock; the report names each such file.
void TestRecoveryKeeper::filesOfAnotherUserAreLeftAlone()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QFETCH(Foreign, planted);
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    const QString lock = folder + "/401-aaaaaaaa.lock";
    const QString copy = folder + "/401-aaaaaaaa.recovery";
    const QString outside = root.filePath("outside.recovery");
    QVERIFY(LeaveDeadEditor(folder, "401-aaaaaaaa", SmallCopy(1, 1000, "/home/v/.bashrc")));
    QStringList foreign;
    switch (planted) {
    case Foreign::Copy:
        QVERIFY(GiveAway(copy));
        foreign << copy;
        break;
    case Foreign::Lock:
        QVERIFY(GiveAway(lock));
        foreign << lock;
        break;
    case Foreign::CopyWithoutLock:
        QVERIFY(QFile::remove(lock));
        QVERIFY(GiveAway(copy));
        foreign << copy;
        break;
    case Foreign::LinkAsCopy:
        QVERIFY(QFile::rename(copy, outside));
        QVERIFY(QFile::link(outside, copy));
        QVERIFY(GiveAway(copy));
        foreign << copy;
        break;
    }
    const QStringList before = FolderEntries(folder);
    const QByteArray bytesBefore = ReadBytes(copy);

    Document doc;
    RecoveryKeeper keeper(doc, folder, Delay);
    OrphanReport report;
    QVERIFY(keeper.ClaimOrphans(&report).empty());
    QStringList named;
    for (const std::string &path : report.foreign)
        named << QString::fromStdString(path);
    QCOMPARE(named, foreign);
    QVERIFY(report.damaged.empty());
    const QString own = QString::fromStdString(keeper.Folder().Id());
    QCOMPARE(FolderEntries(folder), Sorted(before + QStringList{ own + ".lock" }));
    QCOMPARE(ReadBytes(copy), bytesBefore);
}

enum class Damage { NotACopy, Torn, LargerThanAnyFont, NameTaken, LinkOfTheUser };
Q_DECLARE_METATYPE(Damage)

void TestRecoveryKeeper::damagedCopyIsKeptAndTold_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::newRow("not a copy") << Damage::NotACopy;
    QTest::newRow("torn copy") << Damage::Torn;
    QTest::newRow("whole copy larger than any font") << Damage::LargerThanAnyFont;
    QTest::newRow("name taken by an earlier damaged copy") << Damage::NameTaken;
    QTest::newRow("link of the user as a copy") << Damage::LinkOfTheUser;
}

// A copy that cannot be read may be the user's only trace of the work: it is renamed, never
// deleted, and the report says where it is. It is not offered again.
void TestRecoveryKeeper::damagedCopyIsKeptAndTold()
{
    QFETCH(Damage, damage);
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    const QString copy = folder + "/501-aaaaaaaa.recovery";
    QString keptName = "501-aaaaaaaa.recovery.damaged";
    QStringList alsoLeft;
    QByteArray bytes = EncodedCopy(SmallCopy(1, 1000, "a.vkf"));
    switch (damage) {
    case Damage::NotACopy:
        bytes = "not a copy";
        break;
    case Damage::Torn:
        bytes.chop(7);
        break;
    case Damage::LargerThanAnyFont: {
        // Whole and sealed, but larger than the copy of any font the program opens could be.
        RecoveryCopy large = SmallCopy(1, 1000, "a.vkf");
        large.font.Source().properties.push_back({ "COMMENT", std::string(MaxInputBytes, 'x') });
        bytes = EncodedCopy(large);
        break;
    }
    case Damage::NameTaken:
        bytes = "not a copy either";
        QVERIFY(LeaveDeadEditor(folder, "501-aaaaaaaa", std::nullopt));
        QVERIFY(WriteBytes(folder + "/" + keptName, "an earlier one"));
        alsoLeft << keptName;
        keptName = "501-aaaaaaaa.recovery-2.damaged";
        break;
    case Damage::LinkOfTheUser:
        break;
    }
    QVERIFY(LeaveDeadEditor(folder, "501-aaaaaaaa", std::nullopt, bytes));
    if (damage == Damage::LinkOfTheUser) {
        // A whole copy outside the folder, which a link in the folder must not make a claim of.
        QVERIFY(WriteBytes(root.filePath("outside"), bytes));
        QVERIFY(QFile::remove(copy));
        QVERIFY(QFile::link(root.filePath("outside"), copy));
    }

    Document doc;
    RecoveryKeeper keeper(doc, folder, Delay);
    OrphanReport report;
    QVERIFY(keeper.ClaimOrphans(&report).empty());
    QVERIFY(report.foreign.empty());
    QCOMPARE(report.damaged, std::vector<std::string>{ (folder + "/" + keptName).toStdString() });
    const QString own = QString::fromStdString(keeper.Folder().Id());
    QCOMPARE(FolderEntries(folder), Sorted(alsoLeft + QStringList{ keptName, own + ".lock" }));
    if (damage == Damage::LinkOfTheUser) {
        QVERIFY(QFileInfo(folder + "/" + keptName).isSymLink());
        QCOMPARE(ReadBytes(root.filePath("outside")), bytes);
    } else {
        QCOMPARE(ReadBytes(folder + "/" + keptName), bytes);
    }
    if (damage == Damage::NameTaken)
        QCOMPARE(ReadBytes(folder + "/" + alsoLeft[0]), QByteArray("an earlier one"));

    OrphanReport again;
    QVERIFY(keeper.ClaimOrphans(&again).empty());
    QVERIFY(again.damaged.empty());
}

// A link of the user's own planted as a copy is not taken for a copy: adopted, it would become
// the name later copies are written to, and they would go outside the folder.
void TestRecoveryKeeper::linkPlantedAsACopyIsNotAdopted()
{
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    const QString outside = root.filePath("outside");
    const QByteArray whole = EncodedCopy(SmallCopy(1, 1000, "a.vkf"));
    QVERIFY(WriteBytes(outside, whole));
    QVERIFY(LeaveDeadEditor(folder, "601-aaaaaaaa", std::nullopt));
    QVERIFY(QFile::link(outside, folder + "/601-aaaaaaaa.recovery"));

    Fixture f;
    f.keeper = std::make_unique<RecoveryKeeper>(f.doc, folder, Delay);
    std::vector<RecoveryClaim> claims = f.keeper->ClaimOrphans();
    for (RecoveryClaim &claim : claims)
        f.keeper->Adopt(claim);
    QVERIFY(claims.empty());
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(f.NextCopy());
    QVERIFY(IsRegularFile(f.CopyPath()));
    QCOMPARE(ReadBytes(outside), whole);
}

// Whatever has the copy's name, a link included, is replaced by the copy, never written through.
void TestRecoveryKeeper::copiesAreNotWrittenThroughALink()
{
    Fixture f;
    const QString outside = f.root.filePath("outside");
    QVERIFY(WriteBytes(outside, "the user's own file"));
    QVERIFY(QFile::link(outside, f.CopyPath()));
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(f.NextCopy());
    QVERIFY(IsRegularFile(f.CopyPath()));
    QVERIFY(f.CopyIsTheDocument());
    QCOMPARE(ModeOf(f.CopyPath()), mode_t(0600));
    QCOMPARE(ReadBytes(outside), QByteArray("the user's own file"));
}

// A link in the folder's place would have the editor make the link's target owner-only.
void TestRecoveryKeeper::linkAsTheFolderIsRefused()
{
    QTemporaryDir root;
    const QString shared = root.filePath("shared");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString folder = root.filePath("data/recovery");
    QVERIFY(QDir().mkpath(root.filePath("data")));
    QVERIFY(QFile::link(shared, folder));

    Document doc;
    doc.Replace(BitmapFont(8, 8), QString());
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable("No recovery copies: the folder " + folder + " is a symbolic link"));
    RecoveryKeeper keeper(doc, folder, Delay);
    QVERIFY(!keeper.Folder().IsUsable());
    QCOMPARE(ModeOf(shared), mode_t(01777));
    QCOMPARE(FolderEntries(shared), QStringList());
    QVERIFY(QFileInfo(folder).isSymLink());
}

void TestRecoveryKeeper::folderOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir root;
    const QString folder = root.filePath("recovery");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QVERIFY(GiveAway(folder));
    Document doc;
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable("No recovery copies: the folder " + folder + " belongs to another user"));
    RecoveryKeeper keeper(doc, folder, Delay);
    QVERIFY(!keeper.Folder().IsUsable());
    QCOMPARE(ModeOf(folder), mode_t(0777));
    QCOMPARE(FolderEntries(folder), QStringList());
}

// A full disk is told once however many copies fail, and again once when a copy is written.
void TestRecoveryKeeper::failingCopiesAreToldOnce()
{
    Fixture f;
    auto failing = std::make_shared<std::atomic<bool>>(true);
    f.keeper->SetWriter(FullDiskWhile(failing));
    QSignalSpy told(f.keeper.get(), &RecoveryKeeper::CopiesFailing);
    QSignalSpy again(f.keeper.get(), &RecoveryKeeper::CopiesWrittenAgain);
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!f.NextCopy());
    f.doc.SetAdvance(0x41, 5);
    QVERIFY(!f.NextCopy());
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(), QString::fromLatin1(std::strerror(ENOSPC)));
    QVERIFY(again.isEmpty());

    *failing = false;
    QVERIFY(f.NextCopy());
    QVERIFY(f.CopyIsTheDocument());
    QCOMPARE(again.count(), 1);
    f.doc.SetAdvance(0x41, 6);
    QVERIFY(f.NextCopy());
    QCOMPARE(again.count(), 1); // nothing to tell while copies are written

    *failing = true;
    f.doc.SetAdvance(0x41, 7);
    QVERIFY(!f.NextCopy());
    QCOMPARE(told.count(), 2);
}

// A folder that cannot be used is a copy that fails: told once, when the first copy falls due.
void TestRecoveryKeeper::unusableFolderIsToldOnce()
{
    QTemporaryDir root;
    QVERIFY(WriteBytes(root.filePath("file"), "x"));
    Document doc;
    doc.Replace(BitmapFont(8, 8), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No recovery copies: "));
    RecoveryKeeper keeper(doc, root.filePath("file/recovery"), Delay);
    QSignalSpy told(&keeper, &RecoveryKeeper::CopiesFailing);
    doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    QVERIFY(told.wait(5000));
    doc.SetAdvance(0x41, 5);
    QTest::qWait(Delay * 3);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(),
        "the folder " + root.filePath("file/recovery") + " cannot be made: Not a directory");
}

// No copy is written that no start would read; the user is told why.
void TestRecoveryKeeper::fontTooLargeForACopyIsTold()
{
    Fixture f;
    std::atomic<int> writes = 0;
    f.keeper->SetWriter([&](const std::string &path, auto bytes, std::string &reason) {
        ++writes;
        return RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    });
    BitmapFont large = f.doc.Font();
    large.Source().properties.push_back({ "COMMENT", std::string(MaxInputBytes, 'x') });
    f.doc.Replace(large, QStringLiteral("/fonts/large.bdf"));
    QSignalSpy told(f.keeper.get(), &RecoveryKeeper::CopiesFailing);
    QSignalSpy written(f.keeper.get(), &RecoveryKeeper::CopyWritten);
    f.doc.SetGlyph(0x41, Ink, QStringLiteral("Paste"));
    // Taking 64 MiB apart under the sanitizers may take a while on a busy machine.
    QVERIFY(written.wait(120000));
    QCOMPARE(written.first().first().toBool(), false);
    QCOMPARE(writes.load(), 0);
    QVERIFY(!f.HasCopy());
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(),
        QStringLiteral("the font is larger than a copy can be (more than 64 MiB)"));
}

QTEST_GUILESS_MAIN(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"
