/*
 * Compares what SampleWindow shows, pixel by pixel, with two references: the PNG that the
 * program's render command writes, and RenderText called on the document's current font. The tests
 * change the Document and never tell the window; nor do they wait, so the picture must be right as
 * soon as the Document call returns. Text and scale pass from one window to the next through
 * QSettings, which is pointed at a temporary folder first and emptied before each test. Clicks on
 * the picture come back as the CharacterChosen signal.
 */
#include "../cli/programrun.h"

#include "document.h"
#include "fontformat.h"
#include "sampleview.h"
#include "samplewindow.h"
#include "textrender.h"
#include "windowplaces.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using namespace vesk;

class TestSampleWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameAsTheRenderCommand_data();
    void sameAsTheRenderCommand();
    void followsEditsUndoAndNewFonts();
    void textAndScaleAreRemembered();
    void clickChoosesTheCharacter();
    void textIsCutAtTheLimit_data();
    void textIsCutAtTheLimit();

private:
    // Holds the font files and the settings. The folder is removed with the test object, so it
    // outlasts the windows the tests make.
    QTemporaryDir m_dir;
};

namespace {

QImage Rgb32(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// What the window shows: its image, and the same painted on the screen.
void CompareShown(SampleWindow &window, const QImage &expected)
{
    // A failed check returns from this helper alone: the failure is recorded, but the calling test
    // runs on.
    QCOMPARE(window.Sheet().Image(), expected);
    QCOMPARE(window.picSample->size(), expected.size());
    // grab() paints the widget without its being on the screen, so this also serves tests that
    // never show their window.
    QCOMPARE(Rgb32(window.picSample->grab().toImage()), expected);
}

// A proportional 6 x 8 Unicode font, as a BDF font of full-cell boxes would hold it.
BitmapFont ProportionalFont()
{
    BitmapFont font(6, 8, CodeMeaning::Unicode);
    const auto glyph = [&](char32_t code, int advance, const QByteArray &rows) {
        font.Define(code);
        font.SetGlyphBytes(code,
            std::span(
                reinterpret_cast<const std::uint8_t *>(rows.data()), std::size_t(rows.size())));
        font.SetAdvance(code, advance);
    };
    // With i only 2 wide, the characters after it start off the 6-pixel grid: mimi puts them at 0,
    // 6, 8 and 14. Equal widths would hide a wrong advance.
    glyph(U'i', 2, QByteArray::fromHex("8000808080808000"));
    glyph(U'm', 6, QByteArray::fromHex("0000D8A8A8A8A800"));
    glyph(U'w', 6, QByteArray::fromHex("000088A8A8A85000"));
    glyph(U'\u00E6', 6, QByteArray::fromHex("0000D02878A07800"));
    return font;
}

// An 8 x 8 Windows-1252 font with H, i, ! and the euro sign (0x80).
BitmapFont VkfFont()
{
    // No advance is set, so a character takes 8 pixels; the positions in clickChoosesTheCharacter
    // count on that.
    BitmapFont font(8, 8);
    const auto glyph = [&](char32_t code, const QByteArray &rows) {
        font.Define(code);
        font.SetGlyphBytes(code,
            std::span(
                reinterpret_cast<const std::uint8_t *>(rows.data()), std::size_t(rows.size())));
    };
    glyph(U'H', QByteArray::fromHex("8181FF8181818100"));
    glyph(U'i', QByteArray::fromHex("1000301010103800"));
    glyph(U'!', QByteArray::fromHex("1818181818001800"));
    glyph(0x80, QByteArray::fromHex("3C40F840F8403C00"));
    return font;
}

} // namespace

void TestSampleWindow::initTestCase()
{
    // A failure in initTestCase keeps the tests from running, so no window is made before the
    // settings are redirected.
    QVERIFY(m_dir.isValid());
    // Never the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("settings"));
    // setPath does not reach QSettings objects that already exist, so both calls come before the
    // first one is made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("settings"));
    // QSettings() without arguments finds its store by these two names, so they must be set before
    // init() runs.
    QCoreApplication::setOrganizationName(QStringLiteral("vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
}

// Qt Test calls this before each test and each table row; without it a window would open with the
// text and scale the previous one saved.
void TestSampleWindow::init() { QSettings().clear(); }

void TestSampleWindow::sameAsTheRenderCommand_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");

    // '?' has no glyph in either font; nor have the .vkf font's space and 'é'.
    const QString proportional = QStringLiteral("mimi\n\u00E6w?wi\nii");
    const QString vkf = QStringLiteral("Hi\u20AC!\n\u00E9 H?\n");
    QTest::newRow("proportional BDF, scale 1") << "bdf" << proportional << 1;
    QTest::newRow("proportional BDF, scale 3") << "bdf" << proportional << 3;
    QTest::newRow(".vkf, scale 1") << "vkf" << vkf << 1;
    QTest::newRow(".vkf, scale 3") << "vkf" << vkf << 3;
}

void TestSampleWindow::sameAsTheRenderCommand()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(int, scale);

    // The program and the window read the same file.
    const FontFormat *writer = FindFormat(format.toStdString());
    QVERIFY(writer);
    const Result<Bytes> bytes
        = EncodeFont(format == "bdf" ? ProportionalFont() : VkfFont(), *writer);
    QVERIFY(bytes);
    const QString path = m_dir.filePath("sample." + format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes->data()), qint64(bytes->size()));
    // The program opens the path itself, so the bytes must be flushed to the file before it runs.
    file.close();
    // The font is decoded from the written bytes and not taken from its builder, so whatever the
    // format keeps or drops is the same for the program and the window.
    const Result<BitmapFont> font = DecodeFont(*bytes, path.toStdString());
    QVERIFY(font);

    const ProgramRun run = RunProgram(
        { "render", path, "--text", text, "-o", "-", "--scale", QString::number(scale) });
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage rendered = Rgb32(QImage::fromData(run.out, "PNG"));
    // Output that is not a PNG gives a null image, caught here before it could show up as a
    // puzzling difference in size.
    QVERIFY(!rendered.isNull());

    Document document;
    document.Replace(*font, path);
    WindowPlaces places;
    SampleWindow window(document, places, nullptr);
    window.txtSample->setPlainText(text);
    window.spnScale->setValue(scale);
    CompareShown(window, rendered);
}

void TestSampleWindow::followsEditsUndoAndNewFonts()
{
    Document document;
    document.Replace(VkfFont(), QString());
    WindowPlaces places;
    SampleWindow window(document, places, nullptr);
    const QString text = QStringLiteral("Hi!?\niH");
    window.txtSample->setPlainText(text);
    window.spnScale->setValue(3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Renders the font as it is at the moment of the call, so each use has to follow the edit it
    // checks.
    const auto expectNow = [&] { return Rgb32(RenderText(document.Font(), text, 3)); };

    // A drag on i, its undo, a paste over H, a narrower !.
    document.StrokePixel(U'i', 0, 0, true);
    document.StrokePixel(U'i', 1, 1, true);
    document.EndStroke();
    CompareShown(window, expectNow());
    document.Undo();
    CompareShown(window, expectNow());
    document.SetGlyph(U'H', std::vector<std::uint8_t>(8, 0x55), QStringLiteral("Paste"));
    CompareShown(window, expectNow());
    // The box of ? now starts at font pixel 19 instead of 24, and the image narrows from 96 to 81
    // pixels.
    document.SetAdvance(U'!', 3);
    CompareShown(window, expectNow());
    document.Undo();
    CompareShown(window, expectNow());
    // A paste that defines "?" and "i", and its undo, which takes "?" out again.
    const std::vector<char32_t> codes{ U'?', U'i' };
    document.SetGlyphs(codes, std::vector<std::uint8_t>(16, 0x3C), QStringLiteral("Paste"), true);
    // The expected picture comes from the same document and would match even if the paste had done
    // nothing. This check and the one after Undo show that the glyph really came and went.
    QVERIFY(document.Font().IsDefined(U'?'));
    CompareShown(window, expectNow());
    document.Undo();
    QVERIFY(!document.Font().IsDefined(U'?'));
    CompareShown(window, expectNow());

    // New: every character a box of the new cell.
    document.Replace(BitmapFont(16, 16), QString());
    // The cell doubles both ways, so the image grows from 96 x 48 to 192 x 96 pixels.
    CompareShown(window, expectNow());
    document.Define(U'i');
    CompareShown(window, expectNow());
}

void TestSampleWindow::textAndScaleAreRemembered()
{
    Document document;
    document.Replace(VkfFont(), QString());
    WindowPlaces places;
    {
        // The block ends this window before the next is made, so the second can get the text and
        // scale only from the settings.
        SampleWindow first(document, places, nullptr);
        QCOMPARE(first.txtSample->toPlainText(), QString::fromUtf8(DefaultSampleText));
        QVERIFY(first.txtSample->toPlainText().count(QLatin1Char('\n')) >= 2);
        QCOMPARE(first.spnScale->value(), 2);
        QCOMPARE(first.spnScale->minimum(), 1);
        QCOMPARE(first.spnScale->maximum(), 8);
        CompareShown(
            first, Rgb32(RenderText(document.Font(), QString::fromUtf8(DefaultSampleText), 2)));

        // Selecting everything first makes the typed keys replace the default text.
        first.txtSample->selectAll();
        QTest::keyClicks(first.txtSample, QStringLiteral("Hi"));
        QTest::keyClick(first.txtSample, Qt::Key_Return);
        QTest::keyClicks(first.txtSample, QStringLiteral("!"));
        first.spnScale->setValue(5);
        CompareShown(first, Rgb32(RenderText(document.Font(), QStringLiteral("Hi\n!"), 5)));
    }
    // As after the next start.
    QSettings().sync();
    SampleWindow again(document, places, nullptr);
    QCOMPARE(again.txtSample->toPlainText(), QStringLiteral("Hi\n!"));
    QCOMPARE(again.spnScale->value(), 5);
    CompareShown(again, Rgb32(RenderText(document.Font(), QStringLiteral("Hi\n!"), 5)));
}

void TestSampleWindow::clickChoosesTheCharacter()
{
    Document document;
    document.Replace(VkfFont(), QString());
    WindowPlaces places;
    SampleWindow window(document, places, nullptr);
    window.txtSample->setPlainText(QStringLiteral("H\niH\u00E9\u4E00"));
    window.spnScale->setValue(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chosen(&window, &SampleWindow::CharacterChosen);
    // Points are pixels of the picture. At scale 2 a cell covers 16 x 16, so (33, 31) is in the
    // third cell (33 / 16 = 2, counted from 0) and on the last row of the second line.
    const auto click = [&](int x, int y) {
        QTest::mouseClick(window.picSample, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    };

    click(20, 17); // the second line's H: 8 pixels of i, each 2 x 2
    click(33, 31); // the box of é, which the font could define
    click(1, 1);
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(chosen[0].at(0).value<char32_t>(), char32_t(U'H'));
    QCOMPARE(chosen[1].at(0).value<char32_t>(), char32_t(0xE9));
    QCOMPARE(chosen[2].at(0).value<char32_t>(), char32_t(U'H'));

    // Past the end of a line, and a character Windows-1252 has no code for.
    click(20, 1);
    click(49, 17);
    // The same spot chose H with the left button; the right button must choose nothing.
    QTest::mouseClick(window.picSample, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    QCOMPARE(chosen.count(), 3);

    // A console font of 256 positions without a table: the euro sign would be position 0x20AC.
    BitmapFont console(8, 8, CodeMeaning::GlyphIndex);
    console.Define(0xFF);
    document.Replace(console, QString());
    window.txtSample->setPlainText(QStringLiteral("\u00FF\u20AC"));
    click(1, 1);
    click(17, 1);
    // The spy still holds the first three signals, so 4 means that one of these two clicks chose a
    // character.
    QCOMPARE(chosen.count(), 4);
    QCOMPARE(chosen[3].at(0).value<char32_t>(), char32_t(0xFF));
}

void TestSampleWindow::textIsCutAtTheLimit_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString a4095 = QString(4095, u'a');
    // One character, but two UTF-16 units in a QString, so its size() is 2.
    const QString astral = QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("at the limit: kept whole") << QString(4096, u'a') << QString(4096, u'a');
    QTest::newRow("a 90 KB paste") << QString(90000, u'x') << QString(4096, u'x');
    // 4095 + 1 + 1 is one character too many: the first of the pair stays whole and the second
    // goes, which leaves 4097 UTF-16 units.
    QTest::newRow("characters beyond the BMP count once")
        << a4095 + astral + astral << a4095 + astral;
    // 1365 * 3 = 4095, and one more a makes 4096: line breaks use up the limit too.
    QTest::newRow("lines count by their characters")
        << QString("ab\n").repeated(2000) << QString("ab\n").repeated(1365) + "a";
}

void TestSampleWindow::textIsCutAtTheLimit()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    Document document;
    document.Replace(VkfFont(), QString());
    WindowPlaces places;
    SampleWindow window(document, places, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window opens with the default text, which would otherwise use up part of the limit.
    window.txtSample->clear();
    QVERIFY(window.lblNote->isHidden());
    window.txtSample->insertPlainText(pasted);
    QCOMPARE(window.txtSample->toPlainText(), kept);
    // Read while the window is still open: the text is saved as it changes, and already cut.
    QCOMPARE(QSettings().value(SampleTextKey).toString(), kept);
    // The sample drawn is the text kept.
    QCOMPARE(
        window.Sheet().Image(), Rgb32(RenderText(document.Font(), kept, window.spnScale->value())));
    const bool cut = kept != pasted;
    // isVisible() is true only when the window is on the screen as well, so the test shows it
    // first; isHidden() asks about the label alone.
    QCOMPARE(window.lblNote->isVisible(), cut);
    if (!cut)
        return;
    QCOMPARE(window.lblNote->text(), QStringLiteral("The sample text is cut at 4,096 characters."));
    // One character less, and the note has done its work.
    window.txtSample->moveCursor(QTextCursor::End);
    // The cursor is at the end by now, so Backspace has a character to remove and brings the text
    // below the limit.
    QTest::keyClick(window.txtSample, Qt::Key_Backspace);
    QVERIFY(window.lblNote->isHidden());
}

// Widgets need the QApplication that this macro creates.
QTEST_MAIN(TestSampleWindow)
#include "tst_samplewindow.moc"
