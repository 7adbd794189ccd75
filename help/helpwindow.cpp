#include "helpwindow.h"

#include "appicon.h"
#include "helptext.h"
#include "windowplaces.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

namespace vesk {

// A tool window is the portable way to stay off the taskbar.
frmHelp::frmHelp(WindowPlaces &places)
    : QWidget(nullptr,
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , m_places(places)
    , m_txtHelp(new QPlainTextEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help Contents"));
    setWindowIcon(AppIcon());
    resize(269, 366);

    QFont font;
    // Liberation Mono stands in where Courier New is missing; it has the same metrics.
    font.setFamilies({ QStringLiteral("Courier New"), QStringLiteral("Liberation Mono") });
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9.75);

    // No layout: the text box keeps its place and size when the window is resized.
    m_txtHelp->setObjectName(QStringLiteral("txtHelp"));
    m_txtHelp->setGeometry(9, 7, 256, 353);
    m_txtHelp->setFont(font);
    m_txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtHelp->setReadOnly(true);
    m_txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtHelp->setPlainText(HelpText());
    m_txtHelp->moveCursor(QTextCursor::Start);
}

void frmHelp::closeEvent(QCloseEvent *event)
{
    RememberPlace(*this, { m_places.HelpLeft, m_places.HelpTop, m_places.HelpPlaced });
    event->accept();
}

} // namespace vesk
