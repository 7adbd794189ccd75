// The module the program loads to start the editor.
#include "cli.h"
#include "dialogs.h"
#include "document.h"
#include "guientries.h"
#include "mainwindow.h"
#include "recoverykeeper.h"
#include "recoveryquestion.h"
#include "versionnote.h"
#include "windowplaces.h"

#include <QApplication>
#include <QTimer>

VESK_VERSION_NOTE(VESK_VERSION);

namespace {

int RunEditor(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Settings and the recovery folder live under these names.
    QApplication::setOrganizationName(QStringLiteral("vesk"));
    QApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
    QApplication::setApplicationVersion(QString::fromLatin1(vesk::cli::ProgramVersion));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk-font-editor"));

    vesk::Document document;
    // Outlives the window, so that a normal exit removes the copy after the last question.
    vesk::RecoveryKeeper keeper(document, vesk::DefaultRecoveryFolder());
    vesk::WindowPlaces places;
    vesk::QtDialogs dialogs;
    vesk::frmMain window(document, places, dialogs);
    vesk::ShowRecoveryStatus(window, keeper);
    window.show();
    // Once the window is up, so that the questions and a refusal show over it: first the copies
    // a crash left, then the file named on the command line, which asks before it replaces a
    // recovered font.
    const std::optional<QString> file = vesk::cli::EditorFile(QApplication::arguments());
    QTimer::singleShot(0, &window, [&window, &keeper, &dialogs, file] {
        vesk::OfferRecoveredFonts(window, keeper, dialogs);
        if (file)
            window.OpenPath(*file);
    });
    return app.exec();
}

} // namespace

extern "C" const vesk::GuiEntries *vesk_gui_entries()
{
    static const vesk::GuiEntries entries{ VESK_VERSION, vesk::GuiEntriesLayout, RunEditor };
    return &entries;
}
