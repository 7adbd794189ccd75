#include "helpcontroller.h"

#include "fontstore.h"
#include "helpwindow.h"

#include <cmath>

namespace vesk {

HelpController::HelpController(Module1 &module)
    : m_module(module)
{
}

HelpController::~HelpController() { delete m_window; }

void HelpController::ShowHelp(const QWidget &mainWindow)
{
    if (!m_window)
        m_window = new frmHelp(m_module);

    QPoint topLeft;
    if (m_module.HelpPlaced) {
        topLeft = QPoint(static_cast<int>(std::lround(m_module.HelpLeft)),
            static_cast<int>(std::lround(m_module.HelpTop)));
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
