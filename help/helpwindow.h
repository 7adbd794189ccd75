#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace vesk {

struct WindowPlaces;

// The help window: the fixed help text, read-only. It has no owner and no taskbar entry.
// Closing it remembers its frame position in the window places and destroys it.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(WindowPlaces &places);

    QPlainTextEdit *txtHelp() const { return m_txtHelp; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowPlaces &m_places;
    QPlainTextEdit *m_txtHelp;
};

} // namespace vesk
