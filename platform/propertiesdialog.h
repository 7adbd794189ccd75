#pragma once

#include "dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace vesk {

// The Font Properties dialog: the names and the baseline in fields of their own, every other
// property in a table of two columns whose rows can be edited, added and removed.
class PropertiesDialog final : public QDialog
{
    Q_OBJECT
public:
    PropertiesDialog(QWidget *parent, const PropertiesForm &form);

    // The fields as they stand; a table row left without a name and a value is no property.
    PropertiesForm Form() const;

private:
    void ShowDescent(int ascent);
    void AddRow();
    void RemoveRow();

    int m_height;
    QLineEdit *m_family = nullptr;
    QLineEdit *m_style = nullptr;
    QSpinBox *m_ascent = nullptr;
    QLabel *m_descent = nullptr;
    QLineEdit *m_defaultChar = nullptr;
    QLineEdit *m_copyright = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace vesk
