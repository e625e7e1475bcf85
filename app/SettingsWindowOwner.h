#pragma once
#include <memory>

#include "ui/settings/SettingsServices.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class SettingsWindow;

// The settings window's owner: builds the window on its first show and keeps it (closing it
// only hides it, so the picked tab and every tab's state survive).
class SettingsWindowOwner final : public WindowOwner {
public:
    SettingsWindowOwner(SettingsServices services, SettingsActions actions);
    ~SettingsWindowOwner() override;

    void show() override;
    QWidget* window() const override;

private:
    SettingsServices services_;
    SettingsActions actions_;
    std::unique_ptr<SettingsWindow> window_;
};

}  // namespace tovra
