#include "fontfixtures.h"
#include "hostileinputs.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each hostile input read as the command line reads and converts it, by a probe without the
// sanitizers (their shadow memory would hide the figure) whose address space may grow by no more
// than the budget: a reader that takes more runs out of memory there and fails this test.
class TestHostileInputs : public QObject
{
    Q_OBJECT
private slots:
    void withinBudget_data();
    void withinBudget();
};

namespace {

// Megabytes beyond what the probe held at start.
constexpr int BudgetMib = 256;

} // namespace

void TestHostileInputs::withinBudget_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < hostile::Inputs().size(); ++i)
        QTest::newRow(hostile::Inputs()[i].name) << int(i);
}

void TestHostileInputs::withinBudget()
{
    QFETCH(int, index);
    const hostile::Input &input = hostile::Inputs()[std::size_t(index)];
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(input.fileName);
    {
        const vesk::Bytes bytes = input.make();
        QVERIFY(bytes.size() <= vesk::MaxInputBytes);
        WriteAll(path,
            QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    }
    QProcess probe;
    probe.start(VESK_HOSTILE_PROBE, { QString::number(BudgetMib), path });
    QVERIFY(probe.waitForFinished(120000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const QString report = out + QString::fromUtf8(probe.readAllStandardError());
    QVERIFY2(
        probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, qPrintable(report));
    QVERIFY2(out.startsWith(QString::fromUtf8(input.outcome)), qPrintable(report));
    // A font read also went through the check and every writer.
    if (out.startsWith("read: ")) {
        QVERIFY2(out.contains("\ncheck: "), qPrintable(report));
        QVERIFY2(out.contains("\nbdf: "), qPrintable(report));
    }
}

QTEST_GUILESS_MAIN(TestHostileInputs)
#include "tst_hostileinputs.moc"
