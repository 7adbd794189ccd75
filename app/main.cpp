#include "dialogs.h"
#include "fontstore.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk-font-editor"));

    vesk::Module1 module;
    vesk::QtDialogs dialogs;
    vesk::frmMain window(module, dialogs);
    window.show();
    return app.exec();
}
