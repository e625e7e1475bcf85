/*
 * Maps screen edges to their names and back, and does the geometry of an edge: which points near
 * its middle count as hovering, and where a panel of a wanted size goes. Both geometry functions
 * are plain arithmetic on the rectangles passed in.
 */
#include "core/HoverGeometry.h"

#include <algorithm>
#include <cmath>

namespace tovra {

std::string_view rawValue(ScreenEdge edge) {
    switch (edge) {
    case ScreenEdge::top: return "top";
    case ScreenEdge::bottom: return "bottom";
    case ScreenEdge::left: return "left";
    case ScreenEdge::right: return "right";
    }
    return "top";
}

std::optional<ScreenEdge> screenEdgeFromRawValue(std::string_view raw) {
    for (ScreenEdge edge : {ScreenEdge::top, ScreenEdge::bottom, ScreenEdge::left, ScreenEdge::right}) {
        if (rawValue(edge) == raw) return edge;
    }
    return std::nullopt;
}

namespace {
constexpr double bandHalfLength = 90;
constexpr double bandDepth = 4;
constexpr double panelInset = 12;
}  // namespace

bool HoverGeometry::contains(Point p, Rect screen, ScreenEdge edge) {
    // The max sides are excluded, so a point on the line between two adjoining screens belongs to
    // one of them.
    const bool inside = p.x >= screen.minX() && p.x < screen.maxX() && p.y >= screen.minY() && p.y < screen.maxY();
    if (!inside) return false;
    const bool horizontal = edge == ScreenEdge::top || edge == ScreenEdge::bottom;
    const double offCentre = horizontal ? std::fabs(p.x - screen.midX()) : std::fabs(p.y - screen.midY());
    // On a screen 1,440 wide from x = 0 the middle is 720, so for the top edge x must lie strictly
    // between 630 and 810.
    if (!(offCentre < bandHalfLength)) return false;
    switch (edge) {
    case ScreenEdge::top: return p.y >= screen.maxY() - bandDepth;
    case ScreenEdge::bottom: return p.y <= screen.minY() + bandDepth;
    case ScreenEdge::left: return p.x <= screen.minX() + bandDepth;
    case ScreenEdge::right: return p.x >= screen.maxX() - bandDepth;
    }
    return false;
}

Rect HoverGeometry::panelFrame(Rect visible, Size size, ScreenEdge edge) {
    // The inner max keeps a tiny area from giving a negative size: 20 wide less 24 is -4, so the
    // width becomes at most 1.
    const double width = std::min(size.width, std::max(visible.width - 2 * panelInset, 1.0));
    const double height = std::min(size.height, std::max(visible.height - 2 * panelInset, 1.0));
    switch (edge) {
    case ScreenEdge::top:
        return {visible.midX() - width / 2, visible.maxY() - height - panelInset, width, height};
    case ScreenEdge::bottom:
        return {visible.midX() - width / 2, visible.minY() + panelInset, width, height};
    case ScreenEdge::left:
        return {visible.minX() + panelInset, visible.midY() - height / 2, width, height};
    case ScreenEdge::right:
        return {visible.maxX() - width - panelInset, visible.midY() - height / 2, width, height};
    }
    return {};
}

}  // namespace tovra
