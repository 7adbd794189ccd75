/*
 * Tests how the editor window opens, saves and exports fonts in its various file formats, using
 * scripted dialogs. Typically a test builds a font in memory, encodes it into a temporary folder,
 * opens it through the window, and then compares the document with the original or the written
 * file with a fresh encoding. Questions about cell size, font choice, outline size or C array
 * options are answered from queues filled beforehand, and the recorded requests show what was
 * asked. Since fonts are made from fixed seeds, the same description gives the same pixels again,
 * which the comparisons depend on. Refused and cancelled opens are checked against a copy of the
 * font that was open before.
 */
#include "../font/cpifixtures.h"
#include "../font/formattesting.h"
#include "cexport.h"
#include "cexportpreview.h"
#include "editorfixture.h"
#include "fileservice.h"
#include "fontfiles.h"
#include "fontinfo.h"
#include "formatchoice.h"
#include "outlinequestion.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

using namespace vesk;

namespace {

// Every code from 0 to 255 defined, with seeded ink: the shape of a console font or a ROM.
BitmapFont PositionFont(int width, int height, CodeMeaning meaning)
{
    // The seed depends on the size alone: 8 x 16 gives 8 * 100 + 16 = 816. Two calls for the same
    // size therefore give the same pixels whatever the code meaning, so a test can build the font
    // again instead of keeping it, while fonts of different heights in one file differ.
    std::mt19937 rng(width * 100 + height);
    std::bernoulli_distribution ink(0.4);
    BitmapFont font(width, height, meaning);
    // Defines each code even if no ink falls on it, so the font has 256 glyphs without gaps.
    for (char32_t c = 0; c < 256; ++c) {
        font.Define(c);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                font.WritePixel(c, x, y, ink(rng));
        }
    }
    return font;
}

// Turns the kind named in a data row into a font. The generator is seeded anew on each call, so
// the result does not depend on which rows ran before. A kind that matches none of the three names
// falls through to the 6 x 12 font, so a misspelt name does not fail here.
BitmapFont FontFor(const QString &kind)
{
    std::mt19937 rng(7);
    if (kind == "positions 8x16")
        return PositionFont(8, 16, CodeMeaning::GlyphIndex);
    if (kind == "cp1252 8x8")
        return PositionFont(8, 8, CodeMeaning::Windows1252);
    if (kind == "unicode 16x16")
        return RandomFont(16, 16, rng, false, CodeMeaning::Unicode);
    return RandomFont(6, 12, rng, true, CodeMeaning::Unicode); // "proportional 6x12"
}

// Encodes without going through the window, as the reference for files the window writes and as
// input for files it reads. A font the format refuses gives an empty array instead of an error.
// The id has to be one FindFormat knows, because its result is dereferenced unchecked.
QByteArray Encoded(const BitmapFont &font, const char *id, WriteOptions options = {})
{
    const Result<Bytes> bytes = EncodeFont(font, *FindFormat(id), options);
    return bytes ? QBytes(*bytes) : QByteArray();
}

// Gives each test its own window and temporary folder. Path takes a QString here, so that names
// can be put together from data columns such as an id used as extension.
struct FormatsFixture : EditorFixture
{
    QTemporaryDir dir;
    QString Path(const QString &name) const { return dir.filePath(name); }

    // A modified 8 x 8 font, to show what a refused open leaves alone.
    BitmapFont ModifiedFont()
    {
        window->NewFont(1);
        Press(Qt::LeftButton, 1, 1);
        Release(Qt::LeftButton, 1, 1);
        // Returned by value, so the caller holds a copy that later changes to the document do not
        // reach. Comparing the two afterwards shows whether a refused or cancelled open left the
        // font alone.
        return doc.Font();
    }

    BitmapFont Reopened(const QString &path, const char *id)
    {
        const Result<Bytes> bytes = ReadFileBytes(path.toStdString());
        if (!bytes)
            return {};
        const Result<BitmapFont> font
            = DecodeFontAs(*FindFormat(id), *bytes, { doc.Font().Width(), doc.Font().Height() });
        return font ? *font : BitmapFont();
    }
};

} // namespace

// The tests drive the window and look at the document, the disk and the recorded requests;
// cExportPreview is the exception and calls PreviewCExport directly, with no fixture.
class TestFileFormats : public QObject
{
    Q_OBJECT
private slots:
    void openOffersEveryFormat();
    void opensEveryFormat_data();
    void opensEveryFormat();
    void contentDecidesOverTheName();
    void cellSizeCancelledOpensNothing();
    void rawTypeChosenReadsAnUnknownFile();
    void damagedFontOpensWithAWarning();
    void fileOfSeveralFontsAsksWhich();
    void saveKeepsTheFileOtherSizes_data();
    void saveKeepsTheFileOtherSizes();
    void refusedFilesSayWhy_data();
    void refusedFilesSayWhy();
    void saveWritesBackInTheSourceFormat();
    void lookingAtCodesAddsNothingToTheFile_data();
    void lookingAtCodesAddsNothingToTheFile();
    void saveAsTypeOrExtensionDecides_data();
    void saveAsTypeOrExtensionDecides();
    void saveAsTrueType();
    void lossesAreAskedAbout_data();
    void lossesAreAskedAbout();
    void notesAreTold_data();
    void notesAreTold();
    void sizeTheFormatCannotHoldIsRefused();
    void firstSaveOffersATypeThatHoldsEverything_data();
    void firstSaveOffersATypeThatHoldsEverything();
    void exportWritesCSourcesOnly_data();
    void exportWritesCSourcesOnly();
    void exportAsksTheCArrayOptions();
    void cExportPreview_data();
    void cExportPreview();
    void outlineFontAsksSizeAndCharactersAndRemembers();
    void outlineAnswersThatOpenNothing_data();
    void outlineAnswersThatOpenNothing();
    void outlineFontIsNeverSavedOverItsFile();
    void collectionAsksWhichFontThenItsSize();
};

void TestFileFormats::openOffersEveryFormat()
{
    FormatsFixture f;
    f.window->mnuFOpen->trigger();
    const QStringList parts = f.dialogs.fileRequests.at(0).filter.split('|');
    const std::vector<FileType> types = OpenTypes();
    // The filter is a flat list of pairs joined by '|', a description followed by its patterns.
    // Besides one pair per type there is a pair for all fonts in front and one for all files at
    // the end, so ten types would give 2 * (10 + 2) = 24 parts.
    QCOMPARE(parts.size(), qsizetype(2 * (types.size() + 2)));
    // First every format at once, then one each, then names without a dot too.
    QVERIFY(parts[0].startsWith(QStringLiteral("All Fonts (")));
    // parts[1] holds the patterns of the "All Fonts" entry. A pattern missing there would hide
    // that type's files until the user picks the type itself.
    for (const FileType &type : types) {
        for (const QString &pattern : type.patterns.split(' '))
            QVERIFY2(parts[1].split(' ').contains(pattern), qPrintable(pattern));
        QVERIFY(parts.contains(type.description));
    }
    QCOMPARE(parts.mid(parts.size() - 2), (QStringList{ "All Files (*)", "*" }));
    // The loop above takes its types from OpenTypes, so it would not notice a format missing from
    // that list. These ids are therefore looked up by name.
    for (const char *id : { "psf", "bdf", "hex", "vkf", "raw", "png", "c", "outline" })
        QVERIFY2(std::any_of(types.begin(), types.end(),
                     [id](const FileType &t) { return t.choice.format->id == id; }),
            id);
}

// A row names the format, the file name, the kind of font for FontFor and whether the file is
// compressed. An empty QSize is not valid, and the test takes that to mean that no cell size may
// be asked for. The raw and PNG rows expect the question, with 8 x 16 already filled in.
void TestFileFormats::opensEveryFormat_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QSize>("askedGuess"); // empty: no cell size asked for
    QTest::newRow("PSF2") << "psf"
                          << "console.psfu"
                          << "positions 8x16" << false << QSize();
    QTest::newRow("PSF gzip") << "psf"
                              << "console.psf.gz"
                              << "positions 8x16" << true << QSize();
    QTest::newRow("BDF") << "bdf"
                         << "prop.bdf"
                         << "proportional 6x12" << false << QSize();
    QTest::newRow("hex") << "hex"
                         << "uni.hex"
                         << "unicode 16x16" << false << QSize();
    QTest::newRow("vkf") << "vkf"
                         << "old.vkf"
                         << "cp1252 8x8" << false << QSize();
    QTest::newRow("C array") << "c"
                             << "font.c"
                             << "positions 8x16" << false << QSize();
    QTest::newRow("raw asks, guessing from the size") << "raw"
                                                      << "rom.bin"
                                                      << "positions 8x16" << false << QSize(8, 16);
    QTest::newRow("PNG asks, guessing 16 x 16 cells") << "png"
                                                      << "sheet.png"
                                                      << "positions 8x16" << false << QSize(8, 16);
}

void TestFileFormats::opensEveryFormat()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, gzip);
    QFETCH(QSize, askedGuess);
    FormatsFixture f;
    const BitmapFont font = FontFor(kind);
    WriteOptions options;
    options.gzip = gzip;
    const QString path = f.Path(name);
    WriteAll(path, Encoded(font, id.toLatin1().constData(), options));
    // The answer is the font's real size, width first. It is queued just for the formats that ask,
    // and the number of requests checked below catches a question from one that should not.
    if (askedGuess.isValid())
        f.dialogs.numberAnswers = { std::vector<int>{ font.Width(), font.Height() } };

    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QVERIFY(f.dialogs.messages.empty());
    QCOMPARE(f.dialogs.numberRequests.size(), std::size_t(askedGuess.isValid() ? 1 : 0));
    if (askedGuess.isValid()) {
        const NumbersRequest &r = f.dialogs.numberRequests[0];
        QCOMPARE(r.fields.at(0).value, askedGuess.width());
        QCOMPARE(r.fields.at(1).value, askedGuess.height());
    }
    // GlyphDifference gives an empty string when the glyphs agree; otherwise the string shows up
    // in the failure output.
    QCOMPARE(GlyphDifference(f.doc.Font(), font), QString());
    // The format and the compression are remembered with the font, because a later Save writes the
    // file back in the same way.
    QCOMPARE(QString::fromStdString(f.doc.Font().Source().format), id);
    QCOMPARE(f.doc.Font().Source().gzip, gzip);
    QCOMPARE(f.window->FontFileName(), path);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - ") + name);
    QVERIFY(!f.window->Dirty());
}

void TestFileFormats::contentDecidesOverTheName()
{
    // A console font under a ROM's extension is still a console font: no size is asked.
    FormatsFixture f;
    const BitmapFont font = FontFor("positions 8x16");
    const QString path = f.Path("console.bin");
    WriteAll(path, Encoded(font, "psf"));
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QVERIFY(f.dialogs.numberRequests.empty());
    QCOMPARE(f.doc.Font().Source().format, std::string("psf"));
}

// The question about unsaved changes comes first and is answered No; then the size question finds
// no answer and counts as cancelled. The No must not have thrown the font away by then, so the
// document still has to equal the copy taken before.
void TestFileFormats::cellSizeCancelledOpensNothing()
{
    FormatsFixture f;
    const BitmapFont before = f.ModifiedFont();
    const QString path = f.Path("rom.bin");
    WriteAll(path, Encoded(FontFor("positions 8x16"), "raw"));
    f.dialogs.messageAnswers = { MessageAnswer::No }; // do not save the modified font
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Cancelled); // the size question
    QCOMPARE(f.dialogs.numberRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1)); // only the save question
    QVERIFY(f.doc.Font() == before);
}

// A file of 256 glyphs under a name no format claims opens as a raw font when the Open dialog's
// raw type is chosen, as high as its size gives; under "All Fonts" it is refused.
void TestFileFormats::rawTypeChosenReadsAnUnknownFile()
{
    FormatsFixture f;
    // 256 glyphs of 14 rows, one byte a row, make 3584 bytes; 3584 / 256 = 14 is the height the
    // size question has to suggest.
    QByteArray bytes(256 * 14, '\0');
    // Row 3 of "A" is byte 14 * 65 + 3 = 913. In 0x81 the highest and lowest bits are set, which
    // are the pixels at x 0 and x 7 checked at the end; a wrong height or bit order would move
    // them.
    bytes[14 * 'A' + 3] = char(0x81);
    const QString path = f.Path("console.dat");
    WriteAll(path, bytes);
    const std::vector<FileType> types = OpenTypes();
    const auto raw = std::find_if(
        types.begin(), types.end(), [](const FileType &t) { return t.choice.format->id == "raw"; });
    QVERIFY(raw != types.end());

    f.dialogs.fileAnswers = { path, path };
    // Entry 0 of the Open filter is "All Fonts", so the types start at entry 1 and the index found
    // in OpenTypes has to be raised by one. The first open uses entry 0, the second the raw type.
    f.dialogs.filterAnswers = { 0, int(raw - types.begin()) + 1 };
    f.window->mnuFOpen->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QVERIFY(f.window->FontFileName().isEmpty());

    f.dialogs.numberAnswers = { std::vector<int>{ 8, 14 } };
    f.window->mnuFOpen->trigger();
    // Still the one message from the first attempt: the second open adds none.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.numberRequests.at(0).fields.at(1).value, 14);
    QCOMPARE(f.window->FontFileName(), path);
    QCOMPARE(f.doc.Font().Source().format, std::string("raw"));
    QCOMPARE(f.doc.Font().Height(), 14);
    QVERIFY(f.doc.Font().PixelIsSet('A', 0, 3));
    QVERIFY(f.doc.Font().PixelIsSet('A', 7, 3));
}

// A console font with a byte after its table opens, says what was passed over, and saves clean.
void TestFileFormats::damagedFontOpensWithAWarning()
{
    FormatsFixture f;
    const BitmapFont font = FontFor("positions 8x16");
    const QString path = f.Path("damaged.psfu");
    // One zero byte is added after a complete font, so the glyphs can still be read in full and
    // the file is opened with a notice instead of being refused.
    WriteAll(path, Encoded(font, "psf") + QByteArray(1, '\0'));
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    const MessageRequest &told = f.dialogs.messages[0];
    QVERIFY2(told.text.startsWith("Ignored 1 byte after the last glyph.\n"), qPrintable(told.text));
    QCOMPARE(told.icon, MessageIcon::Information);
    QCOMPARE(GlyphDifference(f.doc.Font(), font), QString());
    QVERIFY(!f.window->Dirty());

    // The font is not modified, and Save writes the file all the same. The result equals a plain
    // encoding, without the extra byte, and the warning about it is gone from the font.
    f.window->mnuFSave->trigger();
    QCOMPARE(ReadBytes(path), Encoded(font, "psf"));
    QVERIFY(f.doc.Font().Source().warnings.empty());
}

// Open lists the fonts of a DOS code page file and opens the one chosen; cancelling opens none.
void TestFileFormats::fileOfSeveralFontsAsksWhich()
{
    FormatsFixture f;
    const QString path = f.Path("ega.cpi");
    WriteAll(path, cpi::File(cpi::Kind::Dos, { 437, 850 }, { 16, 8 }));
    // The first open gets no choice and is cancelled; the second gets 3. Rows count from zero, so
    // 3 is the last one, code page 850 at 8 x 16.
    f.dialogs.listAnswers = { std::nullopt, 3 };
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Cancelled);
    QVERIFY(f.window->FontFileName().isEmpty());
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QCOMPARE(f.dialogs.listRequests.size(), std::size_t(2));
    // The file is built with height 16 before 8, while the list shows 8 before 16 within each code
    // page. A row number is thus not a position in the file, and the glyph check below makes sure
    // that the right font was read.
    QCOMPARE(f.dialogs.listRequests[1].rows,
        QStringList({ "code page 437, 8 x 8", "code page 437, 8 x 16", "code page 850, 8 x 8",
            "code page 850, 8 x 16" }));
    QCOMPARE(f.doc.Font().Height(), 16);
    // cpi::Row takes the code page, height, code and row, so this compares the first row of "A"
    // with what the fixture gives for page 850 at height 16.
    QCOMPARE(char(f.doc.Font().GlyphBytes('A')[0]), cpi::Row(850, 16, 'A', 0));
    QVERIFY(f.dialogs.messages.empty());
}

void TestFileFormats::saveKeepsTheFileOtherSizes_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("OpenType bitmap") << "otb";
    QTest::newRow("Windows font resource") << "fon";
}

// Save writes the open size over a file of several and keeps the others as the file held them;
// Save As to a new file writes the open size alone.
void TestFileFormats::saveKeepsTheFileOtherSizes()
{
    QFETCH(QString, id);
    FormatsFixture f;
    const QByteArray ascii = id.toLatin1();
    // The strikes are written along with the font passed to Encoded, so the file holds heights 8,
    // 12 and 16, three faces in all. Heights differ in seed as well, so their pixels are not
    // copies of one another.
    WriteOptions both;
    both.strikes = { PositionFont(8, 8, CodeMeaning::Windows1252),
        PositionFont(8, 12, CodeMeaning::Windows1252) };
    const QString path = f.Path("sizes." + id);
    WriteAll(path, Encoded(PositionFont(8, 16, CodeMeaning::Windows1252), ascii, both));
    // Reads one size straight from a file, without the window. It returns an empty optional on
    // failure instead of checking, because QVERIFY contains a plain return and cannot be used in a
    // function that returns a value.
    const auto sizeOf = [&](const QString &file, int size) -> std::optional<BitmapFont> {
        ReadOptions options;
        options.size = size;
        const Result<Bytes> bytes = ReadFileBytes(file.toStdString());
        if (!bytes)
            return std::nullopt;
        Result<BitmapFont> font = FindFormat(ascii.constData())->read(*bytes, options);
        return font ? std::optional<BitmapFont>(std::move(*font)) : std::nullopt;
    };
    // Read from the file before the edit, so that the comparison at the end is between two
    // readings of a file and not between a reading and the font in memory.
    const std::optional<BitmapFont> small = sizeOf(path, 8);
    QVERIFY(small);

    // Chooses the third entry of the list; the height check right after the open confirms that
    // this is the 16 row size.
    f.dialogs.listAnswers = { 2 };
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QCOMPARE(f.doc.Font().Height(), 16);
    const char32_t code = f.window->CurrentChar;
    // Writes the opposite of what the pixel holds. The ink is random, so setting a fixed value
    // might change nothing and leave the font unmodified.
    f.doc.StrokePixel(code, 3, 3, !f.doc.Font().PixelIsSet(code, 3, 3));
    f.doc.EndStroke();
    f.window->mnuFSave->trigger();
    // The description may be built even when the check passes, so it must not index an empty list
    // of messages.
    QVERIFY2(f.dialogs.messages.empty(),
        qPrintable(f.dialogs.messages.empty() ? QString() : f.dialogs.messages[0].text));
    QVERIFY(!f.window->Dirty());
    const Result<Bytes> saved = ReadFileBytes(path.toStdString());
    QVERIFY(saved);
    // Still three faces: the edited 16 row size has replaced its old self, and the others were
    // carried over.
    QCOMPARE(FindFormat(ascii.constData())->survey(*saved).faces.size(), std::size_t(3));
    const std::optional<BitmapFont> edited = sizeOf(path, 16);
    QVERIFY(edited);
    QCOMPARE(GlyphDifference(*edited, f.doc.Font()), QString());
    const std::optional<BitmapFont> smallAfter = sizeOf(path, 8);
    QVERIFY(smallAfter);
    QCOMPARE(GlyphDifference(*smallAfter, *small), QString());

    const QString copy = f.Path("copy." + id);
    f.dialogs.fileAnswers = { copy };
    f.window->mnuFSaveAs->trigger();
    const Result<Bytes> alone = ReadFileBytes(copy.toStdString());
    QVERIFY(alone);
    // The copy goes to a path with no file whose other sizes could be kept, so it has one face.
    QCOMPARE(FindFormat(ascii.constData())->survey(*alone).faces.size(), std::size_t(1));
}

// The place column is a piece of text that tells the user where the problem is; it is empty for
// the two rows whose whole message the test spells out. The names notes.txt and folder.bdf are
// compared in the test itself, so renaming those rows means changing it too.
void TestFileFormats::refusedFilesSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("place"); // where the message must say the problem is
    QTest::newRow("BDF without ENCODING")
        << "bad.bdf"
        << QByteArray("STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
                      "CHARS 1\nSTARTCHAR A\nBITMAP\n00\nENDCHAR\nENDFONT\n")
        << "BDF line ";
    QTest::newRow("PSF2 cut short")
        << "cut.psfu" << QByteArray("\x72\xb5\x4a\x86\0\0\0\0", 8) << "PSF2";
    QTest::newRow("hex with a bad line")
        << "bad.hex" << QByteArray("0041:" + QByteArray(32, 'F') + "\n0042:zz\n") << "line 2";
    QTest::newRow("not a font at all") << "notes.txt" << QByteArray("shopping list\n") << "";
    QTest::newRow("a folder") << "folder.bdf" << QByteArray() << "";
}

void TestFileFormats::refusedFilesSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, place);
    FormatsFixture f;
    const BitmapFont before = f.ModifiedFont();
    f.doc.SetFileName(f.Path("mine.vkf"));
    const QString path = f.Path(name);
    // Makes a folder in place of a file, under a name whose extension belongs to a known format,
    // so the refusal has to come from what the path is and not from its name.
    if (name == "folder.bdf")
        QVERIFY(QDir(f.dir.path()).mkdir(name));
    else
        WriteAll(path, bytes);
    f.dialogs.messageAnswers = { MessageAnswer::No };
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Refused);
    // Message 0 is the question about the modified font, message 1 the refusal.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(2));
    const MessageRequest &m = f.dialogs.messages[1];
    QCOMPARE(m.title, QStringLiteral("Unable to Load File"));
    QString expected;
    if (name == "notes.txt") {
        expected = "Unable to load this file. It is not a font in any format this program reads.";
    } else if (name == "folder.bdf") {
        expected = "Unable to load this file.\nIt is not a regular file.";
    } else {
        // The expected reason is the decoder's own message for the same bytes and name, so this
        // checks that the window passes it on whole. The check on place then makes sure the
        // message says where the problem is.
        const Result<BitmapFont> decoded = DecodeFont(ViewOf(bytes), name.toStdString());
        QVERIFY(!decoded);
        expected
            = "Unable to load this file.\n" + QString::fromStdString(decoded.Error().Message());
        QVERIFY2(expected.contains(place), qPrintable(expected));
    }
    QCOMPARE(m.text, expected);
    // The open font is exactly as it was.
    QVERIFY(f.doc.Font() == before);
    QCOMPARE(f.window->FontFileName(), f.Path("mine.vkf"));
    QVERIFY(f.window->Dirty());
}

void TestFileFormats::saveWritesBackInTheSourceFormat()
{
    // A gzip-compressed PSF1 font comes back as one, with no dialog.
    FormatsFixture f;
    BitmapFont font = FontFor("positions 8x16");
    font.Source().psf = PsfSource{};
    // Version 1 has to be asked for in the source data, and the format set to match. The test
    // would prove little with the version a PSF font gets by default, since a save that forgot the
    // source could still write that.
    font.Source().psf->version = 1;
    font.Source().format = "psf";
    WriteOptions gz;
    gz.gzip = true;
    const QString path = f.Path("console.psf.gz");
    WriteAll(path, Encoded(font, "psf", gz));
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);
    QCOMPARE(f.doc.Font().Source().psf->version, 1);
    // The pixel is inverted because its random value is not known here. EndStroke completes the
    // edit before the save.
    f.doc.StrokePixel(
        f.window->CurrentChar, 3, 3, !f.doc.Font().PixelIsSet(f.window->CurrentChar, 3, 3));
    f.doc.EndStroke();
    QVERIFY(f.window->Dirty());
    f.window->mnuFSave->trigger();
    QVERIFY(f.dialogs.fileRequests.empty());
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.window->Dirty());
    const QByteArray saved = ReadBytes(path);
    // These two bytes open every gzip stream, so the file was compressed again. Decoding it then
    // shows that the version and the glyphs survived as well.
    QVERIFY(saved.startsWith("\x1f\x8b"));
    const Result<BitmapFont> back = DecodeFont(ViewOf(saved), path.toStdString());
    QVERIFY(back);
    QCOMPARE(back->Source().psf->version, 1);
    QCOMPARE(GlyphDifference(*back, f.doc.Font()), QString());
}

void TestFileFormats::lookingAtCodesAddsNothingToTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("GNU Unifont") << "glyphs.hex";
    QTest::newRow("BDF") << "glyphs.bdf";
}

void TestFileFormats::lookingAtCodesAddsNothingToTheFile()
{
    QFETCH(QString, name);
    FormatsFixture f;
    // The glyph of 0x41 has 32 digits, 8 pixels wide and 16 high, and that of 0x10FFFF has 64, 16
    // pixels wide. The input is already in the form the program writes, so an unchanged save can
    // be compared byte for byte.
    const QByteArray hex = "0041:" + QByteArray("0000000018242442427E424242420000") + "\n"
        + "10FFFF:" + QByteArray(64, 'F') + "\n";
    const QString path = f.Path(name);
    if (name.endsWith(".hex")) {
        WriteAll(path, hex);
    } else {
        // The BDF file is made by the program's own writer, for the same reason: a file laid out
        // differently would change on saving even with the same glyphs.
        const Result<BitmapFont> font = DecodeFont(ViewOf(hex), "glyphs.hex");
        QVERIFY(font);
        WriteAll(path, Encoded(*font, "bdf"));
    }
    const QByteArray before = ReadBytes(path);
    QCOMPARE(f.window->OpenPath(path), OpenOutcome::Opened);

    // Two undefined codes made current by the code box: shown, but nothing changes.
    for (const char *code : { "0x42", "0x43" }) {
        // Goes through the code box with real key events, because the point is that making a code
        // current by hand must not define it.
        f.window->txtCharEdit->setFocus();
        f.window->txtCharEdit->clear();
        QTest::keyClicks(f.window->txtCharEdit, QString::fromLatin1(code));
        QTest::keyClick(f.window->txtCharEdit, Qt::Key_Return);
        QCOMPARE(f.window->txtCharEdit->text(), QString::fromLatin1(code));
    }
    QCOMPARE(f.window->CurrentChar, char32_t(0x43));
    QVERIFY(!f.doc.Font().IsDefined(0x42));
    QVERIFY(!f.doc.Font().IsDefined(0x43));
    QVERIFY(!f.window->Dirty());
    // Saving succeeds although nothing is modified. If looking at 0x42 and 0x43 had defined them,
    // the file would now have two more glyphs and differ from before.
    QCOMPARE(f.window->SaveFont(false), SaveOutcome::Saved);
    QCOMPARE(ReadBytes(path), before);

    // A's glyph edited and saved: the file holds A and U+10FFFF only.
    f.window->EditChar(0x41);
    f.Press(Qt::LeftButton, 1, 1);
    f.Release(Qt::LeftButton, 1, 1);
    QVERIFY(f.window->Dirty());
    QCOMPARE(f.window->SaveFont(false), SaveOutcome::Saved);
    QVERIFY(!f.window->Dirty());
    const QByteArray after = ReadBytes(path);
    const Result<BitmapFont> saved = DecodeFont(ViewOf(after), name.toStdString());
    QVERIFY(saved);
    const std::vector<char32_t> codes(saved->Codes().begin(), saved->Codes().end());
    // Both codes the file began with and nothing else: an edit to "A" does not bring in the two
    // that were only looked at.
    QCOMPARE(codes, (std::vector<char32_t>{ 0x41, 0x10FFFF }));
    if (name.endsWith(".hex")) {
        const QList<QByteArray> lines = after.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("0041:"));
        QVERIFY(lines[1].startsWith("10FFFF:"));
    } else {
        // BDF starts a glyph with one STARTCHAR line, so counting those lines counts the glyphs in
        // the file.
        QCOMPARE(after.count("STARTCHAR"), 2);
    }
}

// The typed extension wins over the selected type, and the type decides when there is no extension
// or when several types share it. In the third row .vkf could not even hold the 8 x 16 font, so a
// save that followed the type would be refused.
void TestFileFormats::saveAsTypeOrExtensionDecides_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type"); // the type left selected, by its format and version
    QTest::addColumn<QString>("written"); // format id, and PSF version after a colon
    QTest::newRow("the type, its extension typed") << "a.psf"
                                                   << "psf:1"
                                                   << "psf:1";
    QTest::newRow("the other PSF version") << "a.psf"
                                           << "psf:2"
                                           << "psf:2";
    QTest::newRow("the typed extension over the type") << "a.bdf"
                                                       << "vkf"
                                                       << "bdf";
    QTest::newRow("no extension: the type") << "plain"
                                            << "hex"
                                            << "hex";
}

void TestFileFormats::saveAsTypeOrExtensionDecides()
{
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, written);
    FormatsFixture f;
    f.window->NewFontOfSize(8, 16);
    f.Press(Qt::LeftButton, 1, 1);
    f.Release(Qt::LeftButton, 1, 1);
    const std::vector<FileType> types = SaveTypes();
    int index = -1;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // PSF appears once for each version, so the id alone does not tell the entries apart. The
        // name is put together as in the data rows, "psf:1" or "psf:2", and stays a bare id for
        // types without a version.
        const FormatChoice &c = types[i].choice;
        QString name = QString::fromUtf8(c.format->id);
        if (c.psfVersion)
            name += ':' + QString::number(*c.psfVersion);
        if (name == type)
            index = int(i);
    }
    QVERIFY(index >= 0);
    const QString path = f.Path(typed);
    f.dialogs.fileAnswers = { path };
    // The index is used as it is: the filter of the Save dialog is built from the types alone,
    // with no "All Fonts" entry in front as in the Open dialog.
    f.dialogs.filterAnswers = { index };
    f.dialogs.messageAnswers = { MessageAnswer::Yes }; // to whatever would be lost
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.fileRequests[0].filter, FilterOf(types));
    // Takes the part before the colon, so "psf:1" gives "psf" and "hex" stays whole. The part
    // after it is the version compared further down.
    const QString id = written.section(':', 0, 0);
    const Result<Bytes> bytes = ReadFileBytes(path.toStdString());
    QVERIFY(bytes);
    // Decodes as the expected format instead of letting the content decide. This works for the
    // name without an extension too, and fails if another format was written.
    const Result<BitmapFont> back = DecodeFontAs(*FindFormat(id.toStdString()), *bytes);
    QVERIFY2(back, back ? "" : back.Error().Message().c_str());
    QCOMPARE(back->PixelIsSet(0x21, 0, 0), true);
    if (id == "psf")
        QCOMPARE(back->Source().psf->version, written.section(':', 1).toInt());
    // The font now saves back the same way.
    QCOMPARE(QString::fromStdString(f.doc.Font().Source().format), id);
    QCOMPARE(f.window->FontFileName(), path);
    QVERIFY(!f.window->Dirty());
}

// The answer decides about the whole save: No leaves neither a file nor a new name, while Yes
// writes the glyphs that fit and takes the new name.
void TestFileFormats::lossesAreAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No writes nothing") << int(MessageAnswer::No);
    QTest::newRow("Yes writes what fits") << int(MessageAnswer::Yes);
}

void TestFileFormats::lossesAreAskedAbout()
{
    QFETCH(int, answer);
    FormatsFixture f;
    // A Unicode font with a glyph above 0xFF, saved as .vkf.
    BitmapFont font(8, 8, CodeMeaning::Unicode);
    Draw(font, 0x41, "########");
    Draw(font, 0x3A9, "#.......");
    // The font is given a name without a file behind it. That name is what has to remain current
    // after a No.
    f.window->AdoptFont(font, f.Path("uni.bdf"));
    const QString path = f.Path("old.vkf");
    f.dialogs.fileAnswers = { path };
    f.dialogs.messageAnswers = { MessageAnswer(answer) };
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    const MessageRequest &q = f.dialogs.messages[0];
    QCOMPARE(q.buttons, MessageButtons::YesNo);
    // Enter keeps what would be lost.
    QCOMPARE(q.defaultButton, std::optional(MessageAnswer::No));
    // The question is compared with one built from the losses CheckWrite reports, and then two of
    // its lines are checked literally, so that an empty list of losses could not pass.
    QCOMPARE(q.text,
        LossQuestion(*FindFormat("vkf"), CheckWrite(f.doc.Font(), *FindFormat("vkf")).losses));
    QVERIFY(q.text.contains("1 glyph above code 0xFF"));
    QVERIFY(q.text.contains("Unicode code points are read as Windows-1252 characters"));
    const bool yes = MessageAnswer(answer) == MessageAnswer::Yes;
    QCOMPARE(QFile::exists(path), yes);
    QCOMPARE(f.window->FontFileName(), yes ? path : f.Path("uni.bdf"));
    // Four leading bytes, eight rows and the closing 0xff make 13; the length is given because of
    // the zeros between. 0x41 has its full first row, and the glyph at 0x3A9 is not there.
    if (yes)
        QCOMPARE(ReadBytes(path), QByteArray("\x08\x08\x08\x41\xff\0\0\0\0\0\0\0\xff", 13));
}

// 512 and 513 glyphs lie on either side of the limit the note speaks of. With a loss as well, the
// note joins the question, so the user still sees one message and not two.
void TestFileFormats::notesAreTold_data()
{
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<bool>("proportional"); // a width PSF loses, so that a question comes
    QTest::addColumn<bool>("noted");

    QTest::newRow("512 glyphs") << 512 << false << false;
    QTest::newRow("513 glyphs, told after the save") << 513 << false << true;
    QTest::newRow("513 glyphs, in the loss question") << 513 << true << true;
}

void TestFileFormats::notesAreTold()
{
    QFETCH(int, glyphs);
    QFETCH(bool, proportional);
    QFETCH(bool, noted);
    FormatsFixture f;
    BitmapFont font(8, 8, CodeMeaning::GlyphIndex);
    for (int c = 0; c < glyphs; ++c)
        font.Define(char32_t(c));
    if (proportional)
        font.SetAdvance(0x41, 5);
    f.window->AdoptFont(font, f.Path("big.bdf"));
    const QString path = f.Path("big.psf");
    f.dialogs.fileAnswers = { path };
    // The message to come is either a question, answered Yes, or a plain notice closed with Ok,
    // depending on the row.
    f.dialogs.messageAnswers = { proportional ? MessageAnswer::Yes : MessageAnswer::Ok };
    f.window->mnuFSaveAs->trigger();
    QVERIFY(QFile::exists(path));

    const QString note = QStringLiteral("Note: kbd and the Linux console load at most 512 glyphs.");
    QCOMPARE(f.dialogs.messages.size(), std::size_t(noted || proportional ? 1 : 0));
    if (f.dialogs.messages.empty())
        return;
    const MessageRequest &told = f.dialogs.messages[0];
    QCOMPARE(told.text.contains(note), noted);
    QCOMPARE(told.buttons, proportional ? MessageButtons::YesNo : MessageButtons::Ok);
    QCOMPARE(told.icon, proportional ? MessageIcon::Question : MessageIcon::Information);

    // Saving the same file again tells nothing new.
    if (proportional)
        return;
    f.dialogs.messages.clear();
    // The file is removed so that finding it again proves that Save wrote it. Otherwise the
    // silence could also come from a save that did nothing.
    QVERIFY(QFile::remove(path));
    f.window->mnuFSave->trigger();
    QVERIFY(QFile::exists(path));
    QVERIFY(f.dialogs.messages.empty());
}

// Save As offers TrueType, which then is the font's format for Save.
void TestFileFormats::saveAsTrueType()
{
    FormatsFixture f;
    f.window->NewFontOfSize(8, 16);
    f.Press(Qt::LeftButton, 1, 1);
    f.Release(Qt::LeftButton, 1, 1);
    const std::vector<FileType> types = SaveTypes();
    const auto ttf = std::find_if(
        types.begin(), types.end(), [](const FileType &t) { return t.choice.format->id == "ttf"; });
    QVERIFY(ttf != types.end());
    QCOMPARE(ttf->description, QStringLiteral("TrueType font (*.ttf)"));
    const QString path = f.Path("drawn.ttf");
    f.dialogs.fileAnswers = { path };
    // An index into SaveTypes, passed on unchanged since the Save filter starts with the first
    // type.
    f.dialogs.filterAnswers = { int(ttf - types.begin()) };
    f.window->mnuFSaveAs->trigger();
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.window->Dirty());
    WriteOptions options;
    // The writer is given the file's name without its extension, as the window does when it saves
    // to drawn.ttf. Without it the reference encoding would not be made from the same input.
    options.fileStem = "drawn";
    const QByteArray written = ReadBytes(path);
    QCOMPARE(written, Encoded(f.doc.Font(), "ttf", options));
    QCOMPARE(f.doc.Font().Source().format, std::string("ttf"));
    // Sets a second pixel well away from the first. The Save after it must not open a dialog, so
    // the count of requests stays at one, and the file must differ from the first one.
    f.Press(Qt::LeftButton, 40, 40);
    f.Release(Qt::LeftButton, 40, 40);
    QVERIFY(f.window->Dirty());
    f.window->mnuFSave->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    QCOMPARE(ReadBytes(path), Encoded(f.doc.Font(), "ttf", options));
    QVERIFY(ReadBytes(path) != written);
}

void TestFileFormats::sizeTheFormatCannotHoldIsRefused()
{
    FormatsFixture f;
    f.window->NewFontOfSize(5, 8);
    // No answer is queued for the first Save, so its dialog is cancelled. It is made just to see
    // which type is offered.
    f.Press(Qt::LeftButton, 40, 10);
    // The type offered first is one that holds the size.
    f.window->mnuFSave->trigger();
    const std::vector<FileType> types = SaveTypes();
    const FileDialogRequest &r = f.dialogs.fileRequests.at(0);
    const FontFormat &offered = *types.at(std::size_t(r.filterIndex)).choice.format;
    // The offered type has no reason to refuse a 5 x 8 font. filterIndex counts in the list of
    // SaveTypes.
    QVERIFY(!CheckWrite(f.doc.Font(), offered).refusal);
    QCOMPARE(r.defaultExtension, QString::fromUtf8(offered.extensions[0]));

    // A .vkf name is refused with the reason, before anything is written or renamed.
    const QString path = f.Path("five.vkf");
    f.dialogs.fileAnswers = { path };
    f.window->mnuFSave->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Save File Error"));
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("File not saved due to error.\nVKF font: it holds only cells of 4 x 8, "
                       "8 x 8 or 16 x 16, not 5 x 8"));
    // The refusal comes before the file is created and before the name is taken over: the folder
    // stays empty and the font stays without a name. A write that fails later is different, since
    // there the new name is already current.
    QVERIFY(QDir(f.dir.path()).isEmpty());
    QVERIFY(f.window->FontFileName().isEmpty());
    QVERIFY(f.window->Dirty());
}

// The offer stays with .vkf for sizes that format can hold and goes to BDF for the others.
void TestFileFormats::firstSaveOffersATypeThatHoldsEverything_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QString>("offered");
    QTest::newRow("8 x 8: .vkf, as it always was") << QSize(8, 8) << "vkf";
    QTest::newRow("16 x 16: .vkf") << QSize(16, 16) << "vkf";
    QTest::newRow("6 x 12: BDF") << QSize(6, 12) << "bdf";
    QTest::newRow("8 x 16: BDF, not PSF2") << QSize(8, 16) << "bdf";
    QTest::newRow("64 x 64: BDF") << QSize(64, 64) << "bdf";
}

void TestFileFormats::firstSaveOffersATypeThatHoldsEverything()
{
    QFETCH(QSize, cell);
    QFETCH(QString, offered);
    FormatsFixture f;
    f.window->NewFontOfSize(cell.width(), cell.height());
    f.doc.StrokePixel(0x21, 0, 0, true);
    f.doc.EndStroke();
    // The name typed without an extension: the type offered decides.
    const QString path = f.Path("new");
    f.dialogs.fileAnswers = { path };
    f.window->mnuFSave->trigger();
    const std::vector<FileType> types = SaveTypes();
    const FileDialogRequest &r = f.dialogs.fileRequests.at(0);
    QCOMPARE(QString::fromUtf8(types.at(std::size_t(r.filterIndex)).choice.format->id), offered);
    // Written with no question about losses.
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.window->Dirty());
    const QByteArray bytes = ReadBytes(path);
    // The format is given explicitly, as the file name says nothing about it. No difference in the
    // glyphs means that the offered type really held everything.
    const Result<BitmapFont> back = DecodeFontAs(*FindFormat(offered.toStdString()), ViewOf(bytes));
    QVERIFY(back);
    QCOMPARE(GlyphDifference(*back, f.doc.Font()), QString());
}

// The type column is an index into ExportTypes, so the rows follow the order of that list and have
// to be changed with it.
void TestFileFormats::exportWritesCSourcesOnly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain array") << 0 << "font.c"
                                 << "c";
    QTest::newRow("Adafruit-GFX") << 1 << "font.h"
                                  << "gfx";
    QTest::newRow("u8x8") << 2 << "font8.c"
                          << "u8x8";
    QTest::newRow("OpenType bitmap") << 3 << "font.otb"
                                     << "otb";
    QTest::newRow("TrueType") << 4 << "font.ttf"
                              << "ttf";
}

void TestFileFormats::exportWritesCSourcesOnly()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, id);
    FormatsFixture f;
    const QString fontPath = f.Path("mine.vkf");
    f.window->NewFont(1);
    f.Press(Qt::LeftButton, 1, 1);
    f.Release(Qt::LeftButton, 1, 1);
    // Gives the font a name that was never written to disk. The dialog takes folder and stem from
    // it and puts .c at the end, hence mine.c.
    f.doc.SetFileName(fontPath);
    const QString path = f.Path(name);
    f.dialogs.fileAnswers = { path };
    f.dialogs.filterAnswers = { type };
    // Answers the question about losses, in the rows where the format cannot hold everything. The
    // form for C array options has no answer queued and goes through with its defaults, which is
    // why the plain array matches an encoding without further options.
    f.dialogs.messageAnswers = { MessageAnswer::Yes };
    f.window->ActionFor(Command::Export)->trigger();
    const FileDialogRequest &r = f.dialogs.fileRequests.at(0);
    QCOMPARE(r.title, QStringLiteral("Export Font as C Source"));
    QCOMPARE(r.filter, FilterOf(ExportTypes()));
    QCOMPARE(r.initialName, f.Path("mine.c"));
    BitmapFont expected = f.doc.Font();
    WriteOptions options;
    // The name of the array comes from the chosen file and not from the font: font.c gives "font"
    // and font8.c gives "font8". The two outline and bitmap font files use the stem as family name
    // instead.
    options.symbolName = "font";
    if (id == "u8x8")
        options.symbolName = "font8";
    if (id == "otb" || id == "ttf")
        options.fileStem = "font"; // the family of a font without one
    // Whatever the write leaves out it leaves out after the question, as a save would.
    QCOMPARE(ReadBytes(path), Encoded(expected, id.toLatin1().constData(), options));
    // The font keeps its name, format and modified state.
    QCOMPARE(f.window->FontFileName(), fontPath);
    QVERIFY(f.window->Dirty());
    // The format is still empty, as for any new font. An export that took over the type would make
    // the next Save write C source over the font.
    QCOMPARE(f.doc.Font().Source().format, std::string());
}

void TestFileFormats::exportAsksTheCArrayOptions()
{
    FormatsFixture f;
    BitmapFont font(8, 8);
    // Four letters, each with the single pixel at its top left. "Z" and "B" are there to be left
    // out, and the euro sign asked for below has no glyph at all.
    for (const char32_t code : { U'A', U'B', U'C', U'Z' }) {
        font.SetGlyphBytes(code, std::vector<std::uint8_t>{ 0x80 });
        font.Define(code);
    }
    f.window->AdoptFont(font, QString());
    const QString path = f.Path("font.c");
    // Asked after the file, answered with columns for an OLED, two letters and the ink alone.
    f.dialogs.fileAnswers = { path };
    f.dialogs.filterAnswers = { 0 };
    f.dialogs.messageAnswers = { MessageAnswer::Yes };
    // The lambda changes the form as the user would. Layout 3 in the form corresponds to
    // CByteLayout::ColumnsLsb in the options compared below.
    f.dialogs.cExportAnswers = { [](CExportForm &form) {
        form.layout = 3;
        form.text = QStringLiteral("CA\u20ac");
        form.trim = true;
    } };
    f.window->ActionFor(Command::Export)->trigger();
    QCOMPARE(f.dialogs.cExportRequests.size(), std::size_t(1));
    // The form as it was offered, before the lambda changed it: a first export starts from the
    // defaults.
    QCOMPARE(f.dialogs.cExportRequests[0].form, CExportForm{});
    WriteOptions options;
    options.symbolName = "font";
    options.c.layout = CByteLayout::ColumnsLsb;
    options.c.text = U"CA\u20ac";
    options.c.trim = true;
    const QByteArray written = ReadBytes(path);
    QCOMPARE(written, Encoded(f.doc.Font(), "c", options));
    QVERIFY(written.contains("#define FONT_COLUMNS_LSB 1"));
    // "B" has a glyph but was not asked for, so its line must not appear.
    QVERIFY(!written.contains("0x42 'B'"));
    // The size shown is that of the arrays written: two glyphs of one byte each, their codes,
    // boxes and starts.
    QCOMPARE(f.dialogs.cExportPreviews.at(0).size,
        QStringLiteral("20 bytes: 2 glyphs, 2 bytes of bitmaps and 18 of tables. No glyph for 1 "
                       "of the characters."));

    // Cancelled, nothing is written.
    QVERIFY(QFile::remove(path));
    f.dialogs.fileAnswers = { path };
    f.dialogs.filterAnswers = { 0 };
    f.dialogs.cExportAnswers = { nullptr };
    f.window->ActionFor(Command::Export)->trigger();
    QVERIFY(!QFile::exists(path));
    QVERIFY(f.dialogs.messages.size() <= 1);
}

// The four values of the form are layout, text, codes and trim, in that order. The last two rows
// cannot be exported: the line that usually gives the size carries the reason there, and ok is
// false.
void TestFileFormats::cExportPreview_data()
{
    QTest::addColumn<CExportForm>("form");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("firstGlyph");
    QTest::addColumn<bool>("ok");
    // Bits are drawn from the highest down: 0x18 is 00011000, so three dots, two marks and three
    // dots.
    const QString rows = "0x18, /* ...##... */\n0x24, /* ..#..#.. */\n";
    QTest::newRow("every glyph") << CExportForm{}
                                 << "16 bytes: 2 glyphs, 16 bytes of bitmaps and 0 of tables."
                                 << rows << true;
    // "B" has one pixel, in its top left corner. Trimmed, one column of one pixel remains, and
    // with the top pixel in the lowest bit 0x80 turns into 0x01. One byte of bitmap and 8 of
    // tables make the 9.
    QTest::newRow("columns, trimmed") << CExportForm{ 3, {}, "0x42", true }
                                      << "9 bytes: 1 glyph, 1 byte of bitmaps and 8 of tables."
                                      << "0x01, /* # */\n"
                                      << true;
    QTest::newRow("bad codes")
        << CExportForm{ 0, {}, "0x42-", false }
        << "Codes: '0x42-' is not a code or a span of codes (0x20-0x7E) from "
           "0 to 0x10FFFF."
        << QString() << false;
    QTest::newRow("nothing there")
        << CExportForm{ 0, "xyz", {}, false } << "None of these characters and codes has a glyph."
        << QString() << false;
}

void TestFileFormats::cExportPreview()
{
    QFETCH(CExportForm, form);
    QFETCH(QString, size);
    QFETCH(QString, firstGlyph);
    QFETCH(bool, ok);
    BitmapFont font(8, 8);
    // Two of the eight rows are given here, yet the size counts all of them: 2 glyphs of 8 bytes
    // make the 16 of the first row.
    font.SetGlyphBytes('A', std::vector<std::uint8_t>{ 0x18, 0x24 });
    font.Define('A');
    font.SetGlyphBytes('B', std::vector<std::uint8_t>{ 0x80 });
    font.Define('B');
    const CExportPreview preview = PreviewCExport(font, form);
    QCOMPARE(preview.size, size);
    // Compares as much of the text as the row gives, so a row can list the first lines of a glyph
    // without its blank ones.
    QCOMPARE(preview.firstGlyph.left(firstGlyph.size()), firstGlyph);
    QCOMPARE(preview.ok, ok);
}

namespace {

// The build has to define VESK_OUTLINE_FIXTURES as a string literal, because it is joined to the
// file name by the compiler.
const QString Boxes = QStringLiteral(VESK_OUTLINE_FIXTURES "/boxes.ttf");

// Lists the defined codes in the order Codes gives them, as one string such as "0x41 0x57", so
// that a failed comparison shows both sets. Codes that are listed but not defined are left out.
QString DefinedCodes(const BitmapFont &font)
{
    QStringList codes;
    for (const char32_t code : font.Codes()) {
        if (font.IsDefined(code))
            codes << QString::fromStdString(HexCode(code));
    }
    return codes.join(' ');
}

} // namespace

void TestFileFormats::outlineFontAsksSizeAndCharactersAndRemembers()
{
    FormatsFixture f;
    // The settings outlive the fixture and the program, so answers remembered by an earlier test
    // or run would otherwise show up in place of the defaults expected below.
    QSettings().remove(QStringLiteral("OutlineFont"));
    f.dialogs.outlineAnswers = { [](OutlineForm &form) {
        form.size = 10;
        form.characters = OutlineForm::Characters::Codes;
        form.codes = QStringLiteral("0x41-0x57");
    } };
    QCOMPARE(f.window->OpenPath(Boxes), OpenOutcome::Opened);
    QVERIFY(f.dialogs.messages.empty());
    QCOMPARE(f.dialogs.outlineRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.outlineRequests[0].form, OutlineForm{}); // 16 pixels, every character
    QCOMPARE(f.dialogs.outlineRequests[0].font,
        QStringLiteral("Boxes Regular, 7 characters: draw it at"));
    QCOMPARE(f.dialogs.outlineProblems, std::vector<QString>{ QString() });
    // The span covers 23 codes, but the font has glyphs for just two of them, and the rest are not
    // defined as blanks.
    QCOMPARE(DefinedCodes(f.doc.Font()), QStringLiteral("0x41 0x57"));
    QCOMPARE(f.doc.Font().Width(), 10);
    QCOMPARE(f.doc.Font().Source().format, std::string("ttf"));
    QCOMPARE(f.window->FontFileName(), Boxes);
    QVERIFY(!f.window->Dirty());

    // The last answers are offered next time, in this session and the next.
    const OutlineForm last{ 10, OutlineForm::Characters::Codes, "0x41-0x57", {} };
    // Changes the choice and the text but leaves size and codes alone. Both therefore have to come
    // from the remembered form, and the size of 10 is remembered again at the end.
    f.dialogs.outlineAnswers = { [](OutlineForm &form) {
        form.characters = OutlineForm::Characters::Text;
        form.text = QStringLiteral("gé");
    } };
    QCOMPARE(f.window->OpenPath(Boxes), OpenOutcome::Opened);
    QCOMPARE(f.dialogs.outlineRequests.at(1).form, last);
    // The font has "g", 0x67, but nothing for the accented letter, which is passed over without
    // making the open fail.
    QCOMPARE(DefinedCodes(f.doc.Font()), QStringLiteral("0x67"));
    QCOMPARE(RememberedOutlineForm(),
        (OutlineForm{ 10, OutlineForm::Characters::Text, "0x41-0x57", QStringLiteral("gé") }));
}

// An empty message means that nothing follows the question about the modified font. In the second
// row the first span is fine and the second runs backwards, so the text names that span alone. Bad
// codes count as a cancelled open, while a size that cannot be drawn is a refusal of the file.
void TestFileFormats::outlineAnswersThatOpenNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<int>("size");
    QTest::addColumn<OpenOutcome>("outcome");
    QTest::addColumn<QString>("message"); // after the question about the modified font
    QTest::newRow("cancelled") << true << QString() << 16 << OpenOutcome::Cancelled << QString();
    QTest::newRow("codes that are no codes")
        << false << "0x41-0x5A,0x7E-0x61" << 16 << OpenOutcome::Cancelled
        << "Codes: '0x7E-0x61' ends before it starts.";
    QTest::newRow("a cell too large for the model")
        << false << QString() << 60 << OpenOutcome::Refused
        << "Unable to load this file.\nOutline font: at 60 pixels its glyphs take a cell of ";
}

void TestFileFormats::outlineAnswersThatOpenNothing()
{
    QFETCH(bool, cancel);
    QFETCH(QString, codes);
    QFETCH(int, size);
    QFETCH(OpenOutcome, outcome);
    QFETCH(QString, message);
    FormatsFixture f;
    const BitmapFont before = f.ModifiedFont();
    f.doc.SetFileName(f.Path("mine.vkf"));
    QSettings().remove(QStringLiteral("OutlineFont"));
    f.dialogs.messageAnswers = { MessageAnswer::No }; // do not save the modified font
    if (cancel) {
        f.dialogs.outlineAnswers = { nullptr };
    } else {
        // The lambda runs during OpenPath, and it captures copies of the row's values. With no
        // codes given, the choice of characters stays at its default.
        f.dialogs.outlineAnswers = { [codes, size](OutlineForm &form) {
            form.size = size;
            if (!codes.isEmpty()) {
                form.characters = OutlineForm::Characters::Codes;
                form.codes = codes;
            }
        } };
    }
    QCOMPARE(f.window->OpenPath(Boxes), outcome);
    QCOMPARE(f.dialogs.outlineRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages.size(), std::size_t(message.isEmpty() ? 1 : 2));
    // Compares the beginning only, since the message for the large size goes on with the cell the
    // glyphs would need.
    if (!message.isEmpty())
        QVERIFY2(
            f.dialogs.messages[1].text.startsWith(message), qPrintable(f.dialogs.messages[1].text));
    // The open font is exactly as it was.
    QVERIFY(f.doc.Font() == before);
    QCOMPARE(f.window->FontFileName(), f.Path("mine.vkf"));
    QVERIFY(f.window->Dirty());
}

void TestFileFormats::outlineFontIsNeverSavedOverItsFile()
{
    // Save asks a name beside the outline font, in the type a new font is offered as.
    FormatsFixture f;
    const QString ttf = f.Path("boxes.ttf");
    // Works on a copy in the temporary folder, so that a save gone wrong could not overwrite the
    // shared fixture.
    QVERIFY(QFile::copy(Boxes, ttf));
    const QByteArray original = ReadBytes(ttf);
    f.dialogs.outlineAnswers = { [](OutlineForm &form) { form.size = 10; } };
    QCOMPARE(f.window->OpenPath(ttf), OpenOutcome::Opened);
    const std::vector<FileType> types = SaveTypes();
    // Takes the first pattern of the offered type and drops its "*.", so "*.bdf" gives "bdf". The
    // type is asked for and not written out, so the test follows a change of the default.
    const QString extension
        = types[std::size_t(DefaultTypeIndex(types, f.doc.Font()))].patterns.section(' ', 0, 0).mid(
            2);
    f.doc.StrokePixel(U'A', 0, 0, true);
    f.doc.EndStroke();
    // The queued answer is empty, which cancels the dialog. The suggested name can then be
    // examined while the font is still unsaved and modified.
    f.dialogs.fileAnswers = { std::nullopt };
    f.window->mnuFSave->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.fileRequests[0].initialName, f.Path("boxes." + extension));
    QVERIFY(f.window->Dirty());
    // Saved where it was asked, in that format; from then on Save writes there.
    f.dialogs.fileAnswers = { f.Path("boxes." + extension) };
    f.window->mnuFSave->trigger();
    QVERIFY(!f.window->Dirty());
    QCOMPARE(f.window->FontFileName(), f.Path("boxes." + extension));
    // Checked after a real save: the outline file has the bytes it was copied with.
    QCOMPARE(ReadBytes(ttf), original);
    const Result<BitmapFont> back = DecodeFont(
        ViewOf(ReadBytes(f.Path("boxes." + extension))), ("boxes." + extension).toStdString());
    QVERIFY(back);
    QVERIFY(back->PixelIsSet(U'A', 0, 0));
    f.doc.StrokePixel(U'A', 1, 0, true);
    f.doc.EndStroke();
    f.window->mnuFSave->trigger();
    // One request from the cancelled Save and one from the Save that named the file. The third
    // Save adds none, because the font now belongs to a file it can be written to.
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(2));
    QVERIFY(!f.window->Dirty());
}

// Open lists a collection's fonts by name, then asks the size of the one chosen.
void TestFileFormats::collectionAsksWhichFontThenItsSize()
{
    FormatsFixture f;
    // The form is filled from these settings, and the lambda below sets the size alone, so a
    // remembered choice of characters would carry over into this test.
    QSettings().remove(QStringLiteral("OutlineFont"));
    // Rows count from zero, so this picks "Boxes Second Regular". The title of the size question
    // and the family of the opened font both have to name it, which shows that the choice reached
    // the reader.
    f.dialogs.listAnswers = { 1 };
    f.dialogs.outlineAnswers = { [](OutlineForm &form) { form.size = 10; } };
    QCOMPARE(f.window->OpenPath(QStringLiteral(VESK_OUTLINE_FIXTURES "/boxes.ttc")),
        OpenOutcome::Opened);
    QCOMPARE(f.dialogs.listRequests.size(), std::size_t(1));
    QCOMPARE(
        f.dialogs.listRequests[0].rows, QStringList({ "Boxes Regular", "Boxes Second Regular" }));
    QCOMPARE(f.dialogs.outlineRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs.outlineRequests[0].font,
        QStringLiteral("Boxes Second Regular, 7 characters: draw it at"));
    QCOMPARE(PropertyText(f.doc.Font(), FamilyProperty), std::string("Boxes Second"));
    // The BDF data is optional and has to be there before its point size is read.
    QVERIFY(f.doc.Font().Source().bdf);
    QCOMPARE(f.doc.Font().Source().bdf->pointSize, 10); // the size drawn at
}

// As with any Q_OBJECT class defined in a source file, its moc output is included at the end, once
// the class is complete.
QTEST_MAIN(TestFileFormats)

#include "tst_fileformats.moc"
