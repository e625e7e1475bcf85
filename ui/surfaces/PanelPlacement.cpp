/*
 * Computes the top-left corners of panels from plain rectangles, without touching a widget or a
 * screen.
 */
#include "ui/surfaces/PanelPlacement.h"

#include <algorithm>

namespace tovra {
namespace {

constexpr int kGap = 6;

int clampInto(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

QPoint popoverOrigin(const QRect& iconGeometry, const QRect& available, const QSize& size) {
    const int maxX = available.x() + available.width() - size.width();
    const int maxY = available.y() + available.height() - size.height();
    // With an area at 0,0 that is 1920 wide and a popover 372 wide, maxX is 1548 and the result is
    // 1542,6.
    if (iconGeometry.isEmpty()) return {std::max(available.x(), maxX - kGap), available.y() + kGap};
    const int x = clampInto(iconGeometry.center().x() - size.width() / 2, available.x(), std::max(available.x(), maxX));
    const bool iconInLowerHalf = iconGeometry.center().y() > available.center().y();
    // QRect::bottom() is the last row inside the icon, hence the + 1 before the gap.
    const int y = iconInLowerHalf ? iconGeometry.top() - kGap - size.height() : iconGeometry.bottom() + 1 + kGap;
    return {x, clampInto(y, available.y(), std::max(available.y(), maxY))};
}

QPoint edgePanelOrigin(const QRect& available, const QSize& size, bool nearDock) {
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = nearDock ? available.y() + available.height() - size.height() : available.y();
    return {x, y};
}

QPoint upperCentreOrigin(const QRect& available, const QSize& size) {
    // An area 1080 high and a panel 420 high leave 660, so the offset is 132. A panel taller than
    // the area starts at its top.
    return {available.x() + (available.width() - size.width()) / 2,
            available.y() + std::max(0, (available.height() - size.height()) / 5)};
}

}  // namespace tovra
