/*
 * Draws one palette chip purely from its arguments; nothing is kept between calls. look() turns
 * the hover progress into border, scale and shadow, paint() applies these together with the
 * pressed look, and resting() runs the same paint() into a transparent pixmap, so a copied chip
 * matches one painted directly at rest.
 */
#include "ui/gallery/SwatchChip.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/Shadow.h"
#include "ui/gallery/TileHover.h"

namespace tovra::SwatchChip {

// Progress outside 0 to 1 is clamped. At 0.5 the border is 1.25 wide, the scale 1.025 and the
// shadow's opacity 0.15.
Look look(qreal hover) {
    const qreal h = qBound<qreal>(0, hover, 1);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(static_cast<float>(0.3 * h));
    return {whiteAt(between(0.14, 0.45, h)), between(1, 1.5, h), between(1, 1.05, h), shadow};
}

QColor emptyFill() {
    QColor grey(128, 128, 128);
    grey.setAlphaF(0.3f);
    return grey;
}

QColor hexTextColor() { return Qt::white; }

QString help(const std::optional<QString>& hex) {
    return (hex ? *hex : QStringLiteral("Color")) + QStringLiteral(" \u2014 click to copy");
}

void paint(QPainter& painter, QPointF origin, const std::optional<QColor>& color, const std::optional<QString>& hex,
           qreal hover, bool pressed) {
    const Look l = look(hover);
    const PressableButtonStyle::Look press = PressableButtonStyle::look(pressed);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied, so an opacity the caller has set still counts.
    painter.setOpacity(painter.opacity() * press.opacity);
    const QRectF square(origin.x() + margin, origin.y() + margin, side, side);
    // Moves the origin to the swatch's centre and back, so the chip grows evenly on all sides.
    painter.translate(square.center());
    painter.scale(l.scale * press.scale, l.scale * press.scale);
    painter.translate(-square.center());

    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    if (l.shadow.alpha() > 0) paintDropShadow(painter, shape, l.shadow, 8, QPointF(0, 4));
    painter.fillPath(shape, color ? *color : emptyFill());

    if (hex) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(9);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QPointF baseline(square.left() + 5, square.bottom() - 5 - metrics.descent());
        QPainterPath text;
        text.addText(baseline, font, *hex);
        // A soft black shadow keeps the white text readable on light swatches.
        paintDropShadow(painter, text, QColor(0, 0, 0, 128), 1, QPointF());
        painter.fillPath(text, hexTextColor());
    }

    // A pen is centred on its path; going in by half its width keeps the stroke inside the
    // swatch's edge.
    const qreal inset = l.borderWidth / 2;
    QPainterPath border;
    border.addRoundedRect(square.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.setPen(QPen(l.border, l.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
    painter.restore();
}

QPixmap resting(const std::optional<QColor>& color, const std::optional<QString>& hex, qreal pixelRatio) {
    // Sized in device pixels: the 74 × 82 frame at ratio 2 gives 148 × 164.
    QPixmap picture(frame() * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QPointF(), color, hex, 0, false);
    return picture;
}

}  // namespace tovra::SwatchChip
