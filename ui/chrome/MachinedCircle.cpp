/*
 * Paints a round button face in three layers, back to front: a drop shadow, a vertical white
 * gradient fill and a thin gradient rim. The painter's state is saved and restored around them, so
 * the caller's pen, brush and hints survive.
 */
#include "ui/chrome/MachinedCircle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/Shadow.h"

namespace tovra::MachinedCircle {

namespace {
QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
}  // namespace

void paint(QPainter& painter, QPointF centre, qreal size) {
    const QRectF disc(centre.x() - size / 2, centre.y() - size / 2, size, size);
    QPainterPath circle;
    circle.addEllipse(disc);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDropShadow(painter, circle, QColor::fromRgbF(0, 0, 0, static_cast<float>(shadowOpacity)), shadowRadius,
                    QPointF(0, shadowOffsetY));
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, white(fillTopOpacity));
    fill.setColorAt(1, white(fillBottomOpacity));
    // Clears the caller's pen, which would otherwise outline the fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    QLinearGradient rim(disc.topLeft(), disc.bottomLeft());
    rim.setColorAt(0, white(rimTopOpacity));
    rim.setColorAt(1, white(rimBottomOpacity));
    // A pen straddles its path, so moving in by half its width keeps the rim inside the disc.
    const qreal inset = rimWidth / 2;
    painter.setPen(QPen(QBrush(rim), rimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

}  // namespace tovra::MachinedCircle
