#include "textrender.h"

#include <QtTest>

using namespace vesk;

class TestTextRender : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void redrawingOneCharacterEqualsDrawingAgain();
    void redrawingPixelsInEitherFormat_data();
    void redrawingPixelsInEitherFormat();
    void nothingToDraw();
    void pngDrawsWhatTheWindowDoes_data();
    void pngDrawsWhatTheWindowDoes();
    void sizeLimits_data();
    void sizeLimits();
};

namespace {

// A 6 x 4 font of glyph positions whose table puts 'a' at 1 and 'b' (2 wide) at 2; position 3
// draws only a sequence.
BitmapFont ConsoleFont()
{
    BitmapFont font(6, 4, CodeMeaning::GlyphIndex);
    for (char32_t code = 1; code <= 3; ++code)
        font.Define(code);
    font.SetAdvance(2, 2);
    font.SetUnicodeEntries(1, { { U"a", false } });
    font.SetUnicodeEntries(2, { { U"b", false } });
    font.SetUnicodeEntries(3, { { U"c\u0301", true } });
    return font;
}

QString Placed(const TextLayout &layout)
{
    QStringList parts;
    for (const PlacedCharacter &p : layout.characters)
        parts.append(QStringLiteral("%1@%2,%3w%4")
                         .arg(p.code ? QString::number(*p.code) : QStringLiteral("box"))
                         .arg(p.x)
                         .arg(p.y)
                         .arg(p.width));
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestTextRender::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("placed");
    QTest::addColumn<QSize>("size");

    QTest::newRow("through the table") << "ab"
                                       << "1@0,0w6 2@6,0w2" << QSize(8, 4);
    // A character only a sequence draws, and one the table lacks, take a cell-wide box.
    QTest::newRow("no glyph") << "cA"
                              << "box@0,0w6 box@6,0w6" << QSize(12, 4);
    QTest::newRow("lines") << "b\nab\n"
                           << "2@0,0w2 1@0,4w6 2@6,4w2" << QSize(8, 12);
}

void TestTextRender::layout()
{
    QFETCH(QString, text);
    QFETCH(QString, placed);
    QFETCH(QSize, size);
    const TextLayout layout = LayOutText(ConsoleFont(), text);
    QCOMPARE(Placed(layout), placed);
    QCOMPARE(QSize(layout.width, layout.height), size);
}

void TestTextRender::redrawingOneCharacterEqualsDrawingAgain()
{
    BitmapFont font = ConsoleFont();
    font.WritePixel(1, 0, 0, true);
    const QString text = QStringLiteral("aba\nba");
    QImage image = RenderText(font, text, 3);
    QCOMPARE(image.size(), QSize(14 * 3, 8 * 3));

    // The sample view's way: after an edit of 'a', redraw only the cells of 'a'.
    font.WritePixel(1, 0, 0, false);
    font.WritePixel(1, 5, 3, true);
    for (const PlacedCharacter &placed : LayOutText(font, text).characters) {
        if (placed.code == char32_t(1))
            DrawCharacter(image, font, placed, 3);
    }
    QCOMPARE(image, RenderText(font, text, 3));
}

void TestTextRender::redrawingPixelsInEitherFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QRect>("pixels");
    const int mono = QImage::Format_Mono;
    const int rgb32 = QImage::Format_RGB32;
    QTest::newRow("mono, one pixel") << mono << 1u << QRect(5, 3, 1, 1);
    QTest::newRow("RGB32, one pixel") << rgb32 << 1u << QRect(0, 0, 1, 1);
    QTest::newRow("RGB32, a block") << rgb32 << 1u << QRect(1, 1, 4, 2);
    QTest::newRow("RGB32, the whole cell") << rgb32 << 1u << QRect(0, 0, 6, 4);
    // b draws two columns; its others stay as they are.
    QTest::newRow("mono, across the advance") << mono << 2u << QRect(1, 0, 3, 4);
    QTest::newRow("RGB32, beyond the advance") << rgb32 << 2u << QRect(3, 0, 3, 4);
}

void TestTextRender::redrawingPixelsInEitherFormat()
{
    QFETCH(int, format);
    QFETCH(uint, code);
    QFETCH(QRect, pixels);
    BitmapFont font = ConsoleFont();
    font.WritePixel(1, 2, 1, true);
    font.WritePixel(2, 1, 2, true);
    const QString text = QStringLiteral("aba\nba");
    const auto draw
        = [&] { return RenderLayout(font, LayOutText(font, text), 3, QImage::Format(format)); };
    QImage image = draw();
    QCOMPARE(image.format(), QImage::Format(format));
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
        RenderText(font, text, 3).convertToFormat(QImage::Format_RGB32));

    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            font.WritePixel(code, x, y, !font.PixelIsSet(code, x, y));
    for (const PlacedCharacter &placed : LayOutText(font, text).characters) {
        if (placed.code == code)
            DrawCharacterPixels(image, font, placed, 3, pixels);
    }
    QCOMPARE(image, draw());
}

void TestTextRender::nothingToDraw()
{
    QVERIFY(RenderText(ConsoleFont(), QString(), 1).isNull());
    QVERIFY(RenderText(ConsoleFont(), QStringLiteral("\n\n"), 1).isNull());
    QVERIFY(RenderText(BitmapFont(), QStringLiteral("a"), 1).isNull());
}

// The command line draws a one-bit image and writes it as PNG without Qt; decoded, it must hold
// the pixels the sample window draws for the same text and scale.
void TestTextRender::pngDrawsWhatTheWindowDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("glyphs and boxes") << "aXb" << 1;
    QTest::newRow("lines of other lengths") << "aba\nb\n\nc" << 3;
    // Rows not a whole number of bytes wide, and squares across byte bounds.
    QTest::newRow("odd width") << "ab" << 5;
    QTest::newRow("largest scale") << "ba" << 16;
}

void TestTextRender::pngDrawsWhatTheWindowDoes()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    BitmapFont font = ConsoleFont();
    font.WritePixel(1, 0, 0, true);
    font.WritePixel(1, 5, 3, true);
    font.WritePixel(1, 2, 1, true);
    font.WritePixel(2, 1, 2, true);

    const std::optional<MonoImage> image = DrawText(font, LayOutText(font, text), scale);
    QVERIFY(image);
    std::string error;
    const std::optional<std::vector<std::uint8_t>> png = EncodeMonoPng(*image, error);
    QVERIFY2(png, error.c_str());
    const QImage decoded = QImage::fromData(png->data(), int(png->size()), "PNG");
    QVERIFY(!decoded.isNull());
    const QImage expected = RenderText(font, text, scale).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), expected);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QCOMPARE(image->Ink(x, y), expected.pixel(x, y) == qRgb(0, 0, 0));
}

// Both ways refuse the same images: too wide, too high, or too many bytes in all.
void TestTextRender::sizeLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("made");
    const QString wide(174763, QLatin1Char('a')); // 6 pixels each: 1,048,578 at scale 1
    QTest::newRow("widest") << wide.left(174762) << 1 << true;
    QTest::newRow("too wide") << wide << 1 << false;
    QTest::newRow("too wide when scaled") << QString(10923, QLatin1Char('a')) << 16 << false;
    QTest::newRow("too high") << QStringLiteral("a\n").repeated(16385) << 16 << false;
    // 1,048,512 x 8,256 pixels: neither side too long, but more than 1 GB even at one bit.
    QTest::newRow("too many bytes")
        << QString(10922, QLatin1Char('a')) + QStringLiteral("\n").repeated(128) << 16 << false;
}

void TestTextRender::sizeLimits()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(bool, made);
    const BitmapFont font = ConsoleFont();
    const TextLayout layout = LayOutText(font, text);
    QCOMPARE(DrawText(font, layout, scale).has_value(), made);
    QCOMPARE(!RenderLayout(font, layout, scale).isNull(), made);
}

QTEST_GUILESS_MAIN(TestTextRender)
#include "tst_textrender.moc"
