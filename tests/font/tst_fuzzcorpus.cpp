/*
 * Turns the files of the corpus folder into test rows and reads each one three ways: by
 * ReferenceRead() and DecodeVkf() from memory, and by OpenFontFile() from disk. The reference
 * reader is the judge: the other two must accept or refuse as it does, and an accepted font must
 * equal its result.
 */
#include "fontfixtures.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// Replays the fuzzing corpus of the .vkf reader, so an input that once broke it stays covered.
class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

void TestFuzzCorpus::corpus_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(VESK_FUZZ_CORPUS);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // The empty path makes corpus() fail with a message, so a missing folder cannot pass as
    // success.
    if (names.isEmpty())
        QTest::newRow("no corpus") << QString();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestFuzzCorpus::corpus()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QFAIL("The corpus folder " VESK_FUZZ_CORPUS " is missing or empty");
    const QByteArray file = ReadBytes(path);

    FixtureFont expected;
    const bool ok = ReferenceRead(expected, file);
    const Result<BitmapFont> fromBytes = DecodeVkf(file);
    QCOMPARE(fromBytes.Ok(), ok);
    if (ok)
        QCOMPARE(Difference(*fromBytes, expected), QString("equal"));
    const Result<BitmapFont> fromFile = OpenFontFile(path.toStdString());
    QCOMPARE(fromFile.Ok(), ok);
    if (ok)
        QCOMPARE(Difference(*fromFile, expected), QString("equal"));
}

QTEST_APPLESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
