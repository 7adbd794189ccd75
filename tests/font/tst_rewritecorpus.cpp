#include "fontfixtures.h"
#include "rewritefuzz.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// Replays the fuzzing corpus of the BDF, raw, PNG and C source readers (fuzz/corpus-<id>) with
// the property their fuzz targets check (fuzz/rewritefuzz.h).
class TestRewriteCorpus : public QObject
{
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

void TestRewriteCorpus::corpus_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    for (const char *id : { "bdf", "raw", "png", "c" }) {
        const QDir dir(QString(VESK_FUZZ_DIR) + "/corpus-" + id);
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        if (names.isEmpty())
            QTest::addRow("%s: no corpus", id) << id << QString();
        for (const QString &name : names)
            QTest::addRow("%s/%s", id, qPrintable(name)) << id << dir.filePath(name);
    }
}

void TestRewriteCorpus::corpus()
{
    QFETCH(QString, id);
    QFETCH(QString, path);
    if (path.isEmpty())
        QFAIL("the corpus folder is missing or empty");
    const QByteArray file = ReadBytes(path);
    const ByteView data{ reinterpret_cast<const std::uint8_t *>(file.constData()),
        std::size_t(file.size()) };
    // Raw and PNG inputs start with the cell size their reader is given.
    const bool sized = id == "raw" || id == "png";
    const char *fault
        = sized ? CheckRewriteSized(qPrintable(id), data) : CheckRewrite(qPrintable(id), data);
    QVERIFY2(!fault, fault);
}

QTEST_APPLESS_MAIN(TestRewriteCorpus)
#include "tst_rewritecorpus.moc"
