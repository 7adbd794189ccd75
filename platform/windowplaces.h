#pragma once

namespace vesk {

// Where the picker and the help window were last left, remembered while the program runs, in
// the units of the main window's position.
struct WindowPlaces
{
    float PickerLeft = 0;
    float PickerTop = 0;
    bool PickerPlaced = false;

    float HelpLeft = 0;
    float HelpTop = 0;
    bool HelpPlaced = false;
};

} // namespace vesk
