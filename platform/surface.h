#pragma once

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QRect>

namespace vesk {

// A drawing surface that keeps everything drawn on it in a retained image and shows that image
// on every repaint. Drawing changes only the image; the screen follows on Refresh() or
// RefreshBox(), so callers decide how much is repainted.
//
// Mouse and key input is reported with toolkit-neutral codes: buttons 1 left, 2 right, 4 middle
// (summed while moving), modifier state 1 Shift, 2 Ctrl, 4 Alt, positions in the drawing
// area's pixels.
class Surface : public QFrame
{
    Q_OBJECT
public:
    // areaSize is the drawing area; a sunken surface adds a two-pixel border around it.
    Surface(QWidget *parent, QSize areaSize, bool sunken, QRgb background);

    const QImage &image() const { return m_image; }
    // Where the area lies in the widget: shifted by the scroll offset.
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }
    QSize areaSize() const { return m_image.size(); }
    QRect areaRect() const;

    // A new drawing area of another size, cleared and shown whole; the border stays around it.
    void SetAreaSize(QSize areaSize);
    // Shows only `view` of the drawing area, from the scroll offset on (capped to the area).
    void SetViewSize(QSize view);
    QSize viewSize() const { return m_view; }
    // The area pixel at the view's top left; positions reported and areaRect() follow it.
    void ScrollTo(QPoint offset);
    QPoint scrollOffset() const { return m_offset; }
    void setTextFont(const QFont &font) { m_textFont = font; }

    // Fills the image with the background and puts the text position at the top-left corner.
    void Clear();
    // From a up to b, without b.
    void Line(int x1, int y1, int x2, int y2, QRgb color);
    // Outline of the rectangle with corners (x, y) and (x + dx, y + dy), both included.
    void Box(int x, int y, int dx, int dy, QRgb color);
    // Every pixel of the rectangle with corners (x, y) and (x + dx, y + dy), both included.
    void FillBox(int x, int y, int dx, int dy, QRgb color);
    // One pixel, written straight into the image; nothing is repainted.
    void Plot(int x, int y, QRgb color)
    {
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = color;
    }
    // Row y of the image, for writing runs of pixels at once; nothing is repainted. The caller
    // keeps y and the run inside the area.
    QRgb *ScanLine(int y) { return reinterpret_cast<QRgb *>(m_image.scanLine(y)); }
    // Prints one line of text at the text position and moves it to the next line.
    void PrintLine(const QString &text, QRgb color = 0xFF000000);

    void Refresh();
    // Repaints the rectangle with corners (x, y) and (x + dx, y + dy), both included, as Box
    // and FillBox draw it.
    void RefreshBox(int x, int y, int dx, int dy);
    // The area asked to be repainted by the last Refresh or RefreshBox, in area pixels.
    QRect lastRefresh() const { return m_lastRefresh; }

signals:
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int buttons, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int charCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointF toArea(const QPointF &widgetPos) const;

    QImage m_image;
    QRgb m_background;
    QFont m_textFont;
    int m_textY = 0;
    QRect m_lastRefresh;
    QSize m_view;
    QPoint m_offset;
};

} // namespace vesk
