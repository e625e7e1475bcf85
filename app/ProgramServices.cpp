#include "app/ProgramServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/AllocatorTuning.h"
#include "core/EnvironmentValue.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/UnavailableSecureEnclave.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/onboarding/FeedbackSheet.h"

namespace tovra {

ProgramServices::ProgramServices(std::shared_ptr<X11Connection> x11, QString configHome)
    : x11_(std::move(x11)),
      pasteboard_(QGuiApplication::clipboard()),
      frontmost_(x11_),
      clipboardWatchers_(x11_, QGuiApplication::clipboard()),
      keyboard_(x11_, QGuiApplication::clipboard()),
      settings_(configHome.isEmpty() ? Settings::defaultPath() : configHome + QStringLiteral("/Tovra/Tovra.conf")),
      windowSystem_(x11_, &keyboardHold_),
      iconSource_(IconTheme::fromEnvironment(QIcon::themeName())),
      appIcons_(iconSource_, iconPool_),
      panelToasts_(preferences_, windowSystem_, scheduler_, clock_,
                   [this](const std::optional<QString>& bundleID, const std::optional<QString>& appName) {
                       return appIcons_.icon(bundleID, appName);
                   }),
      consoleToasts_(stdout),
      toasts_(panelToasts_, consoleToasts_),
      keyGrabber_(QGuiApplication::platformName().toStdString()),
      pointer_(x11_),
      input_(settings_, scheduler_, clock_, keyGrabber_, keyboardHold_, pointer_),
      shortcutLayer_(input_.shortcuts()),
      loginItem_(QCoreApplication::applicationFilePath(), configHome) {
    // A burst of lookups (a list's sources) starts a thread each; they end soon after, with
    // what they kept for reuse, rather than waiting out Qt's half minute.
    iconPool_.setExpiryTimeout(workerThreadLifetimeMs);
    // The first toast about an application asks for its icon; the toast takes it when it arrives.
    QObject::connect(&appIcons_, &AppIconCache::iconFound, &panelToasts_, &PanelToastCenter::appIconsChanged);
    keyboard_.setClipboardWatchers(&clipboardWatchers_);
    // A paste keystroke while a panel of ours or the shortcut's hold has the keyboard would
    // type into the panel (a paste stack's next clip into a popover opened meanwhile).
    keyboard_.setKeyboardHeldHere([this] {
        return keyboardHold_.state() != KeyboardHold::State::free || FloatingPanel::programHoldsKeyboard();
    });
    // A setting the file did not take would be gone at the next start without a word.
    QObject::connect(&settings_, &Settings::writeFailed, &settings_, [this] {
        toasts().show(settings_.writeFailureText(), ToastSymbol::failure);
    });
    // Nor would an unreadable file: secrets refused and excluded applications would be
    // captured while every setting reads as unset. Told once the event loop runs.
    if (settings_.unreadable())
        QTimer::singleShot(0, &settings_, [this] { toasts().show(settings_.readFailureText(), ToastSymbol::failure); });
}

SettingsServices ProgramServices::settingsServices(ClipboardController& controller) {
    return SettingsServices{
        .controller = controller,
        .settings = settings_,
        .shortcuts = shortcutLayer_,
        .loginItem = loginItem_,
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
        .makerSite = SettingsServices::buildMakerSite(),
        .feedbackSheet = FeedbackEndpoint::fromBuild().available()
                             ? std::function<QWidget*(QWidget*)>([this](QWidget* parent) -> QWidget* {
                                   if (!feedback_) feedback_ = std::make_unique<FeedbackClient>();
                                   return new FeedbackSheet(*feedback_, preferences_, windowSystem_, parent);
                               })
                             : nullptr,
        .preferences = &preferences_,
        .windowSystem = &windowSystem_,
    };
}

ClipViewServices::Dependencies ProgramServices::clipViewDependencies(ClipboardController& controller) {
    return {controller, settings_, appIcons_, previewCache_, preferences_, windowSystem_, &clicks_, &quickLook_};
}

ControllerDependencies ProgramServices::controllerDependencies(const QStringList& arguments) {
    return ControllerDependencies{
        .pasteboard = pasteboard_,
        .frontmost = frontmost_,
        .scheduler = scheduler_,
        .clock = clock_,
        .keyboard = keyboard_,
        .screenshots = screenshots_,
        .settings = settings_,
        .toasts = toasts_,
        .quickLook = quickLook_,
        .previewCache = previewCache_,
        .keyProtector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
        .secretStore = std::make_shared<FileSecretStore>(FileSecretStore::defaultStore()),
        .vaultDirectory = defaultVaultDirectory(),
        .temporaryDirectory = std::filesystem::temp_directory_path(),
        .arguments = arguments,
        .demoEnvironmentValue = environmentValue("TOVRA_DEMO"),
        .bundleIdentifier = QGuiApplication::desktopFileName(),
        .blobWriter = nullptr,
    };
}

}  // namespace tovra
