/*
 * Holds the open font and turns edits into commands on an undo stack. Pushing a command runs it at
 * once, so the edit methods here check their input, close any open stroke and push, and the
 * command does the change. Methods that find nothing to change return before pushing, which keeps
 * empty steps out of the history. Define is the exception: it writes to the font directly and
 * leaves no step.
 */
#include "document.h"

#include "glyphcommands.h"
#include "glyphnames.h"

#include <algorithm>

namespace vesk {

Document::Document(QObject *parent)
    : QObject(parent)
{
    // One edit can fire both signals, as the first edit after a save does, so a HistoryChanged
    // handler may run more than once for it.
    connect(&m_undo, &QUndoStack::cleanChanged, this, &Document::HistoryChanged);
    connect(&m_undo, &QUndoStack::indexChanged, this, &Document::HistoryChanged);
}

Document::~Document()
{
    // The commands refer to this document; they go before the store does.
    m_undo.clear();
}

void Document::MarkSaved()
{
    // Pixels drawn after the save then belong to a new stroke instead of the saved one.
    EndStroke();
    m_undo.setClean();
}

char32_t Document::MaxCode() const
{
    switch (m_font.Meaning()) {
    case CodeMeaning::Windows1252:
        return 0xFF;
    case CodeMeaning::Unicode:
        return vesk::MaxCode;
    case CodeMeaning::GlyphIndex:
        break;
    }
    // Glyphs without a code lie above every position and are no code to type.
    const auto codes = m_font.Codes();
    // Finds the first glyph without a code; the entry before it is the highest position. Positions
    // 0 to 511 give 511, while an empty font or one of 100 glyphs gives 0xFF, the least this
    // returns.
    const auto end = std::lower_bound(codes.begin(), codes.end(), FirstWithoutCode);
    return std::max<char32_t>(end == codes.begin() ? 0 : *(end - 1), 0xFF);
}

void Document::Replace(const BitmapFont &font, const QString &fileName)
{
    EndStroke();
    // The old steps describe the old font, so they go before the new one is in place.
    m_undo.clear();
    m_font = font;
    m_fileName = fileName;
    // Raised ahead of both signals, so that a HistoryChanged handler running before FontReplaced
    // can already see that its drawing is out of date.
    ++m_replacements;
    emit HistoryChanged();
    emit FontReplaced();
}

void Document::MarkModified()
{
    EndStroke();
    // Leaves the stack with no clean point at all, so neither undo nor redo makes the document
    // unmodified; only setClean does.
    m_undo.resetClean();
}

void Document::Define(char32_t code)
{
    if (m_font.IsDefined(code))
        return;
    m_font.Define(code);
    // The empty rectangle says that no pixel changed; the code is listed again as having entered
    // the font.
    emit GlyphsChanged({ { code }, QRect(), { code } });
}

void Document::StrokePixel(char32_t code, int x, int y, bool set)
{
    // The first pixel of a stroke takes a new number and the following ones share it: strokes 1
    // and 2 stay apart even on the same character.
    if (!m_strokeOpen) {
        ++m_stroke;
        m_strokeOpen = true;
    }
    m_undo.push(new StrokeCommand(*this, m_stroke, code, x, y, set));
}

void Document::EndStroke()
{
    // With no stroke open this does nothing and sends no signal, so any edit can call it first.
    if (!m_strokeOpen)
        return;
    m_strokeOpen = false;
    emit HistoryChanged();
}

void Document::SetGlyph(char32_t code, std::span<const std::uint8_t> glyph, const QString &name)
{
    EndStroke();
    m_undo.push(new WholeGlyphCommand(*this, code, glyph, name));
}

void Document::DrawGlyph(
    char32_t code, std::span<const std::uint8_t> glyph, const QString &name, const QRect &pixels)
{
    EndStroke();
    m_undo.push(new WholeGlyphCommand(*this, code, glyph, name, pixels));
}

void Document::ClearGlyph(char32_t code, const QString &name)
{
    // A character outside the font has nothing to clear, and clearing it must not put a blank
    // glyph into the font.
    if (!m_font.IsDefined(code))
        return;
    // The empty glyph is padded with zeros, which makes it blank.
    SetGlyph(code, {}, name);
}

void Document::SetAdvance(char32_t code, int advance)
{
    EndStroke();
    m_undo.push(new AdvanceCommand(*this, code, advance));
}

std::optional<std::string> Document::RenameGlyph(char32_t code, const std::string &name)
{
    // A returned text is the reason for refusal; nothing returned means renamed or already so
    // named.
    if (auto problem = GlyphNameProblem(name))
        return problem;
    if (m_font.GlyphNameOf(code) == name)
        return std::nullopt;
    EndStroke();
    m_undo.push(new RenameCommand(*this, code, name));
    return std::nullopt;
}

void Document::SetAscent(int ascent)
{
    if (!HasFont())
        return;
    // Clamped before comparing: at height 16 with ascent 16, asking for 20 leaves no step.
    const int clamped = std::clamp(ascent, 0, m_font.Height());
    if (m_font.Ascent() == clamped)
        return;
    EndStroke();
    m_undo.push(new AscentCommand(*this, clamped));
}

std::optional<std::string> Document::SetProperties(
    std::vector<FontProperty> properties, const QString &name)
{
    for (const FontProperty &p : properties) {
        if (auto problem = PropertyProblem(p))
            return problem;
    }
    // The order counts too: the same properties rearranged are a change.
    if (properties == m_font.Source().properties)
        return std::nullopt;
    EndStroke();
    m_undo.push(new PropertiesCommand(*this, std::move(properties), name));
    return std::nullopt;
}

const DocumentCommand *Document::CommandAt(int index) const
{
    // The cast holds only while every command on the stack is a DocumentCommand, so a new kind of
    // step must derive from it.
    return static_cast<const DocumentCommand *>(m_undo.command(index));
}

std::optional<char32_t> Document::Undo()
{
    if (!m_undo.canUndo())
        return std::nullopt;
    EndStroke();
    // index() counts the steps done: after three, the step to undo is number 2. It is read first
    // because undo() moves the index; Redo then finds the same step at index() itself.
    const std::optional<char32_t> code = CommandAt(m_undo.index() - 1)->Code();
    m_undo.undo();
    return code;
}

std::optional<char32_t> Document::Redo()
{
    if (!m_undo.canRedo())
        return std::nullopt;
    EndStroke();
    const std::optional<char32_t> code = CommandAt(m_undo.index())->Code();
    m_undo.redo();
    return code;
}

void Document::SetGlyphs(std::span<const char32_t> codes, std::span<const std::uint8_t> glyphs,
    const QString &name, bool define)
{
    if (codes.empty())
        return;
    EndStroke();
    // Copied, because the command outlives the caller's spans.
    m_undo.push(new GlyphsCommand(*this, std::vector<char32_t>(codes.begin(), codes.end()),
        std::vector<std::uint8_t>(glyphs.begin(), glyphs.end()), name, define));
}

bool Document::TransformGlyphs(
    std::span<const char32_t> codes, GlyphTransform transform, const QString &name)
{
    const auto n = static_cast<std::size_t>(m_font.BytesPerChar());
    std::vector<char32_t> changed;
    std::vector<std::uint8_t> after;
    changed.reserve(codes.size());
    after.reserve(codes.size() * n);
    std::vector<std::uint8_t> glyph(n);
    std::vector<char32_t> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    // Gives the ascending codes that GlyphsCommand is handed, each once: 66, 65, 66 becomes 65,
    // 66.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const char32_t code : sorted) {
        const std::span<const std::uint8_t> bytes = m_font.GlyphBytes(code);
        // The buffer is reused, so it is zeroed each round; otherwise a glyph with fewer than n
        // bytes would keep the tail of the one before.
        std::fill(glyph.begin(), glyph.end(), 0);
        std::copy_n(bytes.begin(), std::min(n, bytes.size()), glyph.begin());
        const GlyphShape shape{ m_font.Width(), m_font.Height(), m_font.Advance(code) };
        if (!TransformGlyph(glyph, shape, transform))
            continue;
        // Both lists grow together, n bytes for each code, so the command can match them by
        // position.
        changed.push_back(code);
        after.insert(after.end(), glyph.begin(), glyph.end());
    }
    if (changed.empty())
        return false;
    EndStroke();
    // The current character may be outside the font: transforming it puts it in.
    m_undo.push(new GlyphsCommand(*this, std::move(changed), std::move(after), name, true));
    return true;
}

} // namespace vesk
