#pragma once
#include <functional>
#include <memory>

#include "ui/settings/SettingsServices.h"
#include "ui/surfaces/ChromeServices.h"
#include "ui/surfaces/SurfaceOwners.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class ClipboardController;
struct ClipViewContext;
class LoginItem;
class ScreenshotTool;
class Settings;
class SyntheticKeyboard;
class ToastCenter;

// What the first-run flow needs of the platform beyond the chrome.
struct OnboardingPlatform {
    SyntheticKeyboard& keyboard;
    ScreenshotTool& screenshots;
    LoginItem& loginItem;
};

// How the shell creates each surface owner, on first use. The popover, launcher, gallery and
// shelf are set by the composition root, which owns the clip views their rows and cards use.
struct SurfaceFactories {
    std::function<std::unique_ptr<PopoverOwner>()> popover;
    std::function<std::unique_ptr<PanelOwner>()> quickPaste;
    std::function<std::unique_ptr<GalleryOwner>()> notchShelf;
    std::function<std::unique_ptr<OnboardingOwner>()> onboarding;
    std::function<std::unique_ptr<ReleaseNotesOwner>()> releaseNotes;
    std::function<std::unique_ptr<WindowOwner>()> library;
    std::function<std::unique_ptr<PanelOwner>()> floatingShelf;
    // The settings window runs the delegate's actions (set up again, preview the gallery).
    std::function<std::unique_ptr<WindowOwner>(SettingsActions)> settings;
};

// The program's surfaces. The references (and those in `onboarding`, `settingsServices` and
// `clipViews`) must outlive every owner made.
SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                               ChromeServices chrome, OnboardingPlatform onboarding, SettingsServices settingsServices,
                               ClipViewContext& clipViews);

}  // namespace tovra
