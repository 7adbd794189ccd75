#pragma once

#include "helpwindow.h"

#include <QPointer>

class QWidget;

namespace vesk {

struct WindowPlaces;

// Creates, places and shows the help window for the main window, which owns this object.
class HelpController
{
public:
    explicit HelpController(WindowPlaces &places);
    // An open help window goes with its controller.
    ~HelpController();
    HelpController(const HelpController &) = delete;
    HelpController &operator=(const HelpController &) = delete;

    // Opens the help window, or brings an open one back to its place, and activates it: where it
    // was last closed, else just right of the main window's frame with the top edges aligned.
    void ShowHelp(const QWidget &mainWindow);

    // Null while the help window is not open.
    frmHelp *window() const { return m_window; }

private:
    WindowPlaces &m_places;
    QPointer<frmHelp> m_window;
};

} // namespace vesk
