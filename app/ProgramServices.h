#pragma once
#include <QStringList>

#include <memory>

#include "controller/ConsoleToastCenter.h"
#include "controller/ControllerDependencies.h"
#include "controller/ForwardingQuickLookCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "platform/Clock.h"
#include "platform/linux/GnomeAccessibilityPreferences.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/X11ClipboardWatchers.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11GlobalPointerClicks.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11KeyboardHold.h"
#include "platform/linux/X11PointerSource.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "app/SurfaceRegistry.h"
#include "ui/settings/AutostartLoginItem.h"
#include "platform/linux/X11WindowSystem.h"
#include "ui/chrome/PanelToastCenter.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "app/ClipViewServices.h"
#include "app/ShellInput.h"
#include "app/input/TableShortcutLayer.h"
#include "ui/settings/SettingsServices.h"
#include "ui/onboarding/FeedbackClient.h"
#include "ui/surfaces/ChromeServices.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

// Every toast on screen, and as a "toast: <message>" line on standard output for logs.
class LoggedToastCenter final : public ToastCenter {
public:
    LoggedToastCenter(ToastCenter& screen, ToastCenter& log) : screen_(screen), log_(log) {}
    void show(const QString& message, const QString& systemImage, const std::optional<QString>& sourceBundleID,
              const std::optional<QString>& sourceAppName) override {
        screen_.show(message, systemImage, sourceBundleID, sourceAppName);
        log_.show(message, systemImage, sourceBundleID, sourceAppName);
    }

private:
    ToastCenter& screen_;
    ToastCenter& log_;
};

// The Linux services the controller and the surfaces run on, built once by the composition
// root after the application object exists. Main thread only; must outlive the controller
// and the shell.
class ProgramServices {
public:
    // `x11` is absent on a platform other than X11 (offscreen).
    // `configHome` replaces the XDG config folder (the settings file, the login item) when set:
    // a demo's throw-away one.
    explicit ProgramServices(std::shared_ptr<X11Connection> x11, QString configHome = {});

    // The controller's dependencies over these services and the user's real key store and
    // vault folder.
    ControllerDependencies controllerDependencies(const QStringList& arguments);

    Settings& settings() { return settings_; }
    QuickLookCenter& quickLook() { return quickLook_; }
    ToastCenter& toasts() { return toasts_; }
    ChromeServices chrome() { return {preferences_, windowSystem_, &clicks_}; }
    OnboardingPlatform onboarding() { return {keyboard_, screenshots_, loginItem_}; }
    const Clock& clock() const { return clock_; }
    ShellInput& input() { return input_; }
    // What the settings window works with: these services, the shortcut table and the
    // autostart entry that starts this program at login.
    SettingsServices settingsServices(ClipboardController& controller);
    // What the clip views of the surfaces run on, for the composition root to build once
    // the controller exists.
    ClipViewServices::Dependencies clipViewDependencies(ClipboardController& controller);

private:
    std::shared_ptr<X11Connection> x11_;
    LinuxPasteboard pasteboard_;
    X11FrontmostApplication frontmost_;
    QtScheduler scheduler_;
    SystemClock clock_;
    // Programs that list the clipboard's formats themselves; the keyboard waits for them.
    X11ClipboardWatchers clipboardWatchers_;
    X11SyntheticKeyboard keyboard_;
    LinuxScreenshotTool screenshots_;
    Settings settings_;
    GnomeAccessibilityPreferences preferences_;
    // Held from a shortcut's release until the panel it opens grabs the keyboard.
    X11KeyboardHold keyboardHold_;
    X11WindowSystem windowSystem_;
    X11GlobalPointerClicks clicks_;
    // The toast shows the source application's icon once the cache has read it.
    DesktopAppIconSource iconSource_;
    // Icon lookups read the source on this pool; it is declared after the source so that its
    // destruction waits for them before the source goes.
    QThreadPool iconPool_;
    AppIconCache appIcons_;
    PanelToastCenter panelToasts_;
    ConsoleToastCenter consoleToasts_;
    LoggedToastCenter toasts_;
    // Pointed at the real panel by ClipViewServices, which is built after the controller.
    ForwardingQuickLookCenter quickLook_;
    WebsitePreviewCache previewCache_;
    X11KeyGrabber keyGrabber_;
    X11PointerSource pointer_;
    ShellInput input_;
    TableShortcutLayer shortcutLayer_;
    AutostartLoginItem loginItem_;
    // The feedback service, made when the first feedback sheet is.
    std::unique_ptr<FeedbackClient> feedback_;
};

}  // namespace tovra
