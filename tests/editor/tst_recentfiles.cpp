/*
 * Checks the recent files menu and the opening of files dropped on the editor's windows.
 * RecentFixture adds a temporary folder and an emptied list to EditorFixture; tests write small
 * fonts there, open them through the window, a menu entry or a drop, and compare the menu, the
 * stored list and the current file name with what they expect. The list lives in settings that
 * outlast a window. Save questions and error messages go to f.dialogs, where answers are queued
 * beforehand and messages are collected.
 */
#include "editorfixture.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace vesk;

namespace {

// A 4 x 8 font with only "A" defined.
const QByteArray LetterA("\x04\x08\x08\x41\x60\x90\x90\xF0\x90\x90\x00\x00\xFF", 13);

struct RecentFixture : EditorFixture
{
    QTemporaryDir dir;

    // The list is kept in settings and picked up by the next window, so entries of an earlier test
    // would otherwise still be here.
    RecentFixture() { window->recentFiles().Clear(); }

    QString Font(const QString &name)
    {
        const QString path = dir.filePath(name);
        WriteAll(path, LetterA);
        return path;
    }

    // The menu's file entries, as shown.
    QStringList Shown() const
    {
        QStringList names;
        for (QAction *a : window->mnuFRecent->actions()) {
            if (!a->isSeparator() && a->objectName() != QLatin1String("mnuFRecentClear"))
                names << a->text();
        }
        return names;
    }

    // Finds an item by the text shown, so files of the same name need the label with the folder.
    // Returns null when there is no such item.
    QAction *Entry(const QString &name) const
    {
        for (QAction *a : window->mnuFRecent->actions()) {
            if (a->text() == name)
                return a;
        }
        return nullptr;
    }

    // Leaves an untitled font with one pixel drawn, which counts as modified. Call it on an
    // unmodified font, or NewFont asks its own save question first.
    void Modify()
    {
        window->NewFont(1);
        Press(Qt::LeftButton, 1, 1);
        Release(Qt::LeftButton, 1, 1);
    }

    // A drop as the file manager makes it: enter, then drop, on the widget.
    bool Drop(QWidget *target, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Qt sends a drop only to a widget that accepted the drag on entering, so a refusal ends
        // the sequence here.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Runs anything the drop handler may have posted for later, so that callers see the
        // result.
        QCoreApplication::processEvents();
        return true;
    }
};

} // namespace

class TestRecentFiles : public QObject
{
    Q_OBJECT
private slots:
    void newestFirstEightAtMost();
    void keptAcrossARestart();
    void choosingOneOpensIt_data();
    void choosingOneOpensIt();
    void goneOrRefusedLeavesTheList_data();
    void goneOrRefusedLeavesTheList();
    void missingFileIsReportedMissing_data();
    void missingFileIsReportedMissing();
    void sameNamesShowTheirFolders_data();
    void sameNamesShowTheirFolders();
    void sameNamesInTheMenu();
    void clearMenuEmptiesIt();
    void dropsOpenTheFirstLocalFile_data();
    void dropsOpenTheFirstLocalFile();
    void dropOnAModifiedFontAsksFirst();
};

void TestRecentFiles::newestFirstEightAtMost()
{
    RecentFixture f;
    QVERIFY(!f.window->mnuFRecent->menuAction()->isEnabled());
    // Ten files against a limit of eight: f0 and f1, the oldest, drop out.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(f.window->OpenPath(f.Font(QStringLiteral("f%1.vkf").arg(i))), OpenOutcome::Opened);
    QCOMPARE(f.Shown(),
        (QStringList{
            "f9.vkf", "f8.vkf", "f7.vkf", "f6.vkf", "f5.vkf", "f4.vkf", "f3.vkf", "f2.vkf" }));
    // Opened again, it moves to the top, once.
    QCOMPARE(f.window->OpenPath(f.dir.filePath("f5.vkf")), OpenOutcome::Opened);
    // f5 moves from fifth place to first, and f9 and f8 slip down one.
    QCOMPARE(f.Shown().mid(0, 3), (QStringList{ "f5.vkf", "f9.vkf", "f8.vkf" }));
    QCOMPARE(f.Shown().count("f5.vkf"), 1);
    QCOMPARE(f.Entry("f5.vkf")->toolTip(), f.dir.path());
    QVERIFY(f.window->mnuFRecent->menuAction()->isEnabled());

    // A save puts its file on top too.
    f.dialogs.fileAnswers = { f.dir.filePath("saved.vkf") };
    f.window->mnuFSaveAs->trigger();
    QCOMPARE(f.Shown().first(), QStringLiteral("saved.vkf"));
}

void TestRecentFiles::keptAcrossARestart()
{
    QString path;
    {
        // The inner block ends the first window, and its temporary folder with it, before the
        // settings are read. The next window still shows the entry although its file is gone, so
        // listing a file does not depend on its being there.
        RecentFixture f;
        path = f.Font("kept.vkf");
        f.window->OpenPath(path);
    }
    // On disk in the test's own settings file, and shown by the next window.
    bool onDisk = false;
    QDirIterator files(
        TestSettingsFolder(), { "*.conf" }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        onDisk |= file.open(QIODevice::ReadOnly) && file.readAll().contains("kept.vkf");
    }
    QVERIFY(onDisk);
    // A plain EditorFixture, because RecentFixture would clear the very list that is to be
    // checked.
    EditorFixture next;
    QCOMPARE(next.window->mnuFRecent->actions().first()->text(), QStringLiteral("kept.vkf"));
    // The full path travels in the action's data, since the text need not tell the folder.
    QCOMPARE(next.window->mnuFRecent->actions().first()->data().toString(), path);
}

void TestRecentFiles::choosingOneOpensIt_data()
{
    QTest::addColumn<int>("answer"); // to the save question
    QTest::addColumn<bool>("opened");
    QTest::newRow("No") << int(MessageAnswer::No) << true;
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << false;
}

void TestRecentFiles::choosingOneOpensIt()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    RecentFixture f;
    const QString path = f.Font("a.vkf");
    f.window->OpenPath(path);
    f.Modify();
    f.dialogs.messageAnswers = { MessageAnswer(answer) };
    f.Entry("a.vkf")->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1)); // the save question, as Open asks it
    // Cancel keeps the untitled font from Modify, which has no file name and is still modified. No
    // throws it away and opens the file, which starts out unmodified.
    QCOMPARE(f.window->FontFileName(), opened ? path : QString());
    QCOMPARE(f.window->Dirty(), !opened);
    QCOMPARE(f.Shown(), QStringList{ "a.vkf" });
}

void TestRecentFiles::goneOrRefusedLeavesTheList_data()
{
    QTest::addColumn<bool>("gone");
    QTest::newRow("gone") << true;
    QTest::newRow("no longer a font") << false;
}

void TestRecentFiles::goneOrRefusedLeavesTheList()
{
    QFETCH(bool, gone);
    RecentFixture f;
    const QString a = f.Font("a.vkf");
    const QString b = f.Font("b.vkf");
    f.window->OpenPath(a);
    f.window->OpenPath(b);
    if (gone) {
        QVERIFY(QFile::remove(a));
    } else {
        QFile file(a);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The local QFile closes at the end of this block and so writes out its buffer before the
        // entry is chosen.
        file.write("no");
    }
    f.Entry("a.vkf")->trigger();
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Unable to Load File"));
    QCOMPARE(f.window->FontFileName(), b);
    // Both kinds of failure take the entry out, even though in the second case the file still
    // exists.
    QCOMPARE(f.Shown(), QStringList{ "b.vkf" });
    QCOMPARE(f.window->recentFiles().Files(), QStringList{ b });
}

void TestRecentFiles::missingFileIsReportedMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("vkf") << "gone.vkf";
    QTest::newRow("psf") << "gone.psf";
    QTest::newRow("bdf") << "gone.bdf";
}

void TestRecentFiles::missingFileIsReportedMissing()
{
    QFETCH(QString, name);
    RecentFixture f;
    const QString path = f.dir.filePath(name);
    f.window->recentFiles().Add(path);
    f.window->OpenRecent(path);
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Unable to Load File"));
    // The reason given is the missing file whatever the extension, not a complaint about the
    // format.
    QCOMPARE(f.dialogs.messages[0].text,
        QStringLiteral("Unable to load this file.\nNo such file or directory"));
    QVERIFY(f.window->recentFiles().Files().isEmpty());
}

void TestRecentFiles::sameNamesShowTheirFolders_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("different names: the names alone")
        << QStringList{ "/home/u/a.psf", "/home/u/b.psf" } << QStringList{ "a.psf", "b.psf" };
    QTest::newRow("same name: the folder")
        << QStringList{ "/home/u/fonts/a.psf", "/home/u/old/a.psf", "/home/u/b.psf" }
        << QStringList{ "a.psf (fonts)", "a.psf (old)", "b.psf" };
    // The last folder, fonts, is the same for both, so the label takes in one more: work/fonts and
    // play/fonts.
    QTest::newRow("same folder name: as much as tells them apart")
        << QStringList{ "/home/u/work/fonts/a.psf", "/home/u/play/fonts/a.psf" }
        << QStringList{ "a.psf (work/fonts)", "a.psf (play/fonts)" };
    // The shorter path runs out before a difference appears: its one folder, fonts, also ends the
    // other. Both are then shown whole, with the leading slash.
    QTest::newRow("one folder ends the other: the whole of both")
        << QStringList{ "/srv/fonts/a.psf", "/fonts/a.psf" }
        << QStringList{ "a.psf (/srv/fonts)", "a.psf (/fonts)" };
    // Each label grows by itself: g differs after one folder, while the two ending in f need 1/f
    // and 2/f.
    QTest::newRow("three alike, one set apart sooner") << QStringList{ "/x/1/f/a.bdf",
        "/x/2/f/a.bdf", "/y/g/a.bdf" } << QStringList{ "a.bdf (1/f)", "a.bdf (2/f)", "a.bdf (g)" };
    QTest::newRow("the root folder")
        << QStringList{ "/a.hex", "/tmp/a.hex" } << QStringList{ "a.hex (/)", "a.hex (/tmp)" };
}

void TestRecentFiles::sameNamesShowTheirFolders()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, labels);
    QCOMPARE(RecentFileLabels(paths), labels);
}

void TestRecentFiles::sameNamesInTheMenu()
{
    RecentFixture f;
    // Font itself creates no folders, so they are made first.
    QVERIFY(QDir(f.dir.path()).mkpath("one"));
    QVERIFY(QDir(f.dir.path()).mkpath("two"));
    QCOMPARE(f.window->OpenPath(f.Font("one/a.vkf")), OpenOutcome::Opened);
    QCOMPARE(f.window->OpenPath(f.Font("two/a.vkf")), OpenOutcome::Opened);
    QCOMPARE(f.Shown(), (QStringList{ "a.vkf (two)", "a.vkf (one)" }));
    f.Entry("a.vkf (one)")->trigger();
    QCOMPARE(f.window->FontFileName(), f.dir.filePath("one/a.vkf"));
}

void TestRecentFiles::clearMenuEmptiesIt()
{
    RecentFixture f;
    f.window->OpenPath(f.Font("a.vkf"));
    QVERIFY(f.window->mnuFRecent->menuAction()->isEnabled());
    QAction *clear = f.window->mnuFRecent->findChild<QAction *>("mnuFRecentClear");
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("Clear Menu"));
    QCOMPARE(f.window->mnuFRecent->actions().last(), clear);
    // Clearing has to reach both the menu and the stored list, and disable the submenu again.
    clear->trigger();
    QVERIFY(f.Shown().isEmpty());
    QVERIFY(f.window->recentFiles().Files().isEmpty());
    QVERIFY(!f.window->mnuFRecent->menuAction()->isEnabled());
}

void TestRecentFiles::dropsOpenTheFirstLocalFile_data()
{
    QTest::addColumn<bool>("onPicker");
    QTest::addColumn<QStringList>("urls"); // "FILE:x" for a local file of the test's folder
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("opened"); // "" for none
    QTest::newRow("one file") << false << QStringList{ "FILE:a.vkf" } << true << "a.vkf";
    // b comes first in the drop though a sorts before it, so the order of the drop decides.
    QTest::newRow("several: the first")
        << false << QStringList{ "FILE:b.vkf", "FILE:a.vkf" } << true << "b.vkf";
    QTest::newRow("on the picker") << true << QStringList{ "FILE:a.vkf" } << true << "a.vkf";
    QTest::newRow("a web address")
        << false << QStringList{ "https://example.com/a.vkf" } << false << "";
    QTest::newRow("a web address on the picker")
        << true << QStringList{ "https://example.com/a.vkf" } << false << "";
}

void TestRecentFiles::dropsOpenTheFirstLocalFile()
{
    QFETCH(bool, onPicker);
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, opened);
    RecentFixture f;
    f.Font("a.vkf");
    f.Font("b.vkf");
    QList<QUrl> list;
    // The temporary folder is not known when the rows are written, so the marker, 5 characters
    // long, is replaced here: FILE:a.vkf becomes a.vkf inside f.dir.
    for (const QString &u : urls)
        list << (u.startsWith("FILE:") ? QUrl::fromLocalFile(f.dir.filePath(u.mid(5))) : QUrl(u));
    QWidget *target = f.window.get();
    if (onPicker) {
        // The picker exists once there is a font, and the button shows it. The new font is
        // unmodified, so the drop asks no question.
        f.window->NewFont(1);
        f.window->cmdCharList->click();
        target = f.window->ExistingPicker();
        QVERIFY(target);
    }
    QCOMPARE(f.Drop(target, list), accepted);
    QCOMPARE(f.window->FontFileName(), opened.isEmpty() ? QString() : f.dir.filePath(opened));
    QVERIFY(f.dialogs.messages.empty());
}

void TestRecentFiles::dropOnAModifiedFontAsksFirst()
{
    RecentFixture f;
    f.Modify();
    const BitmapFont before = f.doc.Font();
    f.dialogs.messageAnswers = { MessageAnswer::Cancel };
    // Drop reports whether the drag was accepted on entering, so it is true even though Cancel
    // then keeps the old font.
    QVERIFY(f.Drop(f.window.get(), { QUrl::fromLocalFile(f.Font("a.vkf")) }));
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QVERIFY(f.doc.Font() == before);
    QVERIFY(f.window->Dirty());
    QVERIFY(f.window->FontFileName().isEmpty());
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
