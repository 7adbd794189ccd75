#pragma once

#include "fontstore.h"

#include <QRect>
#include <QUndoCommand>
#include <QVarLengthArray>

#include <cstdint>

namespace vesk {

class Document;

// One byte of a glyph before and after an edit.
struct ByteChange
{
    std::uint16_t index;
    std::uint8_t before;
    std::uint8_t after;
};

// An edit of one character's glyph bytes, kept as the bytes it changed.
class GlyphCommand : public QUndoCommand
{
public:
    std::uint8_t Code() const { return m_code; }

    void undo() override;
    void redo() override;

protected:
    GlyphCommand(Document &document, std::uint8_t code, const QString &text);
    FontStore &Store();
    void Apply(bool forward);
    // Records a byte change, or updates the one already kept for that byte.
    void Record(int index, std::uint8_t before, std::uint8_t after);
    // The pixels the signal names after Apply.
    virtual QRect ChangedPixels() const = 0;

    Document &m_document;
    QVarLengthArray<ByteChange, 2> m_changes;
    std::uint8_t m_code;
};

// A press-drag-release of the mouse: its steps merge while the stroke is open.
class StrokeCommand final : public GlyphCommand
{
public:
    static constexpr int Id = 1;

    // stroke numbers the press-drag-release; only steps of the same one merge.
    StrokeCommand(
        Document &document, std::uint32_t stroke, std::uint8_t code, int x, int y, bool set);
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    QRect ChangedPixels() const override;

private:
    QRect m_pixels; // every pixel the stroke reached
    std::uint32_t m_stroke;
};

// Paste, Clear, Cut: the whole glyph is replaced and redrawn.
class WholeGlyphCommand final : public GlyphCommand
{
public:
    WholeGlyphCommand(
        Document &document, std::uint8_t code, const Glyph &after, const QString &text);

protected:
    QRect ChangedPixels() const override;
};

} // namespace vesk
