// Go to Character's search and the Unicode blocks a font covers, on GNU Unifont as the .hex
// reader gives it and on small fonts of each meaning of codes.
#include "blockcoverage.h"
#include "charactersearch.h"
#include "fontformat.h"

#include <QtTest>

#include <unicode/uchar.h>

#include <algorithm>

using namespace vesk;

namespace {

const char *UnifontHex = "/usr/share/unifont/unifont.hex";

// Reads and decodes the font on the first call and hands every later caller the same object, so
// the large file is parsed once per run. The tests use it read-only through the const reference. A
// missing or unreadable font ends the whole program through qFatal, because the lambda has no font
// to return and is not a test function that could fail by itself.
const BitmapFont &Unifont()
{
    static const BitmapFont font = [] {
        const auto bytes = ReadFileBytes(UnifontHex);
        if (!bytes)
            qFatal("no unifont.hex: install unifont");
        const auto read = DecodeFont(*bytes, UnifontHex);
        if (!read)
            qFatal("unifont.hex does not read");
        return *read;
    }();
    return font;
}

// The independent judge of names: asks ICU directly instead of going through CharacterSearch. The
// string is built from the returned length, not from a terminator. A code without a name gives
// length 0 and so an empty string, and a failing status, such as a name too long for the buffer,
// gives an empty string too.
std::string IcuName(char32_t code)
{
    char buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_charName(UChar32(code), U_UNICODE_CHAR_NAME, buffer, 128, &status);
    return U_SUCCESS(status) ? std::string(buffer, std::size_t(n)) : std::string();
}

} // namespace

// Lets a QVariant carry lists of codes, which the test data columns and QFETCH use. The macro
// specializes a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<char32_t>)

class TestCharacterSearch : public QObject
{
    Q_OBJECT
private slots:
    void unifontQueries_data();
    void unifontQueries();
    void everyNameMatchHoldsEveryWord();
    void windows1252Queries_data();
    void windows1252Queries();
    void unifontBlocksAgainstIcu_data();
    void unifontBlocksAgainstIcu();
    void blocksOfOtherMeanings();
};

void TestCharacterSearch::unifontQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::vector<char32_t>>("first"); // the first results, in order
    const std::vector<char32_t> aogonek{ 0x105 };
    QTest::newRow("hexadecimal") << "0x105" << aogonek;
    QTest::newRow("hexadecimal, capital X") << "0X105" << aogonek;
    // Decimal 261 is 256 + 5, the same code as 0x105.
    QTest::newRow("decimal") << "261" << aogonek;
    QTest::newRow("U+") << "U+0105" << aogonek;
    QTest::newRow("u+, short") << "u+105" << aogonek;
    QTest::newRow("spaces around") << "  0x105 " << aogonek;
    QTest::newRow("the character") << QStringLiteral("ą") << aogonek;
    QTest::newRow("a CJK character") << QStringLiteral("中") << std::vector<char32_t>{ 0x4E2D };
    // Whole words first, in code order: the capital before the small letter.
    QTest::newRow("name words") << "a ogonek" << std::vector<char32_t>{ 0x104, 0x105 };
    QTest::newRow("name words, any case")
        << "Latin SMALL letter a With Ogonek" << std::vector<char32_t>{ 0x105 };
    // "ogonek" alone would match many names; the other word matches none, and one missing word is
    // enough to rule a name out.
    QTest::newRow("nothing found") << "qqqzz ogonek" << std::vector<char32_t>{};
    // One more than 0x10FFFF, the last Unicode code point.
    QTest::newRow("past the last code") << "0x110000" << std::vector<char32_t>{};
    QTest::newRow("empty") << "" << std::vector<char32_t>{};
}

void TestCharacterSearch::unifontQueries()
{
    QFETCH(QString, query);
    QFETCH(std::vector<char32_t>, first);
    const CharacterSearch search(Unifont());
    const std::vector<char32_t> found = search.Find(query.toStdString(), MaxCode, 100);
    // Has to come before the comparison, which would otherwise step past the end of a short
    // result.
    QVERIFY(found.size() >= first.size());
    QCOMPARE(
        std::vector<char32_t>(found.begin(), found.begin() + std::ptrdiff_t(first.size())), first);
    // An empty prefix equals the start of any result, so rows expecting nothing need this check of
    // their own.
    if (first.empty())
        QVERIFY(found.empty());
}

// Compares the search with ICU in both directions: each result must hold all the words, and the
// number of results must equal a count made by walking the font's codes. A wrong match fails the
// first check, a missed one the second.
void TestCharacterSearch::everyNameMatchHoldsEveryWord()
{
    const CharacterSearch search(Unifont());
    QVERIFY(search.NameCount() > 57000);
    // The words may be fragments: "ogon" is part of OGONEK, and "4e2" is found inside CJK UNIFIED
    // IDEOGRAPH-4E2D. The limit of 100000 has to stay above the number of matches, or the count
    // below would differ.
    for (const char *query : { "a ogonek", "ogon", "arrow double", "cjk 4e2" }) {
        const std::vector<char32_t> found = search.NameMatches(query, 100000);
        QVERIFY2(!found.empty(), query);
        // ICU gives these names in capitals and contains() minds case, so the query is raised to
        // match.
        QStringList words = QString::fromLatin1(query).toUpper().split(QLatin1Char(' '));
        // In code order within each tier, each name as ICU gives it holding every word.
        for (const char32_t code : found) {
            const QString name = QString::fromStdString(IcuName(code));
            for (const QString &w : words)
                QVERIFY2(name.contains(w), qPrintable(name + QStringLiteral(" / ") + query));
        }
        // And none left out: the count of names holding every word, counted here.
        int expected = 0;
        for (const char32_t code : Unifont().Codes()) {
            const QString name = QString::fromStdString(IcuName(code));
            if (Unifont().IsDefined(code) && !name.isEmpty()
                && std::all_of(
                    words.begin(), words.end(), [&](const QString &w) { return name.contains(w); }))
                ++expected;
        }
        QCOMPARE(int(found.size()), expected);
    }
    // A limit keeps the best tier first.
    const std::vector<char32_t> two = search.NameMatches("a ogonek", 2);
    QCOMPARE(two, (std::vector<char32_t>{ 0x104, 0x105 }));
}

void TestCharacterSearch::windows1252Queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::vector<char32_t>>("found");
    QTest::newRow("the character") << QStringLiteral("é") << std::vector<char32_t>{ 0xE9 };
    // The euro sign is U+20AC in Unicode but byte 0x80 in Windows-1252; the result is the font's
    // code, not the code point.
    QTest::newRow("euro sign by character") << QStringLiteral("€") << std::vector<char32_t>{ 0x80 };
    QTest::newRow("no byte for it") << QStringLiteral("ą") << std::vector<char32_t>{};
    QTest::newRow("name") << "e acute" << std::vector<char32_t>{ 0xC9, 0xE9 };
    QTest::newRow("past 0xFF") << "0x105" << std::vector<char32_t>{};
}

void TestCharacterSearch::windows1252Queries()
{
    QFETCH(QString, query);
    QFETCH(std::vector<char32_t>, found);
    BitmapFont font(8, 8);
    for (char32_t code = 0; code < 256; ++code)
        font.Define(code);
    const CharacterSearch search(font);
    // The highest code allowed is 0xFF here, against MaxCode for Unifont.
    std::vector<char32_t> result = search.Find(query.toStdString(), 0xFF, 100);
    // Only the whole-word matches matter here.
    result.resize(std::min(result.size(), found.size()));
    QCOMPARE(result, found);
}

void TestCharacterSearch::unifontBlocksAgainstIcu_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("name");
    QTest::newRow("Basic Latin") << int(UBLOCK_BASIC_LATIN) << "Basic Latin";
    QTest::newRow("Latin Extended-A") << int(UBLOCK_LATIN_EXTENDED_A) << "Latin Extended-A";
    QTest::newRow("Cyrillic") << int(UBLOCK_CYRILLIC) << "Cyrillic";
    QTest::newRow("Latin-1 Supplement") << int(UBLOCK_LATIN_1_SUPPLEMENT) << "Latin-1 Supplement";
    QTest::newRow("CJK Extension A")
        << int(UBLOCK_CJK_UNIFIED_IDEOGRAPHS_EXTENSION_A) << "CJK Unified Ideographs Extension A";
}

void TestCharacterSearch::unifontBlocksAgainstIcu()
{
    QFETCH(int, block);
    QFETCH(QString, name);
    // Counted here from ICU: the block's assigned characters, and those Unifont has a glyph for.
    int assigned = 0;
    int covered = 0;
    char32_t first = 0x110000;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (ublock_getCode(c) != block)
            continue;
        // Taken before the unassigned codes are skipped, so it is the block's start even if no
        // character sits there. The initial 0x110000 lies above every code point, so the block's
        // first code replaces it.
        first = std::min(first, char32_t(c));
        // Control characters have a type of their own and count as assigned, so Basic Latin comes
        // to all 128 of its codes.
        if (u_charType(c) == U_UNASSIGNED)
            continue;
        ++assigned;
        if (Unifont().IsDefined(char32_t(c)))
            ++covered;
    }
    // Static, so the coverage is worked out for the first data row and reused by the others.
    static const std::vector<BlockCoverage> blocks = BlockCoverageOf(Unifont());
    const auto it = std::find_if(
        blocks.begin(), blocks.end(), [&](const BlockCoverage &b) { return b.block == block; });
    QVERIFY(it != blocks.end());
    QCOMPARE(QString::fromStdString(it->name), name);
    QCOMPARE(it->assigned, assigned);
    QCOMPARE(it->covered, covered);
    QCOMPARE(it->first, first);
    // Keeps the test from passing on two equal counts of zero.
    QVERIFY(covered > 0);
    // In code order.
    QVERIFY(std::is_sorted(blocks.begin(), blocks.end(),
        [](const BlockCoverage &a, const BlockCoverage &b) { return a.first < b.first; }));
}

void TestCharacterSearch::blocksOfOtherMeanings()
{
    // Windows-1252 bytes stand for their characters: 0x80 is the euro sign.
    BitmapFont cp(8, 8);
    cp.Define(0x41);
    cp.Define(0x80);
    cp.Define(0xE9);
    const std::vector<BlockCoverage> blocks = BlockCoverageOf(cp);
    // The blocks follow Unicode order, not the order of the font's codes: 0x80 stands for U+20AC,
    // so its block comes after that of 0xE9. firstCode still holds the font's own code, 0x80.
    QCOMPARE(blocks.size(), std::size_t(3));
    QCOMPARE(blocks[0].name, std::string("Basic Latin"));
    QCOMPARE(blocks[0].covered, 1);
    QCOMPARE(blocks[1].name, std::string("Latin-1 Supplement"));
    QCOMPARE(blocks[1].firstCode, char32_t(0xE9));
    QCOMPARE(blocks[2].name, std::string("Currency Symbols"));
    QCOMPARE(blocks[2].firstCode, char32_t(0x80));
    QCOMPARE(blocks[2].covered, 1);
    // Glyph positions without a Unicode table draw the character of their number.
    BitmapFont console(8, 16, CodeMeaning::GlyphIndex);
    // As a code point, 0x3B1 is the small alpha, inside the Greek block that runs from 0x370 to
    // 0x3FF.
    console.Define(0x3B1);
    const std::vector<BlockCoverage> greek = BlockCoverageOf(console);
    QCOMPARE(greek.size(), std::size_t(1));
    QCOMPARE(greek[0].name, std::string("Greek and Coptic"));
}

QTEST_MAIN(TestCharacterSearch)
#include "tst_charactersearch.moc"
