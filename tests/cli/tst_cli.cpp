#include "cli.h"

#include <QtTest>

using namespace vesk::cli;

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void wantsCommandLine_data();
    void wantsCommandLine();
    void runCommand_data();
    void runCommand();
    void editorFile_data();
    void editorFile();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
};

void TestCli::wantsCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("wanted");

    const QString p = QStringLiteral("vesk-font-editor");
    QTest::newRow("no arguments") << QStringList{ p } << false;
    QTest::newRow("a file") << QStringList{ p, "font.vkf" } << false;
    QTest::newRow("Qt's own option") << QStringList{ p, "-style", "fusion" } << false;
    QTest::newRow("unknown option") << QStringList{ p, "--verbose" } << false;
    QTest::newRow("--help") << QStringList{ p, "--help" } << true;
    QTest::newRow("-h") << QStringList{ p, "-h" } << true;
    QTest::newRow("--version") << QStringList{ p, "--version" } << true;
    QTest::newRow("-v") << QStringList{ p, "-v" } << true;
    QTest::newRow("after a file") << QStringList{ p, "font.vkf", "--version" } << true;
    QTest::newRow("a file named --help") << QStringList{ p, "--", "--help" } << false;
    QTest::newRow("a file named -h.vkf") << QStringList{ p, "-h.vkf" } << false;
    QTest::newRow("a command") << QStringList{ p, "convert", "a.psf", "b.bdf" } << true;
    QTest::newRow("each command") << QStringList{ p, "check" } << true;
    QTest::newRow("a file named like a command") << QStringList{ p, "./info" } << false;
    QTest::newRow("a command after a file") << QStringList{ p, "font.vkf", "render" } << false;
    // The program's own name is not an argument.
    QTest::newRow("program called --help") << QStringList{ "--help" } << false;
}

void TestCli::wantsCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, wanted);
    QCOMPARE(WantsCommandLine(args), wanted);
}

void TestCli::fileNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // as the parser sees it
    QTest::newRow("ASCII") << QByteArray("font.bdf") << QStringLiteral("font.bdf");
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\xF0\x9F\x98\x80.bdf")
                           << QStringLiteral("caf\u00E9\U0001F600.bdf");
    QTest::newRow("Latin-1 byte") << QByteArray("bad\xE9name.bdf")
                                  << QString::fromUtf16(u"bad\xDCE9name.bdf");
    QTest::newRow("cut sequence") << QByteArray("a\xE2\x82")
                                  << QString::fromUtf16(u"a\xDCE2\xDC82");
    QTest::newRow("overlong slash")
        << QByteArray("\xC0\xAF") << QString::fromUtf16(u"\xDCC0\xDCAF");
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xA0\x80") << QString::fromUtf16(u"\xDCED\xDCA0\xDC80");
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QString::fromUtf16(u"\xDCF4\xDC90\xDC80\xDC80");
}

void TestCli::fileNamesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = ArgumentText(bytes.toStdString());
    QCOMPARE(decoded, text);
    QCOMPARE(QByteArray::fromStdString(FileNameBytes(decoded)), bytes);
}

void TestCli::editorFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file"); // "" for none

    const QString p = QStringLiteral("vesk-font-editor");
    QTest::newRow("no arguments") << QStringList{ p } << "";
    QTest::newRow("a file") << QStringList{ p, "font.psf.gz" } << "font.psf.gz";
    QTest::newRow("the first of two") << QStringList{ p, "a.bdf", "b.bdf" } << "a.bdf";
    QTest::newRow("past an option") << QStringList{ p, "-reverse", "a.hex" } << "a.hex";
    QTest::newRow("a file named like an option") << QStringList{ p, "--", "-h.vkf" } << "-h.vkf";
    QTest::newRow("nothing after --") << QStringList{ p, "--" } << "";
}

void TestCli::editorFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QCOMPARE(EditorFile(args).value_or(QString()), file);
}

void TestCli::runCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Each expected text is a part of what is written; an empty one means nothing may be written.
    QTest::addColumn<QStringList>("outParts");
    QTest::addColumn<QStringList>("errParts");

    const QString p = QStringLiteral("vesk-font-editor");
    const QStringList version{ "vesk-font-editor 2.0.0\n" };
    const QStringList help{ "Usage:", "[FILE]", "-h, --help", "-v, --version" };
    const QStringList none;
    QTest::newRow("--version") << QStringList{ p, "--version" } << 0 << version << none;
    QTest::newRow("-v") << QStringList{ p, "-v" } << 0 << version << none;
    QTest::newRow("--help") << QStringList{ p, "--help" } << 0 << help << none;
    QTest::newRow("help wins over version")
        << QStringList{ p, "-v", "font.vkf", "-h" } << 0 << help << none;
    QTest::newRow("unknown option")
        << QStringList{ p, "--frobnicate", "--help" } << UsageError << none
        << QStringList{ "vesk-font-editor: ", "'frobnicate'", "--help' for more" };
    QTest::newRow("value given to --version")
        << QStringList{ p, "--version=3" } << UsageError << none << QStringList{ "'--version'" };
    QTest::newRow("nothing asked")
        << QStringList{ p, "font.vkf" } << UsageError << none << QStringList{ "nothing to do" };
}

void TestCli::runCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, outParts);
    QFETCH(QStringList, errParts);

    QString outText;
    QString errText;
    {
        QTextStream out(&outText);
        QTextStream err(&errText);
        QCOMPARE(RunCommand(args, out, err), status);
    }
    const auto check = [](const QString &text, const QStringList &parts) {
        if (parts.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        for (const QString &part : parts)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
    };
    check(outText, outParts);
    check(errText, errParts);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
