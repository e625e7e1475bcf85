#pragma once
#include <QPoint>
#include <QRect>

#include "core/HoverGeometry.h"

namespace tovra {

// Converts the windowing system's coordinates (origin top left, y down) into the hover
// geometry's (origin at the bottom left of the primary screen, y up):
// y' = (primary top + primary height - 1) - y. The pixel row y becomes the unit band
// [y', y' + 1), so a screen's rows map exactly onto its converted frame.
class HoverCoordinates {
public:
    explicit HoverCoordinates(const QRect& primary) : flip_(primary.top() + primary.height() - 1) {}

    Point point(const QPoint& p) const { return {double(p.x()), double(flip_ - p.y())}; }
    Rect frame(const QRect& r) const {
        return {double(r.x()), double(flip_ - (r.y() + r.height() - 1)), double(r.width()), double(r.height())};
    }

private:
    int flip_;
};

}  // namespace tovra
