#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace vesk {

struct Module1;

// The help window: the fixed help text, read-only. It has no owner and no taskbar entry.
// Closing it remembers its frame position in the module and destroys it.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(Module1 &module);

    QPlainTextEdit *txtHelp() const { return m_txtHelp; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Module1 &m_module;
    QPlainTextEdit *m_txtHelp;
};

} // namespace vesk
