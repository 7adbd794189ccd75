/*
 * Checks Cp1252Char, which turns a one-byte Windows-1252 code into its Unicode character, against
 * a table of sample codes.
 */
#include "codepage.h"

#include <QtTest>

using namespace vesk;

class TestCodepage : public QObject
{
    Q_OBJECT
private slots:
    void characterOfCode_data();
    void characterOfCode();
};

// Below 0x80 and from 0xA0 up a code equals its Unicode value, so the samples include both
// borders. Between them most codes map elsewhere, as 0x80 does to U+20AC.
void TestCodepage::characterOfCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unicode");
    QTest::newRow("null") << 0x00 << 0x0000;
    QTest::newRow("letter") << 0x41 << 0x0041;
    QTest::newRow("delete") << 0x7F << 0x007F;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("right single quote") << 0x92 << 0x2019;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
    // The five unassigned codes stay their own control characters.
    QTest::newRow("unassigned 81") << 0x81 << 0x0081;
    QTest::newRow("unassigned 8D") << 0x8D << 0x008D;
    QTest::newRow("unassigned 8F") << 0x8F << 0x008F;
    QTest::newRow("unassigned 90") << 0x90 << 0x0090;
    QTest::newRow("unassigned 9D") << 0x9D << 0x009D;
}

void TestCodepage::characterOfCode()
{
    QFETCH(int, code);
    QFETCH(int, unicode);
    QCOMPARE(int(Cp1252Char(static_cast<std::uint8_t>(code)).unicode()), unicode);
}

// The conversion needs no event loop or window, so no application object is created.
QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
