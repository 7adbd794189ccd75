/*
 * Paints an image held by reference and reports left clicks on it. The widget is fixed to the
 * image's size, so widget and image coordinates are the same.
 */
#include "sampleview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

namespace vesk {

SampleView::SampleView(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    // Every pixel is the image's; nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The image stays at the top left, so on growing only the newly exposed part needs painting.
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::PointingHandCursor);
    ImageReplaced();
}

void SampleView::ImageReplaced()
{
    setFixedSize(m_image.size());
    update();
}

void SampleView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the part asked for is copied, from the same place in the image.
    const QRect area = event->rect() & m_image.rect();
    painter.drawImage(area.topLeft(), m_image, area);
}

void SampleView::mousePressEvent(QMouseEvent *event)
{
    // Rounded down, since a position of 7.8 lies in pixel 7.
    if (event->button() == Qt::LeftButton)
        emit Clicked(QPoint(qFloor(event->position().x()), qFloor(event->position().y())));
}

} // namespace vesk
