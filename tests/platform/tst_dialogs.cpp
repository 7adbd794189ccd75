#include "dialogs.h"

#include <QtTest>

using namespace vesk;

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void defaultExtension_data();
    void defaultExtension();
    void filterList();
    void scriptedAnswersInOrderAndRecords();
};

void TestDialogs::defaultExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/home/u/font" << "/home/u/font.vkf";
    QTest::newRow("own extension kept") << "/home/u/font.bin" << "/home/u/font.bin";
    QTest::newRow("vkf kept") << "/home/u/font.vkf" << "/home/u/font.vkf";
    QTest::newRow("dot in the folder only") << "/home/u.v/font" << "/home/u.v/font.vkf";
    QTest::newRow("empty") << "" << "";
}

void TestDialogs::defaultExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(WithDefaultExtension(path, QStringLiteral("vkf")), expected);
}

void TestDialogs::filterList()
{
    QCOMPARE(QtFilterList(QStringLiteral("VESK Fonts (*.vkf)|*.vkf|All Files (*.*)|*.*")),
             (QStringList{ QStringLiteral("VESK Fonts (*.vkf)"), QStringLiteral("All Files (*.*)") }));
    QCOMPARE(QtFilterList(QStringLiteral("Fonts|*.vkf;*.fnt")),
             QStringList{ QStringLiteral("Fonts (*.vkf *.fnt)") });
}

void TestDialogs::scriptedAnswersInOrderAndRecords()
{
    ScriptedDialogs d;
    d.messageAnswers = { MessageAnswer::No, MessageAnswer::Yes };
    d.fileAnswers = { QStringLiteral("/a.vkf") };
    const MessageRequest q{ QStringLiteral("t"), QStringLiteral("T"), MessageButtons::YesNoCancel,
                            MessageIcon::Question };
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::No);
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::Yes);
    QCOMPARE(d.Message(nullptr, q), MessageAnswer::Cancel); // queue empty
    QCOMPARE(d.messages.size(), std::size_t(3));
    QCOMPARE(d.ChooseFile(nullptr, {}), std::optional<QString>(QStringLiteral("/a.vkf")));
    QCOMPARE(d.ChooseFile(nullptr, {}), std::optional<QString>());
    QCOMPARE(d.fileRequests.size(), std::size_t(2));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
