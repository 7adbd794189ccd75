// The Glyph menu's transforms of frmMain, on the current glyph or the picker's range, one undo
// step each.
#include "mainwindow.h"

#include "document.h"

#include <QAction>

namespace vesk {

void frmMain::TransformSelection(GlyphTransform transform, Command command)
{
    if (!EditGuard())
        return;
    // The undo step is named as the menu item: "Flip &Horizontally\tCtrl+Shift+H" -> "Flip
    // Horizontally".
    const QString caption
        = QString::fromLatin1(Commands()[static_cast<std::size_t>(command)].caption);
    const QString name = caption.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    // The grid's selection turns alone, within its rectangle.
    if (m_glyphGrid->Selection()) {
        m_glyphGrid->TransformSelection(transform, name);
        return;
    }
    m_document.TransformGlyphs(SelectedCodes(), transform, name);
}

bool frmMain::SelectionHasSquareGlyph() const
{
    // A range rotates the glyphs of it that are square, so one is enough; it runs after every
    // step, so it stops at the first.
    if (!m_document.HasFont())
        return false;
    if (const auto selection = m_glyphGrid->Selection())
        return selection->width() == selection->height();
    const CodeRange range = Selection();
    for (char32_t code = range.First(); code <= range.Last(); ++code) {
        const bool selected = !m_pickerState.Range || Font().IsDefined(code);
        if (selected && Font().Advance(code) == Font().Height())
            return true;
    }
    return false;
}

} // namespace vesk
