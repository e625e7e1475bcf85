/*
 * Builds the table of factories from which the shell makes its surface owners, and fits the
 * onboarding and release-notes controllers to the owner interfaces. Filling the table creates no
 * surface: a factory makes a new owner when it is called and hands it to the caller. The entries
 * left empty here are for the composition root to set.
 */
#include "app/SurfaceRegistry.h"

#include "app/SettingsWindowOwner.h"
#include "ui/clip/ClipViewContext.h"
#include "paste/Permissions.h"
#include "ui/library/LibraryWindowController.h"
#include "ui/onboarding/OnboardingController.h"
#include "ui/onboarding/ReleaseNotesController.h"
#include "ui/onboarding/ReleaseNotesView.h"
#include "ui/surfaces/ChromeServices.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {
namespace {

class FirstRunOwner final : public OnboardingOwner {
public:
    FirstRunOwner(ClipboardController& controller, Settings& settings, ChromeServices chrome, OnboardingPlatform platform)
        : permissions_(platform.keyboard, platform.screenshots),
          flow_(OnboardingServices{controller, permissions_, platform.loginItem, chrome.preferences, chrome.windowSystem,
                                   &settings},
                settings) {
        // The handler is looked up when the flow finishes, not copied now, so one assigned to this
        // owner after construction still runs. With none set, nothing more happens.
        flow_.onFinish = [this] {
            if (onFinish) onFinish();
        };
    }
    void show() override { flow_.show(); }
    QWidget* window() const override { return flow_.window(); }
    void dropWindow() override { flow_.dropWindow(); }

private:
    // Declared before flow_, which is handed it in its services: members are constructed in this
    // order and destroyed in reverse, so the permissions exist for as long as the flow does.
    Permissions permissions_;
    OnboardingController flow_;
};

class WhatsNewOwner final : public ReleaseNotesOwner {
public:
    WhatsNewOwner(Settings& settings, ChromeServices chrome)
        : notes_(settings, releaseNotesWindowFactory(chrome.preferences, chrome.windowSystem)) {}
    void showIfNeeded() override { notes_.showIfNeeded(); }
    QWidget* window() const override { return releaseNotesWidget(notes_.window()); }
    void dropWindow() override { notes_.dropWindow(); }

private:
    ReleaseNotesController notes_;
};

}  // namespace

SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                               ChromeServices chrome, OnboardingPlatform onboarding,
                               SettingsServices settingsServices, ClipViewContext& clipViews) {
    // The closures outlive this call, so they copy the bundles passed by value. The references
    // inside such a copy, like the keyboard in `onboarding`, still name the caller's objects.
    return SurfaceFactories{
        // Made by the composition root (see SurfaceFactories).
        .popover = {},
        .quickPaste = {},
        .notchShelf = {},
        .onboarding = [&controller, &settings, chrome, onboarding]() -> std::unique_ptr<OnboardingOwner> {
            return std::make_unique<FirstRunOwner>(controller, settings, chrome, onboarding);
        },
        .releaseNotes = [&settings, chrome]() -> std::unique_ptr<ReleaseNotesOwner> {
            return std::make_unique<WhatsNewOwner>(settings, chrome);
        },
        .library = [&controller, &settings, &toasts, &clipViews]() -> std::unique_ptr<WindowOwner> {
            return std::make_unique<LibraryWindowController>(
                LibraryServices{controller, settings, toasts, clipViews, nullptr, {}});
        },
        .floatingShelf = {},
        .settings = [settingsServices](SettingsActions actions) -> std::unique_ptr<WindowOwner> {
            // The services stay in the closure for a further call; the actions belong to this call
            // alone and are moved on.
            return std::make_unique<SettingsWindowOwner>(settingsServices, std::move(actions));
        },
    };
}

}  // namespace tovra
