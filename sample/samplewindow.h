#pragma once

#include "samplesheet.h"

#include <QSettings>
#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;

namespace vesk {

class Document;
class SampleView;
struct WindowPlaces;

// The text users type, the first time.
extern const char *const DefaultSampleText;
// Where the text and the scale are kept between runs, in the application's settings.
inline constexpr const char *SampleTextKey = "SampleText/Text";
inline constexpr const char *SampleScaleKey = "SampleText/Scale";
// The most characters the sample holds: every keystroke draws the whole text again.
inline constexpr int MaxSampleCharacters = 4096;

// The tool window "Sample Text": a text the user types, drawn below it with the open font as the
// render command draws it, at a scale from 1 to 8. It follows the document's every change and
// says which character was clicked. Closing it remembers its place and destroys it.
class SampleWindow : public QWidget
{
    Q_OBJECT
public:
    SampleWindow(Document &document, WindowPlaces &places, QWidget *owner);

    // Shows it where it was last closed (inside the screen), else just right of the main window's
    // frame with the top edges aligned, or where it covers none of the frames to keep clear (the
    // main window's when none are named) beside one of them.
    void ShowBeside(const QWidget &mainWindow, const std::vector<QRect> &keepClear = {});

    const SampleSheet &Sheet() const { return m_sheet; }

    QPlainTextEdit *txtSample = nullptr;
    QSpinBox *spnScale = nullptr;
    QScrollArea *scrSample = nullptr;
    SampleView *picSample = nullptr;
    // Says when the text was cut to MaxSampleCharacters.
    QLabel *lblNote = nullptr;

signals:
    // A character of the sample was clicked: the font code of its glyph, up to the highest code
    // the font's meaning of codes allows.
    void CharacterChosen(char32_t code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void DrawAll();
    void ShowPainted(std::span<const QRect> rects);
    void ShowGlyphChange(char32_t code, const QRect &pixels);
    void ShowGlyphsChange(const std::vector<char32_t> &codes);
    void TextEdited();
    // Cuts the text to MaxSampleCharacters and says so; the note goes with the next edit.
    void CapText();
    void ScaleChosen(int scale);
    void SampleClicked(QPoint point);

    Document &m_document;
    WindowPlaces &m_places;
    // Kept open, so that a burst of typing is written once.
    QSettings m_settings;
    SampleSheet m_sheet;
};

} // namespace vesk
