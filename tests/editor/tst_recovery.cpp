/*
 * Drives the start-up questions about recovery copies. Tests plant copies in a temporary folder as
 * an editor that died would leave them, answer scripted dialogs, and then check the document, the
 * window and the names left in the folder. StartFixture ties one document to one keeper on that
 * folder; its answers must be queued before the copies are offered, which Start takes care of. A
 * second editor on the same folder, built while the first still runs, then shows through its own
 * questions what the first one deleted, kept or took over.
 */
#include "../document/recoveryfixtures.h"
#include "editorfixture.h"
#include "fontformat.h"
#include "recoverykeeper.h"
#include "recoveryquestion.h"

#include <QLabel>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>

#include <unistd.h>

using namespace vesk;

namespace {

// 2023-11-14 22:13:20 UTC; the tests run in UTC.
constexpr std::int64_t Noon = 1'700'000'000'000;
// In milliseconds like Noon, so sums of the two serve as savedAt: Noon + 4 * Minute is 22:17:20
// and reads 22:17 in a question.
constexpr std::int64_t Minute = 60'000;

// Spelled out here instead of taken from RecoveryQuestion, so a changed wording there makes the
// tests fail.
QString Question(const QString &name, const QString &time)
{
    // Both values go into one arg() call, which replaces them in a single pass; chained calls
    // would also replace a %2 that happened to stand in the file name.
    return QStringLiteral("Recover unsaved changes to %1 from %2?").arg(name, time);
}

// A console font with a table, read from a compressed PSF2 file.
RecoveryCopy ConsoleCopy()
{
    RecoveryCopy c;
    c.font = BitmapFont(8, 16, CodeMeaning::GlyphIndex);
    for (char32_t code = 0; code < 4; ++code) {
        // The first byte runs from 0x10 to 0x13 with the code, so glyphs that were swapped or
        // shifted would not compare equal.
        const std::uint8_t glyph[2] = { std::uint8_t(0x10 + code), 0x81 };
        c.font.SetGlyphBytes(code, glyph);
        c.font.Define(code);
    }
    // Glyph 1 stands for a single character and glyph 2 for two code points, an e and a combining
    // acute, so both kinds of entry pass through the copy.
    c.font.AppendUnicodeEntry(1, std::u32string(U"A"), false);
    c.font.AppendUnicodeEntry(2, std::u32string(U"e\u0301"), true);
    // The source has to survive recovery as well: after Yes and Save the test expects a gzip file
    // that decodes as psf again.
    c.font.Source().format = "psf";
    c.font.Source().gzip = true;
    c.font.Source().psf = PsfSource{ 2, 0, 0, 1, {} };
    c.fileName = "/usr/share/consolefonts/font.psf.gz";
    c.savedAt = Noon;
    return c;
}

// The editor as it starts, with its keeper in a folder of the test's own.
struct StartFixture : EditorFixture
{
    // The order of these members matters: folder is built from dir, and keeper, declared last, is
    // destroyed first, while the temporary folder and the base's document still exist.
    QTemporaryDir dir;
    QString folder = dir.filePath("recovery");
    std::unique_ptr<RecoveryKeeper> keeper;

    StartFixture() { keeper = std::make_unique<RecoveryKeeper>(doc, folder, 20); }
    // Gives a bare file name, the form FolderEntries lists; put the folder in front of it to open
    // the file.
    QString Own(const char *suffix) const
    {
        return QString::fromStdString(keeper->Folder().Id()) + QLatin1String(suffix);
    }
    // Answers are used up in the order the dialogs appear, notices included, so a notice before
    // the first question needs an Ok at the front.
    void Start(std::initializer_list<MessageAnswer> answers)
    {
        dialogs.messageAnswers.assign(answers.begin(), answers.end());
        OfferRecoveredFonts(*window, *keeper, dialogs);
    }
    // Holds the text of each message shown so far, so notices appear in it beside the questions.
    QStringList Asked() const
    {
        QStringList texts;
        for (const MessageRequest &m : dialogs.messages)
            texts << m.text;
        return texts;
    }
    // Another editor starting later in the same folder.
    QStringList AskedAtTheNextStart()
    {
        // The fixture's own editor is still alive during this call, so its lock and copy are in
        // use. No answers are queued, yet the questions run on: newestFirstAndYesEndsTheQuestions
        // gets two from one call.
        Document other;
        WindowPlaces otherPlaces;
        ScriptedDialogs otherDialogs;
        frmMain otherWindow(other, otherPlaces, otherDialogs);
        // Declared after the document and the window, so it is destroyed before them.
        RecoveryKeeper otherKeeper(other, folder, 20);
        OfferRecoveredFonts(otherWindow, otherKeeper, otherDialogs);
        QStringList texts;
        for (const MessageRequest &m : otherDialogs.messages)
            texts << m.text;
        return texts;
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which runs once for each
// row. Tests that need an editor build their own StartFixture, so no folder or document carries
// over.
class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void question_data();
    void question();
    void yesOpensTheCopyAsModified();
    void savedRecoveredFontGoesWhereTheUserMeant();
    void noAndCancel_data();
    void noAndCancel();
    void newestFirstAndYesEndsTheQuestions();
    void copyOfARunningEditorIsNotAsked();
    void noticesComeBeforeTheQuestions_data();
    void noticesComeBeforeTheQuestions();
    void statusStripSaysWhenCopiesFail();
    void recoveredUntitledFontIsANewFont();
};

void TestRecovery::initTestCase()
{
    // The expected texts hold UTC times. The zone is set before the first question is made, and
    // tzset makes the C library read the variable again.
    qputenv("TZ", "UTC");
    ::tzset();
}

void TestRecovery::question_data()
{
    QTest::addColumn<QString>("fileName");
    // Noon is a std::int64_t, which can be a different type from qint64 even at the same size. The
    // rows cast it because QtTest compares the type of the value with that of the column.
    QTest::addColumn<qint64>("savedAt");
    QTest::addColumn<QString>("text");
    QTest::newRow("saved font") << "/home/u/fonts/a.vkf" << qint64(Noon)
                                << Question("/home/u/fonts/a.vkf", "2023-11-14 22:13");
    // 22:13:20 plus 50 minutes is 23:03:20, so the hour changes too and the seconds are dropped. A
    // font without a file name is called Untitled.
    QTest::newRow("font never saved")
        << "" << qint64(Noon + 50 * Minute) << Question("Untitled", "2023-11-14 23:03");
    // Zero is an ordinary time here, shown as the start of 1970, and the backslashes reach the
    // text unchanged.
    QTest::newRow("name with a backslash") << "C:\\fonts\\b.psf.gz" << qint64(0)
                                           << Question("C:\\fonts\\b.psf.gz", "1970-01-01 00:00");
}

void TestRecovery::question()
{
    QFETCH(QString, fileName);
    QFETCH(qint64, savedAt);
    QFETCH(QString, text);
    const MessageRequest q = RecoveryQuestion(SmallCopy(1, savedAt, fileName.toStdString()));
    QCOMPARE(q.text, text);
    QCOMPARE(q.title, QStringLiteral("Recover Font File?"));
    // Three buttons, because the answers have three outcomes: Yes opens the copy, No deletes it
    // and Cancel keeps it for later.
    QCOMPARE(q.buttons, MessageButtons::YesNoCancel);
    QCOMPARE(q.icon, MessageIcon::Question);
}

void TestRecovery::yesOpensTheCopyAsModified()
{
    StartFixture f;
    const RecoveryCopy copy = ConsoleCopy();
    QVERIFY(LeaveDeadEditor(f.folder, "7-0badf00d", copy));
    f.Start({ MessageAnswer::Yes });

    QCOMPARE(f.Asked(),
        QStringList{ Question("/usr/share/consolefonts/font.psf.gz", "2023-11-14 22:13") });
    QVERIFY(f.doc.Font() == copy.font);
    // Compared separately, so the check holds whether or not comparing two fonts looks at their
    // source.
    QCOMPARE(f.doc.Font().Source(), copy.font.Source());
    QCOMPARE(f.doc.FileName(), QStringLiteral("/usr/share/consolefonts/font.psf.gz"));
    // Modified, yet with nothing to undo: recovering is no edit the user can take back, but the
    // font still counts as unsaved.
    QVERIFY(f.window->Dirty());
    QVERIFY(!f.doc.CanUndo());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - font.psf.gz"));
    QVERIFY(f.window->txtCharEdit->isEnabled());
    // The copy is this editor's now; the editor that left it is gone from the folder.
    QCOMPARE(FolderEntries(f.folder), Sorted({ f.Own(".lock"), f.Own(".recovery") }));
    // The recovered font must already be on disk under this editor's name, so that a crash
    // straight after Yes would not lose it.
    QVERIFY(CopyIn(f.folder + "/" + f.Own(".recovery")) == copy);
    QVERIFY(f.AskedAtTheNextStart().isEmpty());
}

// Save after Yes writes the file the user was editing, in its own format and compression.
void TestRecovery::savedRecoveredFontGoesWhereTheUserMeant()
{
    StartFixture f;
    const QString target = f.dir.filePath("fonts/font.psf.gz");
    // A folder beside the recovery folder, so the saved font does not turn up when the recovery
    // folder is listed below.
    QVERIFY(QDir().mkpath(f.dir.filePath("fonts")));
    RecoveryCopy copy = ConsoleCopy();
    copy.fileName = target.toStdString();
    QVERIFY(LeaveDeadEditor(f.folder, "8-00c0ffee", copy));
    f.Start({ MessageAnswer::Yes });
    QVERIFY(f.window->Dirty());

    QCOMPARE(f.window->SaveFont(false), SaveOutcome::Saved);
    // No file dialog came up, so Save used the name stored in the copy.
    QVERIFY(f.dialogs.fileRequests.empty());
    QVERIFY(!f.window->Dirty());
    const QByteArray file = ReadBytes(target);
    QVERIFY(file.startsWith("\x1f\x8b")); // gzip
    const Result<BitmapFont> saved = DecodeFont(
        { reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()) },
        target.toStdString());
    QVERIFY(saved);
    QCOMPARE(saved->Source().format, std::string("psf"));
    // Both hashes take the same name, so only a difference between the fonts can make them differ.
    QCOMPARE(DocumentHash(*saved, ""), DocumentHash(copy.font, ""));
    // Saving removes the copy, while the lock stays for as long as the editor runs.
    QCOMPARE(FolderEntries(f.folder), QStringList{ f.Own(".lock") });
}

void TestRecovery::noAndCancel_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("No deletes the copy") << MessageAnswer::No << false;
    QTest::newRow("Cancel keeps it for the next start") << MessageAnswer::Cancel << true;
}

void TestRecovery::noAndCancel()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, kept);
    StartFixture f;
    QVERIFY(LeaveDeadEditor(f.folder, "9-deadbeef", SmallCopy(3, Noon, "")));
    f.Start({ answer });

    const QStringList asked{ Question("Untitled", "2023-11-14 22:13") };
    QCOMPARE(f.Asked(), asked);
    // Both answers leave the editor as it starts, with no font and the plain title.
    QVERIFY(!f.doc.HasFont());
    QVERIFY(!f.window->Dirty());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor"));
    // The dead editor's lock shares the fate of its copy: No removes both, Cancel leaves both.
    const QStringList left
        = kept ? QStringList{ "9-deadbeef.lock", "9-deadbeef.recovery" } : QStringList{};
    QCOMPARE(FolderEntries(f.folder), Sorted(left + QStringList{ f.Own(".lock") }));
    QCOMPARE(f.AskedAtTheNextStart(), kept ? asked : QStringList{});
}

// Yes ends the questions: one window holds one font, and the copies not asked about wait.
void TestRecovery::newestFirstAndYesEndsTheQuestions()
{
    StartFixture f;
    // Ids, planting order and times disagree on purpose. The copies are 0, 2, 4 and 1 minutes
    // after Noon, so newest first means 13, 12, 14, 11, an order that sorting by id in either
    // direction would not give.
    const RecoveryCopy oldest = SmallCopy(1, Noon, "/f/one.vkf");
    QVERIFY(LeaveDeadEditor(f.folder, "11-00000001", oldest));
    QVERIFY(
        LeaveDeadEditor(f.folder, "12-00000002", SmallCopy(2, Noon + 2 * Minute, "/f/two.vkf")));
    QVERIFY(LeaveDeadEditor(f.folder, "13-00000003", SmallCopy(3, Noon + 4 * Minute, "")));
    QVERIFY(LeaveDeadEditor(f.folder, "14-00000004", SmallCopy(4, Noon + Minute, "/f/four.vkf")));
    // No deletes 13, Cancel keeps 12 and Yes opens 14, so 11 is not asked about.
    f.Start({ MessageAnswer::No, MessageAnswer::Cancel, MessageAnswer::Yes });

    QCOMPARE(f.Asked(),
        (QStringList{ Question("Untitled", "2023-11-14 22:17"),
            Question("/f/two.vkf", "2023-11-14 22:15"),
            Question("/f/four.vkf", "2023-11-14 22:14") }));
    QVERIFY(f.doc.Font() == SmallCopy(4, 0, "").font);
    QCOMPARE(f.doc.FileName(), QStringLiteral("/f/four.vkf"));
    // The files of 13 and 14 are gone; the font of 14 now lives in the copy under this editor's
    // own id.
    QCOMPARE(FolderEntries(f.folder),
        Sorted({ "11-00000001.lock", "11-00000001.recovery", "12-00000002.lock",
            "12-00000002.recovery", f.Own(".lock"), f.Own(".recovery") }));
    QCOMPARE(f.AskedAtTheNextStart(),
        (QStringList{ Question("/f/two.vkf", "2023-11-14 22:15"),
            Question("/f/one.vkf", "2023-11-14 22:13") }));
}

// Two editors at once: the second to start is not asked about the first one's copy.
void TestRecovery::copyOfARunningEditorIsNotAsked()
{
    StartFixture first;
    first.window->NewFont(1);
    first.Press(Qt::LeftButton, 1, 1);
    first.Release(Qt::LeftButton, 1, 1);
    QSignalSpy written(first.keeper.get(), &RecoveryKeeper::CopyWritten);
    QVERIFY(written.wait(5000));
    // CopyWritten also comes after a failed write, as statusStripSaysWhenCopiesFail shows, so the
    // file itself has to be looked for.
    QVERIFY(QFileInfo::exists(first.folder + "/" + first.Own(".recovery")));

    QVERIFY(first.AskedAtTheNextStart().isEmpty());
    // The second editor has come and gone by now, and its end must not take the first one's copy
    // along.
    QVERIFY(QFileInfo::exists(first.folder + "/" + first.Own(".recovery")));
    QVERIFY(first.window->Dirty());
}

void TestRecovery::noticesComeBeforeTheQuestions_data()
{
    QTest::addColumn<bool>("foreign");
    QTest::newRow("damaged copy") << false;
    QTest::newRow("copy of another user") << true;
}

// What the folder held besides copies to offer is said once, each file by its full path, before
// the questions about the copies that are whole.
void TestRecovery::noticesComeBeforeTheQuestions()
{
    QFETCH(bool, foreign);
    if (foreign && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    StartFixture f;
    const QString planted = f.folder + "/21-0000000a.recovery";
    QVERIFY(LeaveDeadEditor(f.folder, "21-0000000a", SmallCopy(2, Noon, "/home/v/.bashrc"),
        foreign ? QByteArray() : QByteArray("damaged")));
    if (!foreign)
        QVERIFY(WriteBytes(planted, "damaged"));
    else
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
    QVERIFY(LeaveDeadEditor(f.folder, "22-0000000b", SmallCopy(3, Noon, "/f/three.vkf")));
    // Ok closes the notice; Cancel keeps three.vkf, so the next start can ask about it again.
    f.Start({ MessageAnswer::Ok, MessageAnswer::Cancel });

    // A damaged copy is reported under its new name, ending in .damaged, while another user's file
    // keeps the name it had.
    const QString notice = foreign
        ? "These files in the recovery folder belong to another user and were not opened:\n"
            + planted
        : "These recovery copies are damaged and cannot be recovered; they are kept as:\n" + planted
            + ".damaged";
    QCOMPARE(f.Asked(), (QStringList{ notice, Question("/f/three.vkf", "2023-11-14 22:13") }));
    QCOMPARE(f.dialogs.messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(f.dialogs.messages[0].icon, MessageIcon::Error);
    // Told once: a damaged copy is not one any more, and another user's file is left alone.
    const QStringList next = f.AskedAtTheNextStart();
    // The foreign file still bears a copy's name, so its notice comes again before the question,
    // making two messages; the renamed damaged file causes none.
    QCOMPARE(next.size(), foreign ? 2 : 1);
    QCOMPARE(next.last(), Question("/f/three.vkf", "2023-11-14 22:13"));
}

// The status strip says when copies stop being written and when they are written again.
void TestRecovery::statusStripSaysWhenCopiesFail()
{
    StartFixture f;
    // The writer holds a share of the flag, so the flag lives as long as the writer does. It is
    // atomic because the test changes it while a write may be running on another thread.
    auto failing = std::make_shared<std::atomic<bool>>(true);
    f.keeper->SetWriter([failing](const std::string &path, auto bytes, std::string &reason) {
        if (*failing) {
            reason = std::strerror(ENOSPC);
            return false;
        }
        return RecoveryKeeper::WriteCopyFile(path, bytes, reason);
    });
    ShowRecoveryStatus(*f.window, *f.keeper);
    // Connecting the status shows nothing by itself; the strip stays hidden until a write has
    // failed.
    QVERIFY(f.window->lblMessage->isHidden());
    f.window->NewFont(1);
    f.Press(Qt::LeftButton, 1, 1);
    f.Release(Qt::LeftButton, 1, 1);
    QSignalSpy written(f.keeper.get(), &RecoveryKeeper::CopyWritten);
    QVERIFY(written.wait(5000));
    QVERIFY(!f.window->lblMessage->isHidden());
    const QString full = QStringLiteral("Recovery copies not written: ")
        + QString::fromLatin1(std::strerror(ENOSPC));
    QCOMPARE(f.window->lblMessage->text(), full);
    QCOMPARE(f.window->lblMessage->toolTip(), full);

    *failing = false;
    // No further edit is made, so this second signal comes from the keeper trying again on its
    // own.
    QVERIFY(written.wait(5000));
    QCOMPARE(f.window->lblMessage->text(), QStringLiteral("Recovery copies written again"));
}

void TestRecovery::recoveredUntitledFontIsANewFont()
{
    StartFixture f;
    QVERIFY(LeaveDeadEditor(f.folder, "23-0000000c", SmallCopy(3, Noon, "")));
    f.Start({ MessageAnswer::Yes });
    QVERIFY(f.window->Dirty());
    // Without a file name the title says New Font, where the question said Untitled and an editor
    // without a font shows only the program's name.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - New Font"));
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
