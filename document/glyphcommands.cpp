#include "glyphcommands.h"

#include "document.h"

#include <algorithm>

namespace vesk {

GlyphCommand::GlyphCommand(Document &document, std::uint8_t code, const QString &text)
    : QUndoCommand(text)
    , m_document(document)
    , m_code(code)
{
}

FontStore &GlyphCommand::Store() { return m_document.Store(); }

void GlyphCommand::Record(int index, std::uint8_t before, std::uint8_t after)
{
    for (ByteChange &c : m_changes) {
        if (c.index == index) {
            c.after = after;
            return;
        }
    }
    if (before != after)
        m_changes.append({ static_cast<std::uint16_t>(index), before, after });
}

void GlyphCommand::Apply(bool forward)
{
    Glyph &glyph = Store().FontData[m_code];
    for (const ByteChange &c : m_changes)
        glyph[c.index] = forward ? c.after : c.before;
    const QRect pixels = ChangedPixels();
    if (!pixels.isEmpty())
        emit m_document.GlyphChanged(m_code, pixels);
}

void GlyphCommand::undo() { Apply(false); }

void GlyphCommand::redo() { Apply(true); }

namespace {

const QString &DrawingText()
{
    // One shared string, so a history of many strokes keeps no copies of it.
    static const QString text = QStringLiteral("Drawing");
    return text;
}

} // namespace

StrokeCommand::StrokeCommand(
    Document &document, std::uint32_t stroke, std::uint8_t code, int x, int y, bool set)
    : GlyphCommand(document, code, DrawingText())
    , m_stroke(stroke)
{
    const FontStore &font = Store();
    const auto a = AddressOf(font.FontWidth, x, y);
    if (!a || a->byteIndex >= MaxBytesPerChar)
        return;
    m_pixels = QRect(x, y, 1, 1);
    const std::uint8_t before = font.FontData[code][a->byteIndex];
    const std::uint8_t after
        = set ? (before | a->mask) : (before & static_cast<std::uint8_t>(~a->mask));
    Record(a->byteIndex, before, after);
}

bool StrokeCommand::mergeWith(const QUndoCommand *other)
{
    const auto *step = static_cast<const StrokeCommand *>(other);
    if (step->m_code != m_code || step->m_stroke != m_stroke || !m_document.StrokeIsOpen(m_stroke))
        return false;
    for (const ByteChange &c : step->m_changes)
        Record(c.index, c.before, c.after);
    m_pixels |= step->m_pixels;
    return true;
}

QRect StrokeCommand::ChangedPixels() const
{
    // A step that changed nothing redraws nothing.
    return m_changes.isEmpty() ? QRect() : m_pixels;
}

WholeGlyphCommand::WholeGlyphCommand(
    Document &document, std::uint8_t code, const Glyph &after, const QString &text)
    : GlyphCommand(document, code, text)
{
    const Glyph &before = Store().FontData[code];
    for (int i = 0; i < MaxBytesPerChar; ++i)
        Record(i, before[i], after[i]);
}

QRect WholeGlyphCommand::ChangedPixels() const
{
    const FontStore &font = m_document.Font();
    return QRect(0, 0, font.FontWidth, font.FontHeight);
}

} // namespace vesk
