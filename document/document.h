#pragma once

#include "bitmapfont.h"
#include "glyphops.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QUndoStack>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

class DocumentCommand;

// What an edit changed: the glyphs of `codes`, ascending. For one code, `pixels` are those it
// touched (glyph coordinates; none when only its place in the font or its name changed); for
// several, their whole glyphs. `entered` holds those of them that went into the font or out of
// it.
//
// An edit of the font as a whole (its baseline, its properties) comes as `wholeFont` with no
// codes, rather than as a signal of its own: every view already takes this one, and one that
// draws nothing of the font's own metrics finds nothing in it to redraw. Nor is it FontReplaced,
// which starts the views afresh (the current character, the clipboard) as for another font.
struct GlyphChange
{
    std::vector<char32_t> codes;
    QRect pixels;
    std::vector<char32_t> entered;
    bool wholeFont = false;
};

// The open font: the store, its file name, its modified state and its history. Every change to
// the glyphs is a command on the undo stack, and nothing else writes them; views learn what
// changed from the signals and redraw from the store.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    const BitmapFont &Font() const { return m_font; }
    bool HasFont() const { return m_font.HasSize(); }
    // The highest code the font's meaning of codes allows: 0xFF for Windows-1252, 0x10FFFF for
    // Unicode, the last glyph for glyph positions.
    char32_t MaxCode() const;

    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    // The format and choices the font was last read or written with, for the next Save; not a
    // change to the font.
    void SetSource(const SourceInfo &source) { m_font.Source() = source; }

    // Changed since the last New, Open or save; undoing back to that point makes it unmodified.
    bool IsModified() const { return !m_undo.isClean(); }
    // The font as it is now has been saved.
    void MarkSaved();

    // A font replacing the open one (New, Open): a fresh history, not modified. Views redraw
    // from FontReplaced.
    void Replace(const BitmapFont &font, const QString &fileName);
    // How many fonts have replaced the first: a view that drew another number is out of date,
    // even before its FontReplaced handler has run.
    std::uint64_t Replacements() const { return m_replacements; }
    // The font holds changes that no file has (a recovered font): modified until saved, with
    // nothing to undo.
    void MarkModified();

    // Makes a character part of the font, as making it current does in a .vkf font. Not a step
    // of the history: it changes nothing a .vkf save writes, and it leaves the modified state
    // alone.
    void Define(char32_t code);

    // Every edit below of a character outside the font puts it into the font as part of the
    // step, and undoing the step takes it out again.

    // One step of a pixel stroke. Steps on the same character merge into one undo step until
    // EndStroke. A step that finds the pixel as wanted changes nothing but still counts as an
    // edit: the user acted on the glyph.
    void StrokePixel(char32_t code, int x, int y, bool set);
    void EndStroke();
    // A stroke is under way: the glyph is between two states the user meant.
    bool StrokeOpen() const { return m_strokeOpen; }

    // Whole-glyph edits, one undo step each, named as the menu shows them ("Paste", "Cut"). A
    // glyph given shorter than the font's is padded with zeros, a longer one cut. Clearing a
    // character outside the font does nothing.
    void SetGlyph(char32_t code, std::span<const std::uint8_t> glyph, const QString &name);
    // A whole glyph drawn by a tool ("Line", "Fill"): one undo step, however little changed, and
    // only `pixels` (glyph coordinates; none: nothing) are redrawn.
    void DrawGlyph(char32_t code, std::span<const std::uint8_t> glyph, const QString &name,
        const QRect &pixels);
    void ClearGlyph(char32_t code, const QString &name);
    // The glyph's advance width, clamped to 1..width: one undo step.
    void SetAdvance(char32_t code, int advance);
    // Whole glyphs of several characters as one undo step: `glyphs` holds BytesPerChar bytes for
    // each code, in order; the codes ascend. Nothing happens for no codes. With `define` the
    // codes become part of the font too, and undoing takes out those that were not.
    void SetGlyphs(std::span<const char32_t> codes, std::span<const std::uint8_t> glyphs,
        const QString &name, bool define = false);
    // Transforms each glyph that the transform applies to (see CanTransform), all as one undo
    // step; false, with nothing done, when it applies to none.
    bool TransformGlyphs(
        std::span<const char32_t> codes, GlyphTransform transform, const QString &name);
    // The glyph's own name, one undo step "Rename"; an empty name gives it back its name by
    // code. The reason (GlyphNameProblem), with nothing done, when the name cannot be a glyph's.
    std::optional<std::string> RenameGlyph(char32_t code, const std::string &name);

    // Edits of the font as a whole: one undo step each, none when nothing would change.

    // The rows above the baseline, clamped to 0..height: step "Ascent".
    void SetAscent(int ascent);
    // The whole property list (family, style and the rest: see fontinfo.h), as a step named as
    // the field it changes ("Family", "Properties"). The reason (PropertyProblem), with nothing
    // done, when one of them cannot be a property.
    std::optional<std::string> SetProperties(
        std::vector<FontProperty> properties, const QString &name);

    bool CanUndo() const { return m_undo.canUndo(); }
    bool CanRedo() const { return m_undo.canRedo(); }
    QString UndoText() const { return m_undo.undoText(); }
    QString RedoText() const { return m_undo.redoText(); }
    // The character the undone or redone step changed, which the editor makes current; nothing
    // when there was no step or the step changed the font as a whole.
    std::optional<char32_t> Undo();
    std::optional<char32_t> Redo();
    const QUndoStack &History() const { return m_undo; }

signals:
    // Glyphs changed, or went into or out of the font.
    void GlyphsChanged(const GlyphChange &change);
    // Another font took the place of the open one: everything may have changed.
    void FontReplaced();
    // The history changed: a step was taken, undone or redone, a stroke ended, the modified
    // state or the undo and redo texts changed.
    void HistoryChanged();

private:
    friend class DocumentCommand;
    friend class StrokeCommand;
    BitmapFont &Store() { return m_font; }
    bool StrokeIsOpen(std::uint32_t stroke) const { return m_strokeOpen && stroke == m_stroke; }
    const DocumentCommand *CommandAt(int index) const;

    BitmapFont m_font;
    QString m_fileName;
    QUndoStack m_undo;
    std::uint32_t m_stroke = 0;
    bool m_strokeOpen = false;
    std::uint64_t m_replacements = 0;
};

} // namespace vesk

Q_DECLARE_METATYPE(vesk::GlyphChange)
