#include "ui/gallery/ScrollEdgeFade.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/chrome/BandedFill.h"
#include "ui/chrome/KeptPictureEffect.h"

namespace tovra {

namespace {

// A premultiplied pixel scaled by `alpha` (0-255), rounded as Qt's own blending rounds.
quint32 scaledPixel(quint32 pixel, quint32 alpha) {
    quint32 redBlue = (pixel & 0xff00ff) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ff) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return redBlue | alphaGreen;
}

}  // namespace

// The viewport drawn with its edges faded. Only the two edges go through a picture, faded by
// hand column by column (a gradient fill of it woke Qt's raster thread pool); what lies
// between them is drawn straight, as if there were no effect, and only where the window
// repaints. A card added to a strip of thousands redraws the cards in view, not a picture of
// the whole viewport masked as a whole.
class ScrollEdgeFade::MaskEffect final : public KeptPictureEffect {
public:
    using KeptPictureEffect::KeptPictureEffect;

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
            fadeColumns(picture, edge.x(), all.width());
            // Taller than Qt's raster engine draws on one thread: in bands, it would wake its pool.
            BandedFill::draw(*painter, QRectF(edge), [&] { painter->drawImage(edge.topLeft(), picture); });
        }
    }

private:
    // Each device column takes the opacity the fade has at its centre.
    static void fadeColumns(QImage& picture, int left, int viewportWidth) {
        const qreal ratio = picture.devicePixelRatio();
        std::vector<quint32> alphas(static_cast<std::size_t>(picture.width()));
        for (int column = 0; column < picture.width(); ++column) {
            const qreal opacity = ScrollEdgeFade::opacityAt(left + (column + 0.5) / ratio, viewportWidth);
            alphas[static_cast<std::size_t>(column)] = static_cast<quint32>(std::lround(opacity * 255));
        }
        for (int row = 0; row < picture.height(); ++row) {
            auto* pixels = reinterpret_cast<quint32*>(picture.scanLine(row));
            for (std::size_t column = 0; column < alphas.size(); ++column) {
                if (alphas[column] != 255) pixels[column] = scaledPixel(pixels[column], alphas[column]);
            }
        }
    }
};

ScrollEdgeFade* ScrollEdgeFade::apply(QAbstractScrollArea& view) {
    return new ScrollEdgeFade(*view.viewport());
}

ScrollEdgeFade::ScrollEdgeFade(QWidget& viewport) : QObject(&viewport) {
    viewport.setGraphicsEffect(new MaskEffect(viewport));
}

qreal ScrollEdgeFade::opacityAt(qreal x, qreal viewportWidth) {
    if (viewportWidth <= 0) return 0;
    const qreal fade = std::min<qreal>(width, viewportWidth / 2);
    const qreal fromEdge = std::min(x, viewportWidth - x);
    return std::clamp(fromEdge / fade, 0.0, 1.0);
}

}  // namespace tovra
