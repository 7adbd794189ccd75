/*
 * Implements the steps of the undo history. A constructor changes nothing in the font; it reads
 * the state to return to, so a command has to be built from the font as it stands just before the
 * push, and QUndoStack then calls redo to make the edit. Undo and redo write through Store() and
 * report with the document's GlyphsChanged signal. Edits of a character can also put it into the
 * font or take it out, which ApplyDefinition handles for single characters and GlyphsCommand for
 * its own list. Commands hold a reference to the document, which must outlive them.
 */
#include "glyphcommands.h"

#include "document.h"

#include <algorithm>

namespace vesk {

DocumentCommand::DocumentCommand(Document &document, const QString &text)
    : QUndoCommand(text)
    , m_document(document)
{
}

BitmapFont &DocumentCommand::Store() { return m_document.Store(); }

// Whether the character is in the font is asked once, here. After redo the font would answer
// differently, and undo could not tell what to restore.
FontCommand::FontCommand(Document &document, char32_t code, const QString &text)
    : DocumentCommand(document, text)
    , m_code(code)
    , m_defines(!document.Font().IsDefined(code))
    , m_hadGlyph(document.Font().HasGlyph(code))
{
}

// `membership` adds the code to the signal's list of characters that went in or out of the font.
void FontCommand::Changed(const QRect &pixels, bool membership)
{
    emit m_document.GlyphsChanged(
        { { m_code }, pixels, membership ? std::vector{ m_code } : std::vector<char32_t>{} });
}

// Going back, a character that had bytes before the step is undefined, and one that had none is
// removed, so the bytes written by the edit do not stay behind.
bool FontCommand::ApplyDefinition(bool forward)
{
    if (!m_defines)
        return false;
    BitmapFont &font = Store();
    if (forward)
        font.Define(m_code);
    else if (m_hadGlyph)
        font.Undefine(m_code);
    else
        font.Remove(m_code);
    return true;
}

// Keeps the first `before` and takes the newest `after`. A byte that returns to its old value
// stays in the list, so a stroke that drew and erased the same pixel still counts as a change when
// its area is redrawn.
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

// Skips the search that Record makes, which would grow with the square of the glyph's size if used
// for each byte. Calling it twice for one index would leave two entries for the same byte.
void GlyphCommand::RecordNew(int index, std::uint8_t before, std::uint8_t after)
{
    if (before != after)
        m_changes.append({ static_cast<std::uint16_t>(index), before, after });
}

void GlyphCommand::Apply(bool forward)
{
    BitmapFont &font = Store();
    if (!m_changes.isEmpty()) {
        std::vector<std::uint8_t> bytes(
            font.GlyphBytes(m_code).begin(), font.GlyphBytes(m_code).end());
        // A character without stored bytes yields an empty span; the resize fills it with zeros so
        // that the indexes below are in range.
        bytes.resize(static_cast<std::size_t>(font.BytesPerChar()));
        for (const ByteChange &c : m_changes)
            bytes[c.index] = forward ? c.after : c.before;
        font.SetGlyphBytes(m_code, bytes);
    }
    // Runs even when no byte changed: clearing a pixel that is already clear still puts a new
    // character into the font.
    const bool membership = ApplyDefinition(forward);
    const QRect pixels = ChangedPixels();
    if (!pixels.isEmpty() || membership)
        Changed(pixels, membership);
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
    Document &document, std::uint32_t stroke, char32_t code, int x, int y, bool set)
    : GlyphCommand(document, code, DrawingText())
    , m_stroke(stroke)
{
    // A point outside the cell records no byte and leaves the reach empty, with right 0 less than
    // left 1.
    const BitmapFont &font = Store();
    if (x < 0 || y < 0 || x >= font.Width() || y >= font.Height())
        return;
    const auto x8 = static_cast<std::uint8_t>(x), y8 = static_cast<std::uint8_t>(y);
    m_reach = { x8, y8, x8, y8 };
    const PixelAddress a = PixelAddressOf(font.Width(), x, y);
    const std::span<const std::uint8_t> bytes = font.GlyphBytes(code);
    // A character without stored bytes reads as blank.
    const std::uint8_t before = bytes.empty() ? 0 : bytes[static_cast<std::size_t>(a.byteIndex)];
    const std::uint8_t after
        = set ? (before | a.mask) : (before & static_cast<std::uint8_t>(~a.mask));
    Record(a.byteIndex, before, after);
}

// QUndoStack calls this after the new step's redo has run, so the font is already up to date and
// just the records are joined. The stack offers commands with the same id, which makes the cast
// valid. Once the stroke is closed, a further step becomes its own entry in the history.
bool StrokeCommand::mergeWith(const QUndoCommand *other)
{
    const auto *step = static_cast<const StrokeCommand *>(other);
    if (step->m_code != m_code || step->m_stroke != m_stroke || !m_document.StrokeIsOpen(m_stroke))
        return false;
    // A byte that went from 0x00 to 0x80 here and from 0x80 to 0xC0 in the later step ends as 0x00
    // to 0xC0, so one undo takes back both.
    for (const ByteChange &c : step->m_changes)
        Record(c.index, c.before, c.after);
    const Reach &r = step->m_reach;
    // An empty reach must not enter the min and max: its placeholder 0 and 1 would stretch the
    // area towards the top left corner.
    if (r.right >= r.left) {
        if (m_reach.right < m_reach.left)
            m_reach = r;
        else
            m_reach = { std::min(m_reach.left, r.left), std::min(m_reach.top, r.top),
                std::max(m_reach.right, r.right), std::max(m_reach.bottom, r.bottom) };
    }
    return true;
}

QRect StrokeCommand::ChangedPixels() const
{
    // A step that changed nothing redraws nothing.
    if (m_changes.isEmpty() || m_reach.right < m_reach.left)
        return QRect();
    // The two-point QRect includes both corners, as the reach does, so a single pixel gives a 1 x
    // 1 area.
    return QRect(QPoint(m_reach.left, m_reach.top), QPoint(m_reach.right, m_reach.bottom));
}

WholeGlyphCommand::WholeGlyphCommand(Document &document, char32_t code,
    std::span<const std::uint8_t> after, const QString &text, std::optional<QRect> pixels)
    : GlyphCommand(document, code, text)
    , m_pixels(pixels)
{
    const BitmapFont &font = Store();
    const std::span<const std::uint8_t> before = font.GlyphBytes(code);
    // Bytes past the end of either span count as zero, so a missing glyph compares as blank and a
    // short `after` clears the rest.
    const auto byteAt = [](std::span<const std::uint8_t> bytes, int i) {
        return std::size_t(i) < bytes.size() ? bytes[std::size_t(i)] : std::uint8_t(0);
    };
    // Room made once: a glyph turned over changes every byte.
    int count = 0;
    for (int i = 0; i < font.BytesPerChar(); ++i)
        count += byteAt(before, i) != byteAt(after, i);
    m_changes.reserve(count);
    for (int i = 0; i < font.BytesPerChar(); ++i)
        RecordNew(i, byteAt(before, i), byteAt(after, i));
}

QRect WholeGlyphCommand::ChangedPixels() const
{
    if (m_pixels)
        return *m_pixels;
    const BitmapFont &font = m_document.Font();
    return QRect(0, 0, font.Width(), font.Height());
}

// The new width is held between 1 and the cell's width: in a cell 8 wide, 0 becomes 1 and 20
// becomes 8.
AdvanceCommand::AdvanceCommand(Document &document, char32_t code, int advance)
    : FontCommand(document, code, QStringLiteral("Width"))
    , m_before(document.Font().Advance(code))
    , m_after(std::clamp(advance, 1, document.Font().Width()))
{
}

void AdvanceCommand::Apply(int advance, bool forward)
{
    Store().SetAdvance(m_code, advance);
    const bool membership = ApplyDefinition(forward);
    Changed(QRect(0, 0, Store().Width(), Store().Height()), membership);
}

void AdvanceCommand::undo() { Apply(m_before, false); }

void AdvanceCommand::redo() { Apply(m_after, true); }

RenameCommand::RenameCommand(Document &document, char32_t code, std::string name)
    : FontCommand(document, code, QStringLiteral("Rename"))
    , m_before(document.Font().GlyphNameOf(code))
    , m_after(std::move(name))
{
}

void RenameCommand::redo()
{
    // A glyph outside the font has nowhere to keep a name until it is in.
    const bool membership = ApplyDefinition(true);
    Store().SetGlyphName(m_code, m_after);
    Changed(QRect(), membership);
}

void RenameCommand::undo()
{
    // The reverse order of redo: the old name goes back while the character is still in the font,
    // and then the character may leave it.
    Store().SetGlyphName(m_code, m_before);
    const bool membership = ApplyDefinition(false);
    Changed(QRect(), membership);
}

// The base class is initialised first, so codes.front() is read before `codes` is moved into
// m_codes.
GlyphsCommand::GlyphsCommand(Document &document, std::vector<char32_t> codes,
    std::vector<std::uint8_t> after, const QString &text, bool define)
    : FontCommand(document, codes.front(), text)
    , m_codes(std::move(codes))
    , m_after(std::move(after))
{
    const BitmapFont &font = Store();
    const auto n = static_cast<std::size_t>(font.BytesPerChar());
    // Before and after are flat arrays with n bytes for each code, so glyph i starts at i * n.
    // Codes with no stored bytes keep the zeros.
    m_before.assign(m_codes.size() * n, 0);
    for (std::size_t i = 0; i < m_codes.size(); ++i) {
        const std::span<const std::uint8_t> bytes = font.GlyphBytes(m_codes[i]);
        std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(n, bytes.size())),
            m_before.begin() + std::ptrdiff_t(i * n));
        // Codes already in the font are left out, so undo does not take them away. These lists
        // replace the single-character flags of FontCommand, which this class does not use.
        if (define && !font.IsDefined(m_codes[i])) {
            m_defines.push_back(m_codes[i]);
            m_hadGlyph.push_back(font.HasGlyph(m_codes[i]));
        }
    }
    // Makes both arrays equally long, so the subspans in Apply stay in range; glyphs missing from
    // `after` become blank.
    m_after.resize(m_before.size());
}

void GlyphsCommand::Apply(const std::vector<std::uint8_t> &bytes, bool forward)
{
    BitmapFont &font = Store();
    const auto n = static_cast<std::size_t>(font.BytesPerChar());
    // Bytes go in before the definitions change, so on undo a code that had none is removed last
    // and leaves nothing stored.
    for (std::size_t i = 0; i < m_codes.size(); ++i)
        font.SetGlyphBytes(m_codes[i], std::span(bytes).subspan(i * n, n));
    for (std::size_t i = 0; i < m_defines.size(); ++i) {
        const char32_t code = m_defines[i];
        if (forward)
            font.Define(code);
        else if (m_hadGlyph[i])
            font.Undefine(code);
        else
            font.Remove(code);
    }
    // One signal for many glyphs spares each view a repaint request per glyph.
    emit m_document.GlyphsChanged({ m_codes, QRect(0, 0, font.Width(), font.Height()), m_defines });
}

void GlyphsCommand::undo() { Apply(m_before, false); }

void GlyphsCommand::redo() { Apply(m_after, true); }

namespace {

// Tells the views that the change is not tied to particular characters, as with the baseline and
// the property list.
void WholeFontChanged(Document &document)
{
    GlyphChange change;
    change.wholeFont = true;
    emit document.GlyphsChanged(change);
}

} // namespace

AscentCommand::AscentCommand(Document &document, int ascent)
    : DocumentCommand(document, QStringLiteral("Ascent"))
    , m_after(std::clamp(ascent, 0, document.Font().Height()))
{
    // m_before stays empty for a font on its default baseline. Storing the number instead would
    // make undo turn the default into a baseline of the font's own.
    if (document.Font().HasOwnAscent())
        m_before = document.Font().Ascent();
}

void AscentCommand::undo()
{
    if (m_before)
        Store().SetAscent(*m_before);
    else
        Store().UseDefaultAscent();
    WholeFontChanged(m_document);
}

void AscentCommand::redo()
{
    Store().SetAscent(m_after);
    WholeFontChanged(m_document);
}

// Keeps two complete copies of the list, so undo and redo replace it whole and need not know which
// property was edited, added or removed.
PropertiesCommand::PropertiesCommand(
    Document &document, std::vector<FontProperty> after, const QString &text)
    : DocumentCommand(document, text)
    , m_before(document.Font().Source().properties)
    , m_after(std::move(after))
{
}

void PropertiesCommand::Apply(const std::vector<FontProperty> &properties)
{
    Store().Source().properties = properties;
    WholeFontChanged(m_document);
}

void PropertiesCommand::undo() { Apply(m_before); }

void PropertiesCommand::redo() { Apply(m_after); }

} // namespace vesk
