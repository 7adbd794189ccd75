#include "document.h"

#include "glyphcommands.h"

namespace vesk {

Document::Document(QObject *parent)
    : QObject(parent)
{
    connect(&m_undo, &QUndoStack::cleanChanged, this,
        [this](bool clean) { emit ModifiedChanged(!clean); });
    connect(&m_undo, &QUndoStack::indexChanged, this, &Document::HistoryChanged);
}

Document::~Document()
{
    // The commands refer to this document; they go before the store does.
    m_undo.clear();
}

void Document::MarkSaved()
{
    EndStroke();
    m_undo.setClean();
}

void Document::Replace(const FontStore &font, const QString &fileName)
{
    EndStroke();
    m_undo.clear();
    m_font = font;
    m_fileName = fileName;
    emit HistoryChanged();
}

void Document::Define(std::uint8_t code)
{
    if (m_font.CharDefined[code])
        return;
    m_font.CharDefined[code] = true;
    emit CharacterDefined(code);
}

void Document::StrokePixel(std::uint8_t code, int x, int y, bool set)
{
    if (!m_strokeOpen) {
        ++m_stroke;
        m_strokeOpen = true;
    }
    m_undo.push(new StrokeCommand(*this, m_stroke, code, x, y, set));
}

void Document::EndStroke() { m_strokeOpen = false; }

void Document::SetGlyph(std::uint8_t code, const Glyph &glyph, const QString &name)
{
    EndStroke();
    m_undo.push(new WholeGlyphCommand(*this, code, glyph, name));
}

void Document::ClearGlyph(std::uint8_t code, const QString &name) { SetGlyph(code, Glyph{}, name); }

const GlyphCommand *Document::CommandAt(int index) const
{
    return static_cast<const GlyphCommand *>(m_undo.command(index));
}

void Document::Undo()
{
    if (!m_undo.canUndo())
        return;
    EndStroke();
    const std::uint8_t code = CommandAt(m_undo.index() - 1)->Code();
    m_undo.undo();
    emit CharacterRevisited(code);
}

void Document::Redo()
{
    if (!m_undo.canRedo())
        return;
    EndStroke();
    const std::uint8_t code = CommandAt(m_undo.index())->Code();
    m_undo.redo();
    emit CharacterRevisited(code);
}

} // namespace vesk
