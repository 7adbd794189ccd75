#pragma once

#include "bitmapfont.h"

#include <QRect>
#include <QUndoCommand>
#include <QVarLengthArray>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

class Document;

// A step of the history.
class DocumentCommand : public QUndoCommand
{
public:
    // The character the step changed, which undo and redo make current again; none for a step
    // on the font as a whole.
    virtual std::optional<char32_t> Code() const = 0;

protected:
    DocumentCommand(Document &document, const QString &text);
    BitmapFont &Store();

    Document &m_document;
};

// An edit of one character: undo and redo make it current again.
class FontCommand : public DocumentCommand
{
public:
    std::optional<char32_t> Code() const override { return m_code; }

protected:
    FontCommand(Document &document, char32_t code, const QString &text);
    void Changed(const QRect &pixels, bool membership);
    // An edit of a character outside the font puts it in; undoing the edit takes it out again,
    // leaving the store as it was. Called after the glyph's bytes or width are applied; true
    // when the character went in or out.
    bool ApplyDefinition(bool forward);

    char32_t m_code;

private:
    bool m_defines; // the character was not part of the font before this step
    bool m_hadGlyph; // it held bytes all the same (a cut .vkf record)
};

// One byte of a glyph before and after an edit.
struct ByteChange
{
    std::uint16_t index;
    std::uint8_t before;
    std::uint8_t after;
};

// An edit of one character's glyph bytes, kept as the bytes it changed.
class GlyphCommand : public FontCommand
{
public:
    void undo() override;
    void redo() override;

protected:
    using FontCommand::FontCommand;
    void Apply(bool forward);
    // Records a byte change, or updates the one already kept for that byte.
    void Record(int index, std::uint8_t before, std::uint8_t after);
    // Records a change of a byte not recorded yet: a whole glyph visits each byte once.
    void RecordNew(int index, std::uint8_t before, std::uint8_t after);
    // The pixels the signal names after Apply.
    virtual QRect ChangedPixels() const = 0;

    QVarLengthArray<ByteChange, 2> m_changes;
};

// A press-drag-release of the mouse: its steps merge while the stroke is open.
class StrokeCommand final : public GlyphCommand
{
public:
    static constexpr int Id = 1;

    // stroke numbers the press-drag-release; only steps of the same one merge.
    StrokeCommand(Document &document, std::uint32_t stroke, char32_t code, int x, int y, bool set);
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    QRect ChangedPixels() const override;

private:
    // Every pixel the stroke reached, inclusive; empty while right < left. Bytes, since a cell is
    // at most 64 pixels a side and a long history keeps one of these per stroke.
    struct Reach
    {
        std::uint8_t left = 1, top = 1, right = 0, bottom = 0;
    };
    Reach m_reach;
    std::uint32_t m_stroke;
};

// Paste, Clear, Cut: the whole glyph is replaced and redrawn. A tool's step replaces it too, but
// names the pixels it may have changed, so that only they are redrawn.
class WholeGlyphCommand final : public GlyphCommand
{
public:
    WholeGlyphCommand(Document &document, char32_t code, std::span<const std::uint8_t> after,
        const QString &text, std::optional<QRect> pixels = std::nullopt);

protected:
    QRect ChangedPixels() const override;

private:
    std::optional<QRect> m_pixels;
};

// A glyph's advance width; the whole glyph is redrawn, since the columns beyond it look
// different.
class AdvanceCommand final : public FontCommand
{
public:
    AdvanceCommand(Document &document, char32_t code, int advance);
    void undo() override;
    void redo() override;

private:
    void Apply(int advance, bool forward);

    int m_before;
    int m_after;
};

// A glyph's name; an empty one names the glyph by its code again. The name label and the picker
// learn of it from a change of the glyph without pixels.
class RenameCommand final : public FontCommand
{
public:
    RenameCommand(Document &document, char32_t code, std::string name);
    void undo() override;
    void redo() override;

private:
    std::string m_before;
    std::string m_after;
};

// Whole glyphs of several characters replaced in one step: a transform of the current glyph or of
// a range, or Cut, Clear and Paste of a range. Undo and redo make the first of them current.
class GlyphsCommand final : public FontCommand
{
public:
    // `after` holds the font's BytesPerChar bytes for each code, in the order of `codes`, which
    // must not be empty and must ascend. With `define` the codes become part of the font.
    GlyphsCommand(Document &document, std::vector<char32_t> codes, std::vector<std::uint8_t> after,
        const QString &text, bool define = false);
    void undo() override;
    void redo() override;

private:
    void Apply(const std::vector<std::uint8_t> &bytes, bool forward);

    std::vector<char32_t> m_codes;
    std::vector<std::uint8_t> m_before;
    std::vector<std::uint8_t> m_after;
    // The codes this step puts into the font, and whether each had bytes stored before, so undo
    // leaves the store as it found it.
    std::vector<char32_t> m_defines;
    std::vector<bool> m_hadGlyph;
};

// The font's baseline. Undo gives back a default baseline as the default, so that a font read
// without one is saved as it was.
class AscentCommand final : public DocumentCommand
{
public:
    AscentCommand(Document &document, int ascent);
    std::optional<char32_t> Code() const override { return std::nullopt; }
    void undo() override;
    void redo() override;

private:
    std::optional<int> m_before; // none: the default
    int m_after;
};

// The font's property list as a whole: a field of the Properties dialog or its table.
class PropertiesCommand final : public DocumentCommand
{
public:
    PropertiesCommand(Document &document, std::vector<FontProperty> after, const QString &text);
    std::optional<char32_t> Code() const override { return std::nullopt; }
    void undo() override;
    void redo() override;

private:
    void Apply(const std::vector<FontProperty> &properties);

    std::vector<FontProperty> m_before;
    std::vector<FontProperty> m_after;
};

} // namespace vesk
