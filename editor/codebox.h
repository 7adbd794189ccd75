#pragma once

#include <QLineEdit>

#include <cstdint>

namespace vesk {

// The character code box. The desktop platform reports a key press as a key-down followed by
// the character it types; a QKeyEvent carries both, so each event passes the key filter for the
// key's own action (caret moves, Delete) and the character filter for the text it would insert.
class CodeBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CodeBox(QWidget *parent = nullptr);

signals:
    // Enter was pressed; the code is read from the text as it stands.
    void CodeCommitted(std::uint8_t code);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vesk
