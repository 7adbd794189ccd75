// View > Go to Character, Unicode Blocks and Reference, through the scripted dialogs.
#include "editorfixture.h"
#include "fontformat.h"
#include "gridimage.h"

#include <QAction>

using namespace vesk;

namespace {

// A Unicode font with 'A', A and a with ogonek, and 中.
BitmapFont SmallUnicodeFont()
{
    BitmapFont font(16, 16, CodeMeaning::Unicode);
    for (const char32_t code : { 0x41, 0x104, 0x105, 0x4E2D }) {
        std::vector<std::uint8_t> glyph(32, 0);
        glyph[std::size_t(code % 32)] = 0xF0;
        font.SetGlyphBytes(code, glyph);
        font.Define(code);
    }
    return font;
}

constexpr QRgb Reference = 0xFFC8DCFF;

} // namespace

class TestFindCharacter : public QObject
{
    Q_OBJECT
private slots:
    void goToCharacter_data();
    void goToCharacter();
    void goToRowsShowCodeNameAndGlyph();
    void unicodeBlocks();
    void referenceOfTheOpenFont();
    void referenceOfAnotherFile();
};

void TestFindCharacter::goToCharacter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("current"); // the character made current; 0x21 when none is
    QTest::newRow("hexadecimal") << "0x105" << 0x105;
    QTest::newRow("decimal") << "261" << 0x105;
    QTest::newRow("U+") << "U+0105" << 0x105;
    QTest::newRow("the character") << QStringLiteral("ą") << 0x105;
    QTest::newRow("name words: the capital first") << "a ogonek" << 0x104;
    QTest::newRow("name words") << "small a ogonek" << 0x105;
    QTest::newRow("a code without a glyph") << "0x106" << 0x106;
    QTest::newRow("nothing found") << "no such name" << 0x21;
}

void TestFindCharacter::goToCharacter()
{
    QFETCH(QString, query);
    QFETCH(int, current);
    EditorFixture f;
    frmMain &w = *f.window;
    f.doc.Replace(SmallUnicodeFont(), QString());
    w.EditChar(0x21);
    QAction *goTo = w.ActionFor(Command::GoToCharacter);
    QCOMPARE(goTo->text(), QStringLiteral("&Go to Character...\tCtrl+G"));
    f.dialogs.characterQueries = { query };
    f.Key(Qt::Key_G, Qt::ControlModifier);
    QVERIFY(f.dialogs.characterQueries.empty());
    QCOMPARE(int(w.CurrentChar), current);
    QCOMPARE(w.txtCharEdit->text().toLower(),
        QStringLiteral("0x%1").arg(current, 2, 16, QLatin1Char('0')));
    // Looking adds nothing to a font outside the .vkf rules.
    QVERIFY(!f.doc.IsModified());
}

void TestFindCharacter::goToRowsShowCodeNameAndGlyph()
{
    EditorFixture f;
    frmMain &w = *f.window;
    f.doc.Replace(SmallUnicodeFont(), QString());
    f.dialogs.characterQueries = { QStringLiteral("a ogonek") };
    w.ActionFor(Command::GoToCharacter)->trigger();
    const std::vector<CharacterRow> &rows = f.dialogs.characterRows;
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[1].code, char32_t(0x105));
    QCOMPARE(rows[1].text, QStringLiteral("U+0105  Latin Small Letter A with Ogonek"));
    // The glyph at actual size: byte 0x105 % 32 = 5, the right half of row 2, is 0xF0.
    QCOMPARE(rows[1].glyph.size(), QSize(16, 16));
    QCOMPARE(rows[1].glyph.pixelColor(8, 2), QColor(Qt::black));
    QCOMPARE(rows[1].glyph.pixelColor(12, 2), QColor(Qt::white));
    QCOMPARE(rows[0].glyph.pixelColor(8, 2), QColor(Qt::white));
    // Before a font there is nothing to go to.
    EditorFixture empty;
    QVERIFY(!empty.window->ActionFor(Command::GoToCharacter)->isEnabled());
}

void TestFindCharacter::unicodeBlocks()
{
    EditorFixture f;
    frmMain &w = *f.window;
    f.doc.Replace(SmallUnicodeFont(), QString());
    QAction *blocks = w.ActionFor(Command::UnicodeBlocks);
    QCOMPARE(blocks->text(), QStringLiteral("Unicode &Blocks"));
    f.dialogs.listAnswers = { 2 };
    blocks->trigger();
    const QStringList rows = f.dialogs.listRequests.back().rows;
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringLiteral("Basic Latin  1 / 128"));
    QCOMPARE(rows[1], QStringLiteral("Latin Extended-A  2 / 128"));
    QVERIFY(rows[2].startsWith(QStringLiteral("CJK Unified Ideographs  1 / ")));
    // The double-clicked block's first page, in the picker.
    QVERIFY(w.ExistingPicker());
    QTRY_VERIFY(w.ExistingPicker()->isVisible());
    QCOMPARE(w.ExistingPicker()->PageStart(), char32_t(0x4E00));
    QCOMPARE(int(w.CurrentChar), 0x41); // the current character stays
    f.dialogs.listAnswers = { 1 };
    blocks->trigger();
    QCOMPARE(w.ExistingPicker()->PageStart(), char32_t(0x100));
}

void TestFindCharacter::referenceOfTheOpenFont()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2); // 16 x 16 on '!'
    // The reference: a filled box in 'B'; the glyph drawn: a cross, partly over the box.
    const auto box = [](int x, int y) { return x >= 2 && x <= 9 && y >= 3 && y <= 12; };
    const auto cross = [](int x, int y) { return x == 5 || y == 5; };
    std::vector<std::uint8_t> b(32, 0);
    std::vector<std::uint8_t> c(32, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (box(x, y))
                b[std::size_t(y * 2 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            if (cross(x, y))
                c[std::size_t(y * 2 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        }
    f.doc.SetGlyph(0x42, b, QStringLiteral("Paste"));
    f.doc.SetGlyph(0x21, c, QStringLiteral("Paste"));
    const BitmapFont before = f.doc.Font();
    const int steps = f.doc.History().count();

    f.dialogs.referenceAnswers = { ReferenceAnswer{ false, QStringLiteral("B"), QString() } };
    f.Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w.ShowsReference());
    // Light blue on paper only: the ink of the glyph drawn stays black over the box.
    QImage expected = ExpectedGrid(16, 16, cross);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (box(x, y) && !cross(x, y))
                for (int dy = 1; dy < 10; ++dy)
                    for (int dx = 1; dx < 10; ++dx)
                        expected.setPixel(10 * x + dx, 10 * y + dy, Reference);
    QCOMPARE(w.picEdit->image(), expected);
    QCOMPARE(w.picPreview->image(), ExpectedPreview(16, 16, cross));
    // Drawing goes on over it, and the font never holds it.
    f.Press(Qt::LeftButton, 35, 35);
    f.Release(Qt::LeftButton, 35, 35);
    QCOMPARE(w.picEdit->image().pixel(35, 35), ColorBlack);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.picEdit->image(), expected);
    QVERIFY(f.doc.Font() == before);
    QCOMPARE(f.doc.History().count(), steps + 1);

    // Chosen again, it offers what it showed and Clear takes it away.
    f.dialogs.referenceAnswers = { ReferenceAnswer{ true, {}, {} } };
    w.ActionFor(Command::Reference)->trigger();
    QCOMPARE(f.dialogs.referenceRequests.back().character, QStringLiteral("B"));
    QVERIFY(f.dialogs.referenceRequests.back().shown);
    QVERIFY(!w.ShowsReference());
    QCOMPARE(w.picEdit->image(), ExpectedGrid(16, 16, cross));

    // A character the font has no glyph for shows nothing and says so.
    BitmapFont oneGlyph = f.doc.Font();
    f.dialogs.referenceAnswers = { ReferenceAnswer{ false, QStringLiteral("0x1FF"), QString() } };
    w.ActionFor(Command::Reference)->trigger();
    QVERIFY(!w.ShowsReference());
    QVERIFY(f.dialogs.messages.back().text.contains(QStringLiteral("no glyph")));
    QVERIFY(f.doc.Font() == oneGlyph);
}

void TestFindCharacter::referenceOfAnotherFile()
{
    const QString hex = QStringLiteral("/usr/share/unifont/unifont.hex");
    const auto bytes = ReadFileBytes(hex.toStdString());
    QVERIFY2(bytes.Ok(), "no unifont.hex: install unifont");
    const auto unifont = DecodeFont(*bytes, hex.toStdString());
    QVERIFY(unifont.Ok());
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2);
    const BitmapFont before = f.doc.Font();
    f.dialogs.referenceAnswers = { ReferenceAnswer{ false, QStringLiteral("U+0416"), hex } };
    w.ActionFor(Command::Reference)->trigger();
    QVERIFY(w.ShowsReference());
    // Ж of Unifont in light blue on a blank glyph.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool ink = x < unifont->Advance(0x416) && unifont->PixelIsSet(0x416, x, y);
            QCOMPARE(
                w.picEdit->image().pixel(10 * x + 5, 10 * y + 5), ink ? Reference : ColorWhite);
        }
    QVERIFY(f.doc.Font() == before);
    QVERIFY(!f.doc.IsModified());
    QCOMPARE(f.doc.FileName(), QString());
}

QTEST_MAIN(TestFindCharacter)
#include "tst_findcharacter.moc"
