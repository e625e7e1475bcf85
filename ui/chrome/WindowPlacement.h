#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace tovra {

// Where an ordinary window goes on a screen whose free area (without panels and docks) is
// `available`, in global device-independent pixels; the result is the client area, what
// QWidget::setGeometry takes. The window is `preferred` large where that fits, else as large
// as the area allows but never below `minimum`; `kept` (a frame an earlier showing left) gives
// the size and place instead when it still fits, else it is fitted the same way. The whole
// frame, `decoration` (what the window manager adds: title bar, borders) included, lies inside
// the area; without `kept` it is centred there. A window too large even at its minimum starts
// at the area's top left corner.
QRect fittedWindowFrame(const QRect& available, const QSize& preferred, const QSize& minimum,
                        const std::optional<QRect>& kept = std::nullopt, const QMargins& decoration = {});

// Sets `window`'s geometry by fittedWindowFrame on the screen that shows most of `kept` (the
// primary screen when none does, as after its monitor went away), or centred on the primary
// screen without it. A frame that already lies inside its screen stays as it is.
void fitWindow(QWidget& window, const QSize& preferred, const QSize& minimum, const std::optional<QRect>& kept);

// What the window manager adds around `window`'s client area, once it has been shown; a title
// bar's worth before that.
QMargins windowDecoration(const QWidget& window);

// Brings a top-level window to the front with the keyboard: shown, un-minimised (raising alone
// leaves a minimised window an icon), raised and activated.
void presentWindow(QWidget& window);

}  // namespace tovra
