/*
 * Draws the logo from an SVG resource, either alone as a rounded pixmap or with a drop shadow, and
 * wraps the shadowed form in a fixed-size widget. Corner, shadow blur and offset are all fractions
 * of the size from geometry, so the mark keeps its look at any scale. The widget's size hint and
 * its painting both take their margin from shadowRoom and must agree, or the shadow would be cut
 * at the widget's edge.
 */
#include "ui/chrome/BrandMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

#include "ui/chrome/Shadow.h"

namespace tovra {

namespace {
const QString kArtwork = QStringLiteral(":/tovra/brand/BrandLogo.svg");

// The same room is left on all four sides, enough for the lower one, where the offset adds to the
// blur. For size 64: 6.4 * 1.5 + 2.56 = 12.16, so 13, and sizeHint gives 64 + 26 = 90.
qreal shadowRoom(qreal size) {
    const BrandMark::Geometry g = BrandMark::geometry(size);
    return std::ceil(g.shadowRadius * 1.5 + g.shadowOffset.y());
}
}  // namespace

BrandMark::Geometry BrandMark::geometry(qreal size) {
    return Geometry{size, size * 0.24, size * 0.1, QPointF(0, size * 0.04), 0.25};
}

QPixmap BrandMark::pixmap(int size, qreal devicePixelRatio) {
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The painter works in device pixels here, because the ratio is set only after it has
        // finished; hence the radius comes from `pixels`, not `size`.
        const qreal radius = geometry(pixels).cornerRadius;
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
        painter.setClipPath(clip);
        QSvgRenderer renderer(kArtwork);
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);  // stretched, like a resizable image
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void BrandMark::paint(QPainter& painter, QPointF topLeft, qreal size) {
    const Geometry g = geometry(size);
    QPainterPath square;
    square.addRoundedRect(QRectF(topLeft, QSizeF(size, size)), g.cornerRadius, g.cornerRadius);
    paintDropShadow(painter, square, QColor::fromRgbF(0, 0, 0, static_cast<float>(g.shadowOpacity)), g.shadowRadius,
                    g.shadowOffset);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A fractional size is rendered rounded up, then scaled down to the exact square.
    const QPixmap art = pixmap(static_cast<int>(std::ceil(size)), dpr);
    painter.drawPixmap(QRectF(topLeft, QSizeF(size, size)), art, QRectF(QPointF(0, 0), art.size()));
}

BrandMark::BrandMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF BrandMark::markRect() const {
    const qreal room = shadowRoom(size_);
    return QRectF(room, room, size_, size_);
}

QSize BrandMark::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_ + 2 * shadowRoom(size_)));
    return {side, side};
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, markRect().topLeft(), size_);
}

}  // namespace tovra
