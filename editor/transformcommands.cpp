// The Glyph menu's transforms of frmMain, on the current glyph, one undo step each.
#include "mainwindow.h"

#include "document.h"

#include <QAction>

namespace vesk {

void frmMain::TransformSelection(GlyphTransform transform, const QString &name)
{
    if (!EditGuard())
        return;
    const char32_t code = CurrentChar;
    m_document.TransformGlyphs({ &code, 1 }, transform, name);
}

void frmMain::RefreshSquareRule()
{
    const bool square = m_document.HasFont() && Font().Advance(CurrentChar) == Font().Height();
    ActionFor(Command::RotateClockwise)->setEnabled(square);
    ActionFor(Command::RotateAnticlockwise)->setEnabled(square);
}

} // namespace vesk
