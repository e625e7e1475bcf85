/*
 * Derives the panel's width, the dock's side and the panel's frame from a screen's two rectangles,
 * keeping no state. frame() combines the other two, passes a y-mirrored area to HoverGeometry and
 * mirrors the result back. Without a screen it returns early with fixed values.
 */
#include "ui/gallery/GalleryPanelPlacement.h"

#include <algorithm>
#include <cmath>

#include "core/DockEdge.h"
#include "core/HoverGeometry.h"

namespace tovra {

int GalleryPanel::width(const std::optional<GalleryScreen>& screen) {
    if (!screen) return maxWidth;
    // 1920 available gives 1896, cut to 940; 800 gives 776; 20 would give -4 and is raised to 1.
    return std::clamp(screen->available.width() - screenMargin, 1, maxWidth);
}

ScreenEdge GalleryPanel::dockEdge(const GalleryScreen& screen) {
    const QRect& frame = screen.geometry;
    const QRect& free = screen.available;
    const int top = free.y() - frame.y();
    // Adds y and height because QRect::bottom() is one less than that sum.
    const int bottom = (frame.y() + frame.height()) - (free.y() + free.height());
    const int left = free.x() - frame.x();
    const int right = (frame.x() + frame.width()) - (free.x() + free.width());
    return dockEdgeFromInsets(top, bottom, left, right);
}

QRect GalleryPanel::frame(const std::optional<GalleryScreen>& screen, bool nearDock, int panelHeight) {
    const int panelWidth = width(screen);
    if (!screen) return {0, 0, panelWidth, panelHeight};
    const ScreenEdge edge = nearDock ? dockEdge(*screen) : ScreenEdge::top;
    // The edge rule works y-up; mirroring y (y′ = −y) maps the available area onto it exactly.
    const QRect& free = screen->available;
    const Rect visible{double(free.x()), -double(free.y() + free.height()), double(free.width()), double(free.height())};
    const Rect placed = HoverGeometry::panelFrame(visible, Size{double(panelWidth), double(panelHeight)}, edge);
    const int w = std::max(1, int(std::lround(placed.width)));
    const int h = std::max(1, int(std::lround(placed.height)));
    const int x = int(std::lround(placed.x));
    // Mirrored, the top edge is y plus height: a placed y of -390 and height of 348 give -42, so
    // 42 on screen.
    const int y = int(std::lround(-(placed.y + placed.height)));
    return {x, y, w, h};
}

}  // namespace tovra
