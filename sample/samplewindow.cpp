/*
 * Lets the user type a sample text, pick a scale and see the text drawn in the open font. Edits of
 * the text or scale are saved to the settings and draw the whole sample again through DrawAll.
 * Glyph changes from the document go to the sheet, which answers with the rectangles it painted,
 * and ShowPainted passes these to the view. The sheet owns the image and the view only refers to
 * it, so the view must be told after each change. A click travels back from image point to
 * character to code.
 */
#include "samplewindow.h"

#include "document.h"
#include "sampleview.h"
#include "windowplaces.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int MinScale = 1;
constexpr int MaxScale = 8;
constexpr int DefaultScale = 2;

PlaceEntry SamplePlace(WindowPlaces &places)
{
    return { places.SampleLeft, places.SampleTop, places.SamplePlaced };
}

} // namespace

// A pangram in both cases, the digits and every punctuation mark of ASCII.
const char *const DefaultSampleText = "The quick brown fox jumps over the lazy dog.\n"
                                      "SPHINX OF BLACK QUARTZ, JUDGE MY VOW!\n"
                                      "0123456789 (\"#$%&'*+-/:;<=>?@[\\]^_`{|}~)";

SampleWindow::SampleWindow(Document &document, WindowPlaces &places, QWidget *owner)
    : QWidget(
        owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_places(places)
{
    setObjectName(QStringLiteral("frmSample"));
    setWindowTitle(QStringLiteral("Sample Text"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtSample = new QPlainTextEdit(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    // A line of the text is a line of the sample.
    txtSample->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSample->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtSample->setPlainText(
        m_settings.value(QLatin1String(SampleTextKey), QString::fromUtf8(DefaultSampleText))
            .toString());
    // Room for five lines, plus the frame and the document's margin at both top and bottom.
    txtSample->setFixedHeight(txtSample->fontMetrics().lineSpacing() * 5
        + 2 * (txtSample->frameWidth() + int(txtSample->document()->documentMargin())));

    spnScale = new QSpinBox(this);
    spnScale->setObjectName(QStringLiteral("spnScale"));
    // The range is set before the value, so a stored scale outside it is brought to the nearest
    // end, such as 20 to 8.
    spnScale->setRange(MinScale, MaxScale);
    spnScale->setValue(m_settings.value(QLatin1String(SampleScaleKey), DefaultScale).toInt());
    auto *scaleLabel = new QLabel(QStringLiteral("S&cale:"), this);
    scaleLabel->setBuddy(spnScale);

    // The view refers to the sheet's own image, so later drawings need not be handed over. Nothing
    // is drawn yet, and the view starts with no size.
    picSample = new SampleView(m_sheet.Image());
    picSample->setObjectName(QStringLiteral("picSample"));
    scrSample = new QScrollArea(this);
    scrSample->setObjectName(QStringLiteral("scrSample"));
    // The scroll area takes ownership of the view, which is why it was made without a parent.
    scrSample->setWidget(picSample);
    scrSample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The paper around the sample is white too.
    QPalette white = scrSample->palette();
    white.setColor(QPalette::Window, Qt::white);
    scrSample->setPalette(white);
    scrSample->setBackgroundRole(QPalette::Window);

    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->hide();

    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(scaleLabel);
    scaleRow->addWidget(spnScale);
    scaleRow->addStretch();
    scaleRow->addWidget(lblNote);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtSample);
    layout->addLayout(scaleRow);
    layout->addWidget(scrSample, 1);
    resize(480, 360);

    // The stored text is cut before it is first drawn. The signals are connected only afterwards,
    // so filling in the fields neither saves settings nor draws repeatedly.
    CapText();
    DrawAll();
    connect(txtSample, &QPlainTextEdit::textChanged, this, &SampleWindow::TextEdited);
    connect(spnScale, &QSpinBox::valueChanged, this, &SampleWindow::ScaleChosen);
    connect(picSample, &SampleView::Clicked, this, &SampleWindow::SampleClicked);
    connect(&m_document, &Document::GlyphsChanged, this, [this](const GlyphChange &change) {
        // A character that gets a glyph loses its box and may change its width, and the other
        // way round.
        const BitmapFont &font = m_document.Font();
        // The whole cell is passed because the box of a missing glyph can cover more than the
        // pixels that changed. If the text uses the code, the sheet finds its character no longer
        // fits the layout and draws everything again.
        for (const char32_t code : change.entered)
            ShowGlyphChange(code, QRect(0, 0, font.Width(), font.Height()));
        // Several codes are repainted as whole glyphs; for a single one its changed pixels are
        // enough. Reading front() relies on a change with pixels naming at least one code.
        if (change.codes.size() > 1)
            ShowGlyphsChange(change.codes);
        else if (!change.pixels.isEmpty())
            ShowGlyphChange(change.codes.front(), change.pixels);
    });
    connect(&m_document, &Document::FontReplaced, this, &SampleWindow::DrawAll);
}

void SampleWindow::ShowBeside(const QWidget &mainWindow, const std::vector<QRect> &keepClear)
{
    // The right side is tried first, where the check window tries below, so the two do not begin
    // at the same place.
    ShowAtPlace(*this, SamplePlace(m_places), mainWindow, Beside::Right, keepClear);
}

void SampleWindow::DrawAll()
{
    m_sheet.Draw(m_document.Font(), txtSample->toPlainText(), spnScale->value());
    picSample->ImageReplaced();
}

void SampleWindow::ShowPainted(std::span<const QRect> rects)
{
    // Another size means the sheet laid the text out again. ImageReplaced then repaints the whole
    // view, so the single rectangles are not needed.
    if (picSample->size() != m_sheet.Image().size()) {
        picSample->ImageReplaced();
        return;
    }
    // One repaint request for every place the glyph stands.
    QRegion region;
    for (const QRect &rect : rects)
        region += rect;
    // When the text does not use the glyph the region is empty and nothing is repainted.
    picSample->update(region);
}

void SampleWindow::ShowGlyphChange(char32_t code, const QRect &pixels)
{
    ShowPainted(m_sheet.GlyphChanged(m_document.Font(), code, pixels));
}

void SampleWindow::ShowGlyphsChange(const std::vector<char32_t> &codes)
{
    ShowPainted(m_sheet.GlyphsChanged(m_document.Font(), codes));
}

void SampleWindow::CapText()
{
    // Fewer UTF-16 units than the limit are fewer characters too: the common case costs nothing.
    QTextDocument *text = txtSample->document();
    // A text document counts one closing paragraph separator even when it is empty, hence the 1
    // taken off.
    if (text->characterCount() - 1 <= MaxSampleCharacters) {
        lblNote->hide();
        return;
    }
    const QString all = txtSample->toPlainText();
    qsizetype end = 0;
    // Steps over whole characters, two units for a surrogate pair, so the cut never splits one.
    // For a letter, a pair and a letter, end goes 1, 3, 4.
    for (int kept = 0; end < all.size() && kept < MaxSampleCharacters; ++kept)
        end += all[end].isHighSurrogate() && end + 1 < all.size() ? 2 : 1;
    // A text can exceed the limit in units but not in characters: 3,000 pairs are 6,000 units, yet
    // the loop reaches the end and nothing is cut.
    if (end < all.size()) {
        // Removing text would emit textChanged and enter TextEdited again from within this call.
        const QSignalBlocker quiet(txtSample);
        QTextCursor cut(text);
        cut.setPosition(int(end));
        // The anchor stays at the limit while the position goes to the end, which selects the
        // surplus.
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        static_assert(MaxSampleCharacters == 4096, "the note names the limit");
        lblNote->setText(QStringLiteral("The sample text is cut at 4,096 characters."));
        lblNote->show();
    } else {
        lblNote->hide();
    }
}

void SampleWindow::TextEdited()
{
    // The cut comes first, so that neither the settings nor the sheet receive more than the limit.
    CapText();
    m_settings.setValue(QLatin1String(SampleTextKey), txtSample->toPlainText());
    DrawAll();
}

void SampleWindow::ScaleChosen(int scale)
{
    m_settings.setValue(QLatin1String(SampleScaleKey), scale);
    DrawAll();
}

void SampleWindow::SampleClicked(QPoint point)
{
    // Nothing is found for a click outside the characters' boxes, such as to the right of a short
    // line.
    const std::optional<std::size_t> index = m_sheet.CharacterAt(point);
    if (!index)
        return;
    // A console font without a table takes any character as a position; only those the editor
    // can reach are chosen, not one that would add thousands of positions.
    const std::optional<char32_t> code = m_sheet.CodeOf(*index);
    if (code && *code <= m_document.MaxCode())
        emit CharacterChosen(*code);
}

void SampleWindow::closeEvent(QCloseEvent *event)
{
    // Just the place is saved here; the text and the scale were stored with each edit.
    RememberPlace(*this, SamplePlace(m_places));
    event->accept();
}

} // namespace vesk
