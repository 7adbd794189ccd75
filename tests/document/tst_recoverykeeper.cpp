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

using namespace vesk;

namespace {

constexpr int Delay = 40; // milliseconds from a change to its copy in these tests

const std::uint8_t Ink[8] = { 0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00 };

mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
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
    // The next change brings it back.
    f.doc.ClearGlyph(0x41, QStringLiteral("Clear"));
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
    f.keeper->SetWriter([&, entered, go](const std::string &path, auto bytes) {
        if (writes++ == 0) {
            entered->release();
            go->acquire();
        }
        return RecoveryKeeper::WriteCopyFile(path, bytes);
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
    f.keeper->SetWriter([entered, go](const std::string &path, auto bytes) {
        entered->release();
        go->acquire();
        return RecoveryKeeper::WriteCopyFile(path, bytes);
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
    f.keeper->SetWriter([&](const std::string &path, auto bytes) {
        return writes++ > 0 && RecoveryKeeper::WriteCopyFile(path, bytes);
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
// files without a copy and damaged copies removed, a later version's copy left alone.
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
            "102-bbbbbbbb.recovery", "105-eeeeeeee.lock", "105-eeeeeeee.recovery",
            "106-ffffffff.lock", "106-ffffffff.recovery", own + ".lock" }));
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

QTEST_GUILESS_MAIN(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"
