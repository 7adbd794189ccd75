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
    // Every code of the selection keeps its place, so a pasted range lines up as it was; an
    // undefined one is a blank glyph that Paste skips.
    const CodeRange range = Selection();
    const auto n = std::size_t(Font().BytesPerChar());
    ClipData.assign((range.Last() - range.First() + 1) * n, 0);
    m_clipDefined.clear();
    m_clipWidths.clear();
    for (char32_t code = range.First(); code <= range.Last(); ++code) {
        const bool defined = Font().IsDefined(code);
        m_clipWidths.push_back(defined ? Font().Advance(code) : Font().Width());
        const std::span<const std::uint8_t> glyph = Font().GlyphBytes(code);
        if (defined)
            std::copy_n(glyph.begin(), std::min(n, glyph.size()),
                ClipData.begin() + std::ptrdiff_t((code - range.First()) * n));
        m_clipDefined.push_back(defined);
    }
    m_clipFilled = true;
    OfferClipToSystem();
    RefreshCommandStates();
}

void frmMain::Clear()
{
    if (!EditGuard())
        return;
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
    if (m_clipDefined.size() <= 1) {
        m_document.SetGlyph(CurrentChar, ClipData, QStringLiteral("Paste"));
        ShowCurrentCode();
        return;
    }
    // A range goes from the current character on, as far as the font's codes reach.
    const auto n = std::size_t(Font().BytesPerChar());
    std::vector<char32_t> codes;
    std::vector<std::uint8_t> glyphs;
    for (std::size_t i = 0; i < m_clipDefined.size(); ++i) {
        const char32_t code = CurrentChar + char32_t(i);
        if (code > m_document.MaxCode())
            break;
        if (!m_clipDefined[i])
            continue;
        codes.push_back(code);
        const auto glyph = ClipData.begin() + std::ptrdiff_t(i * n);
        glyphs.insert(glyphs.end(), glyph, glyph + std::ptrdiff_t(n));
    }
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
