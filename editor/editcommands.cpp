// Cut, Copy, Paste and Clear of frmMain: whole glyphs through the window's own clipboard, which
// the system clipboard also gets (systemclipboard.cpp).
#include "mainwindow.h"

#include "document.h"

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
    const std::span<const std::uint8_t> glyph = Font().GlyphBytes(CurrentChar);
    ClipData.assign(glyph.begin(), glyph.end());
    m_clipFilled = true;
    OfferClipToSystem();
    RefreshCommandStates();
}

void frmMain::Clear()
{
    if (!EditGuard())
        return;
    // A cleared glyph is a change even when it was blank already; the character stays defined.
    m_document.ClearGlyph(CurrentChar, QStringLiteral("Clear"));
}

void frmMain::Cut()
{
    if (!EditGuard())
        return;
    Copy();
    m_document.ClearGlyph(CurrentChar, QStringLiteral("Cut"));
}

void frmMain::Paste()
{
    if (!EditGuard())
        return;
    // Another program's image or text art, when it came after the editor's own last copy.
    if (m_systemClipNewer) {
        if (const auto glyph = SystemClipGlyph()) {
            m_document.SetGlyph(CurrentChar, *glyph, QStringLiteral("Paste"));
            ShowCurrentCode();
            return;
        }
    }
    m_document.SetGlyph(CurrentChar, ClipData, QStringLiteral("Paste"));
    ShowCurrentCode();
}

void frmMain::Undo()
{
    if (EditGuard())
        m_document.Undo();
}

void frmMain::Redo()
{
    if (EditGuard())
        m_document.Redo();
}

} // namespace vesk
