/*
 * Draws a clip's square thumbnail from whatever its loader holds at that moment. Signals from the
 * loader and the icon cache only schedule a repaint, and paintEvent then hands the current clip,
 * image and swatch to the static paintState, which keeps nothing between calls.
 */
#include "ui/clip/ClipThumbnail.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/SourceBadge.h"

namespace tovra {
namespace {
constexpr qreal cornerRadius = 6;
}

ClipThumbnail::ClipThumbnail(ClipViewContext& context, const Clip& clip, int size, QWidget* parent)
    : QWidget(parent), context_(context), loader_(context, size) {
    setFixedSize(size, size);
    // Connected before the clip is set below, so a change signalled during that call already
    // reaches the widget.
    connect(&loader_, &ThumbnailLoader::changed, this, qOverload<>(&QWidget::update));
    connect(&context_.appIcons, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
    loader_.setClip(clip);
}

void ClipThumbnail::setClip(const Clip& clip) { loader_.setClip(clip); }

void ClipThumbnail::paintState(QPainter& painter, const QRectF& square, ClipViewContext& context, const Clip& clip,
                               const std::optional<QImage>& image, const std::optional<QColor>& swatch) {
    // The painter may be a list's own, so the clip path, pen and hints set here must not outlast
    // the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(square, cornerRadius, cornerRadius);
    if (image && !image->isNull()) {
        painter.setClipPath(rounded);
        // Fill the square, keep the aspect ratio, crop what overflows.
        QSizeF filled = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200x100 picture in a 40 pixel square becomes 80x40; centring it cuts 20 pixels off
        // each side.
        QRectF target(QPointF(), filled);
        target.moveCenter(square.center());
        painter.drawImage(target, *image);
    } else if (swatch) {
        painter.fillPath(rounded, *swatch);
        QPainterPath inner;
        inner.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
        painter.setPen(QPen(QColor(255, 255, 255, 38), 1));
        painter.drawPath(inner);
    } else {
        SourceBadge::paint(painter, square, context.appIcons, clip);
    }
    painter.restore();
}

void ClipThumbnail::paintEvent(QPaintEvent*) {
    if (!loader_.clip()) return;
    QPainter painter(this);
    paintState(painter, QRectF(rect()), context_, *loader_.clip(), loader_.image(), loader_.swatch());
}

}  // namespace tovra
