/*
 * Writes bitmap fonts as OpenType strikes and reads them back through the same library, expecting
 * cell, ascent, characters, advances and pixels to survive. Files with several strikes, spliced by
 * hand or written through WriteOptions::strikes, must be read by size or through the file
 * service's question. CheckWrite is held to its wording of losses and refusals, and damaged bytes
 * must give an error with a message. Difference does the comparing for the whole-font tests, and
 * Fixture builds most of the fonts from a seed given by the caller.
 */
#include "charmap.h"
#include "fileservice.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formattesting.h"
#include "sfnt/sfntread.h"
#include "sfnt/sfntwrite.h"

#include <QtTest>

using namespace vesk;

// Has to stand at global scope and before the first use of the type as a test data column.
Q_DECLARE_METATYPE(BitmapFont)
Q_DECLARE_METATYPE(std::vector<BitmapFont>)

// OpenType bitmap fonts read back: what we write opens as the font it came from, a file of
// several strikes opens at the size asked for, and what the format cannot say is told.
class TestOtbFormat : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void severalStrikesNeedASize();
    void otherSizesWrittenAsStrikes();
    void otherSizesThatCannotJoin_data();
    void otherSizesThatCannotJoin();
    void lossesAndRefusals();
    void namesLossSaysWhatIsDropped_data();
    void namesLossSaysWhatIsDropped();
    void damagedFilesAreRefused();
};

namespace {

// Hands out the registered object itself, so roundTrip can compare its address with what
// RecogniseFormat returns.
const FontFormat &Otb() { return *FindFormat("otb"); }

// The Unicode character a code of the font is written as.
char32_t AsUnicode(const BitmapFont &font, char32_t code)
{
    // The code page covers one byte only, so a code above 0xFF passes through unchanged even in a
    // Windows-1252 font. Code 0x80, for example, becomes U+20AC.
    return font.Meaning() == CodeMeaning::Windows1252 && code <= 0xFF
        ? Cp1252ToUnicode(std::uint8_t(code))
        : code;
}

// The first difference between a font and what it reads back as, empty when none.
QString Difference(const BitmapFont &source, const BitmapFont &back)
{
    // The cell is compared first, since pictures of glyphs from cells of different size would
    // differ everywhere and hide the real cause.
    if (back.Width() != source.Width() || back.Height() != source.Height())
        return QString("cell %1 x %2, not %3 x %4")
            .arg(back.Width())
            .arg(back.Height())
            .arg(source.Width())
            .arg(source.Height());
    if (back.Ascent() != source.Ascent())
        return QString("ascent %1, not %2").arg(back.Ascent()).arg(source.Ascent());
    if (back.Meaning() != CodeMeaning::Unicode)
        return "not read as Unicode";
    // Equal counts, together with the loop below finding each defined source glyph, leave no room
    // for extra glyphs in the font read back.
    if (back.DefinedCount() != source.DefinedCount())
        return QString("%1 glyphs, not %2").arg(back.DefinedCount()).arg(source.DefinedCount());
    for (std::size_t i = 0; i < source.GlyphCount(); ++i) {
        const BitmapFont::GlyphView g = source.GlyphAt(i);
        if (!g.defined)
            continue;
        // The two fonts are asked with different codes: back by the Unicode character, source by
        // its own code. For a Windows-1252 source these differ in the range where the code page
        // departs from Latin-1.
        const char32_t c = AsUnicode(source, g.code);
        const QString name = QString("U+%1").arg(c, 4, 16, QChar('0'));
        if (!back.IsDefined(c))
            return name + " is missing";
        if (back.Advance(c) != g.advance)
            return name + QString(" advances %1, not %2").arg(back.Advance(c)).arg(g.advance);
        if (Picture(back, c) != Picture(source, g.code))
            return name + ": " + Picture(back, c) + " instead of " + Picture(source, g.code);
    }
    return {};
}

// A failed write comes back as empty bytes, so it shows up as a mismatch or a read error in the
// caller rather than here.
Bytes Written(const BitmapFont &font)
{
    auto bytes = EncodeFont(font, Otb());
    return bytes ? *bytes : Bytes{};
}

BitmapFont Fixture(
    int width, int height, int ascent, bool proportional, CodeMeaning meaning, unsigned seed)
{
    // The generator is seeded anew in each call, so a fixture does not depend on which tests ran
    // before it.
    std::mt19937 rng(seed);
    BitmapFont font = RandomFont(width, height, rng, proportional, meaning);
    // Gives 'M' the full cell width as its advance, in a proportional font too, where the other
    // advances may be narrower.
    font.SetAdvance('M', width);
    font.SetAscent(ascent);
    return font;
}

} // namespace

// An empty family or style means that the property stays unset, and roundTrip then expects the
// writer's substitute.
void TestOtbFormat::roundTrip_data()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");

    QTest::newRow("8x16 monospaced, named")
        << Fixture(8, 16, 13, false, CodeMeaning::Unicode, 1) << "Test Sans"
        << "Bold";
    QTest::newRow("proportional 12x13") << Fixture(12, 13, 10, true, CodeMeaning::Unicode, 2) << ""
                                        << "";
    // The two added characters lie beyond the Basic Multilingual Plane, the second close to the
    // last code point, 0x10FFFF. One advances far less than the cell, 17 of 64, the other by all
    // of it.
    BitmapFont wide = Fixture(64, 64, 60, true, CodeMeaning::Unicode, 3);
    Draw(wide, 0x1F600, "#|.#|..#", 17);
    Draw(wide, 0x10FFFD, "##|##", 64);
    QTest::newRow("64x64 with codes past 0xFFFF") << wide << "Große Schrift"
                                                  << "Italic";
    QTest::newRow("1x1") << Fixture(1, 1, 1, false, CodeMeaning::Unicode, 4) << ""
                         << "";
    // With an ascent of 0 all nine rows hang below the baseline, so the glyphs have no part above
    // it.
    QTest::newRow("all below the baseline") << Fixture(6, 9, 0, true, CodeMeaning::Unicode, 5) << ""
                                            << "";
    // The ink is 3 pixels wide and the advance is 5, yet the font has to come back with a 16 x 16
    // cell: the reader cannot take the cell from the widest glyph.
    BitmapFont small(16, 16, CodeMeaning::Unicode);
    Draw(small, 'A', "#.#|.#.", 5);
    QTest::newRow("one small glyph in a wide cell") << small << ""
                                                    << "";
    // With no glyph to measure, width, height and ascent must come from the file's own metrics.
    QTest::newRow("no glyph") << BitmapFont(12, 10, CodeMeaning::Unicode) << ""
                              << "";
    QTest::newRow("windows-1252 as its Unicode")
        << Fixture(9, 15, 12, true, CodeMeaning::Windows1252, 6) << "Code Page"
        << "Regular";
}

void TestOtbFormat::roundTrip()
{
    QFETCH(BitmapFont, font);
    QFETCH(QString, family);
    QFETCH(QString, style);
    // SetPropertyText gives back something that tests true when it refuses the text, so the
    // negation means that the property was set.
    if (!family.isEmpty())
        QVERIFY(!SetPropertyText(font, FamilyProperty, family.toStdString()));
    if (!style.isEmpty())
        QVERIFY(!SetPropertyText(font, StyleProperty, style.toStdString()));
    WriteOptions options;
    // Unlike the name "font.otb" given to DecodeFont below, so a family read as "from-the-file"
    // can only have been stored by the writer.
    options.fileStem = "from-the-file";
    const auto bytes = EncodeFont(font, Otb(), options);
    // The message may be evaluated even when the check passes, so Error() is asked for only on a
    // failed result.
    QVERIFY2(bytes.Ok(), bytes.Ok() ? "" : bytes.Error().Message().c_str());
    // The name has no extension to go by, so the format has to be recognised from the bytes.
    QCOMPARE(RecogniseFormat(*bytes, "no-extension"), &Otb());
    const auto back = DecodeFont(*bytes, "font.otb");
    QVERIFY2(back.Ok(), back.Ok() ? "" : back.Error().Message().c_str());
    QCOMPARE(back->Source().format, std::string("otb"));
    const QString difference = Difference(font, *back);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Without a family the writer falls back to the file stem, and without a style to "Regular".
    QCOMPARE(QString::fromStdString(PropertyText(*back, FamilyProperty)),
        family.isEmpty() ? QString("from-the-file") : family);
    QCOMPARE(QString::fromStdString(PropertyText(*back, StyleProperty)),
        style.isEmpty() ? QString("Regular") : style);
    // Written again, the font read back gives the same file.
    QVERIFY(Written(*back) == *bytes);
}

namespace {

// Two single-strike files of the same glyph ids made into one of two strikes: both strikes'
// index subtables and images side by side, the second's image offsets moved past the first's.
Bytes TwoStrikes(const Bytes &a, const Bytes &b)
{
    // Both inputs must hold exactly one strike, because the offsets below are fixed: an EBLC
    // header of 8 bytes, then one size record of 48. The tables are taken as present.
    std::string why;
    const auto ta = sfnt::ReadDirectory(a, why);
    const auto tb = sfnt::ReadDirectory(b, why);
    const sfnt::View eblcA = *ta->Find("EBLC"), ebdtA = *ta->Find("EBDT");
    const sfnt::View eblcB = *tb->Find("EBLC"), ebdtB = *tb->Find("EBDT");
    // What follows the header and the single size record, 8 + 48 = 56 bytes, is the index subtable
    // array with its subtables.
    const std::size_t arraysA = eblcA.size() - 56;
    sfnt::Writer eblc;
    // Version 2.0, then the number of strikes. The size records must follow one another directly,
    // so both go in before either strike's arrays.
    eblc.U32(0x00020000);
    eblc.U32(2);
    eblc.Append(eblcA.subspan(8, 48));
    eblc.Append(eblcB.subspan(8, 48));
    eblc.Append(eblcA.subspan(56));
    eblc.Append(eblcB.subspan(56));
    Bytes out = eblc.Take();
    // Overwrites four bytes in big-endian order, as sfnt tables store numbers: 104 becomes 00 00
    // 00 68. The bytes must already exist, since nothing is appended.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out[at + k] = std::uint8_t(v >> (24 - 8 * k));
    };
    // A size record begins with the offset of its index subtable array from the start of EBLC.
    // With two records the first array moves from 56 to 8 + 96 = 104, and the second begins where
    // the first strike's arrays end.
    put32(8, 8 + 96);
    put32(8 + 48, std::uint32_t(8 + 96 + arraysA));
    const std::size_t arrayB = 8 + 96 + arraysA;
    // Byte 16 is the third 32-bit field of the record that begins at byte 8: the number of index
    // subtables.
    const std::uint32_t subtables = sfnt::Reader(eblcB, 16).U32();
    for (std::uint32_t s = 0; s < subtables; ++s) {
        // An array entry is 8 bytes: first glyph, last glyph, then at byte 4 the subtable's
        // offset. That offset counts from the start of the array, so it stays right although the
        // whole block has moved.
        const std::uint32_t offset = sfnt::Reader(out, arrayB + 8 * s + 4).U32();
        const std::size_t header = arrayB + offset;
        // The image offset follows the two 16-bit format fields of the subtable header. The second
        // EBDT is appended without its 4-byte version, so an image at 4 lands at ebdtA.size():
        // with a first table of 1000 bytes, 4 + 1000 - 4 = 1000.
        put32(header + 4, std::uint32_t(sfnt::Reader(out, header + 4).U32() + ebdtA.size() - 4));
    }
    std::vector<sfnt::Table> tables;
    // Except for EBLC and EBDT the tables come from the first file alone, the character map among
    // them. This is why both files must give the same glyph ids to the same characters.
    for (const auto &[tag, view] : ta->tables) {
        sfnt::Table t{ { tag[0], tag[1], tag[2], tag[3] }, Bytes(view.begin(), view.end()) };
        if (tag == "EBLC")
            t.bytes = out;
        if (tag == "EBDT")
            t.bytes.insert(t.bytes.end(), ebdtB.begin() + 4, ebdtB.end());
        tables.push_back(std::move(t));
    }
    // The tables have changed length, so the file is assembled anew from them instead of being
    // patched in place.
    return sfnt::Assemble(std::move(tables));
}

} // namespace

void TestOtbFormat::severalStrikesNeedASize()
{
    BitmapFont small = Fixture(6, 8, 7, true, CodeMeaning::Unicode, 7);
    BitmapFont large = Fixture(12, 16, 13, true, CodeMeaning::Unicode, 8);
    const Bytes both = TwoStrikes(Written(small), Written(large));

    // Without a size the reader may not pick a strike by itself; its message has to list the sizes
    // on offer.
    const auto refused = DecodeFont(both, "two.otb");
    QVERIFY(!refused.Ok());
    const std::string why = refused.Error().Message();
    QVERIFY2(why.find("8 and 16") != std::string::npos, why.c_str());

    // 12 lies halfway between the two strikes and matches neither: the reader must refuse it, not
    // take the nearest.
    const auto none = DecodeFont(both, "two.otb", ReadOptions{ .size = 12 });
    QVERIFY(!none.Ok());
    QVERIFY2(none.Error().Message().find("8 and 16") != std::string::npos,
        none.Error().Message().c_str());

    // The strike is chosen by cell height, and the result must be that strike alone, with its own
    // width, ascent and advances.
    for (const BitmapFont *font : { &small, &large }) {
        const auto read = DecodeFont(both, "two.otb", ReadOptions{ .size = font->Height() });
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        const QString difference = Difference(*font, *read);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The file service lists the strikes for the question, reads the one chosen, and reads
    // nothing when the question is declined.
    const std::vector<FaceEntry> sizes{ { 8, 0, "8 pixels" }, { 16, 0, "16 pixels" } };
    // A survey only lists the strikes, smallest first, and has to work on a file that DecodeFont
    // refuses without a size.
    QCOMPARE(Otb().survey(both).faces, sizes);
    QVERIFY(Otb().survey(Written(small)).faces.size() == 1);
    const Result<FontInput> input = ProbeBytes(both, "two.otb");
    QVERIFY(input.Ok());
    ReadRequest request;
    std::vector<FaceEntry> offered;
    // Keeps the list it was offered, so the test can check the question as well as the answer. The
    // last entry is the 16 pixel strike.
    request.askFace = [&](const std::vector<FaceEntry> &faces) -> std::optional<FaceEntry> {
        offered = faces;
        return faces.back();
    };
    const Result<BitmapFont> chosen = ReadProbedFont(*input, request);
    QVERIFY2(chosen.Ok(), chosen.Ok() ? "" : chosen.Error().Message().c_str());
    QCOMPARE(offered, sizes);
    QVERIFY(Difference(large, *chosen).isEmpty());
    // Emptied so that the check after the next read proves the question was not asked: a size
    // given in the options already settles it.
    offered.clear();
    request.options.size = 8;
    QVERIFY(Difference(small, *ReadProbedFont(*input, request)).isEmpty());
    QVERIFY(offered.empty());
    // Size 0 stands for no choice, so the question comes up again, and this time it is answered
    // with nothing. That has to be reported as Cancelled, so a caller can tell it from a damaged
    // file.
    request.options.size = 0;
    request.askFace = [](const std::vector<FaceEntry> &) { return std::optional<FaceEntry>(); };
    const Result<BitmapFont> declined = ReadProbedFont(*input, request);
    QVERIFY(!declined.Ok());
    QCOMPARE(declined.Error().kind, FormatErrorKind::Cancelled);
}

// The sizes WriteOptions::strikes adds each read back at its size, the font's own too, in
// whatever order they were given; a console font among them by its Unicode table.
void TestOtbFormat::otherSizesWrittenAsStrikes()
{
    const BitmapFont medium = Fixture(8, 12, 10, true, CodeMeaning::Unicode, 11);
    const BitmapFont small = Fixture(5, 7, 6, false, CodeMeaning::Unicode, 12);
    // Positions and characters are kept apart on purpose: position 0x41 shows U+00C5 and 0x42
    // shows U+2500. A writer that took positions for characters would put the pictures at the
    // wrong codes.
    BitmapFont console(16, 32, CodeMeaning::GlyphIndex);
    Draw(console, 0x41, "#..#|.##.|#..#", 16);
    Draw(console, 0x42, "####", 16);
    console.SetUnicodeEntries(0x41, { UnicodeEntry{ U"\u00c5", false } });
    console.SetUnicodeEntries(0x42, { UnicodeEntry{ U"\u2500", false } });
    console.SetAscent(28);
    WriteOptions options;
    // Given as 32 and then 7, with the font's own 12 outside the list, while the survey below must
    // still report 7, 12, 32.
    options.strikes = { console, small };
    const auto bytes = EncodeFont(medium, Otb(), options);
    QVERIFY2(bytes.Ok(), bytes.Ok() ? "" : bytes.Error().Message().c_str());

    const std::vector<FaceEntry> sizes{ { 7, 0, "7 pixels" }, { 12, 0, "12 pixels" },
        { 32, 0, "32 pixels" } };
    QCOMPARE(Otb().survey(*bytes).faces, sizes);
    const auto refused = DecodeFont(*bytes, "three.otb");
    QVERIFY(!refused.Ok());
    QVERIFY2(refused.Error().Message().find("7, 12 and 32") != std::string::npos,
        refused.Error().Message().c_str());
    for (const BitmapFont *font : { &medium, &small }) {
        const auto read = DecodeFont(*bytes, "three.otb", ReadOptions{ .size = font->Height() });
        QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error().Message().c_str());
        const QString difference = Difference(*font, *read);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    const auto big = DecodeFont(*bytes, "three.otb", ReadOptions{ .size = 32 });
    QVERIFY2(big.Ok(), big.Ok() ? "" : big.Error().Message().c_str());
    // Two, the console font's own glyphs: characters that only the other strikes draw must not
    // count as defined at this size.
    QCOMPARE(big->DefinedCount(), std::size_t(2));
    QCOMPARE(big->Ascent(), 28);
    QCOMPARE(Picture(*big, 0xC5), Picture(console, 0x41));
    QCOMPARE(Picture(*big, 0x2500), Picture(console, 0x42));
    QCOMPARE(big->Advance(0x2500), 16);

    // The file service asks which, and reads the one chosen.
    const Result<FontInput> input = ProbeBytes(*bytes, "three.otb");
    QVERIFY(input.Ok());
    ReadRequest request;
    std::vector<FaceEntry> offered;
    // Takes the first entry, 7 pixels, which is neither the main font nor the first strike in the
    // options.
    request.askFace = [&](const std::vector<FaceEntry> &faces) -> std::optional<FaceEntry> {
        offered = faces;
        return faces.front();
    };
    const Result<BitmapFont> chosen = ReadProbedFont(*input, request);
    QVERIFY(chosen.Ok());
    QCOMPARE(offered, sizes);
    QVERIFY(Difference(small, *chosen).isEmpty());
}

// The reason is only a part of the message, looked for with contains(). Strikes are told apart by
// height, so a 7 x 16 font clashes with an 8 x 16 one although the widths differ.
void TestOtbFormat::otherSizesThatCannotJoin_data()
{
    QTest::addColumn<BitmapFont>("font");
    QTest::addColumn<std::vector<BitmapFont>>("strikes");
    QTest::addColumn<QString>("reason");
    const BitmapFont font = Fixture(8, 16, 13, false, CodeMeaning::Unicode, 13);
    const BitmapFont other = Fixture(6, 12, 10, false, CodeMeaning::Unicode, 14);
    QTest::newRow("the font's own height")
        << font << std::vector<BitmapFont>{ Fixture(7, 16, 12, false, CodeMeaning::Unicode, 15) }
        << "two are 16 pixels high";
    QTest::newRow("two of one height")
        << font << std::vector<BitmapFont>{ other, other } << "two are 12 pixels high";
    QTest::newRow("Windows-1252 beside Unicode")
        << font
        << std::vector<BitmapFont>{ Fixture(6, 12, 10, false, CodeMeaning::Windows1252, 16) }
        << "the font's codes are Unicode code points and those of the size of 12 pixels are "
           "Windows-1252 characters";
    // The font has neither a glyph nor a Unicode table, so the meaning of its codes alone is the
    // ground for refusal. A console font with a table is accepted in otherSizesWrittenAsStrikes.
    QTest::newRow("positions beside Unicode")
        << font << std::vector<BitmapFont>{ BitmapFont(8, 8, CodeMeaning::GlyphIndex) }
        << "the size of 8 pixels are glyph positions";
}

// Sizes that are not one family are refused with the reason, and nothing is written.
void TestOtbFormat::otherSizesThatCannotJoin()
{
    QFETCH(BitmapFont, font);
    QFETCH(std::vector<BitmapFont>, strikes);
    QFETCH(QString, reason);
    for (const char *id : { "otb", "ttf" }) {
        WriteOptions options;
        options.strikes = strikes;
        // CheckWrite tells the reason in advance; EncodeFont below has to refuse by itself too,
        // for callers that did not ask first.
        const WriteCheck check = CheckWrite(font, *FindFormat(id), options);
        QVERIFY(check.refusal);
        QVERIFY2(QString::fromStdString(check.refusal->Message()).contains(reason),
            check.refusal->Message().c_str());
        QVERIFY(!EncodeFont(font, *FindFormat(id), options).Ok());
    }
}

// Console positions have no characters: written only at U+F000 + position, and said to be a
// loss so that the command line asks for --lossy. A table's sequences are a loss too.
void TestOtbFormat::lossesAndRefusals()
{
    // Without a table, position 0x41 has no character of its own and is written at 0xF000 + 0x41 =
    // U+F041, where the read below looks for it.
    BitmapFont positions(8, 8, CodeMeaning::GlyphIndex);
    Draw(positions, 0x41, "#.#|.#.");
    WriteCheck check = CheckWrite(positions, Otb());
    QVERIFY(!check.refusal);
    QCOMPARE(check.losses.size(), std::size_t(1));
    QCOMPARE(check.losses[0].kind, Loss::Kind::Meaning);
    QVERIFY(check.losses[0].text.find("U+F000") != std::string::npos);
    const auto back = DecodeFont(Written(positions), "p.otb");
    QVERIFY(back.Ok());
    QCOMPARE(Picture(*back, 0xF041), Picture(positions, 0x41));

    // The table gives the same glyph a real character, U+0041, so the loss of meaning goes away.
    // What remains is the sequence of A and U+0301, which the file cannot map.
    BitmapFont table = positions;
    table.SetUnicodeEntries(
        0x41, { UnicodeEntry{ U"A", false }, UnicodeEntry{ U"A\u0301", true } });
    check = CheckWrite(table, Otb());
    QCOMPARE(check.losses.size(), std::size_t(1));
    QCOMPARE(check.losses[0].kind, Loss::Kind::UnicodeTable);
    const auto mapped = DecodeFont(Written(table), "t.otb");
    QVERIFY(mapped.Ok());
    QCOMPARE(Picture(*mapped, U'A'), Picture(positions, 0x41));
    // One glyph: the sequence adds none, and the position is no longer written at U+F041 beside
    // the character.
    QCOMPARE(mapped->DefinedCount(), std::size_t(1));

    // A Unicode or Windows-1252 font loses nothing.
    for (const CodeMeaning meaning : { CodeMeaning::Unicode, CodeMeaning::Windows1252 }) {
        const BitmapFont font = Fixture(8, 16, 12, true, meaning, 9);
        check = CheckWrite(font, Otb());
        QVERIFY(!check.refusal);
        QVERIFY(check.losses.empty());
    }
}

void TestOtbFormat::namesLossSaysWhatIsDropped_data()
{
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<int>("comments");
    QTest::addColumn<bool>("glyphName");
    QTest::addColumn<QString>("loss"); // empty: none
    // Names whose content the name, metrics and strike tables already carry. The rows below add
    // others to this list or replace it.
    const QStringList kept{ "FAMILY_NAME", "WEIGHT_NAME", "FONT_VERSION", "COPYRIGHT",
        "FONT_ASCENT", "FONT_DESCENT", "PIXEL_SIZE", "SPACING" };
    QTest::newRow("only what the tables hold") << kept << 0 << false << QString();
    QTest::newRow("two others") << kept + QStringList{ "FOUNDRY", "SLANT" } << 0 << false
                                << "the font's 2 properties (FOUNDRY, SLANT)";
    QTest::newRow("comments") << kept << 2 << false << "the font's 2 comments";
    QTest::newRow("a glyph's name")
        << QStringList{ "FAMILY_NAME" } << 0 << true << "the names of 1 glyph";
    // Properties come first, then comments, then glyph names, with each noun in the singular for a
    // count of one.
    QTest::newRow("all three") << QStringList{ "FOUNDRY" } << 1 << true
                               << "the font's 1 property (FOUNDRY), 1 comment and the names "
                                  "of 1 glyph";
}

// The names an sfnt keeps (family, style, version, copyright) and the properties its tables
// hold the meaning of are no loss: only what is really dropped is told.
void TestOtbFormat::namesLossSaysWhatIsDropped()
{
    QFETCH(QStringList, properties);
    QFETCH(int, comments);
    QFETCH(bool, glyphName);
    QFETCH(QString, loss);
    BitmapFont font = Fixture(8, 16, 12, false, CodeMeaning::Unicode, 17);
    // They share the value "1", because the expected texts speak of names and counts and not of
    // values.
    for (const QString &name : properties)
        QVERIFY(!SetPropertyText(font, name.toStdString(), "1", true));
    for (int i = 0; i < comments; ++i)
        font.Source().comments.push_back("a comment");
    if (glyphName) {
        GlyphInfo info;
        info.name = "alpha";
        font.SetInfo('A', info);
    }
    for (const char *id : { "otb", "ttf" }) {
        const WriteCheck check = CheckWrite(font, *FindFormat(id));
        QVERIFY(!check.refusal);
        QStringList names;
        // Gathered in a list and compared as a whole, so the dropped items have to come in one
        // loss with one sentence, and a font that drops nothing must give an empty list.
        for (const Loss &l : check.losses) {
            QCOMPARE(l.kind, Loss::Kind::Names);
            names << QString::fromStdString(l.text);
        }
        QCOMPARE(names, loss.isEmpty() ? QStringList() : QStringList{ loss });
    }
}

void TestOtbFormat::damagedFilesAreRefused()
{
    const Bytes good = Written(Fixture(8, 16, 12, true, CodeMeaning::Unicode, 10));
    // Cut anywhere, a file is refused with a reason or read without crashing; never more glyphs.
    for (std::size_t size = 0; size < good.size(); size += 1 + size / 3) {
        // The sizes tried are 0, 1, 2, 3, 5, 7, 10, 14, 19 and so on: close together in the header
        // and table directory, wider apart in the table data, so a long file needs few reads.
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        // Calls the format's reader directly, so that a cut file reaches it even if recognition by
        // content would have turned it away.
        const auto read = Otb().read(cut, {});
        if (!read)
            QVERIFY(!read.Error().Message().empty());
    }
    Bytes noStrike = good;
    std::string why;
    const auto tables = sfnt::ReadDirectory(good, why);
    QVERIFY(tables);
    // Renaming EBLC leaves a font without a strike.
    const auto at = std::search(noStrike.begin(), noStrike.begin() + 200, "EBLC", "EBLC" + 4);
    *at = 'X';
    // The table's bytes are still in the file, but a lookup by tag no longer finds them. The
    // message has to name the missing strike.
    const auto refused = Otb().read(noStrike, {});
    QVERIFY(!refused.Ok());
    QVERIFY2(refused.Error().Message().find("strike") != std::string::npos,
        refused.Error().Message().c_str());
}

QTEST_GUILESS_MAIN(TestOtbFormat)
#include "tst_otbformat.moc"
