#pragma once
#include "paste/Permission.h"
#include "platform/ScreenshotTool.h"
#include "platform/SyntheticKeyboard.h"

namespace tovra {

// Checks, requests and opens the settings of the program's two permissions. Keeps no state
// of its own: every answer is asked of the platform at the moment of the call.
//
// Thread: main thread only. Ownership: holds references to the platform services, which
// must outlive it. Errors: nothing throws.
class Permissions {
public:
    Permissions(SyntheticKeyboard& keyboard, ScreenshotTool& screenshots)
        : keyboard_(keyboard), screenshots_(screenshots) {}

    bool isGranted(Permission permission) const;
    // Asks the system for the permission (its prompt, where there is one); the outcome is
    // not reported.
    void request(Permission permission);
    void openSettings(Permission permission);

private:
    SyntheticKeyboard& keyboard_;
    ScreenshotTool& screenshots_;
};

}  // namespace tovra
