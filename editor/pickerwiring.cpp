// frmMain's side of the character picker: creating it on demand, the show/hide button and what
// the picker may ask of the main window.
#include "mainwindow.h"

#include <QPushButton>
#include <QScopedValueRollback>

namespace vesk {

frmCharPicker *frmMain::Picker() { return &m_tools.Picker(); }

void frmMain::cmdCharList_Click()
{
    // The caption tells which branch the button is in.
    if (cmdCharList->text().contains(QLatin1String("Show")))
        Picker()->ShowPicker();
    else if (frmCharPicker *picker = m_tools.ExistingPicker())
        picker->HidePicker();
}

void frmMain::ActivateMain() { activateWindow(); }

void frmMain::SetPickerButtonCaption(const QString &caption) { cmdCharList->setText(caption); }

QRect frmMain::MainFrameGeometry() const { return frameGeometry(); }

bool frmMain::RunShortcut(int keyCode, int shift)
{
    const QScopedValueRollback fromPicker(m_keysFromPicker, true);
    return HandleShortcut(keyCode, shift);
}

void frmMain::SelectionChanged() { RefreshCommandStates(); }

CodeRange frmMain::Selection() const { return m_pickerState.Selection(CurrentChar); }

std::vector<char32_t> frmMain::SelectedCodes() const
{
    return m_pickerState.SelectedCodes(Font(), CurrentChar);
}

} // namespace vesk
