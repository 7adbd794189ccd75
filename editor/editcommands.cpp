// Cut, Copy, Paste and Clear of frmMain: whole glyphs through the window's own clipboard, which
// the system clipboard also gets (systemclipboard.cpp).
#include "mainwindow.h"

#include "document.h"

#include <QAction>

#include <algorithm>

namespace vesk {

bool frmMain::EditGuard() const
{
    if (m_keysFromPicker)
        return true;
    // Keys typed into the code box belong to the box; without a focused control nothing runs.
    const QWidget *focus = focusWidget();
    return focus && focus->objectName() != QLatin1String("txtCharEdit");
}

void frmMain::Copy()
{
    if (!EditGuard())
        return;
    // The grid's selection, when there is one, is what the edit commands act on.
    if (m_glyphGrid->Selection()) {
        m_clip.CopyBlock(m_glyphGrid->SelectedPixels());
        OfferClipToSystem();
        RefreshCommandStates();
        return;
    }
    // Every code of the selection keeps its place, so a pasted range lines up as it was; an
    // undefined one is a blank glyph that Paste skips.
    const CodeRange range = Selection();
    m_clip.Copy(Font(), range.First(), range.Last());
    OfferClipToSystem();
    RefreshCommandStates();
}

void frmMain::Clear()
{
    if (!EditGuard())
        return;
    if (m_glyphGrid->Selection())
        return m_glyphGrid->ClearSelection(QStringLiteral("Clear"));
    // A cleared glyph is a change even when it was blank already; the character stays defined.
    if (!m_pickerState.Range) {
        m_document.ClearGlyph(CurrentChar, QStringLiteral("Clear"));
        return;
    }
    const std::vector<char32_t> codes = SelectedCodes();
    m_document.SetGlyphs(codes, {}, QStringLiteral("Clear"));
}

void frmMain::Cut()
{
    if (!EditGuard())
        return;
    Copy();
    if (m_glyphGrid->Selection())
        return m_glyphGrid->ClearSelection(QStringLiteral("Cut"));
    if (!m_pickerState.Range) {
        m_document.ClearGlyph(CurrentChar, QStringLiteral("Cut"));
        return;
    }
    const std::vector<char32_t> codes = SelectedCodes();
    m_document.SetGlyphs(codes, {}, QStringLiteral("Cut"));
}

void frmMain::Paste()
{
    if (!EditGuard())
        return;
    // Pixels go to the selection's top left; a glyph copied whole goes there as wide as it draws.
    if (m_glyphGrid->Selection() || m_clip.Block()) {
        if (m_systemClipNewer) {
            if (const auto block = SystemClipBlock())
                return m_glyphGrid->PasteBlock(*block, QStringLiteral("Paste"));
        }
        if (SystemClipHoldsOtherText()) {
            ShowStatusMessage(QStringLiteral("The clipboard holds text that is not a glyph"));
            return;
        }
        const PixelBlock block = m_clip.Block()
            ? *m_clip.Block()
            : PixelBlock(Font().Width(), Font().Height(), m_clip.Bytes())
                  .Copy(0, 0, m_clip.Widths().empty() ? Font().Width() : m_clip.Widths().front(),
                      Font().Height());
        return m_glyphGrid->PasteBlock(block, QStringLiteral("Paste"));
    }
    // Another program's image or text art, when it came after the editor's own last copy.
    if (m_systemClipNewer) {
        if (const auto glyph = SystemClipGlyph()) {
            m_document.SetGlyph(CurrentChar, *glyph, QStringLiteral("Paste"));
            ShowCurrentCode();
            return;
        }
    }
    // Text the user copied since the editor's own copy was meant for this Paste; the older copy
    // would surprise.
    if (SystemClipHoldsOtherText()) {
        ShowStatusMessage(QStringLiteral("The clipboard holds text that is not a glyph"));
        return;
    }
    if (!m_clip.IsRange()) {
        m_document.SetGlyph(CurrentChar, m_clip.Bytes(), QStringLiteral("Paste"));
        ShowCurrentCode();
        return;
    }
    // A range goes from the current character on, as far as the font's codes reach.
    std::vector<char32_t> codes;
    std::vector<std::uint8_t> glyphs;
    m_clip.RangeAt(
        CurrentChar, m_document.MaxCode(), std::size_t(Font().BytesPerChar()), codes, glyphs);
    m_document.SetGlyphs(codes, glyphs, QStringLiteral("Paste"), true);
    ShowCurrentCode();
}

void frmMain::Undo()
{
    if (!EditGuard())
        return;
    if (const std::optional<char32_t> code = m_document.Undo())
        ShowCharacterRevisited(*code);
}

void frmMain::Redo()
{
    if (!EditGuard())
        return;
    if (const std::optional<char32_t> code = m_document.Redo())
        ShowCharacterRevisited(*code);
}

} // namespace vesk
