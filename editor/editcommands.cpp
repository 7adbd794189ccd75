// Cut, Copy, Paste and Clear of frmMain: whole glyphs through the window's own clipboard.
#include "mainwindow.h"

#include "surface.h"

#include <QAction>

namespace vesk {

bool frmMain::EditGuard() const
{
    // Keys typed into the code box belong to the box; without a focused control nothing runs.
    const QWidget *focus = focusWidget();
    return focus && focus->objectName() != QLatin1String("txtCharEdit");
}

void frmMain::Copy()
{
    if (!EditGuard())
        return;
    ClipData = m_module.FontData[CurrentChar];
    mnuEPaste->setEnabled(true);
}

void frmMain::Clear()
{
    if (!EditGuard())
        return;
    m_module.ClearGlyph(CurrentChar);
    picPreview->Clear();
    picPreview->Refresh();
    DrawEditGrid(m_module.FontWidth);
    Picker()->DrawBlankSquare(CurrentChar);
    // A cleared glyph is a change even when it was blank already; the character stays defined.
    Dirty = true;
}

void frmMain::Cut()
{
    if (!EditGuard())
        return;
    Copy();
    Clear();
}

void frmMain::Paste()
{
    if (!EditGuard())
        return;
    m_module.SetGlyph(CurrentChar, ClipData);
    EditChar(CurrentChar);
    Picker()->DrawChar(CurrentChar);
    Dirty = true;
}

} // namespace vesk
