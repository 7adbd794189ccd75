#include "fontfixtures.h"
#include "fontformat.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// Replays the fuzzing corpus of each format reader (fuzz/corpus-<id>), with the property the
// fuzz targets check: a refusal says why; whatever is read writes back to bytes that read to the
// same font and write to the same bytes again.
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
    for (const char *id : { "psf", "hex" }) {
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
    const FontFormat &format = *FindFormat(id.toStdString());
    const auto font = DecodeFontAs(format,
        { reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()) });
    if (!font) {
        QVERIFY(!font.Error().Message().empty());
        return;
    }
    if (CheckWrite(*font, format).refusal)
        return;
    const auto written = EncodeFont(*font, format);
    QVERIFY(written.Ok());
    const auto again = DecodeFontAs(format, *written);
    QVERIFY(again.Ok());
    QVERIFY(*again == *font);
    const auto rewritten = EncodeFont(*again, format);
    QVERIFY(rewritten.Ok());
    QCOMPARE(ToQByteArray(*rewritten), ToQByteArray(*written));
}

QTEST_APPLESS_MAIN(TestFormatCorpus)
#include "tst_formatcorpus.moc"
