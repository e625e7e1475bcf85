#include "ui/gallery/ScrollEdgeFade.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "ui/chrome/KeptPictureEffect.h"

namespace tovra {

// The viewport drawn through its mask. Only its two edges fade: they go through a picture the
// mask is laid on, and what lies between them is drawn straight, as if there were no effect,
// and only where the window repaints. A card added to a strip of thousands redraws the cards
// in view, not a picture of the whole viewport masked as a whole.
class ScrollEdgeFade::MaskEffect final : public KeptPictureEffect {
public:
    using KeptPictureEffect::KeptPictureEffect;
    void setMask(const QBrush& mask) {
        mask_ = mask;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        const QRect all = source().rect();
        const QRegion painted = paintedRegion(*painter);
        const int fade = std::min(ScrollEdgeFade::width, all.width() / 2);
        const QRegion straight = painted & all.adjusted(fade, 0, -fade, 0);
        if (!straight.isEmpty())
            source().render(painter, straight.boundingRect().topLeft(), straight, QWidget::DrawChildren);
        for (const QRect& edge : {QRect(0, 0, fade, all.height()), QRect(all.width() - fade, 0, fade, all.height())}) {
            if (edge.isEmpty() || !painted.intersects(edge)) continue;
            QImage& picture = sourcePicture(*painter, edge);
            {
                QPainter masking(&picture);
                masking.setRenderHints(painter->renderHints());
                masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                masking.translate(-edge.topLeft());
                masking.fillRect(edge, mask_);
            }
            painter->drawImage(edge.topLeft(), picture);
        }
    }

private:
    QBrush mask_{Qt::black};
};

ScrollEdgeFade* ScrollEdgeFade::apply(QAbstractScrollArea& view) {
    return new ScrollEdgeFade(*view.viewport());
}

ScrollEdgeFade::ScrollEdgeFade(QWidget& viewport) : QObject(&viewport), viewport_(viewport) {
    effect_ = new MaskEffect(viewport);
    viewport.setGraphicsEffect(effect_);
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
    if (!effect_) return;
    const qreal w = std::max(1, viewport_.width());
    const qreal stop = std::min<qreal>(width, w / 2) / w;
    QLinearGradient mask(0, 0, w, 0);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(stop, Qt::black);
    mask.setColorAt(1 - stop, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    effect_->setMask(QBrush(mask));
}

}  // namespace tovra
