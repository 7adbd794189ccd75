#pragma once

#include "dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vesk {

// File > Export's options for the plain C array: the byte layout, the characters and codes to
// write, glyphs cut to their ink; below them the size of the result and the first glyph's bytes,
// both following every change.
class CExportDialog final : public QDialog
{
    Q_OBJECT
public:
    CExportDialog(QWidget *parent, const CExportRequest &request);

    CExportForm Form() const;

private:
    void ShowPreview();

    std::function<CExportPreview(const CExportForm &)> m_preview;
    QComboBox *m_layout = nullptr;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_ranges = nullptr;
    QCheckBox *m_trim = nullptr;
    QLabel *m_size = nullptr;
    QPlainTextEdit *m_firstGlyph = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vesk
