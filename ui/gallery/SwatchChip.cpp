#include "ui/gallery/SwatchChip.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include "controller/ClipboardController.h"
#include "ui/chrome/ClipColorParser.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/Shadow.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

SwatchChip::Look SwatchChip::look(qreal hover) {
    const qreal h = qBound<qreal>(0, hover, 1);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(static_cast<float>(0.3 * h));
    return {whiteAt(between(0.14, 0.45, h)), between(1, 1.5, h), between(1, 1.05, h), shadow};
}

QColor SwatchChip::emptyFill() {
    QColor grey(128, 128, 128);
    grey.setAlphaF(0.3f);
    return grey;
}

QColor SwatchChip::hexTextColor() { return Qt::white; }

QString SwatchChip::help(const std::optional<QString>& hex) {
    return (hex ? *hex : QStringLiteral("Color")) + QStringLiteral(" \u2014 click to copy");
}

SwatchChip::SwatchChip(ClipViewContext& context, const Clip& clip, QWidget* parent)
    : QAbstractButton(parent), context_(context), clip_(clip), hover_([this] { update(); }) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help(hex_));
    setAccessibleName(help(hex_));
    PressableButtonStyle::attach(*this, context_.accessibility);
    // The stored clip goes to the clipboard, with all its items: never the hex text.
    connect(this, &QAbstractButton::clicked, this, [this] { context_.controller.copyToClipboard(clip_); });
    load();
}

void SwatchChip::load() {
    const qint64 id = clip_.id;
    context_.controller.loadData(clip_).then(this, [this, id](std::optional<Bytes> bytes) {
        if (id != clip_.id) return;
        loaded_ = true;
        if (!bytes) return;
        const auto formats =
            ClipColorParser::formats(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                                static_cast<qsizetype>(bytes->size())));
        if (!formats) return;
        color_ = formats->color;
        hex_ = formats->hex;
        setToolTip(help(hex_));
        setAccessibleName(help(hex_));
        update();
    });
}

void SwatchChip::enterEvent(QEnterEvent* event) {
    hover_.setHovering(true);
    QAbstractButton::enterEvent(event);
}

void SwatchChip::leaveEvent(QEvent* event) {
    hover_.setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void SwatchChip::paintEvent(QPaintEvent*) {
    const Look l = look(hover_.progress());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(margin, margin, side, side);
    painter.translate(square.center());
    painter.scale(l.scale, l.scale);
    painter.translate(-square.center());

    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    if (l.shadow.alpha() > 0) paintDropShadow(painter, shape, l.shadow, 8, QPointF(0, 4));
    painter.fillPath(shape, color_ ? *color_ : emptyFill());

    if (hex_) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(9);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QPointF baseline(square.left() + 5, square.bottom() - 5 - metrics.descent());
        QPainterPath text;
        text.addText(baseline, font, *hex_);
        // A soft black shadow keeps the white text readable on light swatches.
        paintDropShadow(painter, text, QColor(0, 0, 0, 128), 1, QPointF());
        painter.fillPath(text, hexTextColor());
    }

    const qreal inset = l.borderWidth / 2;
    QPainterPath border;
    border.addRoundedRect(square.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.setPen(QPen(l.border, l.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

}  // namespace tovra
