#include "cli.h"
#include "dialogs.h"
#include "document.h"
#include "mainwindow.h"
#include "memorytuning.h"
#include "safereplace.h"
#include "windowplaces.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // A file-size limit then fails a write with a reason instead of killing the program and
    // the unsaved font with it.
    vesk::IgnoreFileSizeSignal();
    vesk::KeepFreedMemoryForReuse();
    if (const std::optional<int> status = vesk::cli::RunCommandLine(argc, argv))
        return *status;

    QApplication app(argc, argv);
    // Settings and the recovery folder live under these names.
    QApplication::setOrganizationName(QStringLiteral("vesk"));
    QApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
    QApplication::setApplicationVersion(QString::fromLatin1(vesk::cli::ProgramVersion));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk-font-editor"));

    vesk::Document document;
    vesk::WindowPlaces places;
    vesk::QtDialogs dialogs;
    vesk::frmMain window(document, places, dialogs);
    window.show();
    // Opened once the window is up, so a refusal is reported over it.
    if (const std::optional<QString> file = vesk::cli::EditorFile(QApplication::arguments()))
        QTimer::singleShot(0, &window, [&window, file] { window.OpenPath(*file); });
    return app.exec();
}
