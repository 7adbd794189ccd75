// Takes the README's pictures of the program's own windows: the main window after a New with a
// glyph drawn through mouse events on the grid, and the help window. Run it under an X server
// (make screenshots starts one).
#include "dialogs.h"
#include "fontstore.h"
#include "helpcontroller.h"
#include "mainwindow.h"
#include "surface.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>

#include <cstdio>
#include <utility>

namespace {

using namespace vesk;

// A click on cell (x, y) of the 8 x 8 grid, whose cells are 20 pixels apart.
void ClickCell(Surface &grid, int x, int y)
{
    const QPointF pos = QPointF(grid.contentsRect().topLeft()) + QPointF(20 * x + 10, 20 * y + 10);
    QMouseEvent press(QEvent::MouseButtonPress, pos, grid.mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, grid.mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &release);
}

bool Shoot(QWidget &window, const QDir &folder, const char *name)
{
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    Module1 module;
    QtDialogs dialogs;
    frmMain window(module, dialogs);
    window.show();
    window.NewFont(1);
    // The "!" of the 8 x 8 font: a bar in columns 3 and 4 over rows 0 to 4, and a dot in row 6.
    for (int y : { 0, 1, 2, 3, 4, 6 }) {
        for (int x : { 3, 4 })
            ClickCell(*window.picEdit, x, y);
    }
    bool ok = Shoot(window, folder, "main-window.png");

    window.help().ShowHelp(window);
    if (frmHelp *help = window.help().window())
        ok = Shoot(*help, folder, "help-window.png") && ok;
    else
        ok = false;
    return ok ? 0 : 1;
}
