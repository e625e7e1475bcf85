#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tovra {

// Where the shell's panels appear, in global device-independent pixels.

// The popover: centred under the tray icon (above it when the icon sits in the lower half of
// the screen), kept inside the available area; at the top right of the available area when
// the icon's geometry is unknown (empty).
QPoint popoverOrigin(const QRect& iconGeometry, const QRect& available, const QSize& size);

// A panel centred horizontally at the top of the available area, or at its bottom when
// `nearDock` is set.
QPoint edgePanelOrigin(const QRect& available, const QSize& size, bool nearDock);

// A panel centred horizontally, a fifth of the way down the available area.
QPoint upperCentreOrigin(const QRect& available, const QSize& size);

}  // namespace tovra
