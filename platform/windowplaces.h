#pragma once

#include <QPoint>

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

// Moves the window where it was last closed, or to `otherwise` when it never was, then shows,
// raises and activates it.
void ShowAtPlace(QWidget &window, const PlaceEntry &place, QPoint otherwise);
// Remembers the top left corner of the window's frame as its place.
void RememberPlace(const QWidget &window, const PlaceEntry &place);

} // namespace vesk
