/*
 * Moves a set of marks with one clock that runs from 0 to 1. choose() takes the clock's duration
 * from the spring and restarts it, running ticks go to the marks and out through changed(), and
 * settle() bypasses the clock.
 */
#include "ui/popover/ChoiceMotion.h"

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"

namespace tovra {

ChoiceMotion::ChoiceMotion(const AccessibilityPreferences& preferences, const Spring& spring, QObject* parent)
    : QObject(parent), preferences_(preferences), spring_(spring) {
    clock_.setStartValue(0.0);
    clock_.setEndValue(1.0);
    connect(&clock_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Reconfiguring a stopped animation also reports a value; only a running one counts.
        if (clock_.state() != QAbstractAnimation::Running) return;
        marks_.setClock(value.toReal());
        emit changed();
    });
    connect(&clock_, &QVariantAnimation::finished, this, [this] {
        marks_.setClock(1);
        emit changed();
    });
}

void ChoiceMotion::choose(Key key) {
    if (chosen_ == key) return;
    spring_.apply(clock_, preferences_);
    // The first choice has nothing to move from, so it lands at once, as does one with no
    // duration.
    if (!chosen_ || clock_.duration() == 0) {
        settle(key);
        return;
    }
    chosen_ = key;
    // start() does nothing on a running animation, so a change half-way needs this stop to begin
    // again at 0.
    clock_.stop();
    marks_.glideTo(key, 0);
    clock_.start();
    emit changed();
}

void ChoiceMotion::settle(Key key) {
    clock_.stop();
    chosen_ = key;
    marks_.settle(key, 0);
    emit changed();
}

}  // namespace tovra
