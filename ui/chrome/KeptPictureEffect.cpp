#include "ui/chrome/KeptPictureEffect.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace tovra {

KeptPictureEffect::KeptPictureEffect(QWidget& source) : QGraphicsEffect(&source), source_(source) {}

QImage& KeptPictureEffect::sourcePicture(const QPainter& painter, const QRect& part) {
    const QRect drawn = part.isNull() ? source_.rect() : part;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(drawn.size()) * ratio).toSize();
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    // Drawn from inside the effect's own draw, the widget paints without its effect.
    source_.render(&picture_, QPoint(), QRegion(drawn), QWidget::DrawChildren);
    return picture_;
}

QRegion KeptPictureEffect::paintedRegion(const QPainter& painter) const {
    const QRect all = source_.rect();
    // While the effect draws, the engine clips to the window's repaint region, in device pixels.
    const QRegion clip = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
    const QTransform toDevice = painter.deviceTransform();
    if (clip.isEmpty() || toDevice.type() > QTransform::TxScale) return all;
    const QTransform toSource = toDevice.inverted();
    if (toDevice.type() <= QTransform::TxTranslate) return toSource.map(clip) & all;
    // Scaled pixels can round either way: a pixel more on every side, never one less.
    QRegion painted;
    for (const QRect& rect : clip) painted += toSource.mapRect(QRectF(rect)).toAlignedRect().adjusted(-1, -1, 1, 1);
    return painted & all;
}

}  // namespace tovra
