#pragma once

#include <QPushButton>

namespace vesk {

// A push button whose caption wraps onto more lines when it is wider than the button, as the
// desktop platform's buttons do; Qt's own button would clip it.
class WrapButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vesk
