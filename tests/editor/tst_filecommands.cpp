/*
 * Tests the Open, Save, Save As, New and quit commands of the editor window with dialogs that are
 * scripted instead of shown. A test queues the user's replies in dialogs.fileAnswers and
 * dialogs.messageAnswers, starts a command by menu action, shortcut or direct call, and then
 * compares the window, the font store, the files on disk and the recorded requests with what it
 * expects. Replies have to be queued before the command runs, and a file dialog that finds no
 * reply counts as cancelled. Requests are recorded in the order they were made, so their index
 * tells which question came first.
 */
#include "../font/sharedfolder.h"
#include "editorfixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace vesk;

namespace {

// Compared with the whole message text in the tests of Open and New, so a change of wording in the
// window has to be repeated here.
const QString SaveQuestion
    = QStringLiteral("Do you want to save changes to the current font file?");
// The whole text shown for a damaged, empty or missing file. A file over the size limit gets the
// same text with a second line added.
const QString BadFile
    = QStringLiteral("Unable to load this file. It does not appear to be a valid VESK font file.");

// Takes ints so that a brace list may hold values above 0x7F, which would be narrowing errors in a
// list of signed char. The cast keeps the low eight bits, so 0xFF becomes one byte with all bits
// set; values have to stay within 0 to 255 to come out as written.
QByteArray FileOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The worked example: a 4 x 8 font with only "A" defined.
const QByteArray LetterA
    = FileOf({ 0x04, 0x08, 0x08, 0x41, 0x60, 0x90, 0x90, 0xF0, 0x90, 0x90, 0x00, 0x00, 0xFF });

// Adds a temporary folder and two starting states to EditorFixture. The folder is deleted together
// with the fixture, so tests can reuse a name such as a.vkf without meeting one another's files.
struct FileFixture : EditorFixture
{
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The worked example opened from a.vkf, then pixel (0, 6) of "A" set; returns the path.
    QString OpenedAndModified()
    {
        // The file has to exist before OpenFont runs, because the window reads the queued path at
        // once. That open uses up the one queued answer, so a later file dialog in the same test
        // is cancelled unless the test queues another. It also leaves one entry in
        // dialogs.fileRequests, which callers have to count in.
        const QString path = Path("a.vkf");
        WriteAll(path, LetterA);
        dialogs.fileAnswers = { path };
        window->OpenFont();
        // No release is sent: the font already counts as modified after the press alone.
        Press(Qt::LeftButton, 41, 121);
        return path;
    }

    // A modified 8 x 8 font with one pixel set in "!".
    void ModifiedFont()
    {
        // NewFont(1) makes an 8 x 8 font with 0x21 as the current character, which is why the
        // click ends up in "!". The font has no file name yet, so a save asks for one unless the
        // test sets a name first.
        window->NewFont(1);
        Press(Qt::LeftButton, 1, 1);
        Release(Qt::LeftButton, 1, 1);
        QVERIFY(window->Dirty());
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with the name of another plus
// _data is not a test: it fills a table, and the slot it belongs to then runs once for each row,
// so the two names have to be kept in step.
class TestFileCommands : public QObject
{
    Q_OBJECT
private slots:
    void openAsksWithTheOpenDialog();
    void openDialogStartsInTheFontsFolder_data();
    void openDialogStartsInTheFontsFolder();
    void openCancelledChangesNothing();
    void openShowsTheFont_data();
    void openShowsTheFont();
    void openAsksAboutUnsavedChanges_data();
    void openAsksAboutUnsavedChanges();
    void failedOpenKeepsTheOpenFont_data();
    void failedOpenKeepsTheOpenFont();
    void saveOfAnOpenedFontNeedsNoDialog();
    void saveOfANewFontAsksForAName();
    void saveAsCancelledChangesNothing();
    void failedSaveAsIsReported();
    void failedSaveNamesThePlace();
    void saveThroughAPlantedLinkIsRefused();
    void tooLargeFileIsRefusedWithTheReason();
    void newAsksAboutUnsavedChanges_data();
    void newAsksAboutUnsavedChanges();
    void closing_data();
    void closing();
};

// With no answer queued the dialog is cancelled, but its request is still recorded, and that
// record is what gets examined here.
void TestFileCommands::openAsksWithTheOpenDialog()
{
    FileFixture f;
    f.window->mnuFOpen->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    const FileDialogRequest &r = f.dialogs.fileRequests[0];
    QCOMPARE(r.mode, FileDialogMode::Open);
    QCOMPARE(r.title, QStringLiteral("Open VESK Font File"));
    QCOMPARE(r.initialName, QString());
    // Every format it reads; "*.*" would leave out every name without a dot.
    QVERIFY(r.filter.startsWith(QStringLiteral("All Fonts (")));
    QVERIFY(r.filter.contains(QStringLiteral("*.vkf")));
    QVERIFY(r.filter.endsWith(QStringLiteral("|All Files (*)|*")));
    QCOMPARE(r.filterIndex, 0);
    QCOMPARE(r.defaultExtension, QStringLiteral("vkf"));
    QVERIFY(!f.window->TempPath.empty());
}

// The file dialog comes before the question about unsaved changes. With the dialog cancelled there
// is no message at all, although the font is modified, and the store, the modified state and the
// caption stay as they were.
void TestFileCommands::openCancelledChangesNothing()
{
    FileFixture f;
    f.ModifiedFont();
    const FixtureFont before = f.Store();
    f.Key(Qt::Key_O, Qt::ControlModifier); // the dialog answers cancelled
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(f.window->Dirty());
    QVERIFY(f.Store() == before);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - New Font"));
}

// The rows settle which character is current after an open: the lowest defined code, or 0x21 if
// the file defines none. In the last row 0x50 stands before 0x00 in the file and 0x00 still has to
// win, so the choice goes by code and not by file order, and code zero is not mistaken for "none
// found".
void TestFileCommands::openShowsTheFont_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("size");
    QTest::newRow("lowest defined is current") << LetterA << 0x41 << "Size: 4 x 8";
    QTest::newRow("nothing defined gives 0x21")
        << FileOf({ 0x10, 0x10, 0x20, 0xFF }) << 0x21 << "Size: 16 x 16";
    QByteArray zero = FileOf(
        { 0x08, 0x08, 0x08, 0x50, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF });
    QTest::newRow("0x00 defined is current") << zero << 0x00 << "Size: 8 x 8";
}

void TestFileCommands::openShowsTheFont()
{
    QFETCH(QByteArray, file);
    QFETCH(int, current);
    QFETCH(QString, size);
    FileFixture f;
    f.window->NewFont(2);
    f.window->mnuECopy->trigger();
    // Enabled by hand so that finding Paste disabled after the open shows the open did it.
    f.window->mnuEPaste->setEnabled(true); // as after a Copy
    const QString path = f.Path("font.vkf");
    WriteAll(path, file);
    f.dialogs.fileAnswers = { path };
    f.window->OpenFont();
    frmMain &w = *f.window;
    QCOMPARE(int(w.CurrentChar), current);
    QCOMPARE(w.windowTitle(), QStringLiteral("VESK Font Editor - font.vkf"));
    QCOMPARE(w.FontFileName(), path);
    QCOMPARE(w.lblSize->text(), size);
    QVERIFY(!w.Dirty());
    QVERIFY(!w.mnuEPaste->isEnabled());
    for (QAction *a : { w.mnuECut, w.mnuECopy, w.mnuEClear, w.mnuFSave, w.mnuFSaveAs })
        QVERIFY(a->isEnabled());
    QVERIFY(f.dialogs.messages.empty());
    // The expected store is read from the same bytes by ReferenceRead instead of being taken from
    // the window. Marking the current code as defined makes a difference in the row without
    // glyphs, where 0x21 is defined just by being current; in the other two rows the file defines
    // that code already.
    FixtureFont expected;
    QVERIFY(ReferenceRead(expected, file));
    expected.CharDefined[current] = true; // made current, so defined
    QVERIFY(f.Store() == expected);
}

// Yes and No both end with the other file open. What tells them apart is whether the modified font
// reached the disk first, hence the separate savedFirst column.
void TestFileCommands::openAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << false << false;
    QTest::newRow("No") << int(MessageAnswer::No) << true << false;
    QTest::newRow("Yes") << int(MessageAnswer::Yes) << true << true;
}

void TestFileCommands::openAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    QFETCH(bool, savedFirst);
    FileFixture f;
    const QString mine = f.Path("mine.vkf");
    f.ModifiedFont();
    // With a name set, Yes can save without a file dialog. The single queued file answer goes to
    // the Open dialog, so a name dialog for the save would find the queue empty and cancel.
    f.doc.SetFileName(mine); // as if saved before
    const QString other = f.Path("other.vkf");
    WriteAll(other, LetterA);
    f.dialogs.fileAnswers = { other };
    f.dialogs.messageAnswers = { MessageAnswer(answer) };
    f.window->OpenFont();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    const MessageRequest &q = f.dialogs.messages[0];
    QCOMPARE(q.text, SaveQuestion);
    QCOMPARE(q.title, QStringLiteral("Save Font File?"));
    QCOMPARE(q.buttons, MessageButtons::YesNoCancel);
    QCOMPARE(q.icon, MessageIcon::Question);
    QCOMPARE(f.window->FontFileName(), opened ? other : mine);
    QCOMPARE(f.window->Dirty(), !opened);
    // The width tells which font the window holds: LetterA is 4 wide, the modified font 8.
    QCOMPARE(int(f.Store().FontWidth), opened ? 4 : 8);
    // Yes wrote the modified font under its name before the other file was read.
    QCOMPARE(ReadBytes(mine),
        savedFirst ? FileOf({ 8, 8, 8, 0x21, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF }) : QByteArray());
}

// The first row has 0x20 as its third byte where the valid 8 x 8 files in these tests have 0x08.
// The empty and the missing file both have no bytes, so the exists column decides whether a file
// is created.
void TestFileCommands::failedOpenKeepsTheOpenFont_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("exists");
    QTest::newRow("bad header") << FileOf({ 0x08, 0x08, 0x20, 0x41, 0xFF }) << true;
    QTest::newRow("two bytes") << FileOf({ 0x08, 0x08 }) << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("missing") << QByteArray() << false;
}

// Starts from a font that has a name, a saved file and a change made after the save, so that the
// name, the modified state, the caption, the store and both images all have something to lose if a
// failed open touches them.
void TestFileCommands::failedOpenKeepsTheOpenFont()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, exists);
    FileFixture f;
    const QString mine = f.Path("mine.vkf");
    f.window->NewFont(2);
    f.Press(Qt::LeftButton, 85, 3);
    // This answer is for the save, in case it asks something. Both answer queues are assigned anew
    // further down and the recorded messages cleared, so nothing left from this step can answer,
    // or be counted in, the open under test.
    f.dialogs.messageAnswers = { MessageAnswer::Yes };
    f.dialogs.fileAnswers = { mine };
    f.window->mnuFSave->trigger();
    f.Press(Qt::LeftButton, 5, 5); // modified again after the save
    QCOMPARE(f.window->FontFileName(), mine);

    const FixtureFont store = f.Store();
    // QImage copies share their pixels until one of them is painted on, so these two keep the grid
    // and the preview as they look now.
    const QImage grid = f.window->picEdit->image();
    const QImage preview = f.window->picPreview->image();
    const QString path = f.Path("bad.vkf");
    if (exists)
        WriteAll(path, file);
    f.dialogs.fileAnswers = { path };
    f.dialogs.messageAnswers = { MessageAnswer::No };
    f.dialogs.messages.clear();
    f.window->OpenFont();

    // Message 0 is the save question, answered No, and message 1 the refusal. No gives leave to
    // drop the changes, but they are dropped only once the new file has been read, so after a
    // failed open the old font is still there and still modified.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(2));
    const MessageRequest &m = f.dialogs.messages[1];
    QCOMPARE(m.text, BadFile);
    QCOMPARE(m.title, QStringLiteral("Unable to Load File"));
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.icon, MessageIcon::Error);
    frmMain &w = *f.window;
    QVERIFY(f.Store() == store);
    QCOMPARE(w.FontFileName(), mine);
    QVERIFY(w.Dirty());
    QCOMPARE(w.windowTitle(), QStringLiteral("VESK Font Editor - mine.vkf"));
    QCOMPARE(w.lblSize->text(), QStringLiteral("Size: 16 x 16"));
    QCOMPARE(int(w.CurrentChar), 0x21);
    QCOMPARE(w.picEdit->image(), grid);
    QCOMPARE(w.picPreview->image(), preview);
}

void TestFileCommands::saveOfAnOpenedFontNeedsNoDialog()
{
    FileFixture f;
    const QString path = f.OpenedAndModified();
    QVERIFY(f.window->Dirty());
    f.Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1)); // only the Open's
    QVERIFY(!f.window->Dirty());
    // LetterA with one byte changed: the seventh glyph row goes from 0x00 to 0x80, since the
    // leftmost pixel is the high bit.
    QCOMPARE(ReadBytes(path),
        FileOf({ 0x04, 0x08, 0x08, 0x41, 0x60, 0x90, 0x90, 0xF0, 0x90, 0x90, 0x80, 0x00, 0xFF }));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - a.vkf"));
}

// A font without a name takes Save through the file dialog, with an empty initial name. The pixel
// at the top left of "!" comes out as 0x80 in the first of its eight rows.
void TestFileCommands::saveOfANewFontAsksForAName()
{
    FileFixture f;
    f.ModifiedFont();
    const QString path = f.Path("new.vkf");
    f.dialogs.fileAnswers = { path };
    f.window->mnuFSave->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    const FileDialogRequest &r = f.dialogs.fileRequests[0];
    QCOMPARE(r.mode, FileDialogMode::Save);
    QCOMPARE(r.title, QStringLiteral("Save VESK Font File"));
    QCOMPARE(r.initialName, QString());
    QCOMPARE(r.defaultExtension, QStringLiteral("vkf"));
    QCOMPARE(ReadBytes(path), FileOf({ 8, 8, 8, 0x21, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF }));
    QCOMPARE(f.window->FontFileName(), path);
    QVERIFY(!f.window->Dirty());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - new.vkf"));

    // Save As always asks, starting from the current name.
    f.dialogs.fileAnswers = { f.Path("copy.vkf") };
    f.window->mnuFSaveAs->trigger();
    // Requests add up over the test, so the one made by Save As is entry 1.
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(2));
    QCOMPARE(f.dialogs.fileRequests[1].initialName, path);
    QCOMPARE(ReadBytes(f.Path("copy.vkf")), ReadBytes(path));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - copy.vkf"));
    QVERIFY(f.dialogs.messages.empty());
}

void TestFileCommands::saveAsCancelledChangesNothing()
{
    FileFixture f;
    const QString path = f.OpenedAndModified();
    f.window->mnuFSaveAs->trigger(); // no answer queued: cancelled
    QCOMPARE(f.window->FontFileName(), path);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - a.vkf"));
    QVERIFY(f.window->Dirty());
    // The file still lacks the new pixel, so a cancelled dialog does not fall back on saving under
    // the old name.
    QCOMPARE(ReadBytes(path), LetterA);
}

void TestFileCommands::failedSaveAsIsReported()
{
    FileFixture f;
    const QString path = f.OpenedAndModified();
    // The folder is never created, so the write fails because of the path itself. That also holds
    // when the tests run as root, whom file permissions would not stop.
    const QString unreachable = f.Path("no-such-folder/b.vkf");
    f.dialogs.fileAnswers = { unreachable };
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    const MessageRequest &m = f.dialogs.messages[0];
    QCOMPARE(m.title, QStringLiteral("Save File Error"));
    QVERIFY2(
        m.text.startsWith(QStringLiteral("File not saved due to error.\n")), qPrintable(m.text));
    // The first line alone is not enough: some reason has to follow it. The test after this one
    // fixes the exact words.
    QVERIFY(m.text.size() > QStringLiteral("File not saved due to error.\n").size());
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.icon, MessageIcon::Error);
    // The new name is current; the caption still shows the old one; the font stays modified.
    QCOMPARE(f.window->FontFileName(), unreachable);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("VESK Font Editor - a.vkf"));
    QVERIFY(f.window->Dirty());
    QCOMPARE(ReadBytes(path), LetterA);
}

// The message names the folder and not the file, because the folder is what cannot be found. Its
// end is the system's English text for a missing path, so this comparison depends on that wording.
void TestFileCommands::failedSaveNamesThePlace()
{
    FileFixture f;
    f.OpenedAndModified();
    f.dialogs.fileAnswers = { f.Path("no-such-folder/b.vkf") };
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("File not saved due to error.\nCannot write a file in the folder %1: "
                       "No such file or directory.")
            .arg(f.Path("no-such-folder")));
}

// Root follows no link another user planted in a shared folder either: the save names the
// link, and the file it points to keeps its content.
void TestFileCommands::saveThroughAPlantedLinkIsRefused()
{
    // An ordinary user cannot create files that belong to somebody else, so without root the test
    // is skipped and not failed.
    if (!sharedfolder::IsRoot())
        QSKIP("Making files of other users needs root");
    sharedfolder::Place p;
    QVERIFY(p.Make("private\n"));
    const QString planted = p.shared + "/out.vkf";
    QVERIFY(p.Link(p.secret, planted, sharedfolder::Attacker));
    FileFixture f;
    f.OpenedAndModified();
    f.dialogs.fileAnswers = { planted };
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Save File Error"));
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("File not saved due to error.\n") + sharedfolder::PlantedLink(planted));
    QVERIFY(f.window->Dirty());
    QCOMPARE(ReadBytes(p.secret), QByteArray("private\n"));
    // Hidden entries are listed too, so a temporary file left in the shared folder by the refused
    // save would show up beside the link.
    QCOMPARE(QDir(p.shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{ "out.vkf" });
}

void TestFileCommands::tooLargeFileIsRefusedWithTheReason()
{
    FileFixture f;
    f.ModifiedFont();
    const FixtureFont before = f.Store();
    const QString path = f.Path("huge.vkf");
    WriteAll(path, LetterA);
    // The file starts with a valid font and is one byte over the limit: with 64 MiB that makes
    // 67108864 + 1 = 67108865 bytes. The size is therefore what the message has to give as the
    // reason.
    QVERIFY(QFile::resize(path, qint64(MaxInputBytes) + 1)); // sparse
    f.dialogs.fileAnswers = { path };
    f.dialogs.messageAnswers = { MessageAnswer::No };
    f.window->OpenFont();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(2));
    QCOMPARE(f.dialogs.messages[1].text,
        BadFile
            + QStringLiteral("\nIt is larger than any font of its kind can be (more than "
                             "64 MiB)."));
    QVERIFY(f.Store() == before);
}

// The font may be replaced after a No, or after a Yes whose save succeeded. A cancelled name
// dialog and a failed write both keep it; in the last row the write fails because the folder
// "missing" does not exist.
void TestFileCommands::newAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // "" cancels the save dialog; "x" an unwritable path
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("errorShown");
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << "" << false << false;
    QTest::newRow("No") << int(MessageAnswer::No) << "" << true << false;
    QTest::newRow("Yes, name dialog cancelled") << int(MessageAnswer::Yes) << "" << false << false;
    QTest::newRow("Yes, saved") << int(MessageAnswer::Yes) << "ok.vkf" << true << false;
    QTest::newRow("Yes, save failed")
        << int(MessageAnswer::Yes) << "missing/x.vkf" << false << true;
}

void TestFileCommands::newAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, replaced);
    QFETCH(bool, errorShown);
    FileFixture f;
    f.ModifiedFont();
    f.dialogs.messageAnswers = { MessageAnswer(answer) };
    if (!saveAs.isEmpty())
        f.dialogs.fileAnswers = { f.dir.filePath(saveAs) };
    f.Key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(f.dialogs.messages[0].text, SaveQuestion);
    // New gives a 16 x 16 font here, so width 16 with an empty "!" means the font was replaced,
    // while width 8 with 0x80 means the modified one is still in place.
    QCOMPARE(int(f.Store().FontWidth), replaced ? 16 : 8);
    QCOMPARE(int(f.Store().FontData[0x21][0]), replaced ? 0 : 0x80);
    QCOMPARE(f.window->Dirty(), !replaced);
    QCOMPARE(f.dialogs.messages.size(), std::size_t(errorShown ? 2 : 1));
    if (errorShown)
        QCOMPARE(f.dialogs.messages[1].title, QStringLiteral("Save File Error"));
}

// The answers are used in the order the questions come. After a failed save the second question
// asks whether to quit anyway, so yes closes the window without a saved file and no keeps it open.
// With an empty fileName, Yes leads to the name dialog, and cancelling that keeps the window open
// without an error message.
void TestFileCommands::closing_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("fileName"); // "" never saved; "missing/..." cannot be written
    QTest::addColumn<QString>("saveAs"); // answer of the name dialog, "" cancelled
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("asked"); // titles of the messages, in order

    const QString q = QStringLiteral("Save Font File?");
    const QString e = QStringLiteral("Save File Error");
    const int yes = int(MessageAnswer::Yes);
    const int no = int(MessageAnswer::No);
    const int cancel = int(MessageAnswer::Cancel);
    QTest::newRow("not modified") << false << ""
                                  << "" << QList<int>{} << true << QStringList{};
    QTest::newRow("Yes, written") << true << "f.vkf"
                                  << "" << QList<int>{ yes } << true << QStringList{ q };
    QTest::newRow("Yes, failed, quit anyway")
        << true << "missing/f.vkf"
        << "" << QList<int>{ yes, yes } << true << QStringList{ q, e };
    QTest::newRow("Yes, failed, stay")
        << true << "missing/f.vkf"
        << "" << QList<int>{ yes, no } << false << QStringList{ q, e };
    QTest::newRow("No") << true << "f.vkf"
                        << "" << QList<int>{ no } << true << QStringList{ q };
    QTest::newRow("Cancel") << true << "f.vkf"
                            << "" << QList<int>{ cancel } << false << QStringList{ q };
    QTest::newRow("Yes, never saved, name cancelled")
        << true << ""
        << "" << QList<int>{ yes } << false << QStringList{ q };
    QTest::newRow("Yes, never saved, named")
        << true << ""
        << "n.vkf" << QList<int>{ yes } << true << QStringList{ q };
}

void TestFileCommands::closing()
{
    QFETCH(bool, dirty);
    QFETCH(QString, fileName);
    QFETCH(QString, saveAs);
    QFETCH(QList<int>, answers);
    QFETCH(bool, closed);
    QFETCH(QStringList, asked);
    FileFixture f;
    f.ModifiedFont();
    // MarkSaved clears the modified state without writing a file, which is what lets the first row
    // close without a question.
    if (!dirty)
        f.doc.MarkSaved();
    if (!fileName.isEmpty())
        f.doc.SetFileName(f.dir.filePath(fileName));
    if (!saveAs.isEmpty())
        f.dialogs.fileAnswers = { f.dir.filePath(saveAs) };
    for (int a : answers)
        f.dialogs.messageAnswers.push_back(MessageAnswer(a));
    f.Key(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(f.window->isVisible(), !closed);
    QStringList titles;
    for (const MessageRequest &m : f.dialogs.messages)
        titles << m.title;
    QCOMPARE(titles, asked);
    if (asked.size() == 2) {
        QCOMPARE(f.dialogs.messages[1].text,
            QStringLiteral("File not saved due to error. Quit anyway?"));
        QCOMPARE(f.dialogs.messages[1].buttons, MessageButtons::YesNo);
        QCOMPARE(f.dialogs.messages[1].icon, MessageIcon::Error);
    }
    // Where a save would have gone: the name chosen in the dialog, or else the name the font has.
    // In the rows with neither, this is an empty string, for which QFile::exists gives false.
    const QString written = !saveAs.isEmpty() ? f.dir.filePath(saveAs) : f.window->FontFileName();
    // value(0) gives 0 for the empty list of the first row, where at(0) would assert. A file is
    // expected after a Yes that closed the window with a single message. "Yes, failed, quit
    // anyway" closes too, but its second message means that the save failed.
    const bool expectWritten
        = answers.value(0) == int(MessageAnswer::Yes) && closed && asked.size() == 1;
    QCOMPARE(QFile::exists(written), expectWritten);
}

// The last row also shows that OpenPath does not change the folder last used: the font in "fonts"
// is opened after the one in the other folder, and yet the dialog starts in the other folder once
// New has taken the font's own away.
void TestFileCommands::openDialogStartsInTheFontsFolder_data()
{
    QTest::addColumn<bool>("newFont"); // a New after the open: the font has no folder
    QTest::addColumn<bool>("fromDialog"); // opened through the dialog, not the command line
    QTest::addColumn<QString>("expected"); // "font" or "other": the folder last used
    QTest::newRow("the open font's folder") << false << false << "font";
    QTest::newRow("the open font's, not the one last used") << false << true << "font";
    QTest::newRow("a new font: the folder last used") << true << true << "other";
}

void TestFileCommands::openDialogStartsInTheFontsFolder()
{
    QFETCH(bool, newFont);
    QFETCH(bool, fromDialog);
    QFETCH(QString, expected);
    FileFixture f;
    QTemporaryDir other;
    QVERIFY(QDir(f.dir.path()).mkdir("fonts"));
    const QString font = f.Path("fonts/a.vkf");
    WriteAll(font, LetterA);
    const QString elsewhere = QDir(other.path()).filePath("b.vkf");
    WriteAll(elsewhere, LetterA);
    if (fromDialog) {
        // Last used: the other folder, then the font opened from the command line.
        f.dialogs.fileAnswers = { elsewhere };
        f.window->OpenFont();
        QCOMPARE(f.window->FontFileName(), elsewhere);
    }
    QCOMPARE(f.window->OpenPath(font), OpenOutcome::Opened);
    if (newFont)
        f.window->NewFont(1);
    // Drops the request of the first open, so that entry 0 belongs to the open under test. That
    // dialog finds no answer and is cancelled, but the folder it was to start in is recorded.
    f.dialogs.fileRequests.clear();
    f.window->OpenFont();
    QCOMPARE(f.dialogs.fileRequests.size(), std::size_t(1));
    const QString folder = f.dialogs.fileRequests[0].folder;
    QCOMPARE(folder,
        expected == "font" ? QFileInfo(font).absolutePath() : QFileInfo(elsewhere).absolutePath());
    QVERIFY(folder != QDir::currentPath());
}

// The class has Q_OBJECT in a source file, so the moc output has to be included here, after the
// class definition, or the link fails for want of its meta-object.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
