/*
 * Tests the layer through which fonts of different formats are read and written. DecodeFont goes
 * by the file's name and unpacks gzip on the way; CheckWrite tells beforehand what a writer would
 * refuse or lose, and EncodeFont then writes what can be kept. The tests compare exact messages,
 * loss lists and bytes, so a change of wording fails them too. Limits are tried on both sides: the
 * largest input that passes and the first that does not.
 */
#include "fontfixtures.h"
#include "fontformat.h"
#include "gzip.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

// The format table, its error messages, gzip and the .vkf entry.
class TestFontFormats : public QObject
{
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void formatByFileName_data();
    void formatByFileName();
    void vkfCorpusRoundTrips();
    void vkfRefusals_data();
    void vkfRefusals();
    void vkfLosses();
    void namesAndGlyphsWithoutACode();
    void consoleTableGivesUnicodeCodes_data();
    void consoleTableGivesUnicodeCodes();
    void gzipWrapsAnyFormat();
    void damagedGzip_data();
    void damagedGzip();
    void gzipMembers_data();
    void gzipMembers();
    void inputLimit();
    void readFileBytes();
};

namespace {

// Borrows the bytes without copying them, so the QByteArray has to outlive the view and stay
// unchanged meanwhile.
ByteView View(const QByteArray &b)
{
    return { reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()) };
}

QByteArray ToQ(const Bytes &b) { return ToQByteArray(b); }

// Follows the pointer without a check: the tests count on the table having an entry with this id.
const FontFormat &Vkf() { return *FindFormat("vkf"); }

} // namespace

// A message is the place, then "line" or "byte" with a number if there is one, then a colon and
// the text. Numbers from 1,000 on are grouped in threes; 999 and 1000 below test that border.
void TestFontFormats::messages_data()
{
    QTest::addColumn<FormatError>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("line") << FormatError::AtLine(
        FormatErrorKind::BadData, "BDF", 1204, "ENCODING expected")
                          << "BDF line 1,204: ENCODING expected";
    QTest::newRow("nowhere") << FormatError::In(
        FormatErrorKind::BadHeader, "PSF2 header", "glyph size 12 does not match 16 rows of 1 byte")
                             << "PSF2 header: glyph size 12 does not match 16 rows of 1 byte";
    QTest::newRow("byte") << FormatError::AtByte(
        FormatErrorKind::Truncated, "PSF1 Unicode table", 1234567, "the table ends early")
                          << "PSF1 Unicode table byte 1,234,567: the table ends early";
    QTest::newRow("small numbers are not grouped") << FormatError::AtLine(FormatErrorKind::BadData,
        "Unifont", 999, "x") << "Unifont line 999: x";
    QTest::newRow("line 1000") << FormatError::AtLine(FormatErrorKind::BadData, "Unifont", 1000,
        "x") << "Unifont line 1,000: x";
}

void TestFontFormats::messages()
{
    QFETCH(FormatError, error);
    QFETCH(QString, message);
    QCOMPARE(QString::fromStdString(error.Message()), message);
}

// The ending of the last path component decides, in upper or lower case. An empty id stands for no
// format found.
void TestFontFormats::formatByFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("id");
    QTest::newRow("vkf") << "font.vkf"
                         << "vkf";
    QTest::newRow("upper case") << "C:\\FONTS\\FONT.VKF"
                                << "vkf";
    // The .gz is taken off first and the ending before it names the format. The dot in the
    // directory name must not matter.
    QTest::newRow("gzip") << "/tmp/a.b/font.vkf.gz"
                          << "vkf";
    // Here the one dot is in the directory, so the file itself has no ending and the directory's
    // must not be used.
    QTest::newRow("no extension") << "/tmp/a.vkf/font"
                                  << "";
    QTest::newRow("unknown") << "font.txt"
                             << "";
    // Once .gz is taken off, no ending is left to name a format.
    QTest::newRow("only gz") << "font.gz"
                             << "";
}

void TestFontFormats::formatByFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, id);
    const FontFormat *f = FormatForFileName(fileName.toStdString());
    // No match is a null pointer, turned into a null QString, which compares equal to the empty
    // text of the table.
    QCOMPARE(f ? QString::fromUtf8(f->id.data(), qsizetype(f->id.size())) : QString(), id);
}

void TestFontFormats::vkfCorpusRoundTrips()
{
    // Every .vkf the fuzzer keeps reads through the table as the reading rules say, and writes
    // back as the writing rules say.
    const QDir dir(VESK_FUZZ_CORPUS);
    const QStringList names = dir.entryList({ "*.vkf" }, QDir::Files);
    // Without this check a wrong or empty corpus directory would pass, as the loop would have
    // nothing to do.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        const QByteArray file = ReadBytes(dir.filePath(name));
        FixtureFont expected;
        // ReferenceRead() from the fixtures reads the same file on its own. Both readers must
        // agree on whether the file is a font, and then on its glyphs.
        const bool ok = ReferenceRead(expected, file);
        const auto font = DecodeFont(View(file), name.toStdString());
        QCOMPARE(font.Ok(), ok);
        if (!ok) {
            // A corpus file can fail for its header alone; cut or odd records are read as far as
            // they go.
            QCOMPARE(font.Error().kind, FormatErrorKind::BadHeader);
            continue;
        }
        QCOMPARE(font->Source().format, std::string("vkf"));
        QVERIFY(!font->Source().gzip);
        QCOMPARE(Difference(*font, expected), QString("equal"));
        const auto bytes = EncodeFont(*font, Vkf());
        QVERIFY(bytes.Ok());
        // The comparison is with the expected output, not with the input file, since writing sorts
        // the records and drops blank and incomplete glyphs.
        QCOMPARE(ToQ(*bytes), ExpectedFile(expected));
    }
}

void TestFontFormats::vkfRefusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad header") << Hex("050808") << "a.vkf"
                                << "VKF header: not a font of 4 x 8, 8 x 8 or 16 x 16 pixels";
    QTest::newRow("two bytes") << Hex("0808") << "a.vkf"
                               << "VKF header: not a font of 4 x 8, 8 x 8 or 16 x 16 pixels";
    // The three bytes would do as a .vkf header, but the name points to no format, so the refusal
    // speaks of the file and not of a header.
    QTest::newRow("unknown extension") << Hex("080808") << "a.txt"
                                       << "File: not a font in any format this program reads";
}

void TestFontFormats::vkfRefusals()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const auto font = DecodeFont(View(file), name.toStdString());
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
}

void TestFontFormats::vkfLosses()
{
    // A size .vkf has no form for is refused with the reason, and nothing is written.
    const BitmapFont odd(5, 8);
    // CheckWrite() reports the refusal in advance, and EncodeFont() has to refuse by itself as
    // well, for callers that did not ask first.
    const WriteCheck refused = CheckWrite(odd, Vkf());
    QVERIFY(refused.refusal.has_value());
    QCOMPARE(QString::fromStdString(refused.refusal->Message()),
        "VKF font: it holds only cells of 4 x 8, 8 x 8 or 16 x 16, not 5 x 8");
    QVERIFY(!EncodeFont(odd, Vkf()).Ok());

    // A font it can hold in part: each loss is named, and the write keeps the rest.
    BitmapFont font(16, 16, CodeMeaning::Unicode);
    // Two codes fit into the one code byte of a record; 0x100 and 0x1F600 do not and make up the
    // "2 glyphs" of the first loss.
    for (const char32_t c : { 0x41u, 0x42u, 0x100u, 0x1F600u }) {
        font.Define(c);
        font.WritePixel(c, 0, 0, true);
    }
    // Half the cell width of 16. A record has no place for an advance width, so the glyph becomes
    // 16 wide on reading.
    font.SetAdvance(0x42, 8);
    const WriteCheck check = CheckWrite(font, Vkf());
    QVERIFY(!check.refusal);
    // The three losses are checked by position, so their order counts as well: codes, advance
    // widths, meaning.
    QCOMPARE(check.losses.size(), std::size_t(3));
    QCOMPARE(check.losses[0].kind, Loss::Kind::Codes);
    QCOMPARE(check.losses[0].count, std::size_t(2));
    QCOMPARE(check.losses[0].text, std::string("2 glyphs above code 0xFF"));
    QCOMPARE(check.losses[1].kind, Loss::Kind::AdvanceWidths);
    QCOMPARE(
        check.losses[1].text, std::string("the advance widths of 1 glyph (they become 16 wide)"));
    // The font was made with Unicode codes, and three header bytes cannot say so. The fonts
    // further down, made without a CodeMeaning, do not have this loss.
    QCOMPARE(check.losses[2].kind, Loss::Kind::Meaning);
    const auto bytes = EncodeFont(font, Vkf());
    QVERIFY(bytes.Ok());
    // Each record is its code and 32 bytes, of which the first, 80, is the pixel set at 0, 0.
    // Neither the high codes nor the advance of 0x42 leave a trace.
    QCOMPARE(ToQ(*bytes),
        Hex("101020"
            "41"
            "8000000000000000000000000000000000000000000000000000000000000000"
            "42"
            "8000000000000000000000000000000000000000000000000000000000000000"
            "FF"));

    // A Windows-1252 font of a preset loses nothing.
    BitmapFont plain(8, 8);
    // Defined but blank, so the writer would leave it out; even so, no loss is listed for it.
    plain.Define(0xFF);
    QVERIFY(CheckWrite(plain, Vkf()).losses.empty());
    BitmapFont table = plain;
    // One entry is enough: the font differs from plain by its Unicode table alone, and that alone
    // is the loss.
    table.SetUnicodeEntries(0xFF, { { U"\u00FF", false } });
    QCOMPARE(CheckWrite(table, Vkf()).losses.size(), std::size_t(1));
    QCOMPARE(CheckWrite(table, Vkf()).losses[0].kind, Loss::Kind::UnicodeTable);
}

// Names, properties, comments and glyphs without a code: BDF keeps them, every other writer lists
// them as lost and writes the rest.
void TestFontFormats::namesAndGlyphsWithoutACode()
{
    BitmapFont font(8, 16, CodeMeaning::Unicode);
    {
        // The loader has a block of its own and is gone before the font is checked and written.
        GlyphLoader loader(font);
        const std::uint8_t ink[16] = { 0x80 };
        loader.Add(0x41, ink, 8, true);
        // FirstWithoutCode is given in place of a code for a glyph that has none, and AddInfo()
        // below uses the same value to attach its name.
        loader.Add(FirstWithoutCode, ink, 8, true);
        loader.AddInfo(0x41, GlyphInfo{ "A", {}, {}, {}, 0 });
        loader.AddInfo(FirstWithoutCode, GlyphInfo{ "spare", {}, {}, {}, 0 });
    }
    // The quotes are part of the property values.
    font.Source().properties = { { "FAMILY_NAME", "\"Test\"" }, { "WEIGHT_NAME", "\"Bold\"" } };
    font.Source().comments = { "by hand" };

    QVERIFY(CheckWrite(font, *FindFormat("bdf")).losses.empty());
    const WriteCheck hex = CheckWrite(font, *FindFormat("hex"));
    QVERIFY(!hex.refusal);
    QStringList lost;
    for (const Loss &loss : hex.losses)
        lost << QString::fromStdString(loss.text);
    // Properties, comments and names are gathered into one loss; the glyph without a code is a
    // second one, although its name is already counted in the first.
    QCOMPARE(lost,
        QStringList({ "the font's 2 properties, 1 comment and the names of 2 glyphs",
            "1 glyph without a code" }));
    QCOMPARE(hex.losses[0].kind, Loss::Kind::Names);

    // The glyph without a code is left out; the coded one is written.
    const auto bytes = EncodeFont(font, *FindFormat("hex"));
    QVERIFY(bytes.Ok());
    // One line per glyph: the code, then 16 rows of one byte. The first row is the 80 given above,
    // the other 15 are zero.
    QCOMPARE(ToQ(*bytes), QByteArray("0041:80000000000000000000000000000000\n"));
}

// Covers fonts whose codes are glyph positions and whose Unicode table says which characters they
// show. On writing, the table's code points become the codes, so one glyph may be written several
// times or not at all.
void TestFontFormats::consoleTableGivesUnicodeCodes_data()
{
    QTest::addColumn<QString>("format");
    // The codes written, in order, each with the position of the glyph written there.
    QTest::addColumn<QList<uint>>("codes");
    QTest::addColumn<QList<int>>("glyphs");
    QTest::addColumn<QStringList>("losses");

    // Glyph 0 shows A and Alpha; 1 e-acute alone and as e with a combining accent; 2 nothing;
    // 3 and 4 both B; 5 C, given twice.
    const QList<uint> codes{ 0x41, 0x42, 0x43, 0xE9, 0x391 };
    // The glyph behind each code above. 0x41 and 0x391 both come from glyph 0, and 0x42 from glyph
    // 4, because 3 and 4 both claim it and the last one keeps it.
    const QList<int> glyphs{ 0, 4, 5, 1, 0 };
    // In order: the e with its accent, which has no single code point; glyph 2, which has no
    // entry; and 0x42, claimed by two glyphs. 0x43 is not counted, because both its entries belong
    // to glyph 5.
    const QStringList losses{ "1 sequence of the Unicode table",
        "1 glyph without a code point in the Unicode table",
        "1 code point the Unicode table gives to several glyphs (the last of them keeps it, as "
        "on the console)" };
    QTest::newRow("BDF") << "bdf" << codes << glyphs << losses;
    QTest::newRow("Unifont") << "hex" << codes << glyphs << losses;
}

void TestFontFormats::consoleTableGivesUnicodeCodes()
{
    QFETCH(QString, format);
    QFETCH(QList<uint>, codes);
    QFETCH(QList<int>, glyphs);
    QFETCH(QStringList, losses);

    BitmapFont font(8, 16, CodeMeaning::GlyphIndex);
    // Glyph n has the one pixel n set in its top row, which fits because the cell is 8 wide and n
    // stays below 6. The ink then tells which glyph was written under a code.
    for (char32_t glyph = 0; glyph < 6; ++glyph) {
        font.Define(glyph);
        font.WritePixel(glyph, int(glyph), 0, true); // each glyph told by its ink
    }
    // Makes an entry for one code point. The flag is false here and true for the sequence of
    // several code points below.
    const auto one = [](char32_t point) { return UnicodeEntry{ std::u32string(1, point), false }; };
    font.SetUnicodeEntries(0, { one(0x41), one(0x391) });
    font.SetUnicodeEntries(1, { UnicodeEntry{ U"e\u0301", true }, one(0xE9) });
    font.SetUnicodeEntries(3, { one(0x42) });
    font.SetUnicodeEntries(4, { one(0x42) });
    font.SetUnicodeEntries(5, { one(0x43), one(0x43) });
    const FontFormat &target = *FindFormat(format.toStdString());

    const WriteCheck check = CheckWrite(font, target);
    QVERIFY(!check.refusal);
    QStringList lossTexts;
    for (const Loss &loss : check.losses)
        lossTexts << QString::fromStdString(loss.text);
    QCOMPARE(lossTexts, losses);

    const auto bytes = EncodeFont(font, target);
    QVERIFY(bytes.Ok());
    // The format is passed in directly, so no file name is needed to find it.
    const auto back = DecodeFontAs(target, *bytes);
    QVERIFY(back.Ok());
    QCOMPARE(back->Meaning(), CodeMeaning::Unicode);
    QList<uint> written;
    for (const char32_t code : back->Codes())
        written << uint(code);
    QCOMPARE(written, codes);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Goes over the whole top row, so it proves that the right pixel is set and that no other
        // one is.
        for (int x = 0; x < 8; ++x)
            QCOMPARE(back->PixelIsSet(codes[i], x, 0), x == glyphs[i]);
    }
    // BDF states in its text that the codes are Unicode. It names a glyph by its code in
    // hexadecimal but encodes it in decimal: 0x391 is 913.
    if (format == "bdf") {
        const QByteArray text = ToQ(*bytes);
        QVERIFY(text.contains("\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"));
        QVERIFY(text.contains("\nSTARTCHAR uni0391\nENCODING 913\n"));
    }

    // Without a table the glyph positions are all there is.
    font.SetHasUnicodeTable(false);
    const auto plain = DecodeFontAs(target, *EncodeFont(font, target));
    QVERIFY(plain.Ok());
    // All six glyphs are written under their positions 0 to 5, including glyph 2, for which the
    // table had no code.
    QCOMPARE(plain->DefinedCount(), std::size_t(6));
}

// Compression is remembered in the font's Source() when it is read, and EncodeFont() follows it
// unless the caller's options say otherwise.
void TestFontFormats::gzipWrapsAnyFormat()
{
    const QByteArray file = Hex("080808"
                                "41"
                                "183C66667E666600"
                                "FF");
    const Bytes packed = Gzip(View(file));
    QVERIFY(IsGzip(packed));
    const auto font = DecodeFont(packed, "font.vkf.gz");
    QVERIFY(font.Ok());
    QVERIFY(font->Source().gzip);
    QVERIFY(font->IsDefined(0x41));
    // Written back compressed, as it came; or plain when asked.
    const auto again = EncodeFont(*font, Vkf());
    QVERIFY(again.Ok() && IsGzip(*again));
    const auto unpacked = Gunzip(*again, 1000);
    QVERIFY(unpacked.Ok());
    QCOMPARE(ToQ(*unpacked), file);
    // The option overrides what the font remembers, and the bytes are then exactly those that were
    // packed.
    const auto plain = EncodeFont(*font, Vkf(), { .gzip = false });
    QVERIFY(plain.Ok());
    QCOMPARE(ToQ(*plain), file);
    // Two members, as `cat a.gz b.gz` gives, unpack to both.
    Bytes twice = packed;
    twice.insert(twice.end(), packed.begin(), packed.end());
    const auto both = Gunzip(twice, 1000);
    QVERIFY(both.Ok());
    QCOMPARE(ToQ(*both), file + file);
    // Exactly the limit unpacks; one byte less refuses.
    QVERIFY(Gunzip(twice, std::size_t(2 * file.size())).Ok());
    // The limit holds for all members together: the file has 3 + 9 + 1 = 13 bytes, so two of them
    // unpack at 26 and fail at 25.
    QVERIFY(!Gunzip(twice, std::size_t(2 * file.size() - 1)).Ok());
}

// cut is the number of packed bytes to keep, with 0 for all; flip is the index of the byte to
// invert, with -1 for none; limit is the most that Gunzip() may unpack.
void TestFontFormats::damagedGzip_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("flip");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");
    // A gzip header takes at least 10 bytes, so 20 bytes end soon after it and the closing
    // checksum is gone.
    QTest::newRow("cut short") << 20 << -1 << 100000 << "gzip: the compressed data ends early";
    QTest::newRow("damaged") << 0 << 12 << 100000 << "gzip: damaged compressed data";
    QTest::newRow("over the limit") << 0 << -1 << 100 << "gzip: unpacks to more than 100 bytes";
}

void TestFontFormats::damagedGzip()
{
    QFETCH(int, cut);
    QFETCH(int, flip);
    QFETCH(int, limit);
    QFETCH(QString, message);
    // A 16 x 16 header and 200 records of 33 bytes, 6,603 bytes in all: far above the limit of 100
    // in the last row and far below the 100,000 of the others.
    const QByteArray file = Hex("101020") + QByteArray(33 * 200, '\x55');
    Bytes packed = Gzip(View(file));
    if (cut > 0)
        packed.resize(std::size_t(cut));
    if (flip >= 0)
        packed[std::size_t(flip)] ^= 0xFF;
    const auto result = Gunzip(packed, std::size_t(limit));
    QVERIFY(!result.Ok());
    // Only the start is compared, which leaves room for details after the expected text.
    QVERIFY2(QString::fromStdString(result.Error().Message()).startsWith(message),
        result.Error().Message().c_str());
    // The row with limit 100 is left out because its data is intact: the small limit was
    // Gunzip()'s alone, and DecodeFont() reads this file.
    if (limit > 1000) // the same through the table, and nothing half-read comes out
        QVERIFY(!DecodeFont(packed, "font.vkf.gz").Ok());
}

// Counts the empty members added after the font's own, so 999 makes the 1,000 that are still read
// and 1000 makes one too many.
void TestFontFormats::gzipMembers_data()
{
    QTest::addColumn<int>("empty");
    QTest::addColumn<QString>("message");
    QTest::newRow("one") << 0 << "";
    QTest::newRow("1,000") << 999 << "";
    QTest::newRow("1,001") << 1000 << "gzip: more than 1,000 members, where a font has one";
}

void TestFontFormats::gzipMembers()
{
    // A font's member, then empty ones as `cat` would join them.
    QFETCH(int, empty);
    QFETCH(QString, message);
    const QByteArray file = Hex("101020") + QByteArray(33 * 200, '\x55');
    Bytes packed = Gzip(View(file));
    // A member that unpacks to nothing adds nothing to the unpacked size. A limit on bytes would
    // not stop a long row of them, so the members are counted.
    const Bytes member = Gzip({});
    for (int i = 0; i < empty; ++i)
        packed.insert(packed.end(), member.begin(), member.end());
    const auto result = Gunzip(packed, MaxInputBytes);
    // An empty message stands for success: the added members must leave the font's bytes
    // unchanged.
    if (message.isEmpty()) {
        QVERIFY(result.Ok());
        QCOMPARE(ToQ(*result), file);
        QVERIFY(DecodeFont(packed, "font.vkf.gz").Ok());
        return;
    }
    QVERIFY(!result.Ok());
    QCOMPARE(QString::fromStdString(result.Error().Message()), message);
    // The error of the gzip step must come through DecodeFont() word for word, not turned into one
    // about the font.
    const auto font = DecodeFont(packed, "font.vkf.gz");
    QVERIFY(!font.Ok());
    QCOMPARE(QString::fromStdString(font.Error().Message()), message);
}

// The first three bytes are a valid 8 x 8 header and the zeros behind it read as records of code
// 0, so the size is the one thing that can get this input refused.
void TestFontFormats::inputLimit()
{
    Bytes big(MaxInputBytes + 1, 0);
    big[0] = 8;
    big[1] = 8;
    big[2] = 8;
    const auto font = DecodeFont(big, "big.vkf");
    QVERIFY(!font.Ok());
    QCOMPARE(font.Error().kind, FormatErrorKind::TooLarge);
    QCOMPARE(QString::fromStdString(font.Error().Message()), "File: larger than 67,108,864 bytes");
    // One byte fewer is exactly the limit, and that must still be read.
    big.pop_back();
    QVERIFY(DecodeFont(big, "big.vkf").Ok());
}

// Reads raw bytes without decoding them, so the cut record in this file does not matter. Five
// bytes pass the default limit and fail a limit of 4; a missing file and a directory each give
// their own message.
void TestFontFormats::readFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.vkf");
    QVERIFY(WriteBytes(path, Hex("0808080102")));
    const auto bytes = ReadFileBytes(path.toStdString());
    QVERIFY(bytes.Ok());
    QCOMPARE(ToQ(*bytes), Hex("0808080102"));
    const auto limited = ReadFileBytes(path.toStdString(), 4);
    QVERIFY(!limited.Ok());
    QCOMPARE(limited.Error().kind, FormatErrorKind::TooLarge);
    const auto missing = ReadFileBytes(dir.filePath("none").toStdString());
    QVERIFY(!missing.Ok());
    // This is the system's own text for a missing file.
    QCOMPARE(QString::fromStdString(missing.Error().Message()), "File: No such file or directory");
    const auto folder = ReadFileBytes(dir.path().toStdString());
    QVERIFY(!folder.Ok());
    QCOMPARE(QString::fromStdString(folder.Error().Message()), "File: not a regular file");
}

QTEST_APPLESS_MAIN(TestFontFormats)
#include "tst_fontformats.moc"
