/*
 * Supplies the blending for hovered tiles: helpers that clamp opacity and progress to 0 to 1, and
 * an animated progress that is sent towards 0 or 1 whenever the hover state changes.
 */
#include "ui/gallery/TileHover.h"

#include "ui/chrome/Motion.h"

namespace tovra {

QColor whiteAt(qreal opacity) { return withOpacity(QColor(255, 255, 255), opacity); }

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * qBound<qreal>(0, opacity, 1)));
    return color;
}

qreal between(qreal from, qreal to, qreal progress) { return from + (to - from) * qBound<qreal>(0, progress, 1); }

TileHover::TileHover(std::function<void()> changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {
    const Spring& snappy = Motion::snappy();
    animation_.setDuration(static_cast<int>(snappy.duration(false).count()));
    animation_.setEasingCurve(snappy.easingCurve());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        if (changed_) changed_();
    });
}

void TileHover::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    animation_.stop();
    // Starts from where the progress stands, so a change of direction never jumps: left at 0.6, it
    // runs from 0.6 to 0.
    animation_.setStartValue(progress_);
    animation_.setEndValue(hovering ? 1.0 : 0.0);
    animation_.start();
}

}  // namespace tovra
