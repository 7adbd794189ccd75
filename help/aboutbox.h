#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vesk {

// The about box: icon, title, version and disclaimer, closed by OK (Enter or Esc).
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);

    QLabel *picIcon() const { return m_picIcon; }
    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblDisclaimer() const { return m_lblDisclaimer; }
    QPushButton *cmdOK() const { return m_cmdOK; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_picIcon;
    QLabel *m_lblTitle;
    QLabel *m_lblVersion;
    QLabel *m_lblDisclaimer;
    QPushButton *m_cmdOK;
};

// Shows a new about box modal over its owner; it is destroyed when it closes.
void ShowAbout(QWidget *owner);

} // namespace vesk
