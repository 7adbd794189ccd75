/*
 * Shows a PropertiesForm in widgets and rebuilds one from them in Form(). Nothing is written back
 * to the form passed in; the caller gets the edits by calling Form(). The cell height cannot be
 * edited here: it is kept in m_height, limits the ascent, yields the descent shown beside it and
 * is returned unchanged. The table's rows are the only store for the other properties, so adding
 * and removing work directly on them.
 */
#include "propertiesdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The parent owns the line, so callers need not delete it. The name is read as Latin-1 and becomes
// the object name, by which findChild can look the widget up.
QLineEdit *MakeLine(QWidget *parent, const char *name, const QString &text)
{
    auto *line = new QLineEdit(text, parent);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

} // namespace

PropertiesDialog::PropertiesDialog(QWidget *parent, const PropertiesForm &form)
    : QDialog(parent)
    , m_height(form.height)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Font Properties"));
    auto *column = new QVBoxLayout(this);
    auto *fields = new QFormLayout;
    column->addLayout(fields);

    m_family = MakeLine(this, "txtFamily", form.family);
    fields->addRow(QStringLiteral("&Family:"), m_family);
    m_style = MakeLine(this, "txtStyle", form.style);
    fields->addRow(QStringLiteral("&Style:"), m_style);

    // The descent is what the cell leaves below the baseline: it follows the ascent.
    auto *baseline = new QHBoxLayout;
    m_ascent = new QSpinBox(this);
    m_ascent->setObjectName(QStringLiteral("spnAscent"));
    // The range must be set before the value. A spin box starts with a maximum of 99, so an ascent
    // of 120 in a cell of height 128 would be cut to 99 if setValue came first.
    m_ascent->setRange(0, form.height);
    m_ascent->setValue(form.ascent);
    m_descent = new QLabel(this);
    m_descent->setObjectName(QStringLiteral("lblDescent"));
    baseline->addWidget(m_ascent);
    baseline->addWidget(m_descent);
    baseline->addStretch();
    fields->addRow(QStringLiteral("&Ascent:"), baseline);
    // The row's field is a layout, not a widget, so the form layout gives its label no buddy.
    // Without this the label's shortcut would not reach the spin box. The lookup works only once
    // addRow has created the label.
    static_cast<QLabel *>(fields->labelForField(baseline))->setBuddy(m_ascent);
    // setValue above ran before the connection below existed, so the first text has to be set by
    // hand.
    ShowDescent(form.ascent);
    connect(m_ascent, &QSpinBox::valueChanged, this, &PropertiesDialog::ShowDescent);

    m_defaultChar = MakeLine(this, "txtDefaultChar", form.defaultChar);
    m_defaultChar->setPlaceholderText(QStringLiteral("0x41, or empty for none"));
    fields->addRow(QStringLiteral("Default &character:"), m_defaultChar);
    m_copyright = MakeLine(this, "txtCopyright", form.copyright);
    fields->addRow(QStringLiteral("C&opyright:"), m_copyright);

    // The rows are created up front because setItem needs an existing row. The table takes
    // ownership of the items.
    m_table = new QTableWidget(int(form.others.size()), 2, this);
    m_table->setObjectName(QStringLiteral("tblProperties"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Property"), QStringLiteral("Value") });
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    for (int row = 0; row < int(form.others.size()); ++row) {
        const PropertyRow &p = form.others[std::size_t(row)];
        m_table->setItem(row, 0, new QTableWidgetItem(p.name));
        m_table->setItem(row, 1, new QTableWidgetItem(p.value));
    }
    column->addWidget(m_table);

    auto *rowButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("A&dd Property"), this);
    add->setObjectName(QStringLiteral("cmdAddProperty"));
    auto *remove = new QPushButton(QStringLiteral("&Remove Property"), this);
    remove->setObjectName(QStringLiteral("cmdRemoveProperty"));
    // Enter in a field presses OK, not a row button.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    column->addLayout(rowButtons);
    connect(add, &QPushButton::clicked, this, &PropertiesDialog::AddRow);
    connect(remove, &QPushButton::clicked, this, &PropertiesDialog::RemoveRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(420, 440);
}

// With a height of 16 and an ascent of 12 this shows 4; the spin box range keeps typed values from
// making it negative.
void PropertiesDialog::ShowDescent(int ascent)
{
    m_descent->setText(QStringLiteral("Descent: %1").arg(m_height - ascent));
}

// Appends at the end: with three rows the new one gets index 3. The items are created before
// editItem because a new row has none, and the name cell opens for typing at once.
void PropertiesDialog::AddRow()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem);
    m_table->setItem(row, 1, new QTableWidgetItem);
    m_table->setCurrentCell(row, 0);
    m_table->editItem(m_table->item(row, 0));
}

void PropertiesDialog::RemoveRow()
{
    // currentRow() is -1 when no cell is current, for example in an empty table; then nothing is
    // removed.
    const int row = m_table->currentRow();
    if (row >= 0)
        m_table->removeRow(row);
}

PropertiesForm PropertiesDialog::Form() const
{
    PropertiesForm form;
    form.family = m_family->text();
    form.style = m_style->text();
    form.ascent = m_ascent->value();
    form.height = m_height;
    form.defaultChar = m_defaultChar->text().trimmed();
    form.copyright = m_copyright->text();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // A cell can be without an item, in which case item() returns null; it is read as empty
        // text.
        const auto text = [this, row](int col) {
            const QTableWidgetItem *item = m_table->item(row, col);
            return item ? item->text() : QString();
        };
        // The name is trimmed but the value is kept as typed, since its spaces may matter. A row
        // is dropped only when both end up empty, so a value without a name still reaches the
        // caller.
        PropertyRow p{ text(0).trimmed(), text(1) };
        if (!p.name.isEmpty() || !p.value.isEmpty())
            form.others.push_back(std::move(p));
    }
    return form;
}

} // namespace vesk
