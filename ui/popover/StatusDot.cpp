#include "ui/popover/StatusDot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Shadow.h"
#include "ui/chrome/Theme.h"

namespace tovra {

StatusDot::StatusDot(const AccessibilityPreferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    // One animation value runs 0 → 2 per full cycle; the breath rises over the first half and
    // falls over the second, each eased in and out.
    animation_.setStartValue(0.0);
    animation_.setEndValue(2.0);
    animation_.setDuration(2 * halfCycleMs);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal phase = value.toReal();
        const qreal rising = phase <= 1 ? phase : 2 - phase;
        breathe_ = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(rising);
        update();
    });
}

void StatusDot::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    startIfNeeded();
    update();
}

void StatusDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startIfNeeded();
}

void StatusDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    animation_.stop();
}

void StatusDot::startIfNeeded() {
    animation_.stop();
    breathe_ = 0;  // the small phase, without animation
    if (active_ && !preferences_.reduceMotion() && isVisible()) animation_.start();
    update();
}

StatusDot::Look StatusDot::look() const {
    Look out;
    out.fill = active_ ? Theme::accent() : Theme::secondaryText();
    QColor glow = Theme::accent();
    glow.setAlphaF(active_ ? glowOpacity : 0);
    out.glow = glow;
    out.glowRadius = smallGlow + (fullGlow - smallGlow) * breathe_;
    out.scale = active_ && !preferences_.reduceMotion() ? smallScale + (1 - smallScale) * breathe_ : 1;
    return out;
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look now = look();
    const QPointF centre = QRectF(rect()).center();
    const qreal d = diameter * now.scale;
    QPainterPath dot;
    dot.addEllipse(centre, d / 2, d / 2);
    if (now.glow.alpha() > 0) paintDropShadow(painter, dot, now.glow, now.glowRadius, QPointF(0, 0));
    painter.fillPath(dot, now.fill);
}

}  // namespace tovra
