#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/onboarding/OnboardingFlow.h"

class QWidget;

namespace tovra {

// What the pages read of the flow's state.
struct OnboardingPageState {
    bool accessibilityGranted = false;
    bool screenGranted = false;
    bool launchAtLogin = false;
    bool importing = false;
    std::optional<std::int64_t> importedCount;
    // The global shortcuts the pages name, as bound now (ShortcutBindings::keysText and
    // recentKeysText); empty where none is bound.
    QString launcherKeys = QStringLiteral("Shift+Super+V");
    QString recentKeys = QStringLiteral("Ctrl+Super+0\u20139");
};

// What the pages' controls do.
struct OnboardingPageActions {
    std::function<void()> checkAccessibility;
    std::function<void()> checkScreenRecording;
    std::function<void()> importHistory;
    std::function<void(bool)> setLaunchAtLogin;
};

// The fixed texts of the pages that name what this build does on the Linux desktop.
namespace OnboardingTexts {
inline constexpr const char* accessibilityDetail =
    "Tovra pastes a clip straight into the app you’re working in by typing Ctrl+V for you through the X "
    "server’s XTEST extension. There is nothing to switch on; without XTEST (or on Wayland) the clip waits on "
    "the clipboard for you to paste.";
inline constexpr const char* screenDetail =
    "To capture screenshots into your encrypted history, Tovra runs your desktop’s screenshot tool "
    "(gnome-screenshot, Spectacle, maim or scrot). Optional — continue without one and install it any time.";
inline constexpr const char* checkAgain = "Check again";
// The last page's text, naming the launcher's shortcut as bound now (none: the tray).
QString doneDetail(const QString& launcherKeys);
// The tip under the launcher's keys, naming the recent-clip shortcuts; empty without any.
QString recentClipsTip(const QString& recentKeys);
}  // namespace OnboardingTexts

// Builds the page for `page`, padded for the flow's right pane. Object names mark the parts
// tests look for ("primaryAction" buttons, "importButton", "launchAtLogin", "granted").
QWidget* buildOnboardingPage(OnboardingFlow::Page page, const OnboardingPageState& state,
                             const OnboardingPageActions& actions);

}  // namespace tovra
