/*
 * Draws the dot from two independent values: lit_, the turn between paused and capturing, and
 * breathe_, driven by a looping animation. setActive changes the first and restarts or stops the
 * second, while showing and hiding the widget affect only the breathing. Both merely request
 * repaints; look() combines them into a colour, glow and scale when paintEvent runs.
 */
#include "ui/popover/StatusDot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/Shadow.h"
#include "ui/chrome/Theme.h"

namespace tovra {

StatusDot::StatusDot(const AccessibilityPreferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences), lit_(preferences, Motion::snappy()) {
    lit_.settle(0);
    connect(&lit_, &ChoiceMotion::changed, this, qOverload<>(&QWidget::update));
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
        // Phases 0.5 and 1.5 both give 0.5, and phases 0 and 2 both give 0, so the loop restarts
        // without a jump.
        const qreal rising = phase <= 1 ? phase : 2 - phase;
        breathe_ = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(rising);
        update();
    });
}

void StatusDot::setActive(bool active) {
    // An unchanged state returns early; going on would restart the breath from its small phase.
    if (active == active_) return;
    active_ = active;
    if (isVisible()) {
        lit_.choose(active ? 1 : 0);
    } else {
        lit_.settle(active ? 1 : 0);
    }
    startIfNeeded();
    update();
}

qreal StatusDot::lit() const { return lit_.progress(1); }

void StatusDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startIfNeeded();
}

void StatusDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No animation runs while the dot is hidden; showEvent starts the breath afresh if the dot is
    // still active.
    animation_.stop();
}

void StatusDot::startIfNeeded() {
    // Starting a running animation does nothing, so it is stopped first to make each start begin
    // at phase 0.
    animation_.stop();
    breathe_ = 0;  // the small phase, without animation
    if (active_ && !preferences_.reduceMotion() && isVisible()) animation_.start();
    update();
}

StatusDot::Look StatusDot::look() const { return look(lit(), breathe_, preferences_.reduceMotion()); }

StatusDot::Look StatusDot::look(qreal lit, qreal breathe, bool reduceMotion) {
    const qreal on = std::clamp(lit, 0.0, 1.0);
    QColor glow = Theme::accent();
    glow.setAlphaF(static_cast<float>(glowOpacity * on));
    // The breathing scale belongs to the lit dot; the paused one is at full size.
    const qreal breathing = reduceMotion ? 1 : smallScale + (1 - smallScale) * breathe;
    // The scale's departure from full size is weighted by how lit the dot is: half lit at the
    // smallest breath, 1 + (0.82 - 1) * 0.5 gives 0.91.
    return {.fill = Theme::blend(Theme::secondaryText(), Theme::accent(), on),
            .glow = glow,
            .glowRadius = smallGlow + (fullGlow - smallGlow) * breathe,
            .scale = 1 + (breathing - 1) * on};
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look now = look();
    const QPointF centre = QRectF(rect()).center();
    // At full size the dot leaves 6 pixels on each side of the 18-pixel widget, which gives the
    // glow room.
    const qreal d = diameter * now.scale;
    QPainterPath dot;
    dot.addEllipse(centre, d / 2, d / 2);
    // The glow goes down first so that the dot covers its middle, and is skipped when fully
    // transparent.
    if (now.glow.alpha() > 0) paintDropShadow(painter, dot, now.glow, now.glowRadius, QPointF(0, 0));
    painter.fillPath(dot, now.fill);
}

}  // namespace tovra
