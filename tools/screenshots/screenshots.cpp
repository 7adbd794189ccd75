// Takes the README's pictures of the program's own windows: the main window after a New with a
// glyph drawn through mouse events on the grid, the character picker with a few more glyphs, and
// the help window. Run it under an X server (make screenshots starts one).
#include "charpicker.h"
#include "dialogs.h"
#include "document.h"
#include "helpcontroller.h"
#include "mainwindow.h"
#include "surface.h"
#include "windowplaces.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <array>
#include <cstdio>

namespace {

using namespace vesk;

// A mouse event at a position of a surface's drawing area, as the window system would send it.
void SendMouse(Surface &surface, QEvent::Type type, QPointF area, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    const QPointF pos = QPointF(surface.contentsRect().topLeft()) + area;
    QMouseEvent event(type, pos, surface.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&surface, &event);
}

// A click on cell (x, y) of the 8 x 8 grid, whose cells are 20 pixels apart.
void ClickCell(Surface &grid, int x, int y)
{
    const QPointF centre(20 * x + 10, 20 * y + 10);
    SendMouse(grid, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(grid, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
}

// Draws an 8 x 8 glyph given as rows of '#' (set) and '.' on the current character.
void DrawGlyph(Surface &grid, const std::array<const char *, 8> &rows)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; rows[y][x] != '\0'; ++x) {
            if (rows[y][x] == '#')
                ClickCell(grid, x, y);
        }
    }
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

    Document document;
    WindowPlaces places;
    QtDialogs dialogs;
    frmMain window(document, places, dialogs);
    window.show();
    window.NewFont(1);
    DrawGlyph(*window.picEdit,
        { "...##...", "...##...", "...##...", "...##...", "...##...", "........", "...##...",
            "........" });
    bool ok = Shoot(window, folder, "main-window.png");

    const std::array<std::array<const char *, 8>, 4> vesk{ {
        { "#.....#", "#.....#", "#.....#", ".#...#.", ".#...#.", "..#.#..", "...#...", "" },
        { "#######", "#......", "#......", "######.", "#......", "#......", "#######", "" },
        { ".#####.", "#.....#", "#......", ".#####.", "......#", "#.....#", ".#####.", "" },
        { "#....#.", "#...#..", "#..#...", "###....", "#..#...", "#...#..", "#....#.", "" },
    } };
    const char codes[] = "VESK";
    for (std::size_t i = 0; i < vesk.size(); ++i) {
        window.EditChar(static_cast<std::uint8_t>(codes[i]));
        DrawGlyph(*window.picEdit, vesk[i]);
    }
    window.cmdCharList->click();
    if (frmCharPicker *picker = window.ExistingPicker()) {
        // The pointer rests on the "K" (column 11, row 4 of cells 19 pixels apart), so the
        // status strip names it.
        SendMouse(*picker->picSelect, QEvent::MouseMove, QPointF(11 * 19 + 9, 4 * 19 + 9),
            Qt::NoButton, Qt::NoButton);
        ok = Shoot(*picker, folder, "picker-window.png") && ok;
    } else {
        ok = false;
    }

    window.help().ShowHelp(window);
    if (frmHelp *help = window.help().window())
        ok = Shoot(*help, folder, "help-window.png") && ok;
    else
        ok = false;
    return ok ? 0 : 1;
}
