/*
 * Builds the dialog from an OutlineRequest and hands the answer back as an OutlineForm. The
 * widgets hold the state: Form() reads them afresh on each call, and ShowProblem() passes that
 * result to the request's callback, then sets the message and the OK button from the reply. The
 * constructor fills in the widgets first, connects the signals next and calls ShowProblem() once
 * at the end.
 */
#include "outlinedialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace vesk {

OutlineDialog::OutlineDialog(QWidget *parent, const OutlineRequest &request)
    : QDialog(parent)
    , m_problem(request.problem)
{
    setWindowTitle(QStringLiteral("Open Outline Font"));
    auto *form = new QFormLayout(this);
    auto *font = new QLabel(request.font, this);
    font->setWordWrap(true);
    form->addRow(font);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("spnSize"));
    // The range also limits the value set below: a requested size of 100 would show as 64.
    m_size->setRange(1, 64);
    m_size->setSuffix(QStringLiteral(" pixels"));
    m_size->setValue(request.form.size);
    form->addRow(QStringLiteral("&Size:"), m_size);
    // Radio buttons with the same parent exclude each other, so checking one of these three
    // unchecks the others without a button group.
    m_all = new QRadioButton(QStringLiteral("&Every character"), this);
    m_codes = new QRadioButton(QStringLiteral("Only the c&odes:"), this);
    m_text = new QRadioButton(QStringLiteral("Only the characters of the &text:"), this);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_codes->setObjectName(QStringLiteral("optCodes"));
    m_text->setObjectName(QStringLiteral("optText"));
    m_codesLine = new QLineEdit(request.form.codes, this);
    m_codesLine->setObjectName(QStringLiteral("txtCodes"));
    m_codesLine->setPlaceholderText(QStringLiteral("0x20-0x7E,0xA0-0xFF"));
    m_textLine = new QLineEdit(request.form.text, this);
    m_textLine->setObjectName(QStringLiteral("txtText"));
    form->addRow(m_all);
    form->addRow(m_codes, m_codesLine);
    form->addRow(m_text, m_textLine);
    switch (request.form.characters) {
    case OutlineForm::Characters::All:
        m_all->setChecked(true);
        break;
    case OutlineForm::Characters::Codes:
        m_codes->setChecked(true);
        break;
    case OutlineForm::Characters::Text:
        m_text->setChecked(true);
        break;
    }
    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("lblProblem"));
    m_problemLabel->setWordWrap(true);
    form->addRow(m_problemLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Typing in a line chooses it.
    connect(m_codesLine, &QLineEdit::textEdited, m_codes, [this] { m_codes->setChecked(true); });
    connect(m_textLine, &QLineEdit::textEdited, m_text, [this] { m_text->setChecked(true); });
    // Switching the choice toggles two buttons, the old and the new, so ShowProblem runs for both.
    // These connections come after the initial checks, so it does not run while m_problemLabel and
    // m_ok are still null.
    for (QRadioButton *button : { m_all, m_codes, m_text })
        connect(button, &QRadioButton::toggled, this, &OutlineDialog::ShowProblem);
    connect(m_codesLine, &QLineEdit::textChanged, this, &OutlineDialog::ShowProblem);
    connect(m_textLine, &QLineEdit::textChanged, this, &OutlineDialog::ShowProblem);
    // The signals report changes only, so the state the dialog opens with needs its own check.
    ShowProblem();
}

// Both lines are returned whichever button is checked, so text typed for another choice is not
// lost. With neither m_codes nor m_text checked, the answer is All.
OutlineForm OutlineDialog::Form() const
{
    const OutlineForm::Characters characters = m_codes->isChecked() ? OutlineForm::Characters::Codes
        : m_text->isChecked()                                       ? OutlineForm::Characters::Text
                                                                    : OutlineForm::Characters::All;
    return { m_size->value(), characters, m_codesLine->text(), m_textLine->text() };
}

void OutlineDialog::ShowProblem()
{
    // Calling an empty std::function throws, so a request without a callback counts as having no
    // problem. A callback that is set runs during construction and on later edits, so whatever it
    // refers to must outlive the dialog.
    const QString problem = m_problem ? m_problem(Form()) : QString();
    m_problemLabel->setText(problem);
    m_problemLabel->setVisible(!problem.isEmpty());
    m_ok->setEnabled(problem.isEmpty());
}

} // namespace vesk
