/*
 * The setters store the new value before notifying, so an observer that reads it back sees it;
 * repeating a value notifies nobody.
 */
#include "platform/fake/FakeAccessibilityPreferences.h"

namespace tovra {

void FakeAccessibilityPreferences::setReduceMotion(bool on) {
    if (on == reduceMotion_) return;
    reduceMotion_ = on;
    observers_.notify();
}

void FakeAccessibilityPreferences::setReduceTransparency(bool on) {
    if (on == reduceTransparency_) return;
    reduceTransparency_ = on;
    observers_.notify();
}

}  // namespace tovra
