/*
 * Checks the names given to the 256 byte codes and the writing of numbers as hexadecimal text.
 * Each name is compared with a line of a fixture file, where the line's position is the code.
 * Further passes over all the codes check which ones are undefined and which characters the names
 * use. The tests share no state, so they can run in any order.
 */
#include "charnames.h"

#include <QFile>
#include <QtTest>

#include <set>

using namespace vesk;

namespace {

// The code must be 0 to 255, as the cast would wrap 256 round to 0. The size is passed because a
// string_view need not end in a null.
QString Name(int code)
{
    const std::string_view n = CharNames(static_cast<std::uint8_t>(code));
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

} // namespace

class TestCharNames : public QObject
{
    Q_OBJECT
private slots:
    void matchesIndependentList_data();
    void matchesIndependentList();
    void exactlyFiveUndefinedCodes();
    void namesArePlainPrintableAscii();
    void hexByte_data();
    void hexByte();
};

// The expected names are typed out by hand in the fixture, one a line, in code order.
void TestCharNames::matchesIndependentList_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    const QString path = QFINDTESTDATA("fixtures/charnames.txt");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    // Splitting leaves an empty piece after the final line break; with it removed, 256 lines
    // remain and lines[code] stays in range.
    QCOMPARE(lines.takeLast(), QString()); // the file ends with a line break
    QCOMPARE(lines.size(), 256);
    for (int code = 0; code < 256; ++code)
        QTest::addRow("0x%02X", code) << code << lines[code];
}

void TestCharNames::matchesIndependentList()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(Name(code), expected);
}

void TestCharNames::exactlyFiveUndefinedCodes()
{
    std::set<int> undefined;
    for (int code = 0; code < 256; ++code) {
        if (Name(code) == u"{undefined}")
            undefined.insert(code);
    }
    // Comparing whole sets catches both a missing code and an extra one.
    QCOMPARE(undefined, (std::set<int>{ 0x81, 0x8D, 0x8F, 0x90, 0x9D }));
}

void TestCharNames::namesArePlainPrintableAscii()
{
    for (int code = 0; code < 256; ++code) {
        const std::string_view n = CharNames(static_cast<std::uint8_t>(code));
        QVERIFY2(!n.empty(), qPrintable(QString::number(code, 16)));
        for (const char c : n)
            QVERIFY2(c >= 0x20 && c <= 0x7E, qPrintable(QString::number(code, 16)));
        // front() and back() need a name that is not empty, which the first check in the loop
        // ensures.
        QVERIFY2(n.front() != ' ' && n.back() != ' ', qPrintable(QString::number(code, 16)));
    }
}

void TestCharNames::hexByte_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero is padded") << 0 << "00";
    QTest::newRow("one digit letter padded") << 10 << "0A";
    QTest::newRow("15") << 15 << "0F";
    QTest::newRow("first two-digit value") << 16 << "10";
    QTest::newRow("65") << 65 << "41";
    QTest::newRow("letters upper case") << 239 << "EF";
    QTest::newRow("255") << 255 << "FF";
    // Two digits are the least, not the most: 256 gives three.
    QTest::newRow("three digits kept whole") << 256 << "100";
    QTest::newRow("long value not cut") << 0x12ABC << "12ABC";
}

void TestCharNames::hexByte()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(HexByte(value)), expected);
}

QTEST_APPLESS_MAIN(TestCharNames)
#include "tst_charnames.moc"
