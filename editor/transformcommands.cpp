// The Glyph menu's transforms of frmMain, on the current glyph or the picker's range, one undo
// step each.
#include "mainwindow.h"

#include "document.h"

#include <QAction>

#include <algorithm>

namespace vesk {

void frmMain::TransformSelection(GlyphTransform transform, const QString &name)
{
    if (!EditGuard())
        return;
    m_document.TransformGlyphs(SelectedCodes(), transform, name);
}

void frmMain::RefreshSquareRule()
{
    // A range rotates the glyphs of it that are square, so one is enough.
    const std::vector<char32_t> codes = m_document.HasFont() ? SelectedCodes()
                                                              : std::vector<char32_t>{};
    const bool square = std::any_of(codes.begin(), codes.end(), [this](char32_t code) {
        return Font().Advance(code) == Font().Height();
    });
    ActionFor(Command::RotateClockwise)->setEnabled(square);
    ActionFor(Command::RotateAnticlockwise)->setEnabled(square);
}

} // namespace vesk
