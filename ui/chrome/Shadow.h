#pragma once
#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tovra {

// A soft drop shadow of `shape`: the shape filled with `colour`, blurred by `radius`
// (about twice the Gaussian deviation) and moved by `offset`. Drawn under the shape.
void paintDropShadow(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius,
                     QPointF offset);

}  // namespace tovra
