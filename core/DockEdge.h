#pragma once
#include "core/ScreenEdge.h"

namespace tovra {

// The edge a desktop panel (taskbar, dock) sits on, from how far the screen's usable area is
// inset from its frame on each side: the side inset most; bottom when no side is inset, and
// bottom, left, right, top in that order of preference when two are inset equally.
inline ScreenEdge dockEdgeFromInsets(double top, double bottom, double left, double right) {
    ScreenEdge edge = ScreenEdge::bottom;
    double most = bottom;
    if (left > most) edge = ScreenEdge::left, most = left;
    if (right > most) edge = ScreenEdge::right, most = right;
    if (top > most) edge = ScreenEdge::top, most = top;
    return most > 0 ? edge : ScreenEdge::bottom;
}

}  // namespace tovra
