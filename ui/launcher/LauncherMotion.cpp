/*
 * Turns a progress value into a scale and an opacity about a centre, and plays that pose on a
 * widget through a graphics effect; a second path covers a widget with a grabbed picture and fades
 * it out. play() parents the animation to the effect, so the two go together when the effect is
 * taken off. The crossfade reuses one animation, which start() stops before it takes the next
 * picture.
 */
#include "ui/launcher/LauncherMotion.h"

#include <QPainter>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"

namespace tovra {

LauncherPose LauncherPose::scaleFade(qreal fromScale, qreal progress) {
    // Only the opacity is clamped: from 0.96 at progress 1.05 the scale is 0.96 + 0.04 × 1.05 =
    // 1.002, while the opacity stays at 1.
    return {fromScale + (1.0 - fromScale) * progress, std::clamp(progress, 0.0, 1.0)};
}

void LauncherPose::apply(QPainter& painter, const QPointF& centre) const {
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void LauncherScaleFade::setProgress(qreal progress) {
    progress_ = progress;
    update();
}

void LauncherScaleFade::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    // The device-independent size matches the logical offset: at a pixel ratio of 2, a pixmap 200
    // pixels wide counts as 100 here, which keeps the centre right.
    const QRectF area(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    LauncherPose::scaleFade(fromScale_, progress_).apply(*painter, area.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void LauncherScaleFade::play(QWidget& widget, qreal fromScale, const Spring& spring,
                             const AccessibilityPreferences& preferences) {
    if (preferences.reduceMotion()) return;
    auto* effect = new LauncherScaleFade(fromScale, &widget);
    widget.setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(effect);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    spring.apply(*animation, preferences);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& value) { effect->setProgress(value.toReal()); });
    QPointer<QWidget> target(&widget);
    QObject::connect(animation, &QAbstractAnimation::finished, effect, [target, effect] {
        // At rest the widget paints directly again (an effect renders through a pixmap).
        if (target && target->graphicsEffect() == effect) target->setGraphicsEffect(nullptr);
    });
    animation->start();
}

LauncherCrossfade::LauncherCrossfade(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    connect(&animation_, &QAbstractAnimation::finished, this, &QWidget::hide);
}

void LauncherCrossfade::start(QWidget& target, const Spring& spring, const AccessibilityPreferences& preferences) {
    animation_.stop();
    if (preferences.reduceMotion() || !target.isVisible()) {
        hide();
        return;
    }
    // The picture must be taken while the target still shows its old content, so start() comes
    // before the change.
    picture_ = target.grab();
    setGeometry(target.geometry());
    opacity_ = 1;
    show();
    raise();
    animation_.setStartValue(1.0);
    animation_.setEndValue(0.0);
    spring.apply(animation_, preferences);
    animation_.start();
}

void LauncherCrossfade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An overshooting spring takes the value below its end: 1.05 of the way from 1 to 0 is -0.05,
    // painted as 0.
    painter.setOpacity(std::clamp(opacity_, 0.0, 1.0));
    painter.drawPixmap(QPoint(), picture_);
}

}  // namespace tovra
