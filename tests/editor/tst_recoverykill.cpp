#include "../document/recoveryfixtures.h"
#include "dialogs.h"
#include "document.h"
#include "editorfixture.h"
#include "mainwindow.h"
#include "recoverykeeper.h"
#include "recoveryquestion.h"
#include "windowplaces.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <deque>
#include <map>
#include <random>
#include <set>

#include <unistd.h>

using namespace vesk;

namespace {

const std::string Absent = "absent";

std::string Hex(std::uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string HashOfFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return Absent;
    const QByteArray bytes = ReadBytes(path);
    return Hex(Fnv(bytes.constData(), std::size_t(bytes.size())));
}

// What the files may hold after a kill, from the driver's log: what the last finished step
// left, and what each step under way may have left instead.
struct Allowed
{
    std::string copy = Absent;
    std::set<std::string> copyUnderWay;
    std::string target;
    std::set<std::string> targetUnderWay;
    std::map<std::string, std::string> documentOfCopy; // copy bytes -> the font it was taken of
    bool begun = false;
    bool removing = false;
    int copies = 0;
    int saves = 0;

    explicit Allowed(std::string initialTarget)
        : target(std::move(initialTarget))
    {
    }
    bool CopyMayBe(const std::string &h) const { return h == copy || copyUnderWay.count(h) > 0; }
    bool TargetMayBe(const std::string &h) const
    {
        return h == target || targetUnderWay.count(h) > 0;
    }
    bool WritingCopy() const
    {
        return std::any_of(copyUnderWay.begin(), copyUnderWay.end(),
            [](const std::string &h) { return h != Absent; });
    }

    void Read(const QByteArray &log)
    {
        std::deque<std::string> taken;
        // A line cut by the kill has no newline and is left out.
        const QList<QByteArray> lines = log.left(log.lastIndexOf('\n') + 1).split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            const char kind = line[0];
            const std::string arg = line.size() > 2 ? line.mid(2).toStdString() : std::string();
            switch (kind) {
            case 'G':
                begun = true;
                break;
            case 'T':
                taken.push_back(arg);
                break;
            case 'W':
                documentOfCopy[arg] = taken.empty() ? std::string() : taken.front();
                if (!taken.empty())
                    taken.pop_front();
                copyUnderWay.insert(arg);
                break;
            case 'D':
                copy = arg;
                copyUnderWay.erase(arg);
                ++copies;
                break;
            case 'F':
                copyUnderWay.erase(arg);
                break;
            case 'R':
                copyUnderWay.insert(Absent);
                removing = true;
                break;
            case 'r':
                if (arg == "0")
                    copy = Absent;
                copyUnderWay.erase(Absent);
                removing = false;
                break;
            case 'S':
                targetUnderWay.insert(arg);
                break;
            case 's':
                target = arg;
                targetUnderWay.erase(arg);
                ++saves;
                break;
            case 'f':
                targetUnderWay.clear();
                break;
            }
        }
    }
};

// Totals over all kills, for the figures the README reports.
struct Tally
{
    int kills = 0;
    int duringCopy = 0;
    int duringSave = 0;
    int duringRemoval = 0;
    int recovered = 0;
    int tornOrLost = 0;
    int copyLeftovers = 0; // kills that left a file of the copy's beside it
    int targetLeftovers = 0;
    int copies = 0;
    int saves = 0;
};

FixtureFont StartFont()
{
    FixtureFont s;
    s.ApplyPreset(2);
    for (int c = 32; c < 128; ++c) {
        s.CharDefined[c] = true;
        for (int i = 0; i < s.BytesPerChar; ++i)
            s.FontData[c][i] = static_cast<std::uint8_t>(c * 3 + i * 5);
    }
    return s;
}

int Rounds(int byDefault)
{
    return qEnvironmentVariableIsSet("VESK_RECOVERY_KILLS")
        ? qEnvironmentVariableIntValue("VESK_RECOVERY_KILLS")
        : byDefault;
}

// One editor killed at a random moment in its work, in folders of its own.
class Round
{
public:
    QTemporaryDir root;
    QString folder = root.filePath("recovery");
    QString fonts = root.filePath("fonts");
    QString target = fonts + "/font.vkf";
    QString log = root.filePath("log");
    QProcess driver;
    std::string initialTarget;

    bool Start(unsigned seed, int delayMs, bool drawOnly = false)
    {
        if (!QDir().mkpath(fonts)
            || !SaveVkf(StartFont(), target.toStdString(), fonts.toStdString()))
            return false;
        initialTarget = HashOfFile(target);
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{ folder, target, log, QString::number(seed),
            QString::number(delayMs) };
        if (drawOnly)
            arguments << QStringLiteral("draw");
        driver.start(QStringLiteral(VESK_KILL_DRIVER), arguments);
        return driver.waitForStarted();
    }
    // Waits until the log holds `text`, or the driver ended.
    bool WaitFor(const char *text)
    {
        for (int i = 0; i < 60000; ++i) {
            if (ReadBytes(log).contains(text))
                return true;
            if (driver.state() == QProcess::NotRunning)
                return false;
            ::usleep(1000);
        }
        return false;
    }
    bool Kill()
    {
        ::kill(pid_t(driver.processId()), SIGKILL);
        return driver.waitForFinished(10000) && driver.exitStatus() == QProcess::CrashExit;
    }
    // The editor that starts next, answering Yes to every question; returns the questions.
    QStringList NextStart(std::uint64_t &documentHash, bool &modified)
    {
        Document doc;
        RecoveryKeeper keeper(doc, folder, 5);
        WindowPlaces places;
        ScriptedDialogs dialogs;
        frmMain window(doc, places, dialogs);
        dialogs.messageAnswers = { MessageAnswer::Yes, MessageAnswer::Yes };
        OfferRecoveredFonts(window, keeper, dialogs);
        documentHash = DocumentHash(doc.Font(), doc.FileName().toStdString());
        modified = doc.IsModified();
        QStringList texts;
        for (const MessageRequest &m : dialogs.messages)
            texts << m.text;
        return texts;
    }
};

} // namespace

class TestRecoveryKill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSettingsFolder(); }
    void runningEditorsCopyIsNotTaken();
    void killedEditorLosesNothing();
};

// Two editors at once, in two processes: the one starting while the other draws is not asked
// about the other's copy, which stays; once the other is killed, the next start is.
void TestRecoveryKill::runningEditorsCopyIsNotTaken()
{
    Round r;
    QVERIFY(r.Start(1, 5, true));
    QVERIFY(r.WaitFor("\nD "));
    std::uint64_t hash = 0;
    bool modified = false;
    QCOMPARE(r.NextStart(hash, modified), QStringList());
    QVERIFY(!modified);
    QCOMPARE(QDir(r.folder).entryList({ "*.recovery" }).size(), 1);
    QVERIFY(r.Kill());
    const QStringList asked = r.NextStart(hash, modified);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].startsWith("Recover unsaved changes to " + r.target + " from "));
    QVERIFY(modified);
}

// The editor is killed at random moments while it draws, saves and writes copies; after each
// kill the target holds a whole font it saved, the copy is whole, and the next start recovers
// the font as it was when the last copy was taken. VESK_RECOVERY_KILLS sets how many kills.
void TestRecoveryKill::killedEditorLosesNothing()
{
    const int rounds = Rounds(12);
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 300'000);
    Tally t;
    for (int round = 0; round < rounds; ++round) {
        Round r;
        QVERIFY(r.Start(unsigned(round + 1), 2 + round % 9));
        QVERIFY2(r.WaitFor("G\n"), "the driver did not begin");
        ::usleep(useconds_t(delayMicros(rng)));
        QVERIFY(r.Kill());
        ++t.kills;

        Allowed allowed(r.initialTarget);
        allowed.Read(ReadBytes(r.log));
        t.duringCopy += allowed.WritingCopy() ? 1 : 0;
        t.duringSave += allowed.targetUnderWay.empty() ? 0 : 1;
        t.duringRemoval += allowed.removing ? 1 : 0;
        t.copies += allowed.copies;
        t.saves += allowed.saves;

        // The copy and its leftovers as the kill left them.
        QString copyPath;
        int copyLeft = 0;
        for (const QString &name : FolderEntries(r.folder)) {
            if (name.endsWith(".recovery"))
                copyPath = r.folder + "/" + name;
            else if (!name.endsWith(".lock"))
                ++copyLeft;
        }
        const std::string copy = copyPath.isEmpty() ? Absent : HashOfFile(copyPath);
        const std::string target = HashOfFile(r.target);
        int targetLeft = int(FolderEntries(r.fonts).size()) - 1;
        const bool whole = allowed.CopyMayBe(copy) && allowed.TargetMayBe(target);
        t.tornOrLost += whole ? 0 : 1;
        QVERIFY2(allowed.CopyMayBe(copy),
            qPrintable(QString("round %1: the copy is %2, not what the log allows")
                           .arg(round)
                           .arg(QString::fromStdString(copy))));
        QVERIFY2(allowed.TargetMayBe(target),
            qPrintable(QString("round %1: the font file is torn or lost").arg(round)));
        QVERIFY2(copyLeft <= 1 && targetLeft <= 1,
            qPrintable(
                FolderEntries(r.folder).join(' ') + " / " + FolderEntries(r.fonts).join(' ')));
        t.copyLeftovers += copyLeft;
        t.targetLeftovers += targetLeft;

        std::uint64_t recovered = 0;
        bool modified = false;
        const QStringList asked = r.NextStart(recovered, modified);
        if (copy == Absent) {
            QCOMPARE(asked, QStringList());
        } else {
            QCOMPARE(asked.size(), 1);
            QVERIFY(modified);
            QVERIFY(allowed.documentOfCopy.count(copy) == 1);
            QCOMPARE(Hex(recovered), allowed.documentOfCopy.at(copy));
            ++t.recovered;
        }
        // The next start ended normally: nothing is left of either editor.
        QCOMPARE(FolderEntries(r.folder), QStringList());
    }
    qInfo("%d kills: %d during a copy's write, %d during a save, %d inside a save, undo or "
          "open that may remove the copy; %d copies recovered equal to the font when they were "
          "taken; %d torn or lost "
          "files; %d kills left a file beside the copy, %d beside the font file, none more "
          "(%d copies and %d saves written in all)",
        t.kills, t.duringCopy, t.duringSave, t.duringRemoval, t.recovered, t.tornOrLost,
        t.copyLeftovers, t.targetLeftovers, t.copies, t.saves);
}

QTEST_MAIN(TestRecoveryKill)
#include "tst_recoverykill.moc"
