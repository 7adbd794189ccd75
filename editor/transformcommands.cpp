// The Glyph menu's transforms of frmMain, on the current glyph or the picker's range, one undo
// step each.
#include "mainwindow.h"

#include "document.h"

#include <QAction>

namespace vesk {

void frmMain::TransformSelection(GlyphTransform transform, const QString &name)
{
    if (!EditGuard())
        return;
    m_document.TransformGlyphs(SelectedCodes(), transform, name);
}

void frmMain::RefreshSquareRule()
{
    // A range rotates the glyphs of it that are square, so one is enough; it runs after every
    // step, so it stops at the first.
    bool square = false;
    if (m_document.HasFont()) {
        const CodeRange range = Selection();
        for (char32_t code = range.First(); code <= range.Last() && !square; ++code) {
            const bool selected = !m_pickerState.Range || Font().IsDefined(code);
            square = selected && Font().Advance(code) == Font().Height();
        }
    }
    ActionFor(Command::RotateClockwise)->setEnabled(square);
    ActionFor(Command::RotateAnticlockwise)->setEnabled(square);
}

} // namespace vesk
