#include "codebox.h"

#include "codefilter.h"
#include "keys.h"

#include <QKeyEvent>

#include <optional>

namespace vesk {

namespace {

constexpr char16_t Backspace = 8;
constexpr char16_t Delete = 127;

// The character a key event types, if any. X11 attaches DEL to the Delete key, and the plain
// character to Alt combinations, where the desktop platform reports the key alone. Ctrl+Backspace
// types DEL there, whatever X11 attaches, and every mode discards it.
std::optional<char16_t> TypedCharacter(const QKeyEvent &event)
{
    if (event.modifiers().testFlag(Qt::AltModifier))
        return std::nullopt;
    if (event.key() == Qt::Key_Backspace && event.modifiers().testFlag(Qt::ControlModifier))
        return Delete;
    const QString text = event.text();
    if (text.size() != 1 || text.front().unicode() == Delete)
        return std::nullopt;
    return text.front().unicode();
}

} // namespace

CodeBox::CodeBox(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("txtCharEdit"));
    // Composed input would arrive as input-method events, past both filters.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CodeBox::SetMaxCode(char32_t maxCode)
{
    if (maxCode == m_maxCode)
        return;
    const int extra = HexDigitsFor(maxCode) - HexDigitsFor(m_maxCode);
    m_maxCode = maxCode;
    if (extra != 0)
        resize(width() + extra * fontMetrics().horizontalAdvance(QLatin1Char('D')), height());
}

void CodeBox::keyPressEvent(QKeyEvent *event)
{
    const KeyStroke stroke = KeyStrokeOf(*event);
    const KeyFilterResult key = CodeBoxKeyFilter(stroke.code, stroke.shift);
    // Handled here either way: nothing the filters turn away may travel on to the window.
    event->accept();
    if (key == KeyFilterResult::Commit) {
        emit CodeCommitted(CommittedCode(text(), m_maxCode));
        return;
    }

    const std::optional<char16_t> typed = TypedCharacter(*event);
    if (!typed) {
        if (key == KeyFilterResult::Pass) {
            // The box acts on the key alone; any text X11 attached is not typed.
            QKeyEvent bare(event->type(), event->key(), event->modifiers(), QString(),
                event->isAutoRepeat(), static_cast<quint16>(event->count()));
            QLineEdit::keyPressEvent(&bare);
        }
        return;
    }

    const std::optional<char16_t> accepted = CodeBoxCharFilter(text(), *typed, m_maxCode);
    if (!accepted)
        return;
    if (*accepted == Backspace) {
        // Plain Backspace: modifiers would turn it into a word deletion.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QLineEdit::keyPressEvent(&back);
    } else {
        insert(QString(QChar(*accepted)));
    }
}

} // namespace vesk
