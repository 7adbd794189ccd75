#pragma once

#include <QImage>
#include <QWidget>

namespace vesk {

// Shows an image it does not own at its own size, and says where it is clicked. The owner
// changes the image, then asks for the rectangles it changed to be painted.
class SampleView : public QWidget
{
    Q_OBJECT
public:
    SampleView(const QImage &image, QWidget *parent = nullptr);

    // Takes the image's size after the whole image changed.
    void ImageReplaced();

signals:
    void Clicked(QPoint point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    const QImage &m_image;
};

} // namespace vesk
