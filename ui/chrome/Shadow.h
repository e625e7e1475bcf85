#pragma once
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tovra {

// A soft drop shadow of `shape`: the shape filled with `colour`, blurred by `radius`
// (about twice the Gaussian deviation) and moved by `offset`. Drawn under the shape.
void paintDropShadow(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius,
                     QPointF offset);

// The same shadow for a view that paints it frame after frame (an animation, a selection
// moving): its blurred picture is made again only when the shape, colour, radius or the
// device's pixel ratio change. Main thread only.
class DropShadow {
public:
    void paint(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius, QPointF offset);

private:
    QPainterPath shape_;
    QColor colour_;
    qreal radius_ = -1;
    qreal ratio_ = 0;
    QImage picture_;
    QPointF topLeft_;
};

}  // namespace tovra
