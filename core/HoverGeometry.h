#pragma once
#include "core/ScreenEdge.h"

namespace tovra {

// Screen coordinates in points, origin bottom left, y growing upwards.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool operator==(const Rect&) const = default;
};

namespace HoverGeometry {
// Whether the point lies in the edge's hover band: 4 points deep, just under 180 long,
// centred on the edge.
bool contains(Point point, Rect screen, ScreenEdge edge);
// The frame of a panel dropping from the edge: centred along it, 12 points inside,
// never larger than the visible frame less 12 points a side, never smaller than 1.
Rect panelFrame(Rect visible, Size size, ScreenEdge edge);
}  // namespace HoverGeometry

}  // namespace tovra
