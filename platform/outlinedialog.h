#pragma once

#include "dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vesk {

// File > Open's question for an outline font: the pixel size to draw it at, and every character,
// only some codes or only the characters of a text; what keeps the answer from being read is
// shown below, and OK waits until nothing does.
class OutlineDialog final : public QDialog
{
    Q_OBJECT
public:
    OutlineDialog(QWidget *parent, const OutlineRequest &request);

    OutlineForm Form() const;

private:
    void ShowProblem();

    std::function<QString(const OutlineForm &)> m_problem;
    QSpinBox *m_size = nullptr;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_codes = nullptr;
    QRadioButton *m_text = nullptr;
    QLineEdit *m_codesLine = nullptr;
    QLineEdit *m_textLine = nullptr;
    QLabel *m_problemLabel = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vesk
