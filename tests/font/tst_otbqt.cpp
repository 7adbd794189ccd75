/*
 * Encodes a seeded random font once per format, registers the bytes with QFontDatabase, then loads
 * the same bytes into a QRawFont and compares its character map and advances glyph by glyph.
 */
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QtTest>

using namespace vesk;

// Qt takes what we write as an application font, and its raw font finds every glyph.
class TestOtbQt : public QObject
{
    Q_OBJECT
private slots:
    void qtLoadsOurFont_data();
    void qtLoadsOurFont();
};

void TestOtbQt::qtLoadsOurFont_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("OpenType bitmap") << "otb";
    QTest::newRow("TrueType") << "ttf";
}

void TestOtbQt::qtLoadsOurFont()
{
    QFETCH(QString, format);
    std::mt19937 rng(11);
    BitmapFont font = RandomFont(10, 16, rng, true);
    // A code beyond 0xFFFF takes the character map past the BMP; QString holds it as two units,
    // yet one glyph must come back for it below.
    Draw(font, 0x1F600, "##|##", 9);
    QVERIFY(!SetPropertyText(font, FamilyProperty, "Vesk Qt Probe"));
    const auto otb = EncodeFont(font, *FindFormat(format.toStdString()));
    QVERIFY(otb.Ok());
    const QByteArray data = QBytes(*otb);

    const int id = QFontDatabase::addApplicationFontFromData(data);
    QVERIFY(id != -1);
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains("Vesk Qt Probe"));

    QRawFont raw;
    // 16 is the cell height given to RandomFont, so one font pixel is one pixel here and the
    // advances compare directly.
    raw.loadFromData(data, 16, QFont::PreferNoHinting);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), QString("Vesk Qt Probe"));
    int found = 0;
    for (std::size_t i = 0; i < font.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = font.GlyphAt(i);
        if (!g.defined)
            continue;
        QVERIFY2(raw.supportsCharacter(uint(g.code)), qPrintable(QString::number(g.code, 16)));
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&g.code, 1));
        QCOMPARE(glyphs.size(), 1);
        // Index 0 is the glyph shown for a missing character.
        QVERIFY(glyphs[0] != 0);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QCOMPARE(qRound(advances.at(0).x()), g.advance);
        ++found;
    }
    QCOMPARE(std::size_t(found), font.DefinedCount());
    QVERIFY(QFontDatabase::removeApplicationFont(id));
}

// QFontDatabase needs the application object that this main creates.
QTEST_MAIN(TestOtbQt)
#include "tst_otbqt.moc"
