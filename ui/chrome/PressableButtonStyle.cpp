/*
 * Gives a button its pressed look by painting a scaled, faded picture of it in place of its own
 * painting. Press and release each take a new picture and animate one shared amount towards 1 or
 * 0. The event filter turns that amount into a scale and opacity, and lets the button paint itself
 * again once it is back at rest.
 */
#include "ui/chrome/PressableButtonStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"

namespace tovra {

PressableButtonStyle::Look PressableButtonStyle::look(bool pressed) {
    return pressed ? Look{pressedScale, pressedOpacity} : Look{1, 1};
}

PressableButtonStyle* PressableButtonStyle::attach(QAbstractButton& button,
                                                   const AccessibilityPreferences& preferences) {
    // The button owns the returned object as its QObject child and deletes it.
    return new PressableButtonStyle(button, preferences);
}

PressableButtonStyle::PressableButtonStyle(QAbstractButton& button, const AccessibilityPreferences& preferences)
    : QObject(&button), button_(&button), preferences_(preferences) {
    button.installEventFilter(this);
    connect(&button, &QAbstractButton::pressed, this, [this] { animateTo(1); });
    connect(&button, &QAbstractButton::released, this, [this] { animateTo(0); });
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Reconfiguring a stopped animation also reports a value; only a running one counts.
        if (animation_.state() != QAbstractAnimation::Running) return;
        amount_ = value.toReal();
        if (button_) button_->update();
    });
}

PressableButtonStyle::Look PressableButtonStyle::current() const {
    const Look released = look(false);
    const Look pressed = look(true);
    // Not clamped: the spring overshoots slightly, so the amount can pass a little beyond 0 or 1.
    return {released.scale + (pressed.scale - released.scale) * amount_,
            released.opacity + (pressed.opacity - released.opacity) * amount_};
}

void PressableButtonStyle::takePicture() {
    // A widget cannot render itself inside its own paint event, so the picture the press shows
    // is taken here, as the press or release happens (the button already shows its new state).
    picture_ = QPixmap();
    if (!button_ || button_->size().isEmpty()) return;
    const qreal dpr = button_->devicePixelRatioF();
    QPixmap picture(button_->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    // render() sends a paint event through this same filter; the flag lets it reach the button's
    // own painting.
    rendering_ = true;
    button_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    rendering_ = false;
    picture_ = picture;
}

void PressableButtonStyle::animateTo(qreal amount) {
    takePicture();
    // Stopped before reconfiguring, so that values reported meanwhile fail the running check.
    animation_.stop();
    Motion::snappy().apply(animation_, preferences_);
    // Under Reduce Motion the duration is 0, so the end value is set directly.
    if (animation_.duration() == 0) {
        amount_ = amount;
        if (button_) button_->update();
        return;
    }
    // Starts from the current amount: a release at 0.4 runs from 0.4 to 0 without a jump.
    animation_.setStartValue(amount_);
    animation_.setEndValue(amount);
    animation_.start();
}

bool PressableButtonStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || watched != button_ || rendering_) return false;
    const Look now = current();
    if (now == look(false)) {
        picture_ = QPixmap();
        return false;  // at rest: the button paints itself as usual
    }
    // After a resize the picture no longer fits, so the button paints itself.
    if (picture_.isNull() || picture_.deviceIndependentSize() != QSizeF(button_->size())) return false;
    QPainter painter(button_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(now.opacity);
    const QPointF centre = QRectF(button_->rect()).center();
    painter.translate(centre);
    painter.scale(now.scale, now.scale);
    painter.translate(-centre);
    painter.drawPixmap(QPointF(0, 0), picture_);
    // Stops the event here, or the button would paint over the picture.
    return true;
}

}  // namespace tovra
