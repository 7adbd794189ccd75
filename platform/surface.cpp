/*
 * Drawing calls write into an RGB32 image, and paintEvent copies the part under the current view
 * to the widget. The widget's fixed size is the view plus the frame, and m_offset says which area
 * pixel sits at the view's top left. areaRect() holds the conversion between widget and area
 * coordinates, used both for partial repaints and for mouse positions. SetViewSize and ScrollTo
 * together keep the view inside the image. Unlike the drawing calls, SetAreaSize and a ScrollTo
 * that moves the view schedule a repaint themselves.
 */
#include "surface.h"

#include "keys.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace vesk {

namespace {

int ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The codes are separate bits, so left and right held together give 1 | 2 = 3.
int ButtonsCode(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0)
        | (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

} // namespace

Surface::Surface(QWidget *parent, QSize areaSize, bool sunken, QRgb background)
    : QFrame(parent)
    , m_image(areaSize, QImage::Format_RGB32)
    , m_background(background)
{
    if (sunken) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    // Read after the frame style is set, because the width depends on it. A sunken 100 by 50 area
    // makes a widget of 104 by 54.
    const int border = frameWidth();
    setFixedSize(areaSize.width() + 2 * border, areaSize.height() + 2 * border);
    m_view = areaSize;
    // Qt no longer erases the background before painting, so paintEvent has to cover what it
    // exposes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    m_image.fill(m_background);
}

void Surface::SetAreaSize(QSize areaSize)
{
    // The image is replaced first because SetViewSize limits the view to the image's size. A new
    // QImage holds undefined pixels until Clear() fills it.
    m_image = QImage(areaSize, QImage::Format_RGB32);
    m_offset = QPoint(0, 0);
    SetViewSize(areaSize);
    Clear();
    update();
}

void Surface::SetViewSize(QSize view)
{
    m_view = view.boundedTo(m_image.size());
    const int border = frameWidth();
    setFixedSize(m_view.width() + 2 * border, m_view.height() + 2 * border);
    // A larger view can leave the old offset too far along, so it is capped again.
    ScrollTo(m_offset);
}

void Surface::ScrollTo(QPoint offset)
{
    // An area 100 wide with a view 40 wide allows x offsets 0 to 60. The view never exceeds the
    // image, so the upper bound is not below 0, which std::clamp requires.
    const QPoint capped(std::clamp(offset.x(), 0, m_image.width() - m_view.width()),
        std::clamp(offset.y(), 0, m_image.height() - m_view.height()));
    if (capped == m_offset)
        return;
    m_offset = capped;
    update();
}

QRect Surface::areaRect() const
{
    // With a 2-pixel border and an x offset of 10, the area starts at widget x -8.
    return QRect(contentsRect().topLeft() - m_offset, m_image.size());
}

void Surface::Clear()
{
    m_image.fill(m_background);
    m_textY = 0;
}

void Surface::Line(int x1, int y1, int x2, int y2, QRgb color)
{
    // Bresenham, stopping before the end point.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        Plot(x, y, color);
        // Both tests use the error from before this step, so x and y can move together. From (0,
        // 0) to (3, 1) this plots (0, 0), (1, 0) and (2, 1). Equal end points plot nothing.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Surface::Box(int x, int y, int dx, int dy, QRgb color)
{
    const int x2 = x + dx;
    const int y2 = y + dy;
    // An extent of 0 still covers one pixel, so each side is a line one pixel thick.
    FillBox(std::min(x, x2), y, std::abs(dx), 0, color);
    FillBox(std::min(x, x2), y2, std::abs(dx), 0, color);
    FillBox(x, std::min(y, y2), 0, std::abs(dy), color);
    FillBox(x2, std::min(y, y2), 0, std::abs(dy), color);
}

void Surface::FillBox(int x, int y, int dx, int dy, QRgb color)
{
    // Negative extents run left or up: x = 5 with dx = -3 covers columns 2 to 5. Clipping to the
    // image here lets the loop write without checking each pixel; a box wholly outside leaves an
    // empty range and returns.
    int left = std::max(std::min(x, x + dx), 0);
    int right = std::min(std::max(x, x + dx), m_image.width() - 1);
    int top = std::max(std::min(y, y + dy), 0);
    int bottom = std::min(std::max(y, y + dy), m_image.height() - 1);
    if (left > right || top > bottom)
        return;
    for (int row = top; row <= bottom; ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(m_image.scanLine(row));
        // right is included, while std::fill stops before its end, hence the + 1.
        std::fill(line + left, line + right + 1, color);
    }
}

void Surface::PrintLine(const QString &text, QRgb color)
{
    QPainter painter(&m_image);
    painter.setFont(m_textFont);
    painter.setPen(QColor::fromRgb(color));
    const QFontMetrics metrics(m_textFont);
    // drawText places the baseline, so the ascent is added to keep m_textY at the top of the line.
    painter.drawText(QPoint(0, m_textY + metrics.ascent()), text);
    m_textY += metrics.height();
}

void Surface::Refresh()
{
    m_lastRefresh = QRect(QPoint(0, 0), m_image.size());
    update(contentsRect());
}

void Surface::RefreshBox(int x, int y, int dx, int dy)
{
    // Both corners are included, so dx = 0 is one pixel wide. The area rectangle is stored
    // unclipped; only the widget update is cut to the visible contents.
    m_lastRefresh = QRect(x, y, dx + 1, dy + 1);
    update(m_lastRefresh.translated(areaRect().topLeft()) & contentsRect());
}

void Surface::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), m_image, QRect(m_offset, m_view));
}

QPointF Surface::toArea(const QPointF &widgetPos) const
{
    return widgetPos - QPointF(areaRect().topLeft());
}

void Surface::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = toArea(event->position());
    // button() is the one button that changed, while a move reports the set still held through
    // ButtonsCode.
    emit MouseDown(ButtonCode(event->button()), ShiftStateOf(*event), p.x(), p.y());
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = toArea(event->position());
    emit MouseMove(ButtonsCode(event->buttons()), ShiftStateOf(*event), p.x(), p.y());
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = toArea(event->position());
    emit MouseUp(ButtonCode(event->button()), ShiftStateOf(*event), p.x(), p.y());
}

void Surface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click is still a press: a quick second click on the editing
    // grid must paint like the first.
    mousePressEvent(event);
    emit DblClick();
}

void Surface::keyPressEvent(QKeyEvent *event)
{
    // One stroke can emit both signals: KeyDown for the key and then KeyPress for its character.
    // Shift+A gives KeyDown(65, 1) and, with text "A", KeyPress(65).
    const KeyStroke k = KeyStrokeOf(*event);
    if (k.code != 0)
        emit KeyDown(k.code, k.shift);
    const QString text = event->text();
    // Longer text and characters from 256 up are not reported.
    if (text.size() == 1 && text.at(0).unicode() < 256)
        emit KeyPress(text.at(0).unicode());
    // The base class ignores keys it does not use, which lets them go on to the parent widget.
    QFrame::keyPressEvent(event);
}

} // namespace vesk
