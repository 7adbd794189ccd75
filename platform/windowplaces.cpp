/*
 * Works out where a tool window opens, puts it there and remembers where it was left.
 * CornersBeside offers positions next to a frame, ChooseFrame pushes each into the screen's area
 * with MovedInside and compares what they cover. AvailableArea and FrameSizeOf read the screen and
 * the window decoration from Qt, and ShowAtPlace joins these steps for a window about to appear.
 * RememberPlace writes through the references of a PlaceEntry, and a later ShowAtPlace with an
 * entry on the same values reads them back.
 */
#include "windowplaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

long long Covered(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    // One factor is widened first, so the product is not computed in int.
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

} // namespace

QRect MovedInside(QRect frame, const QRect &area)
{
    // AvailableArea gives an empty area when there is no screen; the frame then stays where it was
    // asked for.
    if (area.isEmpty())
        return frame;
    // Right and bottom first, so that a frame larger than the area ends at its left and top.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

QRect ChooseFrame(QSize size, const std::vector<QPoint> &corners, const QRect &area,
    const std::vector<QRect> &keepClear)
{
    if (corners.empty())
        return MovedInside(QRect(area.topLeft(), size), area);
    QRect best;
    std::vector<long long> bestCover;
    bool found = false;
    for (const QPoint &corner : corners) {
        const QRect frame = MovedInside(QRect(corner, size), area);
        std::vector<long long> cover;
        cover.reserve(keepClear.size());
        for (const QRect &other : keepClear)
            cover.push_back(Covered(frame, other));
        // Vectors compare element by element, so an earlier frame to keep clear outweighs all
        // later ones: {0, 900} beats {1, 0}. On a tie the strict comparison keeps the corner
        // offered first.
        if (!found || cover < bestCover) {
            best = frame;
            bestCover = std::move(cover);
            found = true;
        }
        // Nothing beats a cover of zeros. With no frames to keep clear this already holds after
        // the first corner.
        if (std::all_of(bestCover.begin(), bestCover.end(), [](long long c) { return c == 0; }))
            break;
    }
    return best;
}

std::vector<QPoint> CornersBeside(const QRect &other, QSize size)
{
    // right() and bottom() name the last pixel inside, hence the added 1: beside a frame with left
    // 100 and width 50, right() is 149 and the new frame starts at 150. A frame 30 wide to its
    // left starts at 70 and ends at 99.
    return {
        QPoint(other.right() + 1, other.top()),
        QPoint(other.left(), other.bottom() + 1),
        QPoint(other.left() - size.width(), other.top()),
        QPoint(other.left(), other.top() - size.height()),
    };
}

QSize ScrolledSize(QSize content, QSize room, int scrollBar)
{
    bool across = content.width() > room.width();
    bool down = content.height() > room.height();
    // One scroll bar can take the room that makes the other one needed too.
    if (across && !down)
        down = content.height() + scrollBar > room.height();
    if (down && !across)
        across = content.width() + scrollBar > room.width();
    // The upright bar adds to the width, the level one to the height. Content of 95 by 50 in a
    // room of 90 by 100 with a bar of 10 overflows across only, and 50 + 10 still fits, so the
    // result is 90 by 60.
    const int width = content.width() + (down ? scrollBar : 0);
    const int height = content.height() + (across ? scrollBar : 0);
    return QSize(std::min(width, room.width()), std::min(height, room.height()));
}

QRect AvailableArea(QPoint point, const QWidget *reference)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen && reference)
        screen = reference->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize FrameSizeOf(const QWidget &window, QSize size, const QWidget *reference)
{
    const auto decoration = [](const QWidget &w) {
        const QRect frame = w.frameGeometry();
        const QRect inner = w.geometry();
        return frame.size() - inner.size();
    };
    QSize extra = decoration(window);
    // Before a window is shown its frame and geometry are the same, so the difference is 0 by 0
    // and counts as empty.
    if (extra.isEmpty() && reference)
        extra = decoration(*reference);
    return size + extra.expandedTo(QSize(0, 0));
}

void ShowAtPlace(QWidget &window, const PlaceEntry &place, const QWidget &mainWindow, Beside usual,
    std::vector<QRect> keepClear)
{
    const QRect main = mainWindow.frameGeometry();
    const QSize size = FrameSizeOf(window, window.size(), &mainWindow);
    QRect frame;
    if (place.placed) {
        // A place left on a larger screen, or on one that is gone, comes back inside.
        const QRect remembered(QPoint(static_cast<int>(std::lround(place.left)),
                                   static_cast<int>(std::lround(place.top))),
            size);
        frame = MovedInside(remembered, AvailableArea(remembered.center(), &mainWindow));
    } else {
        if (keepClear.empty())
            keepClear.push_back(main);
        // The main window's corners come first, so the usual place wins whenever it covers
        // nothing. CornersBeside puts the right at index 0 and below at index 1; the swap makes
        // below the first choice and right the second.
        std::vector<QPoint> corners = CornersBeside(main, size);
        if (usual == Beside::Below)
            std::swap(corners[0], corners[1]);
        for (const QRect &other : keepClear) {
            const std::vector<QPoint> more = CornersBeside(other, size);
            corners.insert(corners.end(), more.begin(), more.end());
        }
        frame = ChooseFrame(size, corners, AvailableArea(main.center(), &mainWindow), keepClear);
    }
    // For a window, move() sets the corner of the frame, decoration included, so the size used
    // above is the frame's too.
    window.move(frame.topLeft());
    window.show();
    window.raise();
    window.activateWindow();
}

// The entry is const but its members are references, so the values it stands for can still be
// written.
void RememberPlace(const QWidget &window, const PlaceEntry &place)
{
    const QRect frame = window.frameGeometry();
    place.left = static_cast<float>(frame.x());
    place.top = static_cast<float>(frame.y());
    place.placed = true;
}

} // namespace vesk
