#include "dialogs.h"
#include "fontstore.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK Font Editor"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));

    vesk::Module1 module;
    vesk::QtDialogs dialogs;
    vesk::frmMain window(module, dialogs);
    window.show();
    return app.exec();
}
