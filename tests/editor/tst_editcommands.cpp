/*
 * Runs Cut, Copy, Paste and Clear on the current glyph through shortcuts and menu actions, and
 * checks the stored bytes, the copied bytes, the drawn images and the modified state. Tests
 * usually plant a glyph with Prepare, make it current with EditChar and then give the command;
 * MarkSaved in between makes sure a later Dirty comes from that command. The last tests cover the
 * commands while the code box has the focus, and what blank glyphs leave in a saved file.
 */
#include "editorfixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace vesk;

namespace {

// Fills all 32 bytes with values that differ from one another and from seed to seed at the same
// position, so lost or swapped bytes show up. Sums wrap at 256: in Pattern(3), byte 0 is 112 and
// byte 14 is 266 - 256 = 10.
Glyph Pattern(int seed)
{
    Glyph g;
    for (int i = 0; i < 32; ++i)
        g[i] = std::uint8_t(seed * 37 + i * 11 + 1);
    return g;
}

// A glyph as a font of bytesPerChar bytes a glyph keeps it: what lies beyond is no part of it.
Glyph Kept(Glyph g, int bytesPerChar)
{
    std::fill(g.begin() + bytesPerChar, g.end(), 0);
    return g;
}

// The copied data has just the bytes the font uses, 8 for an 8 x 8 font, while a Glyph has 32, so
// expectations for clipData() are cut to length here.
std::vector<std::uint8_t> Clip(const Glyph &g, int bytesPerChar)
{
    return std::vector<std::uint8_t>(g.begin(), g.begin() + bytesPerChar);
}

} // namespace

class TestEditCommands : public QObject
{
    Q_OBJECT
private slots:
    void copyAndPasteMoveAllBytes_data();
    void copyAndPasteMoveAllBytes();
    void copyAloneLeavesFontUnmodified();
    void cutKeepsTheCharacterDefined();
    void clearOnBlankGlyphStillModifies();
    void pasteEnabledOnlyAfterCopyOrCut();
    void codeBoxFocusGuard();
    void blankGlyphIsLeftOutOfTheFile();
};

void TestEditCommands::copyAndPasteMoveAllBytes_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("4x8") << 0;
    QTest::newRow("8x8") << 1;
    QTest::newRow("16x16") << 2;
}

void TestEditCommands::copyAndPasteMoveAllBytes()
{
    QFETCH(int, preset);
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(preset);
    const int bytes = f.doc.Font().BytesPerChar();
    // Also fills the bits no pixel shows: the low nibble of a 4-wide row.
    const Glyph source = Kept(Pattern(3), bytes);
    f.Prepare([&](FixtureFont &s) { s.FontData[0x41] = source; });
    w.EditChar(0x41);
    const QImage grid = w.picEdit->image();
    const QImage preview = w.picPreview->image();
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(w.mnuEPaste->isEnabled());
    QCOMPARE(w.clipData(), Clip(source, bytes));

    w.EditChar(0x42);
    // Clears the modified state after the move to 0x42, so Dirty below can only come from the
    // paste.
    f.doc.MarkSaved();
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.Store().FontData[0x42], source);
    QCOMPARE(f.Store().FontData[0x41], source);
    QVERIFY(w.Dirty());
    QCOMPARE(int(w.CurrentChar), 0x42);
    // The pasted glyph looks exactly as the copied one did.
    QCOMPARE(w.picEdit->image(), grid);
    QCOMPARE(w.picPreview->image(), preview);
}

void TestEditCommands::copyAloneLeavesFontUnmodified()
{
    EditorFixture f;
    f.window->NewFont(1);
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21][0] = 0xFF; });
    f.window->mnuECopy->trigger();
    QVERIFY(!f.window->Dirty());
    // Closing a modified font would ask about saving; the empty message list shows that no
    // question came up.
    f.window->close();
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.dialogs.messages.empty());
}

void TestEditCommands::cutKeepsTheCharacterDefined()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(2);
    // The blank images are taken before a glyph is drawn, as the reference for the display after
    // Cut.
    const QImage blankGrid = w.picEdit->image();
    const QImage blankPreview = w.picPreview->image();
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21] = Pattern(5); });
    w.EditChar(0x21);
    f.Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.clipData(), Clip(Pattern(5), 32));
    QCOMPARE(f.Store().FontData[0x21], Glyph{});
    QVERIFY(f.Store().CharDefined[0x21]);
    QVERIFY(w.Dirty());
    QVERIFY(w.mnuEPaste->isEnabled());
    QCOMPARE(w.picEdit->image(), blankGrid);
    QCOMPARE(w.picPreview->image(), blankPreview);
}

void TestEditCommands::clearOnBlankGlyphStillModifies()
{
    EditorFixture f;
    f.window->NewFont(0);
    QVERIFY(!f.window->Dirty());
    // The glyph is blank already, so no byte changes, yet Clear still counts as a modification. It
    // copies nothing, so Paste stays disabled.
    f.Key(Qt::Key_Delete);
    QVERIFY(f.window->Dirty());
    QVERIFY(f.Store().CharDefined[0x21]);
    QVERIFY(!f.window->mnuEPaste->isEnabled());
}

void TestEditCommands::pasteEnabledOnlyAfterCopyOrCut()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21] = Pattern(1); });
    f.Key(Qt::Key_V, Qt::ControlModifier);
    // Prepare assigned 32 bytes, but an 8 x 8 font keeps the first 8 and the rest read as zero.
    QCOMPARE(f.Store().FontData[0x21], Kept(Pattern(1), 8)); // nothing pasted
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(w.mnuEPaste->isEnabled());
    // New disables Paste again: a glyph of the old font never lands in the new one.
    w.NewFont(1);
    QVERIFY(!w.mnuEPaste->isEnabled());
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.Store().FontData[0x21], Glyph{});
    QVERIFY(!w.Dirty());
}

void TestEditCommands::codeBoxFocusGuard()
{
    EditorFixture f;
    frmMain &w = *f.window;
    w.NewFont(1);
    f.Prepare([&](FixtureFont &s) { s.FontData[0x30] = Pattern(2); });
    w.EditChar(0x30);
    w.mnuECopy->trigger(); // clipboard holds Pattern(2)
    // The current glyph differs from the copied one, so a command that got past the guard would
    // show: Cut or Clear would blank it, Paste would turn it into Pattern(2), and Copy would
    // replace the copied bytes.
    f.Prepare([&](FixtureFont &s) { s.FontData[0x31] = Pattern(7); });
    w.EditChar(0x31);
    f.doc.MarkSaved();

    w.txtCharEdit->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtCharEdit));
    f.Key(Qt::Key_Delete);
    f.Key(Qt::Key_X, Qt::ControlModifier);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    // Triggering the actions directly shows that the guard does not depend on how a key press is
    // routed.
    for (QAction *a : { w.mnuECut, w.mnuECopy, w.mnuEPaste, w.mnuEClear })
        a->trigger();
    QCOMPARE(f.Store().FontData[0x31], Kept(Pattern(7), 8));
    QCOMPARE(w.clipData(), Clip(Pattern(2), 8));
    QVERIFY(!w.Dirty());

    // Back on the grid the commands act again.
    w.picEdit->setFocus();
    w.mnuEPaste->trigger();
    QCOMPARE(f.Store().FontData[0x31], Kept(Pattern(2), 8));
}

void TestEditCommands::blankGlyphIsLeftOutOfTheFile()
{
    EditorFixture f;
    QTemporaryDir dir;
    frmMain &w = *f.window;
    w.NewFont(1);
    f.Prepare([&](FixtureFont &s) { s.FontData[0x21] = Pattern(4); });
    w.EditChar(0x21);
    w.mnuEClear->trigger(); // cleared
    f.Prepare([&](FixtureFont &s) { s.FontData[0x40] = Pattern(6); });
    w.EditChar(0x40);
    w.EditChar(0x50);
    w.mnuECopy->trigger(); // blank glyph
    w.EditChar(0x40);
    w.mnuEPaste->trigger(); // pasted blank over a drawn glyph
    const QString path = dir.filePath(QStringLiteral("f.vkf"));
    // The file dialog's answer is set before Save and again before Open.
    f.dialogs.fileAnswers = { path };
    w.mnuFSave->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Four bytes leave no room for an 8-byte glyph, so both the cleared 0x21 and the 0x40 pasted
    // blank were left out.
    QCOMPARE(file.readAll(), QByteArray("\x08\x08\x08\xFF", 4));
    f.dialogs.fileAnswers = { path };
    w.OpenFont();
    // A blank character counts as defined while it is being edited, but that does not survive
    // saving and reopening.
    QVERIFY(!f.Store().CharDefined[0x40]);
    QCOMPARE(int(w.CurrentChar), 0x21); // nothing defined: "!" is current
}

QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
