/*
 * Turns wheel events on a scroll area's viewport into movement of its horizontal scroll bar. The
 * filter is a child of the view, so the reference it keeps lasts as long as it is needed.
 */
#include "ui/chrome/SidewaysWheel.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace tovra {

SidewaysWheel* SidewaysWheel::apply(QAbstractScrollArea& view) { return new SidewaysWheel(view); }

SidewaysWheel::SidewaysWheel(QAbstractScrollArea& view) : QObject(&view), view_(view) {
    view.viewport()->installEventFilter(this);
}

int SidewaysWheel::step(QPoint pixelDelta, QPoint angleDelta) {
    // The stronger axis counts; a notch (120 eighths of a degree) moves 60 pixels.
    const auto along = [](QPoint delta) { return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y(); };
    // Positive deltas move back towards the start: an angle delta of 120 gives -60.
    return -(!pixelDelta.isNull() ? along(pixelDelta) : along(angleDelta) / 2);
}

bool SidewaysWheel::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    QScrollBar* bar = view_.horizontalScrollBar();
    if (bar->maximum() <= bar->minimum()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // setValue() clamps to the bar's range, so a turn at either end is still consumed and does not
    // scroll the surroundings.
    bar->setValue(bar->value() + step(wheel->pixelDelta(), wheel->angleDelta()));
    return true;
}

}  // namespace tovra
