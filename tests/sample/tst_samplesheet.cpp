/*
 * Holds SampleSheet to one standard: after a first drawing or an edit, its image equals the one
 * RenderText makes afresh from the same font and text. The edit tests draw a sheet, change the
 * font, and then tell the sheet, which returns the rectangles it repainted. Those are compared
 * too, so a sheet that redraws more than it needs fails just as one that leaves old pixels does.
 * The last tests go the other way, from a point in the image to a character's index and on to its
 * code.
 */
#include "samplesheet.h"
#include "textrender.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace vesk;

using FontEdit = std::function<void(BitmapFont &)>;
// Lets a test table hold a FontEdit: addColumn and QFETCH need a type that Qt's meta-type system
// knows. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FontEdit)

class TestSampleSheet : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsTheRenderCommand_data();
    void drawsAsTheRenderCommand();
    void pixelEditRepaintsOnlyItsGlyph_data();
    void pixelEditRepaintsOnlyItsGlyph();
    void editThatMovesCharactersDrawsAgain_data();
    void editThatMovesCharactersDrawsAgain();
    void severalGlyphsAtOnce();
    void characterAt_data();
    void characterAt();
    void characterWithoutCode();
};

namespace {

constexpr int Scale = 3;
// Two lines: a (4 wide) at 0, i (2) at 4, m (5) at 6; then x, which has no glyph (a box 5 wide),
// at 0 and a at 5, one cell (6) lower.
const QString Text = QStringLiteral("aim\nxa");

// A proportional 5 x 6 Unicode font whose glyphs have ink in every column they draw.
BitmapFont ProportionalFont()
{
    BitmapFont font(5, 6, CodeMeaning::Unicode);
    const auto glyph = [&](char32_t code, int advance, const char *rows) {
        font.Define(code);
        font.SetAdvance(code, advance);
        // rows is one string of 30 characters, row after row, so pixel (x, y) is character y * 5 +
        // x.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                font.WritePixel(code, x, y, rows[y * 5 + x] == '#');
    };
    glyph(U'a', 4,
        ".....#####...##.####.###.#"
        "...."); // ink beyond the advance too
    glyph(U'i', 2,
        "#.....#.#..#.#..#.##....."
        "#....");
    glyph(U'm', 5,
        "........####.#.#.#.##.#.#"
        ".....");
    glyph(U'q', 5,
        "#####.....#####.....#####"
        "#####");
    return font;
}

QImage Rendered(const BitmapFont &font, const QString &text, int scale)
{
    // QImage takes images of different formats as unequal, so the rendering is brought to the
    // sheet's format first.
    return RenderText(font, text, scale).convertToFormat(QImage::Format_RGB32);
}

QList<QRect> Sorted(std::span<const QRect> rects)
{
    // The tests leave open in which order the areas come back; expected lists are written top to
    // bottom, then left to right, to match this sort.
    QList<QRect> list(rects.begin(), rects.end());
    std::sort(list.begin(), list.end(), [](const QRect &a, const QRect &b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    return list;
}

// A font pixel's square at the scale, in a character placed at (left, top) font pixels.
QRect Square(int left, int top, int x, int y, int w = 1, int h = 1)
{
    // Square(5, 6, 1, 2) is pixel (1, 2) of the second a: font pixel (6, 8), which gives QRect(18,
    // 24, 3, 3).
    return QRect((left + x) * Scale, (top + y) * Scale, w * Scale, h * Scale);
}

} // namespace

void TestSampleSheet::drawsAsTheRenderCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("two lines, scale 1") << Text << 1;
    QTest::newRow("two lines, scale 3") << Text << 3;
    QTest::newRow("empty last line") << QStringLiteral("ma\n") << 2;
}

void TestSampleSheet::drawsAsTheRenderCommand()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    const BitmapFont font = ProportionalFont();
    SampleSheet sheet;
    sheet.Draw(font, text, scale);
    QCOMPARE(sheet.Image().format(), QImage::Format_RGB32);
    QCOMPARE(sheet.Image(), Rendered(font, text, scale));
}

void TestSampleSheet::pixelEditRepaintsOnlyItsGlyph_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QList<QRect>>("painted");

    QTest::newRow("a pixel of a, both places") << uint(
        U'a') << QRect(1, 2, 1, 1) << QList<QRect>{ Square(0, 0, 1, 2), Square(5, 6, 1, 2) };
    // The stroke spans columns 2 to 4, but a is drawn only 4 wide, so columns 2 and 3 are what
    // gets painted.
    QTest::newRow("a stroke across the advance, clipped")
        << uint(U'a') << QRect(2, 0, 3, 2)
        << QList<QRect>{ Square(0, 0, 2, 0, 2, 2), Square(5, 6, 2, 0, 2, 2) };
    QTest::newRow("beyond the advance: nothing drawn")
        << uint(U'a') << QRect(4, 3, 1, 1) << QList<QRect>{};
    QTest::newRow("the whole of m")
        << uint(U'm') << QRect(0, 0, 5, 6) << QList<QRect>{ Square(6, 0, 0, 0, 5, 6) };
    QTest::newRow("a glyph the text does not use")
        << uint(U'q') << QRect(0, 0, 5, 6) << QList<QRect>{};
}

void TestSampleSheet::pixelEditRepaintsOnlyItsGlyph()
{
    QFETCH(uint, code);
    QFETCH(QRect, pixels);
    QFETCH(QList<QRect>, painted);

    BitmapFont font = ProportionalFont();
    SampleSheet sheet;
    sheet.Draw(font, Text, Scale);
    // Inverting makes every pixel of the area really change, whatever the glyph held before.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            font.WritePixel(code, x, y, !font.PixelIsSet(code, x, y));

    QCOMPARE(Sorted(sheet.GlyphChanged(font, code, pixels)), painted);
    QCOMPARE(sheet.Image(), Rendered(font, Text, Scale));
}

void TestSampleSheet::editThatMovesCharactersDrawsAgain_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<FontEdit>("edit");
    // The cast gives the value the column's exact type, which Qt Test demands; a bare lambda has a
    // type of its own. With a 3 wide, i and m move left and the image narrows from 33 to 30
    // pixels.
    QTest::newRow("narrower a") << uint(U'a')
                                << FontEdit([](BitmapFont &f) { f.SetAdvance(U'a', 3); });
    QTest::newRow("wider i") << uint(U'i')
                             << FontEdit([](BitmapFont &f) { f.SetAdvance(U'i', 5); });
    // Its box goes, and the blank glyph takes its place.
    QTest::newRow("x gets a glyph") << uint(U'x') << FontEdit([](BitmapFont &f) {
        // The second line shrinks from 9 to 6 font pixels while the first keeps the image 33
        // pixels wide: an unchanged image size does not mean that nothing moved.
        f.Define(U'x');
        f.SetAdvance(U'x', 2);
    });
}

void TestSampleSheet::editThatMovesCharactersDrawsAgain()
{
    QFETCH(uint, code);
    QFETCH(FontEdit, edit);

    BitmapFont font = ProportionalFont();
    SampleSheet sheet;
    sheet.Draw(font, Text, Scale);
    edit(font);
    const QImage expected = Rendered(font, Text, Scale);
    QCOMPARE(
        Sorted(sheet.GlyphChanged(font, code, QRect(0, 0, 5, 6))), QList<QRect>{ expected.rect() });
    QCOMPARE(sheet.Image(), expected);
}

void TestSampleSheet::severalGlyphsAtOnce()
{
    BitmapFont font = ProportionalFont();
    SampleSheet sheet;
    sheet.Draw(font, Text, Scale);
    const std::vector<char32_t> codes{ U'a', U'm', U'q' };
    for (const char32_t code : codes)
        font.WritePixel(code, 0, 5, true);
    // No pixel area is passed, so the whole drawn part of a glyph is repainted, 4 wide for a and 5
    // for m. That holds for a even though its pixel (0, 5) was set already.
    QCOMPARE(Sorted(sheet.GlyphsChanged(font, codes)),
        (QList<QRect>{
            Square(0, 0, 0, 0, 4, 6), Square(6, 0, 0, 0, 5, 6), Square(5, 6, 0, 0, 4, 6) }));
    QCOMPARE(sheet.Image(), Rendered(font, Text, Scale));

    // One of them moving characters draws everything again.
    font.SetAdvance(U'm', 1);
    // m ends its line, so no character after it moves, but the second line is now the longest with
    // 9 font pixels, and the image narrows from 33 to 27.
    QCOMPARE(Sorted(sheet.GlyphsChanged(font, codes)),
        QList<QRect>{ Rendered(font, Text, Scale).rect() });
    QCOMPARE(sheet.Image(), Rendered(font, Text, Scale));
}

void TestSampleSheet::characterAt_data()
{
    QTest::addColumn<QPoint>("point");
    // The index counts drawn characters and skips the line break, so x is 3 and not 4.
    QTest::addColumn<int>("index"); // -1: none
    QTest::addColumn<int>("code"); // -1: none

    QTest::newRow("top left of a") << QPoint(0, 0) << 0 << int(U'a');
    QTest::newRow("last pixel of a") << QPoint(4 * Scale - 1, 6 * Scale - 1) << 0 << int(U'a');
    QTest::newRow("first pixel of i") << QPoint(4 * Scale, 0) << 1 << int(U'i');
    QTest::newRow("m") << QPoint(10 * Scale, 3 * Scale) << 2 << int(U'm');
    QTest::newRow("the box of x has x's code") << QPoint(2 * Scale, 7 * Scale) << 3 << int(U'x');
    QTest::newRow("a on the second line") << QPoint(5 * Scale, 6 * Scale) << 4 << int(U'a');
    // This point lies within the image, whose width of 33 comes from the first line; the second
    // line ends at 9 * 3 = 27.
    QTest::newRow("after the end of a short line") << QPoint(9 * Scale, 7 * Scale) << -1 << -1;
    QTest::newRow("outside the image") << QPoint(11 * Scale, 0) << -1 << -1;
    QTest::newRow("above the image") << QPoint(0, -1) << -1 << -1;
}

void TestSampleSheet::characterAt()
{
    QFETCH(QPoint, point);
    QFETCH(int, index);
    QFETCH(int, code);

    SampleSheet sheet;
    // The font is a temporary that is gone after this line, so CharacterAt and CodeOf must answer
    // from what Draw kept.
    sheet.Draw(ProportionalFont(), Text, Scale);
    const std::optional<std::size_t> found = sheet.CharacterAt(point);
    QCOMPARE(found ? int(*found) : -1, index);
    if (found) {
        const std::optional<char32_t> glyph = sheet.CodeOf(*found);
        QCOMPARE(glyph ? int(*glyph) : -1, code);
    }
}

void TestSampleSheet::characterWithoutCode()
{
    // Windows-1252 has no code for U+4E00: a box no glyph can fill, and nothing to choose.
    BitmapFont font(8, 8);
    font.Define(0x41);
    SampleSheet sheet;
    sheet.Draw(font, QStringLiteral("A\u4E00"), 1);
    QCOMPARE(sheet.CodeOf(*sheet.CharacterAt(QPoint(1, 1))), std::optional<char32_t>(0x41));
    QCOMPARE(sheet.CodeOf(*sheet.CharacterAt(QPoint(9, 1))), std::nullopt);
    QCOMPARE(sheet.Image(), Rendered(font, QStringLiteral("A\u4E00"), 1));
}

// Runs without a GUI application, which is enough for QImage; a test that used QPixmap or widgets
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestSampleSheet)
#include "tst_samplesheet.moc"
