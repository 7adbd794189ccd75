/*
 * Checks the PSF1 and PSF2 reader and writer byte for byte, on inputs put together from small
 * helpers for headers, glyph bytes and Unicode tables. Read and Write wrap the library's decoder
 * and encoder with the psf format fixed, so a test can send a file through one and compare what
 * the other gives with literal bytes. CheckWrite is asked apart from them, because it tells what a
 * write would refuse, lose or note without producing the file. Qt Test runs a slot once for each
 * row of its _data partner, where it has one. The tests share no state, so their order does not
 * matter.
 */
#include "fontfixtures.h"
#include "fontformat.h"
#include "gzip.h"

#include <QtTest>

using namespace vesk;

// Console fonts read and written in memory; real fonts and kbd's verdict are in tst_formatjudges.
class TestPsfFormat : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its rows by the _data suffix alone, so the two names must change
    // together.
    void malformed_data();
    void malformed();
    void psf1TableKeptExactly();
    void psf2HeaderAndTableKeptExactly();
    void shortTableIsTolerated();
    void writesNewFonts_data();
    void writesNewFonts();
    void unicodeFontGetsATable();
    void tableAtTheLimits();
    void emptyUnicodeFontIsOneBlankGlyph_data();
    void emptyUnicodeFontIsOneBlankGlyph();
    void losses();
    void manyGlyphsGetANote_data();
    void manyGlyphsGetANote();
    void halfWidthsAreWholeCells_data();
    void halfWidthsAreWholeCells();
};

namespace {

const FontFormat &Psf() { return *FindFormat("psf"); }

// The view borrows the bytes of b, which must outlive its use. In Read(Write(font)) the temporary
// lasts until the whole expression ends, so decoding is over before it goes.
ByteView View(const QByteArray &b)
{
    return { reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()) };
}

// Lowest byte first, as PSF2 stores its header fields: 600 is 0x258 and becomes 58 02 00 00.
QByteArray U32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// Magic and seven fields of four bytes make 32 bytes, whatever headerSize says. A caller who
// claims a longer header appends the extra bytes itself, and one who claims a wrong value gets a
// malformed file on purpose.
QByteArray Psf2Header(quint32 version, quint32 headerSize, quint32 flags, quint32 length,
    quint32 charSize, quint32 height, quint32 width)
{
    return Hex("72b54a86") + U32(version) + U32(headerSize) + U32(flags) + U32(length)
        + U32(charSize) + U32(height) + U32(width);
}

// Glyph i filled with byte i, as a pattern that shows misplaced glyphs.
QByteArray Glyphs(int count, int size)
{
    QByteArray b;
    // The byte wraps after 255: in a font of 512 glyphs, glyph 256 looks like glyph 0 and glyph
    // 511 is filled with 0xFF.
    for (int i = 0; i < count; ++i)
        b += QByteArray(size, char(i));
    return b;
}

// Both values must fit a byte; the low bit of the mode selects 512 glyphs instead of 256.
QByteArray Psf1Header(int mode, int height) { return Hex("3604") + char(mode) + char(height); }

// Low byte first: U+0391 becomes 91 03. Starting from a QByteArray makes the plus append a byte,
// where two chars would be added as numbers.
QByteArray Ucs2(char16_t v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }

// FFFF ends a glyph's list, so a glyph without entries still takes two bytes and 256 of them take
// 512.
QByteArray Psf1EmptyTable(int count)
{
    QByteArray t;
    for (int i = 0; i < count; ++i)
        t += Hex("FFFF");
    return t;
}

// Naming the format skips recognition by content, so even a file without a magic number reaches
// the PSF reader and gets its message.
Result<BitmapFont> Read(const QByteArray &file) { return DecodeFontAs(Psf(), View(file)); }

// A failed write comes back as text instead of bytes, so that the comparison in the calling test
// fails and prints the reason.
QByteArray Write(const BitmapFont &font)
{
    const auto bytes = EncodeFont(font, Psf());
    return bytes ? ToQByteArray(*bytes) : QByteArray("failed: ") + bytes.Error().Message().c_str();
}

} // namespace

// Each row breaks one thing and keeps the rest plausible, so the expected message also shows which
// check comes first. Byte positions count from the start of the file.
void TestPsfFormat::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray g256x8 = Glyphs(256, 8);
    QTest::newRow("no magic") << Hex("00112233") << "PSF header: no PSF1 or PSF2 magic number";
    QTest::newRow("psf1 cut header")
        << Hex("360400") << "PSF1 header: the file ends inside the header";
    QTest::newRow("psf1 mode 6") << Psf1Header(6, 8) + g256x8
                                 << "PSF1 header: mode 6 is not one of 0 to 5";
    QTest::newRow("psf1 no rows") << Psf1Header(0, 0) << "PSF1 header: glyph size 0";
    // All 256 glyphs of 65 bytes are there, so the height limit is what refuses the file and not a
    // missing byte.
    QTest::newRow("psf1 too tall") << Psf1Header(0, 65) + Glyphs(256, 65)
                                   << "PSF1 header: glyphs of 65 rows: at most 64 can be edited";
    // The header's 4 bytes and 12 glyphs of 8 end at byte 100; "abc" begins glyph 12 and the file
    // stops at 103.
    QTest::newRow("psf1 cut glyphs")
        << Psf1Header(0, 8) + Glyphs(12, 8) + "abc"
        << "PSF1 glyphs byte 103: the file ends inside glyph 12 of 256";
    // Mode 1 promises 512 glyphs and only 256 follow: 4 + 256 x 8 = 2,052.
    QTest::newRow("psf1 512 cut") << Psf1Header(1, 8)
            + g256x8 << "PSF1 glyphs byte 2,052: the file ends inside glyph 256 of 512";
    // The table starts at 2,052. After 41 00 and FF FF the lone 41 sits at 2,056, and one byte is
    // no UCS-2 character.
    QTest::newRow("psf1 half a character")
        << Psf1Header(2, 8) + g256x8 + Hex("4100FFFF41")
        << "PSF1 Unicode table byte 2,056: the table ends inside a character";
    QTest::newRow("psf2 cut header") << Psf2Header(0, 32, 0, 1, 16, 16, 8).left(20)
                                     << "PSF2 header: the file ends inside the header";
    QTest::newRow("psf2 version") << Psf2Header(1, 32, 0, 1, 16, 16, 8) + Glyphs(1, 16)
                                  << "PSF2 header: version 1 is not 0";
    QTest::newRow("psf2 small header") << Psf2Header(0, 16, 0, 1, 16, 16, 8)
            + Glyphs(1, 16) << "PSF2 header: header size 16 is outside 32 to the file size";
    QTest::newRow("psf2 header beyond the file") << Psf2Header(0, 4000, 0, 1, 16, 16, 8)
            + Glyphs(1, 16) << "PSF2 header: header size 4000 is outside 32 to the file size";
    QTest::newRow("psf2 no glyphs")
        << Psf2Header(0, 32, 0, 0, 16, 16, 8) << "PSF2 header: no glyphs";
    QTest::newRow("psf2 zero width") << Psf2Header(0, 32, 0, 1, 16, 16, 0) + Glyphs(1, 16)
                                     << "PSF2 header: cell of 0 x 16 pixels";
    // A row of 72 pixels takes 9 bytes and 8 rows take 72, so the glyph size agrees with the cell
    // and only the width is at fault.
    QTest::newRow("psf2 too wide") << Psf2Header(0, 32, 0, 1, 9 * 8, 8, 72)
            + Glyphs(1, 72) << "PSF2 header: cell of 72 x 8 pixels: at most 64 x 64 can be edited";
    QTest::newRow("psf2 glyph size") << Psf2Header(0, 32, 0, 1, 12, 16, 8)
            + Glyphs(1, 16) << "PSF2 header: glyph size 12 does not match 16 rows of 1 byte";
    // 12 pixels need 2 bytes a row, hence 32 for 16 rows; a size of 16 would be right only for a
    // cell up to 8 wide.
    QTest::newRow("psf2 glyph size, wide") << Psf2Header(0, 32, 0, 1, 16, 16, 12)
            + Glyphs(1, 32) << "PSF2 header: glyph size 16 does not match 16 rows of 2 bytes";
    // The count is also far above the 1,114,112 limit, yet the message is about the cut at 32 + 3
    // x 16 = 80: missing glyph bytes are reported before the limit.
    QTest::newRow("psf2 huge count") << Psf2Header(0, 32, 0, 0xFFFFFFFF, 16, 16, 8)
            + Glyphs(3, 16) << "PSF2 glyphs byte 80: the file ends inside glyph 3 of 4,294,967,295";
    // The table starts at 32 + 16 = 48; 41 and FF are good, and C3 at 50 opens a two-byte
    // character that never ends.
    QTest::newRow("psf2 bad UTF-8") << Psf2Header(0, 32, 1, 2, 8, 8, 8) + Glyphs(2, 8)
            + Hex("41FFC3") << "PSF2 Unicode table byte 50: invalid UTF-8";
    // C0 81 would spell U+0001 in two bytes where one is enough, which UTF-8 forbids.
    QTest::newRow("psf2 overlong UTF-8") << Psf2Header(0, 32, 1, 1, 8, 8, 8) + Glyphs(1, 8)
            + Hex("C081FF") << "PSF2 Unicode table byte 40: invalid UTF-8";
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("psf2 beyond Unicode") << Psf2Header(0, 32, 1, 1, 8, 8, 8) + Glyphs(1, 8)
            + Hex("F4908080FF") << "PSF2 Unicode table byte 40: invalid UTF-8";
    // Tables beyond what real fonts carry, and more positions than there are codes.
    QTest::newRow("psf2 glyph with 257 points")
        << Psf2Header(0, 32, 1, 1, 8, 8, 8) + Glyphs(1, 8) + QByteArray(257, 'A') + Hex("FF")
        << "PSF2 Unicode table byte 296: glyph 0 has more than 256 code points, the most a glyph "
           "may have";
    // An empty sequence is complete only at the next FE or FF. Glyph 1 starts at byte 49 and its
    // FE bytes run to 305, so the 257th entry is closed, and refused, by the FF at 306.
    QTest::newRow("psf2 glyph with 257 empty sequences")
        << Psf2Header(0, 32, 1, 2, 8, 8, 8) + Glyphs(2, 8) + Hex("FF") + QByteArray(257, '\xFE')
            + Hex("FF")
        << "PSF2 Unicode table byte 306: glyph 1 has more than 256 entries, the most a glyph may "
           "have";
    // Each glyph stays at its own limit of 256 points, so only the total can fail. The table
    // starts at 32 + 513 = 545, and 512 glyphs of 257 bytes bring the 131,073rd point to 132,129.
    QByteArray fullTable;
    for (int i = 0; i < 513; ++i)
        fullTable += QByteArray(256, 'a') + Hex("FF");
    QTest::newRow("psf2 table of 131,328 points")
        << Psf2Header(0, 32, 1, 513, 1, 1, 1) + Glyphs(513, 1) + fullTable
        << "PSF2 Unicode table byte 132,129: more than 131,072 code points, the most a table may "
           "hold";
    // One byte is supplied for every glyph, since a shorter file would be reported as cut before
    // the glyph limit is looked at.
    QTest::newRow("psf2 glyphs beyond 0x10FFFF")
        << Psf2Header(0, 32, 0, 0x110001, 1, 1, 1) + QByteArray(0x110001, 0)
        << "PSF2 header: 1,114,113 glyphs: at most 1,114,112 can be edited";
}

void TestPsfFormat::malformed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const auto font = Read(file);
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
    // Known by its content, the same message comes through the table.
    if (file.startsWith(Hex("3604")) || file.startsWith(Hex("72b54a86"))) {
        // The row without a magic number is left out here, as nothing in its content marks it as a
        // console font. A header cut after three bytes still qualifies.
        const auto any = DecodeFont(View(file), "no-extension");
        QVERIFY(!any.Ok());
        QCOMPARE(QString::fromStdString(any.Error().Message()), message);
    }
}

void TestPsfFormat::psf1TableKeptExactly()
{
    // Singles, a sequence, a one-point sequence, an empty sequence, and U+FFFE-free glyphs:
    // each written back exactly as it came.
    QByteArray table;
    table += Ucs2(0x41) + Ucs2(0x391) + Ucs2(0xFFFE) + Ucs2(0x41) + Ucs2(0x30A) + Hex("FFFF");
    table += Ucs2(0xFFFE) + Ucs2(0x42) + Hex("FFFF");
    table += Ucs2(0xFFFE) + Hex("FFFF");
    // Every third glyph has an empty list, so lists with and without entries alternate up to the
    // last glyph.
    for (int i = 3; i < 512; ++i)
        table += (i % 3 ? Ucs2(char16_t(0x2500 + i)) : QByteArray()) + Hex("FFFF");
    // Mode 5 has the 512-glyph bit and the sequence bit but not the plain table bit 2; the table
    // must be read all the same, and the mode byte written back as 5.
    const QByteArray file = Psf1Header(0x05, 14) + Glyphs(512, 14) + table;
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Width(), 8);
    QCOMPARE(font->Height(), 14);
    QCOMPARE(font->Meaning(), CodeMeaning::GlyphIndex);
    QCOMPARE(font->DefinedCount(), std::size_t(512));
    // The last row of the last glyph: byte 13 of 14 in glyph 511, whose fill wraps to 0xFF.
    QCOMPARE(int(font->GlyphBytes(0x1FF)[13]), 0xFF);
    // Points before the first FFFE are entries of their own, and what follows it is one sequence.
    // The flag tells them apart, and without it the one-point sequence of glyph 1 would be written
    // back as a single.
    QCOMPARE(EntriesOf(*font, 0),
        (UnicodeEntries{ { U"A", false }, { U"\u0391", false }, { U"A\u030A", true } }));
    QCOMPARE(EntriesOf(*font, 1), (UnicodeEntries{ { U"B", true } }));
    QCOMPARE(EntriesOf(*font, 2), (UnicodeEntries{ { U"", true } }));
    QVERIFY(font->UnicodeEntriesOf(3).empty());
    QCOMPARE(font->Source().psf->version, 1);
    QCOMPARE(Write(*font), file);
}

void TestPsfFormat::psf2HeaderAndTableKeptExactly()
{
    // A header of 40 bytes with unknown flag bits, a 6 x 12 cell, points beyond the BMP.
    QByteArray table;
    table += QByteArray("\xF0\x9F\x98\x80", 4) + char(0xFE) + "e\xCC\x81" + char(0xFF);
    table += QByteArray("\xE2\x94\x80", 3) + char(0xFF);
    table += char(0xFF);
    const QByteArray file
        = Psf2Header(0, 40, 0x81, 3, 12, 12, 6) + Hex("0102030405060708") + Glyphs(3, 12) + table;
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Width(), 6);
    QCOMPARE(font->Height(), 12);
    QCOMPARE(font->GlyphCount(), std::size_t(3));
    QCOMPARE(
        EntriesOf(*font, 0), (UnicodeEntries{ { U"\U0001F600", false }, { U"e\u0301", true } }));
    QCOMPARE(EntriesOf(*font, 1), (UnicodeEntries{ { U"\u2500", false } }));
    // Equality covers more than the glyphs: the 8 extra header bytes, the flag 0x80, and the
    // padding. Glyphs 1 and 2 are filled with 01 and 02, bits that lie right of the 6-pixel cell.
    QCOMPARE(Write(*font), file);
    // Compressed, it comes back compressed and the same inside.
    const Bytes packed = *EncodeFont(*font, Psf(), { .gzip = true, .symbolName = {} });
    const auto again = DecodeFont(packed, "f.psf.gz");
    QVERIFY(again.Ok());
    QVERIFY(again->Source().gzip);
    // Without options the writer follows the font's source, which was gzipped; the explicit false
    // below overrides that.
    QVERIFY(IsGzip(*EncodeFont(*again, Psf())));
    const auto plain = EncodeFont(*again, Psf(), { .gzip = false, .symbolName = {} });
    QCOMPARE(ToQByteArray(*plain), file);
}

void TestPsfFormat::shortTableIsTolerated()
{
    // A table that stops early (separators lost) leaves the last glyphs without entries.
    const QByteArray file
        = Psf2Header(0, 32, 1, 3, 8, 8, 8) + Glyphs(3, 8) + "a" + char(0xFF) + "b";
    // A table that ends between characters is accepted, unlike one cut inside a character. On
    // writing, one separator closes glyph 1 and another stands for glyph 2, which is why two FF
    // bytes are expected after the original file.
    const auto font = Read(file);
    QVERIFY(font.Ok());
    QCOMPARE(EntriesOf(*font, 0), (UnicodeEntries{ { U"a", false } }));
    QCOMPARE(EntriesOf(*font, 1), (UnicodeEntries{ { U"b", false } }));
    QVERIFY(font->UnicodeEntriesOf(2).empty());
    // Written back whole.
    QCOMPARE(Write(*font), file + char(0xFF) + char(0xFF));
}

void TestPsfFormat::writesNewFonts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("5 x 7") << 5 << 7 << Psf2Header(0, 32, 0, 3, 7, 7, 5);
    QTest::newRow("8 x 16") << 8 << 16 << Psf2Header(0, 32, 0, 3, 16, 16, 8);
    QTest::newRow("12 x 24") << 12 << 24 << Psf2Header(0, 32, 0, 3, 48, 24, 12);
    QTest::newRow("64 x 64") << 64 << 64 << Psf2Header(0, 32, 0, 3, 512, 64, 64);
}

void TestPsfFormat::writesNewFonts()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, header);
    BitmapFont font(width, height, CodeMeaning::GlyphIndex);
    font.Define(0);
    // Position 1 is left undefined. A console font has no gaps, so the file must hold three
    // glyphs, counted up to the highest position.
    font.Define(2);
    font.WritePixel(2, width - 1, height - 1, true);
    const QByteArray file = Write(font);
    const int size = GlyphByteCount(width, height);
    QByteArray last(size, 0);
    // The bottom right pixel falls in the last byte, at a bit set by the width: 0x08 for 5 wide,
    // 0x10 for 12 wide and 0x01 for 64 wide. A row of padding or swapped bytes would move it.
    last[size - 1] = char(0x80 >> ((width - 1) % 8));
    QCOMPARE(file, header + QByteArray(2 * size, 0) + last);
    // Read back: the same glyphs, and the gap at position 1 is now a defined blank glyph.
    const auto back = Read(file);
    QVERIFY(back.Ok());
    QVERIFY(back->PixelIsSet(2, width - 1, height - 1));
    QVERIFY(back->IsDefined(1));
    QCOMPARE(Write(*back), file);
}

// Positions in the file follow the order of the codes, and the table alone carries the codes:
// U+1F600 becomes glyph 2 with its code as an entry.
void TestPsfFormat::unicodeFontGetsATable()
{
    BitmapFont font(8, 16, CodeMeaning::Unicode);
    for (const char32_t c : { 0x41u, 0x263Au, 0x1F600u }) {
        font.Define(c);
        font.WritePixel(c, 0, 0, true);
    }
    font.WritePixel(0x42, 1, 1, true); // stored but not defined: left out
    QVERIFY(CheckWrite(font, Psf()).losses.empty());
    const QByteArray glyph = Hex("80") + QByteArray(15, 0);
    const QByteArray expected = Psf2Header(0, 32, 1, 3, 16, 16, 8) + glyph + glyph + glyph + "A"
        + char(0xFF) + "\xE2\x98\xBA" + char(0xFF) + "\xF0\x9F\x98\x80" + char(0xFF);
    QCOMPARE(Write(font), expected);
    const auto back = Read(expected);
    QVERIFY(back.Ok());
    QCOMPARE(EntriesOf(*back, 2), (UnicodeEntries{ { U"\U0001F600", false } }));
}

void TestPsfFormat::tableAtTheLimits()
{
    // 256 points for one glyph and 131,072 in all are read, and written back as they were.
    QByteArray table;
    // The same letter is repeated on purpose: duplicates within a glyph and across glyphs count
    // separately and are not merged, or neither limit would be reached.
    for (int i = 0; i < 512; ++i)
        table += QByteArray(256, 'a') + Hex("FF");
    // A 1 x 1 cell costs one byte a glyph and keeps the file small. The fill still sets bits
    // beyond the single pixel, and these must survive the round trip.
    const QByteArray file = Psf2Header(0, 32, 1, 512, 1, 1, 1) + Glyphs(512, 1) + table;
    const auto font = Read(file);
    QVERIFY2(font.Ok(), font.Ok() ? "" : font.Error().Message().c_str());
    QCOMPARE(font->UnicodeTablePointCount(), MaxTableItems);
    QCOMPARE(font->UnicodeEntriesOf(511).size(), MaxTableItemsPerGlyph);
    QCOMPARE(Write(*font), file);
    // The largest console font written from a Unicode font: one point for each of 65,536 glyphs.
    BitmapFont unicode(8, 8, CodeMeaning::Unicode);
    // All these codes lie beyond the BMP, so each takes four bytes of UTF-8 in the table; 65,536
    // points are half of what the reader allows.
    for (char32_t c = 0x10000; c < 0x20000; ++c)
        unicode.Define(c);
    const auto back = Read(Write(unicode));
    QVERIFY(back.Ok());
    QCOMPARE(back->UnicodeTablePointCount(), std::size_t(0x10000));
}

void TestPsfFormat::emptyUnicodeFontIsOneBlankGlyph_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty .hex") << "hex" << QByteArray();
    QTest::newRow("BDF of no glyph")
        << "bdf"
        << QByteArray("STARTFONT 2.1\nFONT x\nSIZE 8 72 72\nFONTBOUNDINGBOX 8 16 0 -2\nCHARS 0\n"
                      "ENDFONT\n");
}

void TestPsfFormat::emptyUnicodeFontIsOneBlankGlyph()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, file);
    const auto font = DecodeFontAs(*FindFormat(format.toStdString()), View(file));
    QVERIFY(font.Ok());
    QCOMPARE(font->DefinedCount(), std::size_t(0));
    // A console font has at least one glyph, so the writer gives one blank glyph without a table
    // entry, and the reader takes it.
    const QByteArray written = Write(*font);
    // The sizes come from the font, since an empty .hex names no cell. Flag 1 announces a table,
    // and the lone FF is the empty list of the one glyph.
    QCOMPARE(written,
        Psf2Header(0, 32, 1, 1, std::uint32_t(font->BytesPerChar()), std::uint32_t(font->Height()),
            std::uint32_t(font->Width()))
            + QByteArray(font->BytesPerChar(), 0) + Hex("FF"));
    const auto back = Read(written);
    QVERIFY2(back.Ok(), back.Ok() ? "" : back.Error().Message().c_str());
    QCOMPARE(back->DefinedCount(), std::size_t(1));
    QVERIFY(back->GlyphIsBlank(0));
    QVERIFY(back->UnicodeTableCodes().empty());
}

void TestPsfFormat::losses()
{
    // A PSF1 font keeps its version; an entry beyond U+FFFF cannot go into it.
    const auto font = Read(Psf1Header(2, 8) + Glyphs(256, 8) + Psf1EmptyTable(256));
    QVERIFY(font.Ok());
    BitmapFont wide = *font;
    wide.SetUnicodeEntries(5, { { U"\U0001F600", false }, { U"x", false } });
    const WriteCheck check = CheckWrite(wide, Psf());
    QCOMPARE(check.losses.size(), std::size_t(1));
    QCOMPARE(check.losses[0].text,
        std::string("1 Unicode table entry beyond U+FFFF, which PSF1 cannot hold"));
    QByteArray expected = Psf1Header(2, 8) + Glyphs(256, 8) + Psf1EmptyTable(256);
    // The entry goes to glyph 5: past 4 header bytes, 2,048 glyph bytes and five empty lists of 2
    // bytes. The length is given because the second byte of U+0078 is zero and would end a plain
    // string.
    expected.insert(4 + 2048 + 10, "x\0", 2);
    QCOMPARE(Write(wide), expected);

    // Grown past 512 glyphs, it no longer fits PSF1 and says so; as PSF2 nothing is lost.
    BitmapFont big = *font;
    // One glyph at position 600 makes the count 601, as the positions from 256 to 599 must be
    // filled too.
    big.Define(600);
    const WriteCheck refused = CheckWrite(big, Psf());
    QVERIFY(refused.refusal.has_value());
    QCOMPARE(QString::fromStdString(refused.refusal->Message()),
        "PSF1: it holds only cells 8 wide of 256 or 512 glyphs, not 8 x 8 with 601 glyphs (PSF2 "
        "holds it)");
    QVERIFY(!EncodeFont(big, Psf()).Ok());
    // The version held in the source decides the format that is written, so changing it is all the
    // conversion takes.
    big.Source().psf->version = 2;
    QVERIFY(CheckWrite(big, Psf()).losses.empty());
    QVERIFY(Write(big).startsWith(Psf2Header(0, 32, 1, 601, 8, 8, 8)));

    // Windows-1252 codes become positions; proportional widths do not travel.
    BitmapFont plain(8, 8);
    plain.Define(0x41);
    // 5 is neither the cell's 8 nor half of it, so this width counts as lost; 4 would not.
    plain.SetAdvance(0x41, 5);
    const WriteCheck plainCheck = CheckWrite(plain, Psf());
    QCOMPARE(plainCheck.losses.size(), std::size_t(2));
    QCOMPARE(plainCheck.losses[0].kind, Loss::Kind::AdvanceWidths);
    QCOMPARE(plainCheck.losses[1].kind, Loss::Kind::Meaning);
}

void TestPsfFormat::manyGlyphsGetANote_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<bool>("noted");
    QTest::newRow("PSF1 of 512") << 1 << 512 << false;
    QTest::newRow("PSF2 of 512") << 2 << 512 << false;
    QTest::newRow("PSF2 of 513") << 2 << 513 << true;
    QTest::newRow("PSF2 of 60,000") << 2 << 60000 << true;
}

void TestPsfFormat::manyGlyphsGetANote()
{
    QFETCH(int, version);
    QFETCH(int, glyphs);
    QFETCH(bool, noted);
    BitmapFont font(8, 4, CodeMeaning::GlyphIndex);
    for (int c = 0; c < glyphs; ++c)
        font.Define(char32_t(c));
    // The version lives inside psf, which a font built in memory must be given before the version
    // can be set.
    font.Source().psf = PsfSource{};
    font.Source().psf->version = version;
    const WriteCheck check = CheckWrite(font, Psf());
    QVERIFY(!check.refusal);
    QVERIFY(check.losses.empty()); // a note, not a loss: the file holds every glyph
    QCOMPARE(check.notes,
        noted ? std::vector<std::string>{ "kbd and the Linux console load at most 512 glyphs" }
              : std::vector<std::string>{});
    // The note must not shorten the file: 60,000 glyphs come back as 60,000.
    QCOMPARE(Read(Write(font))->DefinedCount(), std::size_t(glyphs));
}

void TestPsfFormat::halfWidthsAreWholeCells_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("advances"); // of glyphs 0, 1, ...
    QTest::addColumn<QString>("loss"); // "" for none

    // A console draws each glyph in a whole cell: Unifont's 8 in 16 loses nothing there, while
    // the widths of a proportional font are gone.
    QTest::newRow("Unifont, 8 and 16 in 16") << 16 << QList<int>{ 8, 16, 8 } << "";
    QTest::newRow("half of an 8 cell") << 8 << QList<int>{ 4, 8 } << "";
    // Only the 12 counts as lost: 16 fills the cell and 8 is exactly half of it.
    QTest::newRow("proportional") << 16 << QList<int>{ 8, 16, 12 }
                                  << "the advance widths of 1 glyph (they become 16 wide)";
    // 7 is half of 15 only when rounded down. Twice 7 is 14, so the width is not an exact half and
    // is lost.
    QTest::newRow("odd cell") << 15 << QList<int>{ 7, 15 }
                              << "the advance widths of 1 glyph (they become 15 wide)";
}

void TestPsfFormat::halfWidthsAreWholeCells()
{
    QFETCH(int, width);
    QFETCH(QList<int>, advances);
    QFETCH(QString, loss);

    BitmapFont font(width, 4, CodeMeaning::GlyphIndex);
    for (qsizetype i = 0; i < advances.size(); ++i) {
        const auto code = char32_t(i);
        font.Define(code);
        // The line of ink is as long as the advance, so cutting a glyph to a narrower width or
        // shifting it would show in the bytes. The row is taken modulo 4, the cell's height.
        for (int x = 0; x < advances[i]; ++x)
            font.WritePixel(code, x, int(i) % 4, true);
        font.SetAdvance(code, advances[i]);
    }
    const WriteCheck check = CheckWrite(font, Psf());
    QVERIFY(!check.refusal);
    QStringList texts;
    for (const Loss &l : check.losses)
        texts << QString::fromStdString(l.text);
    QCOMPARE(texts, loss.isEmpty() ? QStringList() : QStringList{ loss });

    // Every glyph is written a whole cell wide, its ink where it was.
    const auto back = Read(Write(font));
    QVERIFY(back.Ok());
    QCOMPARE(back->Width(), width);
    for (qsizetype i = 0; i < advances.size(); ++i) {
        // The file has no widths for single glyphs, so a glyph that went in 4 wide in a cell of 8
        // comes back 8 wide, even where no loss was reported.
        QCOMPARE(back->Advance(char32_t(i)), width);
        QVERIFY(std::ranges::equal(back->GlyphBytes(char32_t(i)), font.GlyphBytes(char32_t(i))));
    }
}

// No application object is created, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestPsfFormat)
#include "tst_psfformat.moc"
