/*
 * Checks the in-memory bitmap font: how pixels map to bytes and bits, which codes hold bytes or
 * count as defined, and how loading, advances, Unicode entries, ascent and glyph info behave.
 * Expected values are worked out here from the layout rules or written as literals, then compared
 * with what BitmapFont, GlyphLoader and the address functions return. A slot ending in _data fills
 * a table, and Qt Test runs the slot of the same name once per row, which fetches the columns by
 * name. The tests build their own fonts and share just constants, so their order does not matter.
 */
#include "bitmapfont.h"
#include "fontfixtures.h"
#include "sizepresets.h"

#include <QtTest>

#include <random>

using namespace vesk;

// Qt Test finds the tests through the private slots, so a new test has to be declared here to run.
// A _data slot is not run as a test but feeds the one it is named after.
class TestBitmapFont : public QObject
{
    Q_OBJECT
private slots:
    void ascentDefaultsAndClamps_data();
    void ascentDefaultsAndClamps();
    void metricsReadStayOnlyWhileTheGlyphDoes();
    void glyphsWithoutACode();
    void rowBytesAndAddressing_data();
    void rowBytesAndAddressing();
    void addressingMatchesTheThreeSizes();
    void addressesOfTheThreeSizes_data();
    void addressesOfTheThreeSizes();
    void pixelRoundTripEveryHeight_data();
    void pixelRoundTripEveryHeight();
    void bitsBeyondTheWidthAreKeptButNotDrawn();
    void sparseCodesBeyondTheBasicPlane();
    void definedIsApartFromHavingBytes();
    void navigationSkipsUndefinedGlyphs();
    void loaderSortsAndLaterDuplicateWins();
    void advanceWidths();
    void unicodeTableKeepsOrderAndSequences();
    void refusesWhatItCannotHold();
};

namespace {

// Both sides of the byte borders, 8 and 9 or 16 and 17, with the narrowest and the widest cell
// allowed. rowBytesAndAddressing_data pairs its results with this list by position and counts to
// 10, so a width added here needs a change there too.
const int Widths[] = { 1, 4, 5, 8, 9, 15, 16, 17, 32, 64 };

// The bit of pixel (x, y) counted from the first byte's most significant bit, worked out from
// the layout: rows of whole bytes, leftmost pixel first.
int BitNumber(int rowBytes, int x, int y) { return y * rowBytes * 8 + x; }

// The way back from an address to a bit number: counts how far 0x80 must move right to become the
// mask. Byte 1 with mask 0x40 gives 1 * 8 + 1 = 9. The mask must have exactly one bit set, since
// the loop ends when the shifted bit equals it.
int BitNumberOf(const PixelAddress &a)
{
    int shift = 0;
    while ((0x80 >> shift) != a.mask)
        ++shift;
    return a.byteIndex * 8 + shift;
}

} // namespace

void TestBitmapFont::rowBytesAndAddressing_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rowBytes");
    // The width divided by 8, rounded up: 9 pixels take 2 bytes and 17 take 3. Entry i belongs to
    // Widths[i].
    const int expected[] = { 1, 1, 1, 1, 2, 2, 2, 3, 4, 8 };
    for (int i = 0; i < 10; ++i)
        QTest::addRow("width %d", Widths[i]) << Widths[i] << expected[i];
}

void TestBitmapFont::rowBytesAndAddressing()
{
    QFETCH(int, width);
    QFETCH(int, rowBytes);
    QCOMPARE(RowBytes(width), rowBytes);
    // The free function and a font really built at that size must agree, so the constructor also
    // has to accept each of these heights.
    for (int height = 1; height <= MaxCellSize; ++height) {
        QCOMPARE(GlyphByteCount(width, height), rowBytes * height);
        const BitmapFont font(width, height);
        QCOMPARE(font.BytesPerChar(), rowBytes * height);
    }
    // Every pixel of the largest height lands on its own bit, inside the glyph.
    for (int y = 0; y < MaxCellSize; ++y) {
        for (int x = 0; x < width; ++x) {
            // The address takes no height, because rows follow one another from the top. Walking
            // the largest height therefore covers the smaller ones as well.
            const PixelAddress a = PixelAddressOf(width, x, y);
            QVERIFY(a.byteIndex < rowBytes * MaxCellSize);
            if (BitNumberOf(a) != BitNumber(rowBytes, x, y))
                QFAIL(qPrintable(QString("pixel %1,%2: byte %3 mask %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a.byteIndex)
                                     .arg(a.mask, 2, 16)));
        }
    }
}

void TestBitmapFont::addressingMatchesTheThreeSizes()
{
    // The rule the first release used for its three sizes, written out again.
    const auto old = [](int width, int x, int y) {
        const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
        // Width 16 has two bytes a row; any other width is taken to have one, so the row number is
        // the byte index. Pixel (9, 5) at width 16 gives byte 2 * 5 + 1 = 11 and mask 0x80 >> 1 =
        // 0x40.
        return width == 16 ? PixelAddress{ 2 * y + x / 8, mask } : PixelAddress{ y, mask };
    };
    for (const auto &p : SizePresets) {
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // PixelAddressOf returns a plain address, while AddressOf returns an optional that
                // can be empty, hence the wrapped value in the second comparison.
                QCOMPARE(PixelAddressOf(p.width, x, y), old(p.width, x, y));
                QCOMPARE(AddressOf(p.width, x, y), std::optional(old(p.width, x, y)));
            }
        }
        QCOMPARE(GlyphByteCount(p.width, p.height), int(p.bytesPerChar));
    }
    QVERIFY(!AddressOf(5, 0, 0).has_value()); // no preset is 5 wide
}

void TestBitmapFont::addressesOfTheThreeSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("mask");

    QTest::newRow("8x8 first pixel") << 8 << 0 << 0 << 0 << 0x80;
    QTest::newRow("8x8 last pixel") << 8 << 7 << 7 << 7 << 0x01;
    // Four pixels fill bits 7 to 4 of their byte, so x = 3 has mask 0x80 >> 3 = 0x10.
    QTest::newRow("4x8 last pixel is the high nibble") << 4 << 3 << 7 << 7 << 0x10;
    QTest::newRow("16x16 end of left byte") << 16 << 7 << 0 << 0 << 0x01;
    QTest::newRow("16x16 start of right byte") << 16 << 8 << 0 << 1 << 0x80;
    // Two bytes a row make this 2 * 15 + 15 / 8 = 31, the last of the glyph's 32 bytes.
    QTest::newRow("16x16 last pixel") << 16 << 15 << 15 << 31 << 0x01;
    QTest::newRow("16x16 row 5 column 9") << 16 << 9 << 5 << 11 << 0x40;
}

void TestBitmapFont::addressesOfTheThreeSizes()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, byteIndex);
    QFETCH(int, mask);
    const auto a = AddressOf(width, x, y);
    // QVERIFY leaves the slot on failure, so the dereferences that follow are not reached with an
    // empty optional.
    QVERIFY(a.has_value());
    QCOMPARE(a->byteIndex, byteIndex);
    // Widened to int because the column was added as int, and QFETCH needs the type the column was
    // declared with.
    QCOMPARE(int(a->mask), mask);
    // The mask is also 2 to the power (7 - x mod 8).
    QCOMPARE(int(a->mask), 1 << (7 - x % 8));
}

void TestBitmapFont::pixelRoundTripEveryHeight_data()
{
    QTest::addColumn<int>("width");
    for (const int w : Widths)
        QTest::addRow("width %d", w) << w;
}

// Draws random pixels one at a time while keeping a byte array beside the font by the layout rule.
// The array is then compared with the font's bytes, loaded into a second font, read back pixel by
// pixel and erased, so WritePixel is tested in both directions.
void TestBitmapFont::pixelRoundTripEveryHeight()
{
    QFETCH(int, width);
    // Seeded with the width, so the same pixels are drawn on each run and a failure can be
    // repeated.
    std::mt19937 rng(static_cast<unsigned>(width));
    std::bernoulli_distribution ink(0.4);
    for (int height = 1; height <= MaxCellSize; ++height) {
        BitmapFont font(width, height, CodeMeaning::Unicode);
        const int rowBytes = RowBytes(width);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(rowBytes * height));
        const char32_t code = 0x1F000 + static_cast<char32_t>(height);
        // Stores a zeroed glyph even if no pixel gets drawn, as can happen in a 1 x 1 cell. The
        // four-iterator std::equal after the loops compares lengths too, so a code without bytes
        // would not match the expected array.
        font.SetGlyphBytes(code, {});
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!ink(rng))
                    continue;
                // Dividing by 8 gives the byte and the remainder gives the shift: bit 9 is 0x80 >>
                // 1 = 0x40 in byte 1.
                const int bit = BitNumber(rowBytes, x, y);
                expected[static_cast<std::size_t>(bit / 8)]
                    |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
                // WritePixel tells whether the pixel changed, so writing the same value a second
                // time must return false.
                QVERIFY(font.WritePixel(code, x, y, true));
                QVERIFY(!font.WritePixel(code, x, y, true));
            }
        }
        const auto bytes = font.GlyphBytes(code);
        QVERIFY(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end()));

        // The bytes give back the same pixels in another font, and the copies compare equal.
        BitmapFont copy(width, height, CodeMeaning::Unicode);
        copy.SetGlyphBytes(code, expected);
        QCOMPARE(copy, font);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int bit = BitNumber(rowBytes, x, y);
                const bool set = expected[static_cast<std::size_t>(bit / 8)] & (0x80 >> (bit % 8));
                QCOMPARE(copy.PixelIsSet(code, x, y), set);
                // Erasing returns true just for pixels that were set. The pixel has to be read
                // before this call, which also empties the copy for the checks after the loops.
                QCOMPARE(copy.WritePixel(code, x, y, false), set);
            }
        }
        QVERIFY(copy.GlyphIsBlank(code));
        const bool inked = std::any_of(expected.begin(), expected.end(), [](auto b) { return b; });
        // The erased copy differs from the font only if something was drawn; with no ink at all
        // the two are still equal.
        QCOMPARE(copy != font, inked);
    }
}

void TestBitmapFont::bitsBeyondTheWidthAreKeptButNotDrawn()
{
    BitmapFont font(4, 8);
    const std::vector<std::uint8_t> rows(8, 0x0F); // only the low nibble: no visible pixel
    font.SetGlyphBytes(0x41, rows);
    // Runs past the width of 4: columns 4 to 7 have their bits set in the byte but lie outside the
    // cell, so they read as unset.
    for (int x = 0; x < 8; ++x)
        QVERIFY(!font.PixelIsSet(0x41, x, 0));
    QVERIFY(!font.WritePixel(0x41, 4, 0, false)); // beyond the cell: nothing written
    // GlyphIsBlank goes by the stored bytes and not by what is visible, so rows of 0x0F are not
    // blank.
    QVERIFY(!font.GlyphIsBlank(0x41));
    QVERIFY(font.WritePixel(0x41, 0, 0, true));
    // Pixel 0 has mask 0x80, and 0x0F with that bit added is 0x8F. The hidden nibble and the next
    // row stay as they were.
    QCOMPARE(int(font.GlyphBytes(0x41)[0]), 0x8F);
    QCOMPARE(int(font.GlyphBytes(0x41)[1]), 0x0F);
    // Clearing zeroes the bytes, the hidden bits included, but the code keeps its glyph.
    font.ClearGlyph(0x41);
    QVERIFY(font.GlyphIsBlank(0x41));
    QVERIFY(font.HasGlyph(0x41));
}

void TestBitmapFont::sparseCodesBeyondTheBasicPlane()
{
    BitmapFont font(16, 16, CodeMeaning::Unicode);
    // Out of order, with both ends of the Unicode range and both sides of the border between
    // 0xFFFF and 0x10000.
    const char32_t codes[] = { 0x10FFFF, 0x1F600, 0x41, 0x10000, 0xFFFF, 0 };
    for (const char32_t c : codes) {
        font.Define(c);
        // The column comes from the code, so swapped glyphs can show: 0x41 inks column 1, 0xFFFF
        // column 15 and 0x10000 column 0.
        font.WritePixel(c, static_cast<int>(c % 16), 15, true);
    }
    QCOMPARE(font.GlyphCount(), std::size_t(6));
    const std::vector<char32_t> sorted(font.Codes().begin(), font.Codes().end());
    QCOMPARE(sorted, (std::vector<char32_t>{ 0, 0x41, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF }));
    for (const char32_t c : codes) {
        QVERIFY(font.IsDefined(c));
        QVERIFY(font.PixelIsSet(c, static_cast<int>(c % 16), 15));
        QVERIFY(!font.PixelIsSet(c, static_cast<int>(c % 16), 14));
    }
    // Asking about a code without a glyph gives empty and blank answers and creates nothing, as
    // the count further down confirms.
    QVERIFY(!font.HasGlyph(0x1F601));
    QVERIFY(font.GlyphBytes(0x1F601).empty());
    QVERIFY(font.GlyphIsBlank(0x1F601));
    // Beyond the room for glyphs without a code nothing is stored.
    font.Define(LastStorableCode + 1);
    QVERIFY(!font.WritePixel(LastStorableCode + 1, 0, 0, true));
    QCOMPARE(font.GlyphCount(), std::size_t(6));
    // Room for what is stored and little more, not for the code range.
    QVERIFY(font.StorageBytes() < 16 * 1024);
    font.Remove(0x10000);
    QVERIFY(!font.HasGlyph(0x10000));
    // Removing a code from the middle must leave the bytes of later codes attached to their own
    // code.
    QVERIFY(font.PixelIsSet(0x1F600, 0, 15));
    QCOMPARE(font.GlyphCount(), std::size_t(5));
}

void TestBitmapFont::definedIsApartFromHavingBytes()
{
    BitmapFont font(8, 8);
    // Setting a pixel stores bytes without defining the character, as in the .vkf store.
    QVERIFY(!font.WritePixel(0x30, 1, 1, false));
    // Erasing in a code without bytes changed nothing, so no glyph was made for it.
    QVERIFY(!font.HasGlyph(0x30));
    QVERIFY(font.WritePixel(0x30, 1, 1, true));
    QVERIFY(font.HasGlyph(0x30));
    QVERIFY(!font.IsDefined(0x30));
    font.Define(0x30);
    QVERIFY(font.IsDefined(0x30));
    QVERIFY(font.PixelIsSet(0x30, 1, 1)); // defining keeps the bytes
    font.Undefine(0x30);
    QVERIFY(!font.IsDefined(0x30));
    QVERIFY(font.PixelIsSet(0x30, 1, 1));
    font.Define(0x31); // defining a code without bytes gives a blank glyph
    QVERIFY(font.HasGlyph(0x31) && font.GlyphIsBlank(0x31));
    // 0x30 has bytes but is no longer defined, and 0x31 has both: one defined, two stored.
    QCOMPARE(font.DefinedCount(), std::size_t(1));
    QCOMPARE(font.GlyphCount(), std::size_t(2));
    // Setting bytes keeps the flag.
    font.SetGlyphBytes(0x31, std::vector<std::uint8_t>{ 0xFF });
    QVERIFY(font.IsDefined(0x31));
    QCOMPARE(int(font.GlyphBytes(0x31)[0]), 0xFF);
    QCOMPARE(int(font.GlyphBytes(0x31)[7]), 0); // short input padded with zeros
    // A font without a size stores nothing.
    BitmapFont none;
    none.Define(0x41);
    QVERIFY(!none.WritePixel(0x41, 0, 0, true));
    QCOMPARE(none.GlyphCount(), std::size_t(0));
}

void TestBitmapFont::navigationSkipsUndefinedGlyphs()
{
    BitmapFont font(8, 16, CodeMeaning::Unicode);
    QCOMPARE(font.FirstCode(), std::nullopt);
    QCOMPARE(font.NextDefined(0), std::nullopt);
    font.Define(0x20);
    font.WritePixel(0x100, 0, 0, true); // stored, not defined
    font.Define(0x2000);
    font.Define(0x10FFFF);
    QCOMPARE(font.FirstCode(), std::optional<char32_t>(0x20));
    QCOMPARE(font.LastCode(), std::optional<char32_t>(0x10FFFF));
    // Both searches exclude the code they start from, and that code need not be in the font. From
    // 0x20 the next is 0x2000, passing over the stored but undefined 0x100; from 0x1F it is 0x20.
    QCOMPARE(font.NextDefined(0x20), std::optional<char32_t>(0x2000));
    QCOMPARE(font.NextDefined(0x1F), std::optional<char32_t>(0x20));
    QCOMPARE(font.NextDefined(0x10FFFF), std::nullopt);
    QCOMPARE(font.PreviousDefined(0x2000), std::optional<char32_t>(0x20));
    QCOMPARE(font.PreviousDefined(0x1FFF), std::optional<char32_t>(0x20));
    QCOMPARE(font.PreviousDefined(0x20), std::nullopt);
    // A start just past the last Unicode code point is accepted, which lets a search backwards
    // begin at the end.
    QCOMPARE(font.PreviousDefined(0x110000), std::optional<char32_t>(0x10FFFF));
}

void TestBitmapFont::loaderSortsAndLaterDuplicateWins()
{
    BitmapFont expected(5, 7, CodeMeaning::Unicode);
    // Seven rows of one byte each, since 5 pixels fit in a byte.
    const auto glyph = [](std::uint8_t fill) { return std::vector<std::uint8_t>(7, fill); };
    expected.SetGlyphBytes(1, glyph(0x11));
    expected.Define(1);
    expected.SetGlyphBytes(2, glyph(0x22));
    expected.SetAdvance(2, 3);
    expected.SetGlyphBytes(0x10000, glyph(0x33));
    expected.Define(0x10000);

    BitmapFont loaded(5, 7, CodeMeaning::Unicode);
    {
        // No call to Finish here: the loader's destructor completes the load, so the block has to
        // close before the comparison.
        GlyphLoader loader(loaded, 4);
        // Replaced by the later Add of the same code, bytes and defined flag alike: 0x99 undefined
        // gives way to 0x33 defined.
        loader.Add(0x10000, glyph(0x99), 5, false);
        loader.Add(2, glyph(0x22), 3, false);
        loader.Add(1, glyph(0x11), 5, true);
        loader.Add(0x10000, glyph(0x33), 5, true);
    }
    QCOMPARE(loaded, expected);

    // In-order loading is the same as setting glyph by glyph.
    BitmapFont inOrder(5, 7, CodeMeaning::Unicode);
    GlyphLoader loader(inOrder);
    loader.Add(1, glyph(0x11), 5, true);
    loader.Add(2, glyph(0x22), 3, false);
    loader.Add(0x10000, glyph(0x33), 9, true); // advance clamped to the width
    // This loader is still alive at the comparison, so the load is completed by hand instead of by
    // the destructor.
    loader.Finish();
    QCOMPARE(inOrder, expected);
}

void TestBitmapFont::advanceWidths()
{
    BitmapFont font(16, 16, CodeMeaning::Unicode);
    // A code without a glyph answers with the cell width, and so does a glyph whose advance was
    // not set.
    QCOMPARE(font.Advance(0x41), 16);
    font.Define(0x41);
    QCOMPARE(font.Advance(0x41), 16);
    font.SetAdvance(0x41, 8);
    QCOMPARE(font.Advance(0x41), 8);
    BitmapFont other(16, 16, CodeMeaning::Unicode);
    other.Define(0x41);
    QVERIFY(other != font); // the advance is part of the font
    // Advances are held between 1 and the cell width: 0 becomes 1, and 17 becomes 16.
    font.SetAdvance(0x41, 0);
    QCOMPARE(font.Advance(0x41), 1);
    font.SetAdvance(0x41, 17);
    QCOMPARE(font.Advance(0x41), 16);
}

void TestBitmapFont::unicodeTableKeepsOrderAndSequences()
{
    BitmapFont font(8, 16, CodeMeaning::GlyphIndex);
    QVERIFY(!font.HasUnicodeTable());
    // The last entry is a single character marked as a sequence, so the flag is data of its own
    // and cannot be worked out from the length of the text.
    const UnicodeEntries entries{ { U"\u00C5", false }, { U"\u212B", false }, { U"A\u030A", true },
        { U"\u0041", true } };
    font.SetUnicodeEntries(0x8F, entries);
    QVERIFY(font.HasUnicodeTable());
    QCOMPARE(EntriesOf(font, 0x8F), entries);
    QVERIFY(font.UnicodeEntriesOf(0x90).empty());

    // Order and the sequence flag both count.
    BitmapFont swapped = font;
    swapped.SetUnicodeEntries(0x8F, { entries[1], entries[0], entries[2], entries[3] });
    QVERIFY(swapped != font);
    BitmapFont single = font;
    // The same text as entries[3] with the flag turned off, which alone must make the fonts
    // unequal.
    single.SetUnicodeEntries(0x8F, { entries[0], entries[1], entries[2], { U"A", false } });
    QVERIFY(single != font);

    // Set out of order, replaced and removed in the middle: the other glyphs keep theirs, and
    // the order of edits does not show.
    const UnicodeEntries ab{ { U"a", false }, { U"b", false } };
    const UnicodeEntries xyz{ { U"x", false }, { U"y", false }, { U"z\u0301", true } };
    const UnicodeEntries i{ { U"i", false } };
    // Glyph 5 goes from one entry to three and then to none while it lies between glyphs 1 and 9,
    // whose entries must read back unchanged.
    BitmapFont t(8, 8, CodeMeaning::GlyphIndex);
    t.SetUnicodeEntries(5, { { U"e", false } });
    t.SetUnicodeEntries(1, ab);
    t.SetUnicodeEntries(9, i);
    t.SetUnicodeEntries(5, xyz);
    QCOMPARE(EntriesOf(t, 1), ab);
    QCOMPARE(EntriesOf(t, 5), xyz);
    QCOMPARE(EntriesOf(t, 9), i);
    t.SetUnicodeEntries(5, UnicodeEntries{});
    QVERIFY(t.UnicodeEntriesOf(5).empty());
    QCOMPARE(EntriesOf(t, 9), i);
    t.SetUnicodeEntries(2, t.UnicodeEntriesOf(9)); // its own entries, moved by the insertion
    QCOMPARE(EntriesOf(t, 2), i);
    QCOMPARE(EntriesOf(t, 9), i);
    // Glyph 5 is gone from the list: giving it no entries takes its code out of the table.
    QCOMPARE(std::vector<char32_t>(t.UnicodeTableCodes().begin(), t.UnicodeTableCodes().end()),
        (std::vector<char32_t>{ 1, 2, 9 }));
    BitmapFont inOrder(8, 8, CodeMeaning::GlyphIndex);
    inOrder.SetUnicodeEntries(1, ab);
    inOrder.SetUnicodeEntries(2, i);
    inOrder.SetUnicodeEntries(9, i);
    QCOMPARE(t, inOrder);

    // A table with no entries is still a table; switching it off forgets the entries.
    BitmapFont empty(8, 16, CodeMeaning::GlyphIndex);
    empty.SetHasUnicodeTable(true);
    QVERIFY(empty != BitmapFont(8, 16, CodeMeaning::GlyphIndex));
    font.SetHasUnicodeTable(false);
    QVERIFY(font.UnicodeEntriesOf(0x8F).empty());
}

void TestBitmapFont::refusesWhatItCannotHold()
{
    QVERIFY(BitmapFont::IsValidSize(1, 1));
    QVERIFY(BitmapFont::IsValidSize(64, 64));
    QVERIFY(!BitmapFont::IsValidSize(0, 8));
    QVERIFY(!BitmapFont::IsValidSize(8, 65));
    // A size out of range throws instead of being clamped, unlike advances and ascents.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BitmapFont(65, 8));
    const BitmapFont none;
    // This is the state in which Define and WritePixel store nothing.
    QVERIFY(!none.HasSize());
    QCOMPARE(none.BytesPerChar(), 0);
}

void TestBitmapFont::ascentDefaultsAndClamps_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("descent");
    // An eighth of the height below the baseline, rounded up.
    QTest::newRow("8") << 8 << 1;
    // 13 / 8 is 1.625, rounded up to 2, which leaves an ascent of 11.
    QTest::newRow("13") << 13 << 2;
    QTest::newRow("16") << 16 << 2;
    // The single row goes to the descent, so the default ascent is 0.
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("64") << 64 << 8;
}

void TestBitmapFont::ascentDefaultsAndClamps()
{
    QFETCH(int, height);
    QFETCH(int, descent);
    BitmapFont font(8, height);
    QVERIFY(!font.HasOwnAscent());
    QCOMPARE(font.Descent(), descent);
    QCOMPARE(font.Ascent() + font.Descent(), height);
    // Held between 0 and the height, with the descent as the rest: at height 8 the 13 given
    // becomes 8, and the descent 0.
    font.SetAscent(height + 5);
    QCOMPARE(font.Ascent(), height);
    QCOMPARE(font.Descent(), 0);
    // A negative value is clamped like others and does not mean unset: the font still has an
    // ascent of its own.
    font.SetAscent(-1);
    QCOMPARE(font.Ascent(), 0);
    QVERIFY(font.HasOwnAscent());
}

void TestBitmapFont::metricsReadStayOnlyWhileTheGlyphDoes()
{
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    font.Define(0x41);
    font.WritePixel(0x41, 1, 1, true);
    font.SetInfo(0x41, GlyphInfo{ "A", GlyphBox{ 3, 3, 1, 0 }, std::nullopt, std::nullopt, 0 });
    // Marks the glyph as it is now as the one the metrics describe, so it comes after the pixels
    // and the info are in place.
    font.StampReadMetrics();
    QVERIFY(font.KeepsReadMetrics(0x41));
    QCOMPARE(font.GlyphNameOf(0x41), std::string_view("A"));

    // A pixel or the advance changed: the metrics read no longer describe the glyph.
    font.WritePixel(0x41, 2, 2, true);
    QVERIFY(!font.KeepsReadMetrics(0x41));
    // Undoing the edit makes the metrics count again, so the check compares the glyph with its
    // stamped state and does not just note that an edit took place.
    font.WritePixel(0x41, 2, 2, false);
    QVERIFY(font.KeepsReadMetrics(0x41));
    font.SetAdvance(0x41, 5);
    QVERIFY(!font.KeepsReadMetrics(0x41));
    // The name does not depend on the stamp and outlives changes to the picture and the advance.
    QCOMPARE(font.GlyphNameOf(0x41), std::string_view("A"));

    // Names go with their glyph, and a code without a glyph takes none.
    font.SetGlyphName(0x42, "B");
    QVERIFY(!font.InfoOf(0x42));
    font.Remove(0x41);
    QVERIFY(!font.InfoOf(0x41));
    QVERIFY(font.Infos().empty());
}

void TestBitmapFont::glyphsWithoutACode()
{
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    {
        GlyphLoader loader(font);
        // Just the first byte is 0xFF; C++ fills the remaining seven with zeros, so one row is
        // inked.
        const std::uint8_t bytes[8] = { 0xFF };
        loader.Add(FirstWithoutCode + 1, bytes, 8, true);
        loader.Add(0x41, bytes, 8, true);
        loader.Add(FirstWithoutCode, bytes, 8, true);
        // The info arrives in reverse order too, and each name must still end up with its own
        // glyph.
        loader.AddInfo(FirstWithoutCode + 1, GlyphInfo{ "second", {}, {}, {}, 0 });
        loader.AddInfo(FirstWithoutCode, GlyphInfo{ "first", {}, {}, {}, 0 });
    }
    QCOMPARE(font.WithoutCodeCount(), std::size_t(2));
    // The two glyphs without a code and 0x41.
    QCOMPARE(font.DefinedCount(), std::size_t(3));
    QVERIFY(!HasCode(FirstWithoutCode));
    QCOMPARE(font.GlyphNameOf(FirstWithoutCode), std::string_view("first"));
    QCOMPARE(font.GlyphNameOf(FirstWithoutCode + 1), std::string_view("second"));
    // Glyphs without a code sort after real characters, so LastCode can return one. Callers that
    // need a character have to ask HasCode.
    QCOMPARE(font.LastCode(), std::optional<char32_t>(FirstWithoutCode + 1));
}

// Supplies main without an application object. The moc output is included after it because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestBitmapFont)
#include "tst_bitmapfont.moc"
