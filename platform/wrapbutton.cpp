/*
 * Paints a push button in two steps: the style draws it without a caption, then the caption is
 * drawn wrapped in the contents rectangle.
 */
#include "wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vesk {

void WrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Taken out of the option first, or the style would draw the caption unwrapped as well.
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
        palette(), isEnabled(), caption, QPalette::ButtonText);
}

} // namespace vesk
