#pragma once
#include <QPainter>
#include <QPixmap>

namespace tovra::PixelCopy {

// Draws `source` of `pixmap` (in its own device-independent units) at `target`'s top left,
// unscaled. Where the copy lands pixel for pixel on the device it is drawn without the
// smooth-transform hint Qt's widget painters carry: with that hint on, Qt 6.4's raster engine
// blends even an unscaled picture span by span, split across its own thread pool, and the
// painting thread waits for those threads (on a busy machine, for many milliseconds).
void draw(QPainter& painter, QPointF target, const QPixmap& pixmap, const QRectF& source);
inline void draw(QPainter& painter, QPointF target, const QPixmap& pixmap) {
    draw(painter, target, pixmap, QRectF(QPointF(), pixmap.deviceIndependentSize()));
}

}  // namespace tovra::PixelCopy
