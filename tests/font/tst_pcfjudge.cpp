#include "fontfixtures.h"
#include "fontformat.h"
#include "formattesting.h"
#include "pcftesting.h"
#include "toolrun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

// Every X11 misc font of xfonts-base, judged by pcf2bdf and FreeType: our reading of each is the
// BDF reader's reading of what pcf2bdf prints for it, and what we write of it turns back through
// pcf2bdf into the same font and opens in FreeType as the original does. `make test` installs the
// fonts and the tools; a missing one fails the test rather than skipping it.
class TestPcfJudge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsPcf2bdfPrintsIt_data();
    void readsAsPcf2bdfPrintsIt();
    void writesWhatPcf2bdfAndFreetypeTakeBack_data();
    void writesWhatPcf2bdfAndFreetypeTakeBack();

private:
    QTemporaryDir m_dir;
};

namespace {

const char *MiscFonts = "/usr/share/fonts/X11/misc";

void AddFontRows()
{
    QTest::addColumn<QString>("path");
    const QStringList names = QDir(MiscFonts).entryList({ "*.pcf.gz" }, QDir::Files, QDir::Name);
    if (names.isEmpty())
        QTest::newRow("no fonts") << QString();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << QDir(MiscFonts).filePath(name);
}

Result<BitmapFont> ReadPath(const QString &path)
{
    auto bytes = ReadFileBytes(path.toStdString());
    if (!bytes)
        return bytes.Error();
    return DecodeFont(*bytes, path.toStdString());
}

// The lines of ftdump's report that describe the face: names, glyph count, sizes, character maps.
QStringList FaceLines(const QByteArray &report)
{
    static const QRegularExpression keep(
        "^\\s*(family|style|glyph count|FreeType driver|type|fixed width):|^\\s*\\d+: |"
        "^\\s*size ");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(report).split('\n')) {
        if (keep.match(line).hasMatch())
            lines << line.simplified();
    }
    return lines;
}

} // namespace

void TestPcfJudge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : { "pcf2bdf", "ftdump" })
        QVERIFY2(!Tool(tool).isEmpty(), tool);
}

void TestPcfJudge::readsAsPcf2bdfPrintsIt_data() { AddFontRows(); }

void TestPcfJudge::readsAsPcf2bdfPrintsIt()
{
    QFETCH(QString, path);
    QVERIFY2(!path.isEmpty(), "no X11 misc fonts: is xfonts-base installed?");
    const Result<BitmapFont> ours = ReadPath(path);
    QString why;
    const Result<BitmapFont> judged = ThroughPcf2bdf(path, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    if (!ours) {
        // A font beyond the model (olgl19 has a glyph 65 high) is refused as its BDF is.
        QCOMPARE(ours.Error().kind, FormatErrorKind::Unsupported);
        QVERIFY2(!judged, ours.Error().Message().c_str());
        QCOMPARE(judged.Error().detail, ours.Error().detail);
        return;
    }
    QCOMPARE(ours->Source().format, std::string("pcf"));
    QVERIFY(ours->Source().gzip);
    QVERIFY2(judged, judged ? "" : judged.Error().Message().c_str());
    const QString difference = WholeFontDifference(WithCodesOnly(*ours), *judged);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPcfJudge::writesWhatPcf2bdfAndFreetypeTakeBack_data() { AddFontRows(); }

void TestPcfJudge::writesWhatPcf2bdfAndFreetypeTakeBack()
{
    QFETCH(QString, path);
    QVERIFY2(!path.isEmpty(), "no X11 misc fonts: is xfonts-base installed?");
    const Result<BitmapFont> font = ReadPath(path);
    if (!font && font.Error().kind == FormatErrorKind::Unsupported)
        QSKIP("beyond what a font holds here, as its BDF is (the reading test holds that)");
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    const FontFormat &pcf = *FindFormat("pcf");
    const WriteCheck check = CheckWrite(*font, pcf);
    QVERIFY(!check.refusal);
    QVERIFY(check.losses.empty());
    const Result<Bytes> written = EncodeFont(*font, pcf, { .gzip = false });
    QVERIFY2(written, written ? "" : written.Error().Message().c_str());
    const QString out = m_dir.filePath(QFileInfo(path).completeBaseName());
    WriteAll(out, QBytes(*written));

    // Ours reads back as the font it was, glyphs without a code too.
    const Result<BitmapFont> back = ReadPath(out);
    QVERIFY2(back, back ? "" : back.Error().Message().c_str());
    QString difference = WholeFontDifference(*back, *font);
    QVERIFY2(difference.isEmpty(), qPrintable("read back: " + difference));

    QString why;
    const Result<BitmapFont> judged = ThroughPcf2bdf(out, &why);
    QVERIFY2(judged, judged ? "" : judged.Error().Message().c_str());
    difference = WholeFontDifference(*judged, WithCodesOnly(*font));
    QVERIFY2(difference.isEmpty(), qPrintable("through pcf2bdf: " + difference));

    // FreeType's PCF driver sees the same face in ours as in the original.
    const ToolRun theirs = RunTool("ftdump", { path });
    const ToolRun mine = RunTool("ftdump", { out });
    QCOMPARE(mine.exitCode, 0);
    QVERIFY2(FaceLines(mine.out).contains("FreeType driver: pcf"), mine.out.constData());
    QCOMPARE(FaceLines(mine.out), FaceLines(theirs.out));
}

QTEST_GUILESS_MAIN(TestPcfJudge)
#include "tst_pcfjudge.moc"
