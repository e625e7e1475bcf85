#pragma once
#include <memory>

#include "platform/AccessibilityPreferences.h"
#include "platform/ObserverList.h"

namespace tovra {

// GNOME's settings through GSettings: Reduce Motion is org.gnome.desktop.interface
// enable-animations switched off; Reduce Transparency is org.gnome.desktop.a11y.interface
// high-contrast (GNOME's one request for plain, solid surfaces). A schema or key that is not
// installed reads as off. Changes arrive through the GLib main loop that Qt's event loop runs.
class GnomeAccessibilityPreferences final : public AccessibilityPreferences {
public:
    GnomeAccessibilityPreferences();
    ~GnomeAccessibilityPreferences() override;

    bool reduceMotion() const override;
    bool reduceTransparency() const override;
    ObserverID addObserver(std::function<void()> changed) override { return observers_.add(std::move(changed)); }
    void removeObserver(ObserverID id) override { observers_.remove(id); }

    // Whether the schemas were found (false on desktops without GNOME's schemas).
    bool hasAnimationSetting() const;
    bool hasContrastSetting() const;

private:
    struct Watch;
    std::unique_ptr<Watch> animations_;
    std::unique_ptr<Watch> contrast_;
    ObserverList<> observers_;
};

}  // namespace tovra
