/*
 * Paints soft drop shadows by drawing the shape as a mask, blurring the mask's alpha and then
 * colouring it. Both ways in get their picture from shadowPicture(): paintDropShadow() makes it on
 * each call, while DropShadow keeps it together with the inputs it was made from. The offset is
 * applied only when the picture is drawn, so a shadow that merely moves needs no new blur.
 */
#include "ui/chrome/Shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <vector>

namespace tovra {

namespace {

// One pass of a box blur over the alpha channel, along rows (horizontal) or columns.
void boxBlurAlpha(QImage& image, int radius, bool horizontal) {
    if (radius <= 0) return;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<int> source(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        // Copied first, because the results overwrite pixels that later windows still have to
        // read.
        for (int i = 0; i < length; ++i) source[static_cast<std::size_t>(i)] = qAlpha(pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) sum += source[static_cast<std::size_t>(i)];
        }
        // The sum slides along the line, one value leaving and one entering, so the cost per pixel
        // does not grow with the radius. Places beyond the ends count as 0 while the divisor stays
        // the same: with radius 1, alphas 0, 255, 0 become 85, 85, 85.
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / window;
            pixel(i) = qRgba(0, 0, 0, alpha);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) sum -= source[static_cast<std::size_t>(out)];
            if (in < length) sum += source[static_cast<std::size_t>(in)];
        }
    }
}

// The shadow's picture at device pixel ratio `dpr`, and where its top left corner goes
// (before the offset); a null image when it cannot be made.
QImage shadowPicture(const QPainterPath& shape, const QColor& colour, qreal radius, qreal dpr, QPointF& topLeft) {
    // Room for the blur to spread: three passes reach three box radii, about 1.5 × radius. For
    // radius 10 at ratio 1 the box is 5, the reach 15 and the pad 16.
    const qreal pad = std::ceil(radius * 1.5) + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    topLeft = bounds.topLeft();
    QImage mask((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return mask;
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur writes to the image's pixels directly.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // Three box passes approximate a Gaussian.
    const int box = std::max(1, static_cast<int>(std::lround(radius * dpr / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(mask, box, true);
        boxBlurAlpha(mask, box, false);
    }
    {
        QPainter p(&mask);
        // Keeps the blurred alpha, multiplied by the colour's own, and replaces the black with the
        // colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), colour);
    }
    // Set only now: on a mask that already had its ratio, the first painter would scale twice.
    mask.setDevicePixelRatio(dpr);
    return mask;
}

qreal ratioOf(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

}  // namespace

void paintDropShadow(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius,
                     QPointF offset) {
    QPointF topLeft;
    const QImage picture = shadowPicture(shape, colour, radius, ratioOf(painter), topLeft);
    if (!picture.isNull()) painter.drawImage(topLeft + offset, picture);
}

void DropShadow::paint(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius,
                       QPointF offset) {
    const qreal ratio = ratioOf(painter);
    // A picture that could not be made stays null and is tried again on the next call.
    if (picture_.isNull() || shape != shape_ || colour != colour_ || radius != radius_ || ratio != ratio_) {
        shape_ = shape;
        colour_ = colour;
        radius_ = radius;
        ratio_ = ratio;
        picture_ = shadowPicture(shape, colour, radius, ratio, topLeft_);
    }
    if (!picture_.isNull()) painter.drawImage(topLeft_ + offset, picture_);
}

}  // namespace tovra
