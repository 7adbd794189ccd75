/*
 * Checks the reading of scalable fonts by three routes: the outline decoder named outright, the
 * general decoder that recognises a file by its content, and the file service that asks for a font
 * and a size on the way. Results are compared as strings: Codes lists the characters read, and
 * BoxPicture draws the cell that a rectangle should give. The size of 10, the boxes in the data
 * rows and the constants Origin and Top belong together, so a change to one means working out the
 * others again. The tests share only constants and helpers, so they do not depend on the order
 * they run in.
 */
#include "cexport.h"
#include "fileservice.h"
#include "fontformat.h"
#include "fontinfo.h"
#include "formatlist.h"
#include "formattesting.h"
#include "outlinefont.h"

#include <QtTest>

using namespace vesk;

// Outline fonts read at a pixel size: where the glyphs land in the cell, which characters are
// read, every kind of file FreeType opens, and what is refused. The glyphs of the "boxes"
// fixtures are rectangles on whole pixels at 10 pixels (see fixtures/outline/make_fixtures.py),
// so the pixels are known here without a rasteriser; tst_outlinejudge holds real fonts against
// FreeType's own drawing.
class TestOutlineFont : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its rows by name: the slot ending in _data runs first, then the
    // test runs once for each row. Renaming one of a pair means renaming the other.
    void glyphsSitOnTheBaselineInACellGrownToTheirInk_data();
    void glyphsSitOnTheBaselineInACellGrownToTheirInk();
    void everyKindOfFileGivesTheSameGlyphs_data();
    void everyKindOfFileGivesTheSameGlyphs();
    void keepsOnlyTheCharactersAsked_data();
    void keepsOnlyTheCharactersAsked();
    void refusesWithTheReason_data();
    void refusesWithTheReason();
    void surveyDescribesWithoutDrawing();
    void askedForASizeByTheFileService();
    void collectionFontIsChosenBeforeItsSize();
    void writtenAsBdfKeepsTheOriginAndSize();
    void bitmapFontsFreeTypeOpensReadByTheirStrike();
};

namespace {

// The fixture directory comes from the build as a string literal, which QStringLiteral requires.
const QString Fixtures = QStringLiteral(VESK_OUTLINE_FIXTURES);
// These are the system's own fonts, so the tests that name them need the DejaVu fonts installed at
// this path.
const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

Bytes Load(const QString &path)
{
    // A file that cannot be read ends the whole run through qFatal instead of failing one row, so
    // callers get the bytes without checking for an error.
    Result<Bytes> bytes = ReadFileBytes(path.toStdString());
    if (!bytes)
        qFatal("%s: %s", qPrintable(path), bytes.Error().Message().c_str());
    return std::move(*bytes);
}

Result<BitmapFont> Read(const QString &path, ReadOptions options)
{
    // Naming the format skips recognition, so a failure here comes from the outline reader itself
    // and not from a wrong guess about the file.
    return DecodeFontAs(OutlineFontFormat(), Load(path), options);
}

std::vector<CodeSpan> Ranges(const QString &text)
{
    // An empty string gives no spans and never reaches the parser. The data rows use it to say
    // that no range is asked for.
    if (text.isEmpty())
        return {};
    std::string problem;
    // The problem text is not reported, so the ranges written in the data rows have to be well
    // formed.
    return ParseCodeRanges(text.toStdString(), &problem).value();
}

QString Codes(const BitmapFont &font)
{
    // Joins the codes in the order the font lists them, leaving out those without a glyph.
    // Comparing the string therefore checks the set of characters and their order at once.
    QStringList codes;
    for (const char32_t code : font.Codes()) {
        if (font.IsDefined(code))
            codes << QString::fromStdString(HexCode(code));
    }
    return codes.join(' ');
}

// The boxes at 10 pixels: the origin is 3 columns in (the acute reaches 3 to its left) and the
// baseline under row 9 (the acute reaches 2 rows above the ascent of 8); 13 x 13 in all.
constexpr int Origin = 3;
// Row r of the cell lies at height Top - r, so row 9 is height 0, the first row above the
// baseline, and row 12 is height -3.
constexpr int Top = 9; // the cell's top row, counted up from the baseline

// A glyph of one box, in pixels from the origin (x to the right, y up), as the cell shows it.
QString BoxPicture(int x0, int y0, int x1, int y1)
{
    // Walks the 13 x 13 cell from its top row and marks the pixels inside the box; x1 and y1 are
    // exclusive. For A, the box from (1, 0) to (4, 7) fills columns 4 to 6 of rows 3 to 9. The
    // rows are joined with '|' so that the string can be compared with Picture.
    QStringList rows;
    for (int r = 0; r < 13; ++r) {
        QString row;
        for (int c = 0; c < 13; ++c) {
            const int x = c - Origin, y = Top - r;
            row += x >= x0 && x < x1 && y >= y0 && y < y1 ? '#' : '.';
        }
        rows << row;
    }
    return rows.join('|');
}

QString CodesFrom(char32_t first, char32_t last)
{
    QStringList codes;
    // Both ends are included: 0x20 to 0x7E gives 95 codes.
    for (char32_t c = first; c <= last; ++c)
        codes << QString::fromStdString(HexCode(c));
    return codes.join(' ');
}

} // namespace

void TestOutlineFont::glyphsSitOnTheBaselineInACellGrownToTheirInk_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QRect>("box"); // pixels from the origin: x, y (up), width, height
    QTest::addColumn<int>("advance"); // FreeType's
    // A default QRect has no width or height, so BoxPicture marks no pixel and the space must come
    // out blank while still being defined.
    QTest::newRow("space") << 0x20u << QRect() << 5;
    QTest::newRow("A on the baseline") << 0x41u << QRect(1, 0, 3, 7) << 5;
    QTest::newRow("Alpha, the same glyph") << 0x391u << QRect(1, 0, 3, 7) << 5;
    // With the origin 3 columns in, the advance of 10 ends at column 13, which is the full width
    // of the cell.
    QTest::newRow("W, the widest") << 0x57u << QRect(0, 0, 9, 7) << 10;
    // A y of -3 with a height of 7 covers heights -3 to 3, that is rows 6 to 12; this glyph
    // reaches the cell's last row.
    QTest::newRow("g below the descent") << 0x67u << QRect(1, -3, 3, 7) << 5;
    // This glyph sets the cell's left and top edges: x from -3 to -2 lands in columns 0 and 1, and
    // heights 8 and 9 in rows 1 and 0. Its advance of 0 becomes 3 when counted from the cell's
    // edge.
    QTest::newRow("acute left of the origin") << 0x301u << QRect(-3, 8, 2, 2) << 0;
    QTest::newRow("beyond the BMP") << 0x1F600u << QRect(1, 1, 4, 4) << 6;
}

void TestOutlineFont::glyphsSitOnTheBaselineInACellGrownToTheirInk()
{
    QFETCH(uint, code);
    QFETCH(QRect, box);
    QFETCH(int, advance);
    const Result<BitmapFont> font = Read(Fixtures + "/boxes.ttf", { .size = 10 });
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    QCOMPARE(font->Width(), 13);
    QCOMPARE(font->Height(), 13);
    // Heights 0 to 9 make ten rows above the baseline. The other three of the 13 lie below it,
    // just enough for g.
    QCOMPARE(font->Ascent(), Top + 1);
    QCOMPARE(font->Meaning(), CodeMeaning::Unicode);
    QCOMPARE(Codes(*font), QString("0x20 0x41 0x57 0x67 0x301 0x391 0x1F600"));
    QVERIFY(font->IsDefined(code));
    QCOMPARE(Picture(*font, code),
        BoxPicture(box.x(), box.y(), box.x() + box.width(), box.y() + box.height()));
    // Advances count from the cell's left edge, like the ink.
    QCOMPARE(font->Advance(code), advance + Origin);
}

void TestOutlineFont::everyKindOfFileGivesTheSameGlyphs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    // The two Type 1 files carry a family name of their own, so the expected name is picked from
    // the file name; the other files share one.
    for (const char *name : { "boxes.otf", "boxes.woff", "boxes.woff2", "boxes.pfa", "boxes.pfb" })
        QTest::newRow(name) << name
                            << (QString(name).startsWith("boxes.pf") ? "Boxes Type1" : "Boxes");
    QTest::newRow("collection: its first face") << "boxes.ttc"
                                                << "Boxes";
}

void TestOutlineFont::everyKindOfFileGivesTheSameGlyphs()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    const Bytes bytes = Load(Fixtures + "/" + name);
    // Known by its content under any name.
    QCOMPARE(RecogniseFormat(bytes, "font.bin"), FindFormat("outline"));
    // The general decoder gets a name that tells it nothing, so it has to choose the outline
    // reader from the bytes alone.
    const Result<BitmapFont> font = DecodeFont(bytes, "font.bin", { .size = 10 });
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    // The TrueType file is the yardstick: its pixels are checked against the known boxes in the
    // test above, so agreeing with it is enough here.
    const Result<BitmapFont> ttf = Read(Fixtures + "/boxes.ttf", { .size = 10 });
    QVERIFY(ttf);
    QCOMPARE(font->Source().format, std::string("outline"));
    QCOMPARE(font->Width(), ttf->Width());
    QCOMPARE(font->Height(), ttf->Height());
    QCOMPARE(font->Ascent(), ttf->Ascent());
    QCOMPARE(QString::fromStdString(PropertyText(*font, FamilyProperty)), family);
    QCOMPARE(QString::fromStdString(PropertyText(*font, StyleProperty)), QString("Regular"));
    // Type 1 fonts map by glyph name: no Alpha there, and FreeType adds U+00A0 for the space.
    for (const char32_t code : { 0x20u, 0x41u, 0x57u, 0x67u, 0x301u, 0x1F600u }) {
        QVERIFY2(font->IsDefined(code), qPrintable(QString::number(code, 16)));
        QCOMPARE(Picture(*font, code), Picture(*ttf, code));
        QCOMPARE(font->Advance(code), ttf->Advance(code));
    }
}

void TestOutlineFont::keepsOnlyTheCharactersAsked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes"); // those read, in order
    QTest::addColumn<QSize>("cell");
    // Without the acute and g, nothing reaches left of the origin or below the font's own descent.
    // The width is W's advance of 10, and the height is the ascent of 8 plus 2 rows below the
    // baseline.
    QTest::newRow("a range") << "boxes.ttf" << 10 << "0x41-0x57"
                             << ""
                             << "0x41 0x57" << QSize(10, 10);
    // The repeated g is read once, and the codes come back in ascending order, not in the order of
    // the text. g reaches 3 rows below the baseline, which makes the cell 8 + 3 = 11 high.
    QTest::newRow("the characters of a text") << "boxes.ttf" << 10 << ""
                                              << "gAg"
                                              << "0x41 0x67" << QSize(5, 11);
    // Ranges and text add up; neither narrows the other. The width of 6 is the advance of the
    // wider glyph, 0x1F600.
    QTest::newRow("both, together") << "boxes.ttf" << 10 << "0x1F600"
                                    << "A"
                                    << "0x41 0x1F600" << QSize(6, 10);
    // The digits, z and Å have no glyph and are passed over without an error, because other
    // characters asked for are there. The acute adds 3 columns to the advance of 5 and 2 rows to
    // the usual 10, giving 8 x 12.
    QTest::newRow("what the font lacks is not invented")
        << "boxes.ttf" << 10 << "0x30-0x39,0x391" << QString::fromUtf8("zÅ\u0301") << "0x301 0x391"
        << QSize(8, 12);
    QTest::newRow("DejaVu Sans Mono, ASCII") << DejaVu + "DejaVuSansMono.ttf" << 16 << "0x20-0x7E"
                                             << "" << CodesFrom(0x20, 0x7E) << QSize(10, 19);
    QTest::newRow("DejaVu Sans at 48, a few letters") << DejaVu + "DejaVuSans.ttf" << 48 << ""
                                                      << "Hxg"
                                                      << "0x48 0x67 0x78" << QSize(36, 57);
}

void TestOutlineFont::keepsOnlyTheCharactersAsked()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    QFETCH(QString, ranges);
    QFETCH(QString, text);
    QFETCH(QString, codes);
    QFETCH(QSize, cell);
    // Rows that start with '/' name a system font by its full path; the others name a fixture.
    const QString path = file.startsWith('/') ? file : Fixtures + "/" + file;
    const Result<BitmapFont> font
        = Read(path, { .size = size, .text = text.toStdU32String(), .ranges = Ranges(ranges) });
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    QCOMPARE(Codes(*font), codes);
    // The cell holds what was read, not the whole font.
    QCOMPARE(QSize(font->Width(), font->Height()), cell);
}

void TestOutlineFont::refusesWithTheReason_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a file of the fixtures, or the bytes themselves
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("reason");
    // A size of 0 stands for none given. An outline has no size of its own to fall back on, unlike
    // the bitmap strike in the last test.
    QTest::newRow("no size") << QByteArray("boxes.ttf") << 0 << ""
                             << "Outline font: it is drawn at a pixel size; give one with --size N";
    QTest::newRow("too large a size") << QByteArray("boxes.ttf") << 65 << ""
                                      << "Outline font: a pixel size of 65 is not one from 1 to 64";
    // A missing character is passed over as long as another one is found; finding none at all is
    // an error.
    QTest::newRow("none of the characters asked")
        << QByteArray("boxes.ttf") << 10 << "0x30-0x39"
        << "Outline font: it has none of the characters asked for";
    // The expected text stops before the cell's measurements, since only the start of the message
    // is compared.
    QTest::newRow("cell beyond 64 x 64") << QByteArray("boxes.ttf") << 60 << ""
                                         << "Outline font: at 60 pixels its glyphs take a cell of ";
    QTest::newRow("ascent and descent beyond 64") << QByteArray("every-code.ttf") << 64 << ""
                                                  << "Outline font: at 64 pixels its ascent and "
                                                     "descent take 65 rows, more than 64";
    // The cell itself fits here, and it is the total that is refused. At 3 bytes for a row of 20
    // pixels a glyph takes 120 bytes, and 279,621 of them come to 33,554,520, which is 88 over the
    // limit.
    QTest::newRow("every code at 40 pixels takes too much")
        << QByteArray("every-code.ttf") << 40 << ""
        << "Outline font: 279,621 glyphs of 20 x 40 pixels take more than the 33,554,432 bytes";
    // Half a real font still starts with a valid header, so the failure has to come from the data
    // that is cut off.
    QByteArray half = QBytes(Load(Fixtures + "/boxes.ttf"));
    half.truncate(half.size() / 2);
    QTest::newRow("cut in half") << half << 10 << ""
                                 << "Outline font: FreeType cannot open it: ";
    // The length is passed because the bytes begin with a zero, where a plain C string would end.
    // They hold the TrueType version number and a count of no tables.
    QTest::newRow("an sfnt header and nothing else")
        << QByteArray("\0\1\0\0\0\0\0\0\0\0\0\0", 12) << 10 << ""
        << "Outline font: FreeType cannot open it: ";
    QTest::newRow("not a font") << QByteArray("%!PS-AdobeFont-1.0 and then nothing") << 10 << ""
                                << "Outline font: FreeType cannot open it: ";
    QTest::newRow("empty") << QByteArray() << 10 << ""
                           << "Outline font: FreeType cannot open it: ";
}

void TestOutlineFont::refusesWithTheReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    QFETCH(QString, ranges);
    QFETCH(QString, reason);
    // The ending decides how a row is read: bytes ending in ".ttf" name a fixture, and anything
    // else is the file's content. Made-up content must therefore not end that way.
    const Bytes data
        = bytes.endsWith(".ttf") ? Load(Fixtures + "/" + bytes) : Bytes(bytes.begin(), bytes.end());
    const Result<BitmapFont> font
        = DecodeFontAs(OutlineFontFormat(), data, { .size = size, .ranges = Ranges(ranges) });
    QVERIFY(!font);
    const QString message = QString::fromStdString(font.Error().Message());
    // Only the start is compared, so rows can leave out details such as the reason FreeType adds
    // after the colon.
    QVERIFY2(message.startsWith(reason), qPrintable(message));
}

void TestOutlineFont::surveyDescribesWithoutDrawing()
{
    // No size is passed to the survey, so the names and the count of characters have to be
    // available before one is chosen.
    const FileSurvey boxes = SurveyOutlineFont(Load(Fixtures + "/boxes.ttc"));
    QVERIFY(boxes.outline);
    // A collection lists its fonts by number; the names are the first one's.
    QCOMPARE(boxes.faces,
        (std::vector<FaceEntry>{
            { 0, 0, "Boxes Regular", 0 }, { 0, 0, "Boxes Second Regular", 1 } }));
    // The number given here is the last field of an entry in the list above, counted from 0.
    QCOMPARE(
        SurveyOutlineFace(Load(Fixtures + "/boxes.ttc"), 1).family, std::string("Boxes Second"));
    // A file with a single font leaves the list empty, so there is nothing to choose from.
    QVERIFY(SurveyOutlineFont(Load(Fixtures + "/boxes.ttf")).faces.empty());
    QCOMPARE(boxes.family, std::string("Boxes"));
    QCOMPARE(boxes.style, std::string("Regular"));
    QCOMPARE(boxes.glyphs, std::size_t(7)); // the characters mapped, Alpha and A both
    const FileSurvey sans = SurveyOutlineFont(Load(DejaVu + "DejaVuSans.ttf"));
    QCOMPARE(sans.family, std::string("DejaVu Sans"));
    QCOMPARE(sans.style, std::string("Book"));
    QVERIFY2(sans.glyphs > 5000, qPrintable(QString::number(sans.glyphs)));
    // What FreeType cannot open is no outline font, and the reader says why.
    const QByteArray junk("%!FontType1 but nothing after");
    const FileSurvey none = SurveyOutlineFont(Bytes(junk.begin(), junk.end()));
    QVERIFY(!none.outline);
    QCOMPARE(none.glyphs, std::size_t(0));
}

void TestOutlineFont::askedForASizeByTheFileService()
{
    Result<FontInput> input = ProbeFile((Fixtures + "/boxes.woff2").toStdString());
    QVERIFY(input);
    QCOMPARE(input->format, FindFormat("outline"));
    ReadRequest request;
    std::vector<FileSurvey> asked;
    // Stands in for the size dialog: it records the survey it is shown, then answers with the
    // given options plus a size and a text. Only W may be read afterwards, which shows that the
    // text in the answer is used as well as the size.
    request.askOutline = [&](const FileSurvey &survey, const ReadOptions &given) {
        asked.push_back(survey);
        ReadOptions chosen = given;
        chosen.size = 10;
        chosen.text = U"W";
        return std::optional<ReadOptions>(chosen);
    };
    const Result<BitmapFont> font = ReadProbedFont(*input, request);
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].family, std::string("Boxes"));
    QCOMPARE(Codes(*font), QString("0x57"));
    // An empty answer means the user backed out. It must come back as its own kind of error so
    // that a caller can tell it from a broken file. The same probed input serves both reads.
    request.askOutline
        = [](const FileSurvey &, const ReadOptions &) { return std::optional<ReadOptions>(); };
    const Result<BitmapFont> cancelled = ReadProbedFont(*input, request);
    QVERIFY(!cancelled);
    QCOMPARE(cancelled.Error().kind, FormatErrorKind::Cancelled);
}

// Open asks which font of a collection first, then the size of that one; without the question the
// first is read, and a number the collection lacks is refused.
void TestOutlineFont::collectionFontIsChosenBeforeItsSize()
{
    Result<FontInput> input = ProbeFile((Fixtures + "/boxes.ttc").toStdString());
    QVERIFY(input);
    ReadRequest request;
    std::vector<std::vector<FaceEntry>> listed;
    std::vector<FileSurvey> asked;
    // Picks the second entry, because choosing the first would give the same result as not asking
    // at all.
    request.askFace = [&](const std::vector<FaceEntry> &faces) {
        listed.push_back(faces);
        return std::optional<FaceEntry>(faces.at(1));
    };
    request.askOutline = [&](const FileSurvey &survey, const ReadOptions &given) {
        asked.push_back(survey);
        // The answer starts from blank options and carries over only the code page, so it does not
        // name a font. The second one must still be read, which means the service has to keep the
        // earlier choice.
        ReadOptions chosen;
        chosen.size = 10;
        chosen.codepage = given.codepage;
        return std::optional<ReadOptions>(chosen);
    };
    const Result<BitmapFont> second = ReadProbedFont(*input, request);
    QVERIFY2(second, second ? "" : second.Error().Message().c_str());
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(listed[0].size(), std::size_t(2));
    QCOMPARE(asked.size(), std::size_t(1));
    // The survey shown with the size question describes the chosen font, not the collection's
    // first.
    QCOMPARE(asked[0].family, std::string("Boxes Second"));
    QCOMPARE(PropertyText(*second, FamilyProperty), std::string("Boxes Second"));
    QVERIFY(second->Source().bdf);
    QCOMPARE(second->Source().bdf->pointSize, 10); // the size drawn at

    const Bytes bytes = Load(Fixtures + "/boxes.ttc");
    const Result<BitmapFont> first = DecodeFontAs(OutlineFontFormat(), bytes, { .size = 10 });
    QVERIFY(first);
    QCOMPARE(PropertyText(*first, FamilyProperty), std::string("Boxes"));
    // Fonts are numbered from 0, so with two of them 2 is the first number out of range.
    const Result<BitmapFont> third
        = DecodeFontAs(OutlineFontFormat(), bytes, { .size = 10, .face = 2 });
    QVERIFY(!third);
    QCOMPARE(third.Error().Message(),
        std::string("Outline font: it holds 2 fonts; --face takes 0 to 1"));
    request.askFace = [](const std::vector<FaceEntry> &) { return std::optional<FaceEntry>(); };
    const Result<BitmapFont> cancelled = ReadProbedFont(*input, request);
    QVERIFY(!cancelled);
    QCOMPARE(cancelled.Error().kind, FormatErrorKind::Cancelled);
}

void TestOutlineFont::writtenAsBdfKeepsTheOriginAndSize()
{
    // The whole font is read, so the cell is the full 13 x 13 with the origin 3 columns in and 3
    // rows up. That is where the -3 -3 of the bounding box comes from.
    const Result<BitmapFont> font = Read(Fixtures + "/boxes.ttf", { .size = 10 });
    QVERIFY(font);
    const Result<Bytes> bdf = EncodeFont(*font, *FindFormat("bdf"));
    QVERIFY(bdf);
    const QByteArray text = QBytes(*bdf);
    // The cell around the origin, the size drawn at; each glyph's box of ink and its advance
    // from its origin.
    QVERIFY2(text.contains("\nSIZE 10 72 72\nFONTBOUNDINGBOX 13 13 -3 -3\n"), text.constData());
    // 769 is 0x301. BBX gives width, height, x and y from the origin, the same numbers as the box
    // in the first test's rows, and DWIDTH has the 3 columns before the origin taken off again.
    QVERIFY(text.contains("ENCODING 769\nSWIDTH 0 0\nDWIDTH 0 0\nBBX 2 2 -3 8\n"));
    // SWIDTH is in thousandths of the size: an advance of 10 at size 10 is 1000, and one of 5 is
    // 500.
    QVERIFY(text.contains("ENCODING 87\nSWIDTH 1000 0\nDWIDTH 10 0\nBBX 9 7 0 0\n"));
    QVERIFY(text.contains("ENCODING 103\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 3 7 1 -3\n"));
    QVERIFY(text.contains("ENCODING 32\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 0 0 0 0\n"));
    QVERIFY(text.contains("FAMILY_NAME \"Boxes\"\n"));
    // Reading the file back and comparing whole cells shows that the tight boxes are put back in
    // their places around the origin.
    const Result<BitmapFont> back = DecodeFontAs(*FindFormat("bdf"), *bdf);
    QVERIFY(back);
    QCOMPARE(Codes(*back), Codes(*font));
    for (const char32_t code : font->Codes())
        QCOMPARE(Picture(*back, code), Picture(*font, code));
}

void TestOutlineFont::bitmapFontsFreeTypeOpensReadByTheirStrike()
{
    // An OpenType bitmap font named as an outline font: FreeType reads its one strike.
    std::mt19937 rng(12);
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    const BitmapFont source = RandomFont(6, 12, rng, true);
    const Result<Bytes> otb = EncodeFont(source, *FindFormat("otb"));
    QVERIFY(otb);
    const FileSurvey survey = SurveyOutlineFont(*otb);
    QVERIFY(!survey.outline);
    // The strike is listed by its pixel height, the 12 given to RandomFont.
    QCOMPARE(survey.faces, (std::vector<FaceEntry>{ { 12, 0, "12 pixels" } }));
    // A strike is not scaled, so a size it does not have is refused and the message names the one
    // it has.
    const Result<BitmapFont> wrong = DecodeFontAs(OutlineFontFormat(), *otb, { .size = 9 });
    QVERIFY(!wrong);
    QCOMPARE(wrong.Error().Message(),
        std::string("Outline font: it has no outlines, and strikes of 12 pixels only"));
    // With a single strike there is nothing to choose, so 0 is accepted and must give the same
    // result as asking for 12.
    for (const int size : { 0, 12 }) {
        const Result<BitmapFont> font = DecodeFontAs(OutlineFontFormat(), *otb, { .size = size });
        QVERIFY2(font, font ? "" : font.Error().Message().c_str());
        QCOMPARE(Codes(*font), Codes(source));
        // The same ink from the same origin on the same baseline, the same advances.
        const int left = -font->Source().bdf->xOffset;
        // The cell read may have its origin and baseline elsewhere than the source's, so both are
        // lined up first. Taking left from x matches the origins, and swapping one ascent for the
        // other matches the baselines: with ascents of 11 and 10, row 1 here would be the source's
        // row 0. In a larger cell the coordinates can fall outside the source's, even below zero.
        for (const char32_t code : source.Codes()) {
            QCOMPARE(font->Advance(code) - left, source.Advance(code));
            for (int y = 0; y < font->Height(); ++y) {
                for (int x = 0; x < font->Width(); ++x)
                    QCOMPARE(font->PixelIsSet(code, x, y),
                        source.PixelIsSet(code, x - left, y - font->Ascent() + source.Ascent()));
            }
        }
    }
}

// These tests create no application object, as they use Qt only for strings, containers and simple
// geometry. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TestOutlineFont)
#include "tst_outlinefont.moc"
