// frmMain's side of the View menu: the sample text and font check windows, made when first
// opened, so that they cost nothing before.
#include "mainwindow.h"

namespace vesk {

std::vector<QRect> frmMain::ToolFramesToKeepClear() const
{
    // The picker matters most: it is the window users work in beside the grid. The sample and
    // the check may share a side, as they always have.
    std::vector<QRect> frames;
    if (m_picker && m_picker->isVisible())
        frames.push_back(m_picker->frameGeometry());
    frames.push_back(frameGeometry());
    return frames;
}

void frmMain::ShowSampleText()
{
    if (!m_sample) {
        m_sample = new SampleWindow(m_document, m_places, this);
        connect(m_sample, &SampleWindow::CharacterChosen, this, &frmMain::EditChar);
    }
    m_sample->ShowBeside(*this, ToolFramesToKeepClear());
}

void frmMain::ShowCheckFont()
{
    if (!m_check) {
        m_check = new CheckWindow(m_document, m_places, this);
        connect(m_check, &CheckWindow::CharacterChosen, this, &frmMain::EditChar);
    }
    m_check->ShowBeside(*this, ToolFramesToKeepClear());
}

} // namespace vesk
