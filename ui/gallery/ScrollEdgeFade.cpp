#include "ui/gallery/ScrollEdgeFade.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>

#include <algorithm>

namespace tovra {

ScrollEdgeFade* ScrollEdgeFade::apply(QAbstractScrollArea& view) {
    return new ScrollEdgeFade(*view.viewport());
}

ScrollEdgeFade::ScrollEdgeFade(QWidget& viewport) : QObject(&viewport), viewport_(viewport) {
    auto* effect = new QGraphicsOpacityEffect(&viewport);
    effect->setOpacity(1);
    viewport.setGraphicsEffect(effect);
    viewport.installEventFilter(this);
    refresh();
}

qreal ScrollEdgeFade::opacityAt(qreal x, qreal viewportWidth) {
    if (viewportWidth <= 0) return 0;
    const qreal fade = std::min<qreal>(width, viewportWidth / 2);
    const qreal fromEdge = std::min(x, viewportWidth - x);
    return std::clamp(fromEdge / fade, 0.0, 1.0);
}

bool ScrollEdgeFade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &viewport_ && event->type() == QEvent::Resize) refresh();
    return QObject::eventFilter(watched, event);
}

void ScrollEdgeFade::refresh() {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(viewport_.graphicsEffect());
    if (!effect) return;
    const qreal w = std::max(1, viewport_.width());
    const qreal stop = std::min<qreal>(width, w / 2) / w;
    QLinearGradient mask(0, 0, w, 0);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(stop, Qt::black);
    mask.setColorAt(1 - stop, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    effect->setOpacityMask(QBrush(mask));
}

}  // namespace tovra
