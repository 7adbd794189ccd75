#include "fontfile.h"
#include "fontfixtures.h"

#include <QDir>
#include <QtTest>

using namespace vesk;

// Replays the fuzzing corpus, so an input that once broke the reader stays covered.
class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

namespace {

// The reading rules taken one byte at a time, as an independent oracle.
bool ReferenceRead(FontStore &s, const QByteArray &file)
{
    const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(file[i]); };
    if (file.size() < 3)
        return false;
    const bool valid = (at(0) == 4 && at(1) == 8 && at(2) == 8)
        || (at(0) == 8 && at(1) == 8 && at(2) == 8) || (at(0) == 16 && at(1) == 16 && at(2) == 32);
    if (!valid)
        return false;
    s.FontWidth = at(0);
    s.FontHeight = at(1);
    s.BytesPerChar = at(2);
    qsizetype pos = 3;
    while (pos < file.size()) {
        const std::uint8_t code = at(pos++);
        int i = 0;
        for (; i < s.BytesPerChar && pos < file.size(); ++i)
            s.FontData[code][i] = at(pos++);
        if (i < s.BytesPerChar)
            break;
        s.CharDefined[code] = true;
    }
    return true;
}

} // namespace

void TestFuzzCorpus::corpus_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(VESK_FUZZ_CORPUS);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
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

    FontStore before;
    before.ApplyPreset(1);
    before.CharDefined[0x30] = true;
    before.FontData[0x30].fill(0x3C);

    FontStore expected = before;
    const bool ok = ReferenceRead(expected, file);
    FontStore fromBytes = before;
    const auto *data = reinterpret_cast<const std::uint8_t *>(file.constData());
    QCOMPARE(ReadFontBytes(fromBytes, { data, static_cast<std::size_t>(file.size()) }), ok);
    QVERIFY2(fromBytes == expected, qPrintable(Difference(fromBytes, expected)));
    FontStore fromFile = before;
    QCOMPARE(ReadFontFile(fromFile, path.toStdString()), ok);
    QVERIFY2(fromFile == expected, qPrintable(Difference(fromFile, expected)));
}

QTEST_APPLESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
