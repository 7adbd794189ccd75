#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QScreen;
class QWidget;

namespace vesk {

// Where the tool windows were last left, remembered while the program runs, in the units of the
// main window's position.
struct WindowPlaces
{
    float PickerLeft = 0;
    float PickerTop = 0;
    bool PickerPlaced = false;

    float HelpLeft = 0;
    float HelpTop = 0;
    bool HelpPlaced = false;

    float SampleLeft = 0;
    float SampleTop = 0;
    bool SamplePlaced = false;

    float CheckLeft = 0;
    float CheckTop = 0;
    bool CheckPlaced = false;
};

// One window's three entries in WindowPlaces.
struct PlaceEntry
{
    float &left;
    float &top;
    bool &placed;
};

// The rules of where a window opens, on rectangles alone -----------------------------------

// The frame moved as little as it takes to lie wholly inside the area. A frame wider or higher
// than the area keeps the area's left or top edge, so that its title bar stays reachable.
QRect MovedInside(QRect frame, const QRect &area);

// Where a window's frame of `size` opens: at the first of the corners offered that, once moved
// inside the area, covers none of the frames to keep clear; when each covers one, the one that
// covers the first frame to keep clear least, then the second, and so on. No corners: the area's
// top left.
QRect ChooseFrame(QSize size, const std::vector<QPoint> &corners, const QRect &area,
    const std::vector<QRect> &keepClear);

// The corners of a frame of `size` beside `other`: to its right with the tops aligned, below it
// with the left edges aligned, to its left and above it.
std::vector<QPoint> CornersBeside(const QRect &other, QSize size);

// The size a window needs to show `content` in the room there is: the content's own size when it
// fits, else the room, with scroll bars `scrollBar` pixels wide where the content overflows.
QSize ScrolledSize(QSize content, QSize room, int scrollBar);

// The screen and the window ---------------------------------------------------------------

// The area windows may open in on the screen that shows `point`, else on the screen of
// `reference`, else on the primary screen; empty without a screen.
QRect AvailableArea(QPoint point, const QWidget *reference);

// The window's frame around `size`: its own decoration once it has been shown, before that the
// decoration of `reference` (a window of the same desktop), as the best guess there is.
QSize FrameSizeOf(const QWidget &window, QSize size, const QWidget *reference);

// The usual place of a tool window: right of the main window with the tops aligned, or below it
// with the left edges aligned.
enum class Beside { Right, Below };

// Moves a window where it was last closed, moved inside the screen's area, or when it never was,
// to its usual place beside the main window, or where that covers one of the frames to keep clear
// (most important first; the main window's alone when none are named), to the best place beside
// one of them. Then shows, raises and activates it.
void ShowAtPlace(QWidget &window, const PlaceEntry &place, const QWidget &mainWindow, Beside usual,
    std::vector<QRect> keepClear = {});
// Remembers the top left corner of the window's frame as its place.
void RememberPlace(const QWidget &window, const PlaceEntry &place);

} // namespace vesk
