#include "ui/chrome/KeptPictureEffect.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

namespace tovra {

KeptPictureEffect::KeptPictureEffect(QWidget& source) : QGraphicsEffect(&source), source_(source) {}

QImage& KeptPictureEffect::sourcePicture(const QPainter& painter) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(source_.size()) * ratio).toSize();
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    // Drawn from inside the effect's own draw, the widget paints without its effect.
    source_.render(&picture_, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture_;
}

}  // namespace tovra
