// frmMain's side of the character picker: creating it on demand, the show/hide button and what
// the picker may ask of the main window.
#include "mainwindow.h"

#include <QPushButton>

namespace vesk {

frmCharPicker *frmMain::Picker()
{
    if (!m_picker)
        m_picker = new frmCharPicker(m_document, m_pickerState, m_places, *this, this);
    return m_picker;
}

void frmMain::cmdCharList_Click()
{
    // The caption tells which branch the button is in.
    if (cmdCharList->text().contains(QLatin1String("Show")))
        Picker()->ShowPicker();
    else if (m_picker)
        m_picker->HidePicker();
}

void frmMain::ActivateMain()
{
    activateWindow();
}

void frmMain::SetPickerButtonCaption(const QString &caption)
{
    cmdCharList->setText(caption);
}

QRect frmMain::MainFrameGeometry() const
{
    return frameGeometry();
}

} // namespace vesk
