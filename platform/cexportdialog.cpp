/*
 * Builds the form for the C array's options and keeps a live preview under it. The constructor
 * fills the widgets from the request, connects their change signals to one slot and runs that slot
 * once. From then on an edit reads the widgets back into a form, passes it to the caller's preview
 * function and shows the answer. That answer also decides whether OK can be pressed, so judging
 * the form stays with the caller.
 */
#include "cexportdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk {

CExportDialog::CExportDialog(QWidget *parent, const CExportRequest &request)
    : QDialog(parent)
    , m_preview(request.preview)
{
    setWindowTitle(QStringLiteral("Export C Source"));
    auto *form = new QFormLayout(this);
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("cboLayout"));
    // The order of these rows is the meaning of CExportForm::layout: index 2, for instance, is
    // columns-msb. Reordering them changes what the caller receives.
    m_layout->addItems({ QStringLiteral("Rows, leftmost pixel in the top bit (rows-msb)"),
        QStringLiteral("Rows, leftmost pixel in the lowest bit (rows-lsb)"),
        QStringLiteral("Columns of 8-row pages, top pixel in the top bit (columns-msb)"),
        QStringLiteral("Columns of 8-row pages, top pixel in the lowest bit (columns-lsb)") });
    m_layout->setCurrentIndex(request.form.layout);
    form->addRow(QStringLiteral("Byte &layout:"), m_layout);
    m_text = new QLineEdit(request.form.text, this);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_text->setPlaceholderText(QStringLiteral("every character"));
    form->addRow(QStringLiteral("Only the &characters:"), m_text);
    m_ranges = new QLineEdit(request.form.ranges, this);
    m_ranges->setObjectName(QStringLiteral("txtRanges"));
    m_ranges->setPlaceholderText(QStringLiteral("0x20-0x7E,0xA0-0xFF"));
    form->addRow(QStringLiteral("Only the c&odes:"), m_ranges);
    m_trim = new QCheckBox(QStringLiteral("Cut each glyph to its &ink"), this);
    m_trim->setObjectName(QStringLiteral("chkTrim"));
    m_trim->setChecked(request.form.trim);
    form->addRow(QString(), m_trim);
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("lblSize"));
    m_size->setWordWrap(true);
    form->addRow(QStringLiteral("Result:"), m_size);
    m_firstGlyph = new QPlainTextEdit(this);
    m_firstGlyph->setObjectName(QStringLiteral("txtFirstGlyph"));
    m_firstGlyph->setReadOnly(true);
    m_firstGlyph->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_firstGlyph->setLineWrapMode(QPlainTextEdit::NoWrap);
    form->addRow(QStringLiteral("First glyph:"), m_firstGlyph);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Connected after the widgets hold their first values, so filling them triggers no preview;
    // the direct call below shows the first one, once m_size, m_firstGlyph and m_ok exist.
    connect(m_layout, &QComboBox::currentIndexChanged, this, &CExportDialog::ShowPreview);
    connect(m_text, &QLineEdit::textChanged, this, &CExportDialog::ShowPreview);
    connect(m_ranges, &QLineEdit::textChanged, this, &CExportDialog::ShowPreview);
    connect(m_trim, &QCheckBox::toggled, this, &CExportDialog::ShowPreview);
    ShowPreview();
}

CExportForm CExportDialog::Form() const
{
    return { m_layout->currentIndex(), m_text->text(), m_ranges->text(), m_trim->isChecked() };
}

void CExportDialog::ShowPreview()
{
    // Without a preview function the result fields stay blank and OK stays enabled.
    if (!m_preview)
        return;
    const CExportPreview preview = m_preview(Form());
    m_size->setText(preview.size);
    m_firstGlyph->setPlainText(preview.firstGlyph);
    // A form that cannot be written can still be edited or cancelled, but not accepted.
    m_ok->setEnabled(preview.ok);
}

} // namespace vesk
