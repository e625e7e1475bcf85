/*
 * Copies part of a pixmap unscaled, switching smoothing off for the one draw when the device
 * transform puts it exactly on whole pixels.
 */
#include "ui/chrome/PixelCopy.h"

#include <cmath>

namespace tovra::PixelCopy {

void draw(QPainter& painter, QPointF target, const QPixmap& pixmap, const QRectF& source) {
    const QTransform& device = painter.deviceTransform();
    const QRectF landed = device.mapRect(QRectF(target, source.size()));
    const qreal ratio = pixmap.devicePixelRatio();
    const QSizeF pixels = source.size() * ratio;
    // Needs no rotation, a whole-pixel corner and equal pixel sizes: a 10 by 10 source at ratio 2
    // must land as 20 by 20.
    const bool exact = device.type() <= QTransform::TxScale && landed.left() == std::round(landed.left()) &&
                       landed.top() == std::round(landed.top()) && landed.size() == pixels;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (exact && smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QRectF(target, source.size()), pixmap,
                       QRectF(source.topLeft() * ratio, pixels));
    if (exact && smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

}  // namespace tovra::PixelCopy
