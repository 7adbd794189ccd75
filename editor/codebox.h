#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

namespace vesk {

// The character code box. The desktop platform reports a key press as a key-down followed by
// the character it types; a QKeyEvent carries both, so each event passes the key filter for the
// key's own action (caret moves, Delete) and the character filter for the text it would insert.
class CodeBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CodeBox(QWidget *parent = nullptr);

    // The highest code the box takes; the box widens when the code needs more digits than 0xFF.
    void SetMaxCode(char32_t maxCode);
    char32_t MaxCode() const { return m_maxCode; }

signals:
    // Enter was pressed; the code is read from the text as it stands, and is nothing for a
    // number past the highest code.
    void CodeCommitted(std::optional<char32_t> code);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    char32_t m_maxCode = 0xFF;
};

} // namespace vesk
