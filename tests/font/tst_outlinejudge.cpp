/*
 * Decodes outline fonts with the project's own reader and compares the result with glyphs that
 * FreeType renders from the same file. Each data row gives a path, a pixel size, a selection of
 * characters and a least count. The test decodes the file with that selection and hands the font,
 * with the same size and selection, to the judge, which rebuilds the expected cell and glyphs and
 * returns a list of faults and a count. A row passes when there are no faults and enough glyphs
 * were compared. The FreeType library handle is set up once and shared by the rows.
 */
#include "cexport.h"
#include "fontformat.h"
#include "formatlist.h"
#include "freetypejudge.h"

#include <QtTest>

#include <map>
#include <set>

using namespace vesk;

// Outline fonts as we read them, held against FreeType drawing the same file itself: every
// character of the font's Unicode map that was asked for, no other, each glyph pixel for pixel
// and advance for advance on the same baseline, in a cell as high as the font's ascent and descent
// and as wide as its widest advance, grown to the ink.
class TestOutlineJudge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void freetypeDrawsTheSame_data();
    void freetypeDrawsTheSame();

private:
    // Lives from initTestCase to cleanupTestCase; the judge opens and closes its own face on it
    // for each row.
    FT_Library m_library = nullptr;
};

namespace {

const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// One character as FreeType draws it: ink from the origin (ForEachInk's coordinates) and advance.
struct Drawing
{
    // y grows downwards, with row -1 just above the baseline and row 0 just below it.
    std::vector<std::pair<int, int>> ink;
    int advance = 0;
};

struct Verdict
{
    QStringList faults;
    // Characters found on both sides, counted before advance and pixels are compared, so a glyph
    // that differs counts too.
    std::size_t drawn = 0;
};

// Works in two passes: FreeType's drawings are collected first, because the cell depends on all of
// them, and only then is the font compared. `size`, `text` and `ranges` must be those the font was
// decoded with.
Verdict Judge(FT_Library library, const QString &path, int size, const std::u32string &text,
    const std::vector<CodeSpan> &ranges, const BitmapFont &font)
{
    Verdict v;
    // Keeps the first eight faults, so a font that is wrong throughout still gives a readable
    // message. The parameter hides the outer `text`.
    const auto fault = [&](const QString &text) {
        if (v.faults.size() < 8)
            v.faults << text;
    };
    FT_Face face = nullptr;
    // Face 0 is the first font of a collection such as boxes.ttc.
    if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face)) {
        fault("FreeType does not open the file");
        return v;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    // The character loop below walks the selected charmap, so this has to come first.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    const auto asked = [&](char32_t c) {
        // No text and no ranges means the whole font.
        if (text.empty() && ranges.empty())
            return true;
        return text.find(c) != std::u32string::npos
            || std::any_of(ranges.begin(), ranges.end(),
                [c](const CodeSpan &s) { return c >= s.first && c <= s.last; });
    };
    std::map<char32_t, Drawing> drawings;
    FT_UInt index = 0;
    // The end is told by glyph index 0, not by the character code.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index)) {
        if (!asked(char32_t(c))
            || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        if (!IsMonoBitmap(face->glyph)) {
            fault(QString("U+%1 is not a 1-bit bitmap").arg(c, 4, 16, QChar('0')));
            continue;
        }
        // The entry is made even when the glyph has no ink, so a space is still compared by its
        // advance.
        Drawing &d = drawings[char32_t(c)];
        // The advance is in 64ths of a pixel and rounds to the nearest: 600 (9.375) gives 9, 608
        // (9.5) gives 10.
        d.advance = int((face->glyph->advance.x + 32) >> 6);
        ForEachInk(face->glyph, [&d](int x, int y) { d.ink.emplace_back(x, y); });
    }
    // The cell: from the ascent to the descent and from the origin to the widest advance, and
    // wherever ink lies beyond.
    int left = 0, right = 0, top = -int(face->size->metrics.ascender / 64),
        bottom = -int(face->size->metrics.descender / 64) - 1;
    // All four edges are inclusive. An ascent of 15 and a descent of 4 start as rows -15 to 3,
    // which is 19 rows, and an advance of 10 reaches column 9.
    for (const auto &[code, d] : drawings) {
        right = std::max(right, d.advance - 1);
        for (const auto &[x, y] : d.ink) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The drawings are copies, so nothing below needs the face.
    FT_Done_Face(face);
    if (font.Width() != right - left + 1 || font.Height() != bottom - top + 1
        || font.Ascent() != -top)
        fault(QString("a cell of %1 x %2, ascent %3, not %4 x %5, ascent %6")
                  .arg(font.Width())
                  .arg(font.Height())
                  .arg(font.Ascent())
                  .arg(right - left + 1)
                  .arg(bottom - top + 1)
                  .arg(-top));
    std::set<char32_t> defined;
    for (const char32_t code : font.Codes()) {
        if (font.IsDefined(code))
            defined.insert(code);
        if (!drawings.contains(code))
            fault(QString("U+%1 is read but FreeType draws no such character")
                      .arg(code, 4, 16, QChar('0')));
    }
    for (const auto &[code, d] : drawings) {
        const QString name = QString("U+%1").arg(code, 4, 16, QChar('0'));
        if (!defined.contains(code)) {
            fault(name + " is missing");
            continue;
        }
        ++v.drawn;
        // The font's advance counts from the cell's left edge, not the origin: with left -2, an
        // advance of 10 becomes 12. It is at least 1, so a combining mark with no advance in a
        // cell starting at 0 has 1.
        if (font.Advance(code) != std::max(1, d.advance - left))
            fault(name
                + QString(" advances %1 from the cell's left, not %2")
                      .arg(font.Advance(code))
                      .arg(d.advance - left));
        std::vector<bool> cell(std::size_t(font.Width() * font.Height()));
        for (const auto &[x, y] : d.ink) {
            const int cx = x - left, cy = y - top;
            // A cell of the wrong size is reported above without stopping, so ink may fall outside
            // the font's own cell here.
            if (cx >= 0 && cy >= 0 && cx < font.Width() && cy < font.Height())
                cell[std::size_t(cy * font.Width() + cx)] = true;
        }
        bool same = true;
        for (int y = 0; y < font.Height() && same; ++y) {
            for (int x = 0; x < font.Width() && same; ++x)
                same = cell[std::size_t(y * font.Width() + x)] == font.PixelIsSet(code, x, y);
        }
        if (!same)
            fault(name + " is drawn differently");
    }
    return v;
}

} // namespace

void TestOutlineJudge::initTestCase() { QCOMPARE(FT_Init_FreeType(&m_library), 0); }

void TestOutlineJudge::cleanupTestCase() { FT_Done_FreeType(m_library); }

void TestOutlineJudge::freetypeDrawsTheSame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("least"); // glyphs that must be drawn at least
    QTest::newRow("DejaVu Sans Mono 16") << DejaVu + "DejaVuSansMono.ttf" << 16 << ""
                                         << "" << 3000;
    QTest::newRow("DejaVu Sans 12") << DejaVu + "DejaVuSans.ttf" << 12 << ""
                                    << "" << 5000;
    QTest::newRow("DejaVu Sans 16, ASCII and Latin-1") << DejaVu + "DejaVuSans.ttf" << 16 << ""
                                                       << "0x20-0x7E,0xA0-0xFF" << 190;
    // Characters of the text the font has, and none of those it lacks (CJK, an emoji).
    QTest::newRow("DejaVu Serif 20, a text")
        << DejaVu + "DejaVuSerif.ttf" << 20 << QString::fromUtf8("Grüße, Ωμέγα € ǅ \u0301 中 😀")
        << "" << 15;
    QTest::newRow("DejaVu Sans Mono 7, a text and ranges")
        << DejaVu + "DejaVuSansMono.ttf" << 7 << "xyz"
        << "0x30-0x39,0x2500-0x257F" << 140;
    const QString fixtures = QStringLiteral(VESK_OUTLINE_FIXTURES);
    for (const char *name : { "boxes.otf", "boxes.pfb", "boxes.woff2", "boxes.ttc" })
        QTest::newRow(name) << fixtures + "/" + name << 13 << ""
                            << "" << 6;
}

void TestOutlineJudge::freetypeDrawsTheSame()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    QFETCH(int, least);
    // A missing font fails the row instead of skipping it.
    if (!QFile::exists(path))
        QFAIL(qPrintable(path + " is missing: the test needs fonts-dejavu-core"));
    const Result<Bytes> bytes = ReadFileBytes(QFile::encodeName(path).toStdString());
    QVERIFY(bytes);
    std::vector<CodeSpan> spans;
    if (!ranges.isEmpty()) {
        std::string problem;
        spans = ParseCodeRanges(ranges.toStdString(), &problem).value();
    }
    // Whole code points, so the emoji is one character and not two surrogates.
    const std::u32string characters = text.toStdU32String();
    const Result<BitmapFont> font = DecodeFontAs(
        OutlineFontFormat(), *bytes, { .size = size, .text = characters, .ranges = spans });
    QVERIFY2(font, font ? "" : font.Error().Message().c_str());
    const Verdict v = Judge(m_library, path, size, characters, spans, *font);
    QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join("; ")));
    // Guards against both sides agreeing on few glyphs or none, which would raise no fault.
    QVERIFY2(v.drawn >= std::size_t(least), qPrintable(QString::number(v.drawn)));
}

QTEST_APPLESS_MAIN(TestOutlineJudge)
#include "tst_outlinejudge.moc"
