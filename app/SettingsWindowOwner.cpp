/*
 * Presents one settings window, made on demand from the stored services and actions.
 */
#include "app/SettingsWindowOwner.h"

#include "ui/settings/SettingsView.h"

namespace tovra {

SettingsWindowOwner::SettingsWindowOwner(SettingsServices services, SettingsActions actions)
    : services_(std::move(services)), actions_(std::move(actions)) {}

// Defaulted here because destroying the unique_ptr needs the complete SettingsWindow, which the
// header only declares.
SettingsWindowOwner::~SettingsWindowOwner() = default;

void SettingsWindowOwner::show() {
    if (!window_) window_ = std::make_unique<SettingsWindow>(services_, actions_);
    window_->present();
}

// Null until the first show(); this object keeps ownership.
QWidget* SettingsWindowOwner::window() const { return window_.get(); }

}  // namespace tovra
