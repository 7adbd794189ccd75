/*
 * Calls the command-line functions inside the test process and compares what they return or write.
 * For a data-driven test, the table function fills named rows and the test function of the
 * matching name runs once for each row, so a new case is usually one more row. The argument lists
 * put the program's name first, and the functions are expected to skip it. No test uses another's
 * result; one changes the working folder of the process and puts it back.
 */
#include "cli.h"

#include <QtTest>

using namespace vesk::cli;

namespace {

// Leaves an empty file at the path, closed when the QFile goes out of scope. QVERIFY returns from
// this helper alone: if the open fails, the test is marked failed but the caller still runs on.
void WriteFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test finds the tests among the private slots by name and pairs each one with its table
// through the _data suffix, so the two names must be changed together.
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
    void wordNamingAFile();
    void unknownCommand_data();
    void unknownCommand();
    void editorStartProblem_data();
    void editorStartProblem();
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
    // The option's value has to be taken along with it. If "offscreen" were left over, it would be
    // the first plain word and be judged as an unknown command, as "frobnicate" is below.
    QTest::newRow("Qt's option with two dashes")
        << QStringList{ p, "--platform", "offscreen", "font.vkf" } << false;
    // With the value attached by "=", the next argument is not swallowed as a value: "-reverse" is
    // judged as an option of its own.
    QTest::newRow("Qt's option with its value attached")
        << QStringList{ p, "-style=fusion", "-reverse" } << false;
    // An option neither the program nor Qt knows is a mistake the command line reports.
    QTest::newRow("unknown option") << QStringList{ p, "--verbose" } << true;
    QTest::newRow("unknown option beside Qt's")
        << QStringList{ p, "-style", "fusion", "--frobnicate" } << true;
    QTest::newRow("unknown word") << QStringList{ p, "frobnicate" } << true;
    QTest::newRow("misspelt command") << QStringList{ p, "conver", "a", "b" } << true;
    QTest::newRow("unknown word past Qt's option")
        << QStringList{ p, "-platform", "offscreen", "frobnicate" } << true;
    // After "--" a word is a file name even where no such file exists. A slash has the same effect
    // in the next row, so neither is tested against the list of commands.
    QTest::newRow("a word after --") << QStringList{ p, "--", "frobnicate" } << false;
    QTest::newRow("a word in a folder") << QStringList{ p, "fonts/frobnicate" } << false;
    QTest::newRow("--help") << QStringList{ p, "--help" } << true;
    QTest::newRow("-h") << QStringList{ p, "-h" } << true;
    QTest::newRow("--version") << QStringList{ p, "--version" } << true;
    QTest::newRow("-v") << QStringList{ p, "-v" } << true;
    QTest::newRow("after a file") << QStringList{ p, "font.vkf", "--version" } << true;
    QTest::newRow("a file named --help") << QStringList{ p, "--", "--help" } << false;
    QTest::newRow("a file named -h.vkf") << QStringList{ p, "--", "-h.vkf" } << false;
    // Without "--" the leading dash makes this an option, whatever follows it; the row above names
    // the same file and opens it.
    QTest::newRow("-h.vkf without --") << QStringList{ p, "-h.vkf" } << true;
    QTest::newRow("a command") << QStringList{ p, "convert", "a.psf", "b.bdf" } << true;
    QTest::newRow("each command") << QStringList{ p, "check" } << true;
    QTest::newRow("a file named like a command") << QStringList{ p, "./info" } << false;
    // A command counts only as the first word. Once a file name has come, "render" is one more
    // file name.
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

// Valid UTF-8 decodes as usual. Each byte that is not part of a valid sequence becomes the lone
// surrogate U+DC00 plus the byte, so 0xE9 gives U+DCE9, which valid UTF-8 cannot produce; that is
// what makes the way back unambiguous.
void TestCli::fileNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // as the parser sees it
    QTest::newRow("ASCII") << QByteArray("font.bdf") << QStringLiteral("font.bdf");
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\xF0\x9F\x98\x80.bdf")
                           << QStringLiteral("caf\u00E9\U0001F600.bdf");
    QTest::newRow("Latin-1 byte") << QByteArray("bad\xE9name.bdf")
                                  << QString::fromUtf16(u"bad\xDCE9name.bdf");
    // E2 82 starts a sequence of three bytes whose last is absent. Both bytes are kept, each as
    // its own surrogate, instead of one mark for the whole sequence.
    QTest::newRow("cut sequence") << QByteArray("a\xE2\x82")
                                  << QString::fromUtf16(u"a\xDCE2\xDC82");
    // A lenient decoder would turn these two bytes into "/", changing the path. The next two rows
    // are likewise well-formed in shape only: they would decode to U+D800 and U+110000, neither of
    // which UTF-8 may encode.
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
    // The decoded text is compared as well as the round trip, since two functions that made
    // matching mistakes would still give back the same bytes.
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
    // No file and an empty file name compare as equal here, because the table writes "" for none.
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
    const QStringList version{ "vesk-font-editor 3.0.0\n" };
    const QStringList help{ "Usage:", "[FILE]", "-h, --help", "-v, --version" };
    const QStringList none;
    QTest::newRow("--version") << QStringList{ p, "--version" } << 0 << version << none;
    QTest::newRow("-v") << QStringList{ p, "-v" } << 0 << version << none;
    QTest::newRow("--help") << QStringList{ p, "--help" } << 0 << help << none;
    // --help is honoured wherever it stands, here after --version and a file name, and the version
    // is then not written.
    QTest::newRow("help wins over version")
        << QStringList{ p, "-v", "font.vkf", "-h" } << 0 << help << none;
    // An unknown option is reported even though --help follows it: the parse fails before any
    // request is carried out, so nothing goes to the normal output.
    QTest::newRow("unknown option")
        << QStringList{ p, "--frobnicate", "--help" } << UsageError << none
        << QStringList{ "vesk-font-editor: ", "'frobnicate'", "--help' for more" };
    QTest::newRow("value given to --version")
        << QStringList{ p, "--version=3" } << UsageError << none << QStringList{ "'--version'" };
    const QString usage = QStringLiteral("Usage: vesk-font-editor [options] [FILE]");
    QTest::newRow("unknown option alone")
        << QStringList{ p, "--frobnicate" } << UsageError << none
        << QStringList{ "vesk-font-editor: ", "'frobnicate'", usage, "--help' for more" };
    // The complaint must name the unknown option, not "-style" or its value; those are Qt's and
    // pass through.
    QTest::newRow("unknown option beside Qt's")
        << QStringList{ p, "-style", "fusion", "--frobnicate", "font.vkf" } << UsageError << none
        << QStringList{ "'frobnicate'", usage };
    QTest::newRow("Qt's option beside --help")
        << QStringList{ p, "-platform", "offscreen", "--help" } << 0 << help << none;
    QTest::newRow("unknown command")
        << QStringList{ p, "frobnicate" } << UsageError << none
        << QStringList{ "vesk-font-editor: unknown command 'frobnicate'", usage };
    // A lone file name is work for the editor, and WantsCommandLine turns it down. Handed to
    // RunCommand all the same, it is a usage error, not a silent success.
    QTest::newRow("nothing asked")
        << QStringList{ p, "font.vkf" } << UsageError << none << QStringList{ "nothing to do" };
}

void TestCli::wordNamingAFile()
{
    // A word that names a file in the working folder opens it, command-like or not.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("frobnicate")));
    // The working folder belongs to the whole process. It is put back before the result is
    // checked, because a failing QVERIFY leaves the function at once and later tests would then
    // run in a folder that QTemporaryDir has deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const bool wanted = WantsCommandLine({ QStringLiteral("vesk-font-editor"), "frobnicate" });
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!wanted);
}

// The rows mark out how near a word must be to earn a suggestion: "randar" is two letters from
// "render" and gets one, "conveyor" is three edits from "convert" and gets none.
void TestCli::unknownCommand_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suggestion"); // "" for none

    QTest::newRow("far from every command") << "frobnicate"
                                            << "";
    QTest::newRow("a letter short") << "conver"
                                    << "convert";
    QTest::newRow("a letter too many") << "infos"
                                       << "info";
    QTest::newRow("two letters swapped") << "chekc"
                                         << "check";
    QTest::newRow("two letters wrong") << "randar"
                                       << "render";
    QTest::newRow("capitals") << "Check"
                              << "check";
    // "inop" is also two letters from its nearest command, "info", but half of so short a word is
    // wrong, so the allowance depends on length as well as on the distance.
    QTest::newRow("short and two letters off") << "inop"
                                               << "";
    QTest::newRow("three letters off") << "conveyor"
                                       << "";
}

void TestCli::unknownCommand()
{
    QFETCH(QString, word);
    QFETCH(QString, suggestion);

    QString outText;
    QString errText;
    {
        // The block ends both streams before their strings are read, so the checks below do not
        // depend on a flush.
        QTextStream out(&outText);
        QTextStream err(&errText);
        QCOMPARE(RunCommand({ QStringLiteral("vesk-font-editor"), word, "a", "b" }, out, err),
            UsageError);
    }
    QVERIFY2(outText.isEmpty(), qPrintable(outText));
    QVERIFY2(errText.startsWith(QStringLiteral("vesk-font-editor: unknown command '%1'").arg(word)),
        qPrintable(errText));
    const QString hint = QStringLiteral("did you mean '%1'?").arg(suggestion);
    // Without a near command the phrase must be absent altogether; an empty pair of quotes would
    // be a failure too.
    if (suggestion.isEmpty())
        QVERIFY2(!errText.contains(QStringLiteral("did you mean")), qPrintable(errText));
    else
        QVERIFY2(errText.contains(hint), qPrintable(errText));
}

void TestCli::editorStartProblem_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE
    QTest::addColumn<bool>("refused");

    const QString p = QStringLiteral("vesk-font-editor");
    const QStringList none;
    QTest::newRow("nothing set") << QStringList{ p } << none << true;
    QTest::newRow("empty DISPLAY") << QStringList{ p } << QStringList{ "DISPLAY=" } << true;
    QTest::newRow("X display") << QStringList{ p } << QStringList{ "DISPLAY=:0" } << false;
    QTest::newRow("Wayland display")
        << QStringList{ p, "font.vkf" } << QStringList{ "WAYLAND_DISPLAY=wayland-0" } << false;
    // The platforms that draw without a window system need no display.
    QTest::newRow("offscreen platform")
        << QStringList{ p } << QStringList{ "QT_QPA_PLATFORM=offscreen" } << false;
    QTest::newRow("minimal platform")
        << QStringList{ p } << QStringList{ "QT_QPA_PLATFORM=minimal" } << false;
    QTest::newRow("X platform") << QStringList{ p } << QStringList{ "QT_QPA_PLATFORM=xcb" } << true;
    QTest::newRow("window systems only")
        << QStringList{ p } << QStringList{ "QT_QPA_PLATFORM=wayland;xcb" } << true;
    // The variable may hold a list of platforms to try in turn. One entry that draws without a
    // display is enough to let the editor start.
    QTest::newRow("a fallback without a display")
        << QStringList{ p } << QStringList{ "QT_QPA_PLATFORM=wayland;offscreen" } << false;
    QTest::newRow("platform option") << QStringList{ p, "-platform", "offscreen" } << none << false;
    // What follows the colon is a setting of the platform; only the name before it decides.
    QTest::newRow("platform option, two dashes")
        << QStringList{ p, "--platform", "offscreen:size=100x100" } << none << false;
    QTest::newRow("platform option over the variable")
        << QStringList{ p, "-platform", "xcb" } << QStringList{ "QT_QPA_PLATFORM=offscreen" }
        << true;
    QTest::newRow("display option") << QStringList{ p, "-display", ":1" } << none << false;
    // After "--" these are two file names, so no platform has been chosen and the absent display
    // still counts.
    QTest::newRow("a file named -platform")
        << QStringList{ p, "--", "-platform", "offscreen" } << none << true;
}

void TestCli::editorStartProblem()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(bool, refused);

    // Starts empty rather than from the system's environment, so a display set where the tests run
    // cannot change a row's result.
    QProcessEnvironment env;
    // The name is what stands before the first "=", the value all that follows it: "DISPLAY="
    // gives an empty value, which the table expects to count as unset.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    const std::optional<QString> problem = EditorStartProblem(args, env);
    QCOMPARE(problem.has_value(), refused);
    if (refused)
        QCOMPARE(*problem, QStringLiteral("no display (DISPLAY or WAYLAND_DISPLAY is not set)"));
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
    // QVERIFY2 inside the lambda leaves the lambda alone, so both texts are checked even when the
    // first is wrong. An empty list of parts demands silence; otherwise each part must occur
    // somewhere, in no set order.
    const auto check = [](const QString &text, const QStringList &parts) {
        if (parts.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        for (const QString &part : parts)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
    };
    check(outText, outParts);
    check(errText, errParts);
}

// The guiless main creates a QCoreApplication, so these tests need no display themselves.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
