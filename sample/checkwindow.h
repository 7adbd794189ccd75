#pragma once

#include "fontcheck.h"

#include <QTimer>
#include <QWidget>

#include <span>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace vesk {

class Document;
struct WindowPlaces;

// The tool window "Check Font": what the check command finds in the open font, a row per
// finding, checked again after every change. Double-clicking a finding about a glyph says which.
// Closing it remembers its place and destroys it.
class CheckWindow : public QWidget
{
    Q_OBJECT
public:
    CheckWindow(Document &document, WindowPlaces &places, QWidget *owner);

    // Shows it where it was last closed (inside the screen), else just below the main window's
    // frame with the left edges aligned, or where it covers none of the frames to keep clear (the
    // main window's when none are named) beside one of them.
    void ShowBeside(const QWidget &mainWindow, const std::vector<QRect> &keepClear = {});
    // Checks the font now instead of once the current events are handled: the glyphs changed
    // since the last check, or the whole font after it was replaced.
    void Refresh();
    // The checker behind the list, for what it looked at.
    const FontChecker &Checker() const { return m_checker; }

    QListWidget *lstFindings = nullptr;

signals:
    // A finding about a glyph was double-clicked: its code.
    void CharacterChosen(char32_t code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void RowChosen(QListWidgetItem *item);
    void GlyphsChanged(std::span<const char32_t> codes);

    Document &m_document;
    WindowPlaces &m_places;
    // A drag changes the font many times a second; the check runs once for all the changes
    // that arrived together.
    QTimer m_pending;
    FontChecker m_checker;
    // The codes changed since the last check, and whether the font was replaced.
    std::vector<char32_t> m_changed;
    bool m_replaced = true;
};

} // namespace vesk
