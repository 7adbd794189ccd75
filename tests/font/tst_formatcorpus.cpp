#include "fontfixtures.h"
#include "rewritefuzz.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// Replays the fuzzing corpus of each format reader (fuzz/corpus-<id>; corpus-fnt holds .fon files
// too) with the property its fuzz target checks (fuzz/rewritefuzz.h), and that of the target that
// reads any format and writes every format (fuzz/corpus-any).
class TestFormatCorpus : public QObject
{
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

void TestFormatCorpus::corpus_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    for (const char *id :
        { "psf", "hex", "bdf", "pcf", "raw", "png", "c", "cpi", "fnt", "outline", "any" }) {
        const QDir dir(QString(VESK_FUZZ_DIR) + "/corpus-" + id);
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        if (names.isEmpty())
            QTest::addRow("%s: no corpus", id) << id << QString();
        for (const QString &name : names)
            QTest::addRow("%s/%s", id, qPrintable(name)) << id << dir.filePath(name);
    }
}

void TestFormatCorpus::corpus()
{
    QFETCH(QString, id);
    QFETCH(QString, path);
    if (path.isEmpty())
        QFAIL("the corpus folder is missing or empty");
    const QByteArray file = ReadBytes(path);
    const ByteView data{ reinterpret_cast<const std::uint8_t *>(file.constData()),
        std::size_t(file.size()) };
    const char *fault = nullptr;
    if (id == "any")
        fault = CheckEveryFormat(data);
    else if (id == "outline") // the first byte gives the pixel size
        fault = CheckOutline(data);
    else if (id == "raw"
        || id == "png") // their inputs start with the cell size the reader is given
        fault = CheckRewriteSized(qPrintable(id), data);
    else if (id == "cpi")
        fault = CheckEachFace("cpi", data);
    else if (id == "fnt")
        fault = CheckWindowsFont(data);
    else if (id == "psf" || id == "hex")
        fault = CheckRewrite(qPrintable(id), data, {}, Sameness::WholeFont);
    else
        fault = CheckRewrite(qPrintable(id), data);
    QVERIFY2(!fault, fault);
}

QTEST_APPLESS_MAIN(TestFormatCorpus)
#include "tst_formatcorpus.moc"
