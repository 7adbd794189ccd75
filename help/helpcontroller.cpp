#include "helpcontroller.h"

#include "windowplaces.h"
#include "helpwindow.h"

#include <cmath>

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

    QPoint topLeft;
    if (m_places.HelpPlaced) {
        topLeft = QPoint(static_cast<int>(std::lround(m_places.HelpLeft)),
            static_cast<int>(std::lround(m_places.HelpTop)));
    } else {
        const QRect main = mainWindow.frameGeometry();
        topLeft = QPoint(main.x() + main.width(), main.y());
    }
    m_window->move(topLeft);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace vesk
