/*
 * Checks how the font store maps a pixel to a byte and a mask, how WritePixel and PixelIsSet work
 * through that mapping, and what the presets, ResetFont and GlyphIsBlank do with the sizes and
 * bytes. Rows take whole bytes with the leftmost pixel in the top bit. A size has to be set, here
 * with ApplyPreset, before pixels can be addressed.
 */
#include "fontstore.h"

#include <QtTest>

using namespace vesk;

class TestFontStore : public QObject
{
    Q_OBJECT
private slots:
    void addressingRule_data();
    void addressingRule();
    void writePixelChangesOnlyItsBit();
    void resetFontKeepsSize();
    void presets_data();
    void presets();
    void fourWideLowNibbleIsInvisibleButNotBlank();
};

void TestFontStore::addressingRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("mask");

    QTest::newRow("8x8 first pixel") << 8 << 0 << 0 << 0 << 0x80;
    QTest::newRow("8x8 last pixel") << 8 << 7 << 7 << 7 << 0x01;
    // A row 4 wide still takes a byte of its own, using bits 0x80 to 0x10.
    QTest::newRow("4x8 last pixel is the high nibble") << 4 << 3 << 7 << 7 << 0x10;
    QTest::newRow("16x16 end of left byte") << 16 << 7 << 0 << 0 << 0x01;
    QTest::newRow("16x16 start of right byte") << 16 << 8 << 0 << 1 << 0x80;
    QTest::newRow("16x16 last pixel") << 16 << 15 << 15 << 31 << 0x01;
    // Row 5 starts at byte 5 * 2 = 10 and column 9 is in its second byte, 11, at 0x80 >> 1 = 0x40.
    QTest::newRow("16x16 row 5 column 9") << 16 << 9 << 5 << 11 << 0x40;
}

void TestFontStore::addressingRule()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, byteIndex);
    QFETCH(int, mask);
    const auto a = AddressOf(width, x, y);
    QVERIFY(a.has_value());
    QCOMPARE(a->byteIndex, byteIndex);
    QCOMPARE(int(a->mask), mask);
    // The mask is also 2 to the power (7 - x mod 8).
    QCOMPARE(int(a->mask), 1 << (7 - x % 8));
}

void TestFontStore::writePixelChangesOnlyItsBit()
{
    FontStore s;
    s.ApplyPreset(2);
    // WritePixel returns whether the bit changed, not whether the pixel is set. Column 8 of row 0
    // in a 16-wide glyph is the top bit of byte 1.
    QVERIFY(s.WritePixel(0x41, 8, 0, true));
    QCOMPARE(int(s.FontData[0x41][1]), 0x80);
    QVERIFY(!s.WritePixel(0x41, 8, 0, true)); // already set: no change
    QCOMPARE(int(s.FontData[0x41][1]), 0x80);
    QVERIFY(s.PixelIsSet(0x41, 8, 0));
    QVERIFY(!s.PixelIsSet(0x41, 7, 0));
    QVERIFY(!s.WritePixel(0x41, 7, 0, false)); // already clear
    QVERIFY(s.WritePixel(0x41, 8, 0, false));
    QCOMPARE(int(s.FontData[0x41][1]), 0);
    QVERIFY(!AddressOf(5, 0, 0).has_value());
    FontStore none; // no size yet: nothing is addressed
    QVERIFY(!none.WritePixel(1, 0, 0, true));
    QCOMPARE(int(none.FontData[1][0]), 0);
}

void TestFontStore::resetFontKeepsSize()
{
    FontStore s;
    s.ApplyPreset(0);
    // Byte 31 lies past the 8 bytes a glyph uses at preset 0.
    s.FontData[0xFF][31] = 0x5A;
    s.FontData[0][0] = 1;
    s.CharDefined[0x21] = true;
    s.ResetFont();
    QCOMPARE(s, [] {
        FontStore e;
        e.ApplyPreset(0);
        return e;
    }());
    QCOMPARE(int(s.FontWidth), 4);
    QCOMPARE(int(s.FontHeight), 8);
    QCOMPARE(int(s.BytesPerChar), 8);
}

void TestFontStore::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << 0 << 4 << 8 << 8 << "Size: 4 x 8";
    QTest::newRow("1") << 1 << 8 << 8 << 8 << "Size: 8 x 8";
    QTest::newRow("2") << 2 << 16 << 16 << 32 << "Size: 16 x 16";
}

void TestFontStore::presets()
{
    QFETCH(int, index);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytes);
    QFETCH(QString, status);
    FontStore s;
    s.ApplyPreset(index);
    QCOMPARE(int(s.FontWidth), width);
    QCOMPARE(int(s.FontHeight), height);
    QCOMPARE(int(s.BytesPerChar), bytes);
    // The text follows from the width alone, and is passed on with its length.
    QCOMPARE(QString::fromUtf8(
                 SizeStatusText(s.FontWidth).data(), qsizetype(SizeStatusText(s.FontWidth).size())),
        status);
    // Finds the preset from the sizes it set, the reverse of ApplyPreset.
    QCOMPARE(PresetIndexOf(s.FontWidth, s.FontHeight, s.BytesPerChar), std::optional<int>(index));
}

void TestFontStore::fourWideLowNibbleIsInvisibleButNotBlank()
{
    FontStore s;
    s.ApplyPreset(0);
    // Columns 0 to 3 read masks 0x80 to 0x10, so 0x0F has no visible pixel, yet GlyphIsBlank goes
    // by whole bytes.
    s.FontData[0x30][3] = 0x0F;
    for (int x = 0; x < 4; ++x)
        QVERIFY(!s.PixelIsSet(0x30, x, 3));
    QVERIFY(!s.GlyphIsBlank(0x30));
    // Bytes past BytesPerChar do not count.
    s.FontData[0x31][8] = 0xFF;
    QVERIFY(s.GlyphIsBlank(0x31));
}

QTEST_APPLESS_MAIN(TestFontStore)
#include "tst_fontstore.moc"
