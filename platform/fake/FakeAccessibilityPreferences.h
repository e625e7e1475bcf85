/*
 * Keeps two preference switches in memory, both off at first, and tells observers when one
 * changes. Both switches share one observer list and the callback takes no argument, so an
 * observer has to read the getters to learn which of them moved.
 */
#pragma once
#include "platform/AccessibilityPreferences.h"
#include "platform/ObserverList.h"

namespace tovra {

// Preferences the test sets; every change that alters a value notifies the observers.
class FakeAccessibilityPreferences final : public AccessibilityPreferences {
public:
    bool reduceMotion() const override { return reduceMotion_; }
    bool reduceTransparency() const override { return reduceTransparency_; }
    ObserverID addObserver(std::function<void()> changed) override { return observers_.add(std::move(changed)); }
    void removeObserver(ObserverID id) override { observers_.remove(id); }

    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);
    std::size_t observerCount() const { return observers_.size(); }

private:
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
    ObserverList<> observers_;
};

}  // namespace tovra
