/*
 * Keeps one help window at a time: the guarded pointer turns null when closing destroys it, so the
 * next call creates a fresh one.
 */
#include "helpcontroller.h"

#include "helpwindow.h"
#include "windowplaces.h"

namespace vesk {

HelpController::HelpController(WindowPlaces &places)
    : m_places(places)
{
}

HelpController::~HelpController() { delete m_window; }

void HelpController::ShowHelp(const QWidget &mainWindow)
{
    if (!m_window)
        m_window = new frmHelp(m_places);

    ShowAtPlace(*m_window, { m_places.HelpLeft, m_places.HelpTop, m_places.HelpPlaced }, mainWindow,
        Beside::Right);
}

} // namespace vesk
