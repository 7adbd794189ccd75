#include "dialogs.h"

#include <QApplication>
#include <QTimer>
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
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
};

void TestDialogs::defaultExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/home/u/font"
                                  << "/home/u/font.vkf";
    QTest::newRow("own extension kept") << "/home/u/font.bin"
                                        << "/home/u/font.bin";
    QTest::newRow("vkf kept") << "/home/u/font.vkf"
                              << "/home/u/font.vkf";
    QTest::newRow("dot in the folder only") << "/home/u.v/font"
                                            << "/home/u.v/font.vkf";
    QTest::newRow("empty") << ""
                           << "";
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

void TestDialogs::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton"); // -1: none named
    QTest::addColumn<int>("answer");
    const int yesNo = int(MessageButtons::YesNo);
    const int yesNoCancel = int(MessageButtons::YesNoCancel);
    QTest::newRow("Yes/No: the first") << yesNo << -1 << int(MessageAnswer::Yes);
    QTest::newRow("Yes/No: No named") << yesNo << int(MessageAnswer::No) << int(MessageAnswer::No);
    QTest::newRow("Yes/No/Cancel: the first") << yesNoCancel << -1 << int(MessageAnswer::Yes);
    QTest::newRow("Yes/No/Cancel: Cancel named")
        << yesNoCancel << int(MessageAnswer::Cancel) << int(MessageAnswer::Cancel);
    QTest::newRow("OK") << int(MessageButtons::Ok) << -1 << int(MessageAnswer::Ok);
}

void TestDialogs::enterPressesTheDefaultButton()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    MessageRequest request{ QStringLiteral("Lose it?"), QStringLiteral("Save Font File"),
        MessageButtons(buttons), MessageIcon::Question };
    if (defaultButton >= 0)
        request.defaultButton = MessageAnswer(defaultButton);
    // Enter on the box once it shows.
    bool pressed = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || pressed)
            return;
        pressed = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start();
    QtDialogs dialogs;
    QCOMPARE(int(dialogs.Message(nullptr, request)), answer);
    QVERIFY(pressed);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
