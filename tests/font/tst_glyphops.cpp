/*
 * Checks the pixel transforms of TransformGlyph() on packed glyph rows in two ways. Hand-drawn
 * pictures fix the exact result of single transforms, and random glyphs go through sequences that
 * must lead back to the input. Both rest on the same rules: only the columns left of the advance
 * take part, shifts wrap around, rotation needs an advance equal to the height, and a refused
 * transform returns false and leaves the bytes alone. FromArt() and ToArt() carry glyphs between
 * bytes and pictures, so a failed comparison prints as a picture.
 */
#include "glyphops.h"

#include "artbytes.h"

#include <QtTest>

#include <random>
#include <vector>

using namespace vesk;
using namespace testart;

// Lets the enum travel through addColumn() and QFETCH as a test data column. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(vesk::GlyphTransform)

namespace {

// Takes the bytes by value and returns the changed copy, so that calls can be nested while the
// caller's input stays as it was. A refusal comes back as an empty vector.
Bytes Transformed(Bytes b, const GlyphShape &s, GlyphTransform t)
{
    if (!TransformGlyph(b, s, t))
        return {};
    return b;
}

// Fills whole bytes, so the padding and the columns beyond the advance get random bits too, which
// the check for untouched columns depends on. The generator's sequence is fixed by the C++
// standard, so a seed gives the same glyph on every run.
Bytes Random(const GlyphShape &s, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(std::size_t(RowBytesOf(s.width) * s.height));
    for (auto &v : b)
        v = std::uint8_t(rng());
    return b;
}

// Two tests loop over this list. A new transform has to be added here by hand, or they will not
// cover it.
constexpr GlyphTransform AllTransforms[] = {
    GlyphTransform::Invert,
    GlyphTransform::FlipHorizontally,
    GlyphTransform::FlipVertically,
    GlyphTransform::RotateClockwise,
    GlyphTransform::RotateAnticlockwise,
    GlyphTransform::ShiftUp,
    GlyphTransform::ShiftDown,
    GlyphTransform::ShiftLeft,
    GlyphTransform::ShiftRight,
};

// Each dash is one blank row. The 16-row pictures put this in place of %1, next to three rows
// written out: 3 + 13 = 16.
const char *const BlankRows13 = "- - - - - - - - - - - - -";

} // namespace

class TestGlyphOps : public QObject
{
    Q_OBJECT
private slots:
    void transform_data();
    void transform();
    void compositionsGiveBackTheInput_data();
    void compositionsGiveBackTheInput();
    void refusesWhatIsNoGlyphOfTheShape();
};

// In the pictures '#' is a set pixel, '.' a clear one, and a space ends the row. The '|' stands at
// the glyph's width, with the padding bits of the last byte behind it; in16() puts ':' at the
// advance.
void TestGlyphOps::transform_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("advance");
    QTest::addColumn<GlyphTransform>("transform");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // empty: refused, the bytes stay

    using T = GlyphTransform;
    // The low nibble of a 4 x 8 glyph is never drawn, and every transform keeps it.
    const QString g4 = "##..|#..# #...|.##. #...|.... ....|#### ...#|#... ..##|..#. ....|.#.. "
                       ".#..|...#";
    QTest::newRow("4x8 invert") << 4 << 8 << 4 << T::Invert << g4
                                << "..##|#..# .###|.##. .###|.... ####|#### ###.|#... "
                                   "##..|..#. ####|.#.. #.##|...#";
    QTest::newRow("4x8 flip horizontally")
        << 4 << 8 << 4 << T::FlipHorizontally << g4
        << "..##|#..# ...#|.##. ...#|.... ....|#### #...|#... ##..|..#. ....|.#.. ..#.|...#";
    // The last row's .#.. comes to the top, but the padding does not travel with it: row 0 still
    // ends in its own #..#.
    QTest::newRow("4x8 shift down wraps the last row")
        << 4 << 8 << 4 << T::ShiftDown << g4
        << ".#..|#..# ##..|.##. #...|.... #...|#### ....|#... ...#|..#. ..##|.#.. ....|...#";
    QTest::newRow("4x8 shift left wraps the first column")
        << 4 << 8 << 4 << T::ShiftLeft << g4
        << "#..#|#..# ...#|.##. ...#|.... ....|#### ..#.|#... .##.|..#. ....|.#.. #...|...#";
    QTest::newRow("4x8 rotation refused: not square")
        << 4 << 8 << 4 << T::RotateClockwise << g4 << QString();

    // The corner has two pixels across and three down, so the two directions of rotation cannot be
    // mixed up. Clockwise, pixel x,y goes to 7-y,x: the three pixels of column 0 at rows 0 to 2
    // land in row 0 at columns 7, 6 and 5.
    const QString g8 = "##...... #....... #....... - - - - .......#";
    QTest::newRow("8x8 rotate clockwise")
        << 8 << 8 << 8 << T::RotateClockwise << g8 << ".....### .......# - - - - - #.......";
    QTest::newRow("8x8 rotate anticlockwise")
        << 8 << 8 << 8 << T::RotateAnticlockwise << g8 << ".......# - - - - - #....... ###.....";
    QTest::newRow("8x8 flip vertically")
        << 8 << 8 << 8 << T::FlipVertically << g8 << ".......# - - - - #....... #....... ##......";

    // Row 1 has pixels 7 and 8 set, one on each side of the byte boundary. Shifted right they
    // become 8 and 9, so a bit must be carried from the first byte into the second. Pixel 15 of
    // the last row wraps round to column 0.
    const QString g16
        = QString("###.....#....... .......##....... %1 ...............#").arg(BlankRows13);
    QTest::newRow("16x16 shift right crosses the byte")
        << 16 << 16 << 16 << T::ShiftRight << g16
        << QString(".###.....#...... ........##...... %1 #...............").arg(BlankRows13);
    QTest::newRow("16x16 flip horizontally")
        << 16 << 16 << 16 << T::FlipHorizontally << g16
        << QString(".......#.....### .......##....... %1 #...............").arg(BlankRows13);
    QTest::newRow("16x16 rotate clockwise")
        << 16 << 16 << 16 << T::RotateClockwise << g16
        << "...............# ...............# ...............# - - - - "
           "..............#. ..............## - - - - - - #...............";
    QTest::newRow("16x16 shift up wraps the first row")
        << 16 << 16 << 16 << T::ShiftUp << g16
        << QString(".......##....... %1 ...............# ###.....#.......").arg(BlankRows13);
    // The cell is square, but the advance of 8 is what counts, and it differs from the height of
    // 16.
    QTest::newRow("16x16 advance 8 rotation refused")
        << 16 << 16 << 8 << T::RotateAnticlockwise << g16 << QString();

    // Five columns leave three padding bits in each byte, and they differ from row to row, so
    // padding that moves along with its row shows up.
    const QString g5 = "#...#|#.# .#...|... ..#..|### ...##|... #....|.#. ##...|... .....|..#";
    QTest::newRow("5x7 flip horizontally")
        << 5 << 7 << 5 << T::FlipHorizontally << g5
        << "#...#|#.# ...#.|... ..#..|### ##...|... ....#|.#. ...##|... .....|..#";
    QTest::newRow("5x7 shift right")
        << 5 << 7 << 5 << T::ShiftRight << g5
        << "##...|#.# ..#..|... ...#.|### #...#|... .#...|.#. .##..|... .....|..#";
    QTest::newRow("5x7 shift up keeps each row's padding")
        << 5 << 7 << 5 << T::ShiftUp << g5
        << ".#...|#.# ..#..|... ...##|### #....|... ##...|.#. .....|... #...#|..#";
    QTest::newRow("5x7 rotation refused") << 5 << 7 << 5 << T::RotateClockwise << g5 << QString();

    // An 8-wide glyph in a 16-wide cell: the columns from the advance on never change.
    const auto in16 = [](const QString &advanceColumns) {
        // One pattern for each of the eight rows, among them a full and an empty one, so that bits
        // cleared or set beyond the advance both show. Row 0 of the glyph below becomes
        // ##......:#.#.#.#. this way.
        const QStringList right = { "#.#.#.#.", ".#.#.#.#", "########", "........", "#.......",
            ".......#", "##......", ".....##." };
        QStringList rows = advanceColumns.split(u' ');
        for (int y = 0; y < rows.size(); ++y)
            rows[y] += u':' + right.value(y);
        return rows.join(u' ');
    };
    const QString g168 = in16("##...... #....... ........ ........ ........ ........ ........ "
                              ".......#");
    QTest::newRow("advance 8 of 16 invert")
        << 16 << 8 << 8 << T::Invert << g168
        << in16("..###### .####### ######## ######## ######## ######## ######## "
                "#######.");
    // Allowed although the cell is 16 x 8: the 8 columns of the advance and the 8 rows form the
    // square that turns.
    QTest::newRow("advance 8 of 16 rotate clockwise")
        << 16 << 8 << 8 << T::RotateClockwise << g168
        << in16("......## .......# ........ ........ ........ ........ ........ "
                "#.......");
    QTest::newRow("advance 8 of 16 flip horizontally")
        << 16 << 8 << 8 << T::FlipHorizontally << g168
        << in16("......## .......# ........ ........ ........ ........ ........ "
                "#.......");
    // The wrap is at the advance, not at the cell's edge: the pixel leaving column 0 of row 0
    // comes back at column 7, not 15.
    QTest::newRow("advance 8 of 16 shift left")
        << 16 << 8 << 8 << T::ShiftLeft << g168
        << in16("#......# .......# ........ ........ ........ ........ ........ "
                "......#.");
    QTest::newRow("advance 8 of 16 flip vertically")
        << 16 << 8 << 8 << T::FlipVertically << g168
        << in16(".......# ........ ........ ........ ........ ........ #....... "
                "##......");
}

void TestGlyphOps::transform()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, advance);
    QFETCH(GlyphTransform, transform);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const GlyphShape shape{ width, height, advance };
    const Bytes in = FromArt(input, width, height);
    QVERIFY(!in.empty());
    Bytes b = in;
    const bool done = TransformGlyph(b, shape, transform);
    // CanTransform() has to foretell the outcome from the shape alone, for the refused rows as
    // well as the others.
    QCOMPARE(done, CanTransform(transform, shape));
    if (expected.isEmpty()) {
        QVERIFY(!done);
        QCOMPARE(ToArt(b, width, height), ToArt(in, width, height));
        return;
    }
    QVERIFY(done);
    const Bytes want = FromArt(expected, width, height);
    QVERIFY(!want.empty());
    QCOMPARE(ToArt(b, width, height), ToArt(want, width, height));
}

void TestGlyphOps::compositionsGiveBackTheInput_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("advance");

    QTest::newRow("4x8") << 4 << 8 << 4;
    QTest::newRow("8x8") << 8 << 8 << 8;
    QTest::newRow("16x16") << 16 << 16 << 16;
    QTest::newRow("5x7") << 5 << 7 << 5;
    QTest::newRow("advance 8 of 16 x 8") << 16 << 8 << 8;
    QTest::newRow("advance 8 of 16 x 16") << 16 << 16 << 8;
    // The smallest glyph, where shifts, flips and rotations all map the one pixel to itself.
    QTest::newRow("1x1") << 1 << 1 << 1;
    QTest::newRow("64x64 all bits in one word") << 64 << 64 << 64;
    // An advance just past 32 columns, so a row's pixels do not fit in 32 bits. It equals the
    // height, so the rotations run here too.
    QTest::newRow("advance 33 of 64 x 33") << 64 << 33 << 33;
    // The turning square is 3 x 3 at the left of a 12-wide cell; the other nine columns must stay.
    QTest::newRow("12x3 square advance") << 12 << 3 << 3;
}

void TestGlyphOps::compositionsGiveBackTheInput()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, advance);
    const GlyphShape s{ width, height, advance };
    using T = GlyphTransform;

    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const Bytes in = Random(s, seed);
        const QString art = ToArt(in, width, height);
        // Starts from the original input on each call. The word returned on a refusal can match no
        // picture, so a refusal fails the comparison that follows.
        auto repeated = [&](T t, int times) {
            Bytes b = in;
            for (int i = 0; i < times; ++i)
                if (!TransformGlyph(b, s, t))
                    return QString("refused");
            return ToArt(b, width, height);
        };
        QCOMPARE(repeated(T::Invert, 2), art);
        QCOMPARE(repeated(T::FlipHorizontally, 2), art);
        QCOMPARE(repeated(T::FlipVertically, 2), art);
        // As many single steps as there are columns or rows make a full circle. With an advance of
        // 8 in a 16-wide cell, eight steps must be enough; a wrap at column 16 would need sixteen.
        QCOMPARE(repeated(T::ShiftLeft, advance), art);
        QCOMPARE(repeated(T::ShiftRight, advance), art);
        QCOMPARE(repeated(T::ShiftUp, height), art);
        QCOMPARE(repeated(T::ShiftDown, height), art);
        QCOMPARE(
            ToArt(Transformed(Transformed(in, s, T::ShiftLeft), s, T::ShiftRight), width, height),
            art);
        QCOMPARE(ToArt(Transformed(Transformed(in, s, T::ShiftUp), s, T::ShiftDown), width, height),
            art);
        // Other shapes refuse rotation, so for 5x7 this part is left out.
        if (advance == height) {
            QCOMPARE(repeated(T::RotateClockwise, 4), art);
            QCOMPARE(repeated(T::RotateAnticlockwise, 4), art);
            QCOMPARE(ToArt(Transformed(
                               Transformed(in, s, T::RotateClockwise), s, T::RotateAnticlockwise),
                         width, height),
                art);
            // A half turn either way is both flips.
            const QString halfTurn
                = ToArt(Transformed(Transformed(in, s, T::FlipHorizontally), s, T::FlipVertically),
                    width, height);
            QCOMPARE(repeated(T::RotateClockwise, 2), halfTurn);
            QCOMPARE(repeated(T::RotateAnticlockwise, 2), halfTurn);
        }

        // Whatever each one does, it leaves the columns from the advance on and the padding.
        for (T t : AllTransforms) {
            // Refused rotations are skipped. The columns looked at run to the end of the last
            // byte: for 5x7 these are 5, 6 and 7, while for 8x8 there are none.
            Bytes b = in;
            if (!TransformGlyph(b, s, t))
                continue;
            for (int y = 0; y < height; ++y)
                for (int x = advance; x < RowBytesOf(width) * 8; ++x)
                    QVERIFY2(Bit(b, width, x, y) == Bit(in, width, x, y),
                        qPrintable(QString("transform %1 pixel %2,%3").arg(int(t)).arg(x).arg(y)));
        }
    }
}

void TestGlyphOps::refusesWhatIsNoGlyphOfTheShape()
{
    struct Case
    {
        const char *name;
        GlyphShape shape;
        std::size_t size;
    };
    // The first two cases have a good shape and a wrong byte count. In the others the count fits
    // the cell, such as 9 bytes for one row of 65 pixels, so it is the shape that has to be
    // refused: the advance must lie in 1..width, and width and height in 1..64.
    const Case cases[] = {
        { "one byte short", { 8, 8, 8 }, 7 },
        { "one byte over", { 8, 8, 8 }, 9 },
        { "advance 0", { 8, 8, 0 }, 8 },
        { "advance beyond the cell", { 8, 8, 9 }, 8 },
        { "no width", { 0, 8, 0 }, 0 },
        { "wider than 64", { 65, 1, 65 }, 9 },
        { "taller than 64", { 1, 65, 1 }, 65 },
    };
    for (const Case &c : cases) {
        for (GlyphTransform t : AllTransforms) {
            Bytes b(c.size, 0x5A);
            QVERIFY2(!TransformGlyph(b, c.shape, t), c.name);
            QVERIFY2(b == Bytes(c.size, 0x5A), c.name);
        }
    }
    QVERIFY(!CanTransform(GlyphTransform::Invert, { 8, 8, 0 }));
    // Rotation compares the advance with the height: 8 and 8 pass in a 16-wide cell, 8 and 16 do
    // not. A shift has no such condition.
    QVERIFY(CanTransform(GlyphTransform::RotateClockwise, { 16, 8, 8 }));
    QVERIFY(!CanTransform(GlyphTransform::RotateAnticlockwise, { 8, 16, 8 }));
    QVERIFY(CanTransform(GlyphTransform::ShiftUp, { 8, 16, 8 }));
}

QTEST_APPLESS_MAIN(TestGlyphOps)
#include "tst_glyphops.moc"
