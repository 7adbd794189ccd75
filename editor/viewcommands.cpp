// The Tools menu and View > Zoom of frmMain: the tool the grid draws with, and the grid's pitch,
// kept per cell size in the settings.
#include "mainwindow.h"

#include "document.h"

#include <QAction>
#include <QLabel>
#include <QSettings>

namespace vesk {

void frmMain::ChooseTool(Tool tool)
{
    m_glyphGrid->SetTool(tool);
    ActionFor(static_cast<Command>(static_cast<int>(Command::ToolPencil) + static_cast<int>(tool)))
        ->setChecked(true);
    lblTool->setText(QString::fromLatin1(ToolName(tool)));
    RefreshCommandStates();
}

bool frmMain::HasZoomStep(int direction) const
{
    return m_document.HasFont() && ZoomStep(GridShown().pitch, direction).has_value();
}

void frmMain::Zoom(int direction)
{
    if (!m_document.HasFont())
        return;
    const int pitch
        = direction == 0 ? 0 : ZoomStep(GridShown().pitch, direction).value_or(GridShown().pitch);
    const QString key = QStringLiteral("zoom/%1x%2").arg(Font().Width()).arg(Font().Height());
    if (pitch == 0)
        QSettings().remove(key);
    else
        QSettings().setValue(key, pitch);
    ApplyLayout();
    m_glyphGrid->DrawEditGrid();
    m_glyphGrid->ShowCurrentGlyph();
    RefreshCommandStates();
}

} // namespace vesk
