#pragma once
#include <QRect>

#include <optional>

#include "core/ScreenEdge.h"

namespace tovra {

// A screen as the gallery's placement sees it, in global device-independent pixels (y down):
// its whole frame and the part panels and docks leave free.
struct GalleryScreen {
    QRect geometry;
    QRect available;
};

namespace GalleryPanel {
inline constexpr int height = 348;
inline constexpr int maxWidth = 940;
inline constexpr int screenMargin = 24;

// The width the gallery's content is built for: the available width less 24, at most 940;
// 940 without a screen.
int width(const std::optional<GalleryScreen>& screen);

// The edge a dock or taskbar occupies on the screen: the side its available area is inset
// from most; bottom when nothing is inset.
ScreenEdge dockEdge(const GalleryScreen& screen);

// The panel's frame: centred along the top edge, or along the dock's edge when `nearDock`, 12
// inside the available area; clamped to the available area less 24 each way (never below 1)
// so a short screen still shows the whole panel. Without a screen, 940 × 348 at the origin.
// `panelHeight`: the height wanted (taller while the paste stack's tray is in).
QRect frame(const std::optional<GalleryScreen>& screen, bool nearDock, int panelHeight = height);
}  // namespace GalleryPanel

}  // namespace tovra
