#pragma once
#include <QEasingCurve>

#include <chrono>

class QVariantAnimation;

namespace tovra {

class AccessibilityPreferences;

// A response/damping spring: `response` is the period of the undamped oscillation in
// seconds, `dampingFraction` the fraction of critical damping (below 1 it overshoots a
// little). Qt animations run it as a fixed-length easing curve lasting until it settles.
struct Spring {
    double response = 0;
    double dampingFraction = 0;
    double blendDuration = 0;

    // Position after `seconds`: 0 at the start, 1 at the target (above 1 while overshooting).
    double position(double seconds) const;
    // Time until the motion stays within 0.1 % of its target.
    std::chrono::milliseconds settlingDuration() const;
    // The spring over its settling duration, ending exactly at 1.
    QEasingCurve easingCurve() const;
    // How long an animation on this spring lasts: nothing under Reduce Motion.
    std::chrono::milliseconds duration(bool reduceMotion) const;

    // Gives `animation` this spring's curve and duration for the current preferences.
    void apply(QVariantAnimation& animation, const AccessibilityPreferences& preferences) const;
};

// The three springs every surface animates with.
namespace Motion {
const Spring& snappy();
const Spring& quick();
const Spring& smooth();
}  // namespace Motion

}  // namespace tovra
