#include "windowplaces.h"

#include <QWidget>

#include <cmath>

namespace vesk {

void ShowAtPlace(QWidget &window, const PlaceEntry &place, QPoint otherwise)
{
    if (place.placed)
        otherwise = QPoint(static_cast<int>(std::lround(place.left)),
            static_cast<int>(std::lround(place.top)));
    window.move(otherwise);
    window.show();
    window.raise();
    window.activateWindow();
}

void RememberPlace(const QWidget &window, const PlaceEntry &place)
{
    const QRect frame = window.frameGeometry();
    place.left = static_cast<float>(frame.x());
    place.top = static_cast<float>(frame.y());
    place.placed = true;
}

} // namespace vesk
