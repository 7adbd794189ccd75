// frmMain's side of the View menu: the sample text and font check windows, made when first
// opened, so that they cost nothing before.
#include "mainwindow.h"

namespace vesk {

void frmMain::ShowSampleText()
{
    if (!m_sample) {
        m_sample = new SampleWindow(m_document, m_places, this);
        connect(m_sample, &SampleWindow::CharacterChosen, this, &frmMain::EditChar);
    }
    m_sample->ShowBeside(*this);
}

void frmMain::ShowCheckFont()
{
    if (!m_check) {
        m_check = new CheckWindow(m_document, m_places, this);
        connect(m_check, &CheckWindow::CharacterChosen, this, &frmMain::EditChar);
    }
    m_check->ShowBeside(*this);
}

} // namespace vesk
