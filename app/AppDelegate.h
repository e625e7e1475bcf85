#pragma once
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/LaunchOptions.h"
#include "app/SurfaceRegistry.h"


class QScreen;

namespace tovra {

class ClipboardController;
class QuickLookCenter;
class Settings;
class AppDelegate;

struct AppDelegateDependencies {
    ClipboardController& controller;
    Settings& settings;
    QuickLookCenter& quickLook;
    SurfaceFactories surfaces;
    // The process arguments and the build's preview surface (the demo surface choice).
    QStringList arguments;
    QString previewSurface;
    // Ends the event loop so the process exits with status 0.
    std::function<void()> terminate;
    // Registers the global shortcuts and starts hover access (not in demo mode); empty while
    // the program has neither.
    std::function<void(AppDelegate&)> startShortcutsAndHover;
};

// Ends the event loop without asking the windows first. Qt's quit() lets any window that
// refuses its close (the feedback sheet does) cancel the quit, after the clean-up for it ran.
void endEventLoop();

// Owns the surface owners (each created on first use, kept until the process ends), runs the
// launch sequence, answers re-open and quit requests and links the panels. The controller is
// the composition root's; the delegate holds it for its lifetime. Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppDelegateDependencies dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    ClipboardController& controller() { return controller_; }

    // The owners; reading one creates it.
    PopoverOwner& popover();
    PanelOwner& quickPaste();
    OnboardingOwner& onboarding();
    GalleryOwner& notchShelf();
    ReleaseNotesOwner& releaseNotes();
    WindowOwner& library();
    PanelOwner& floatingShelf();
    WindowOwner& settingsWindow();
    // Whether an owner exists yet (what the launch created and what it left for later).
    bool hasQuickPaste() const { return quickPaste_ != nullptr; }
    bool hasNotchShelf() const { return notchShelf_ != nullptr; }
    bool hasOnboarding() const { return onboarding_ != nullptr; }
    bool hasReleaseNotes() const { return releaseNotes_ != nullptr; }
    bool hasLibrary() const { return library_ != nullptr; }
    bool hasFloatingShelf() const { return floatingShelf_ != nullptr; }

    // The launch after the self-test switch and the single-instance check: links the panels,
    // installs the screenshot hooks, starts shortcuts and hover access (not in demo mode),
    // shows the first-run flow when onboarding was not done, then unlocks and starts capture
    // and afterwards shows the what's-new window or, in demo mode, the demo surface.
    void applicationDidFinishLaunching();
    // Another launch asked this copy to open again. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Quits once the controller's clean-up allowed it; otherwise says so in an alert and
    // keeps running. A request while one is being answered, or after the quit was decided,
    // is ignored.
    void applicationShouldTerminate();
    // A quit asked for by a signal (the session ends, or a terminal's interrupt): the same
    // clean-up, but the program ends whatever it answers, without an alert. A quit already
    // being answered then ends the program too.
    void applicationShouldTerminateOnSignal();

    // The popover's callbacks.
    void toggleGallery();
    void togglePinboard();
    void showLibrary() { library().show(); }
    // The settings window's callbacks.
    void replaySetup() { onboarding().show(); }
    void previewGallery(bool nearDock) { notchShelf().show(nullptr, nearDock); }

    // Whether a surface that lists clips is open: the popover, the launcher, the gallery, the
    // shelf or the library window (Quick Look opens above one of them). Creates no owner.
    bool clipSurfaceOpen() const;
    // The memory went back after a quiet spell: a closed window that kept what it listed (the
    // library) lets go of it too. Creates no owner.
    void letClosedSurfacesGo();

    // Closes the launcher, the gallery, the popover and Quick Look: the panels that may hold
    // the keyboard (before a paste that must reach the user's application).
    void closeKeyboardPanels();
    // Ctrl+, in any of our windows: the settings, in front. The launcher, the gallery and Quick
    // Look float over every window and hold the keys, so they close first: the settings would
    // open under them and take the keys unseen.
    void showSettingsInFront();

    // Hover access's closures.
    bool canOpenHover();
    void openFromHover(QScreen* screen, bool nearDock) { notchShelf().show(screen, nearDock); }

    void runDemoSurfaceChoice();

    // The panic-wipe shortcut's confirmation: a critical alert brought to the front, shown
    // without a nested event loop. "Wipe Everything" runs the controller's panic wipe; any
    // other answer does nothing. While it is up another press raises it rather than stacking
    // a second one.
    void confirmPanicWipe();
    QMessageBox* panicWipeAlert() const { return panicWipeAlert_; }

    bool galleryWasVisible() const { return galleryWasVisible_; }
    bool floatingShelfWasVisible() const { return floatingShelfWasVisible_; }
    bool isTerminating() const { return terminating_; }
    // The alert of a quit that was cancelled, while it is open.
    QMessageBox* quitAlert() const { return quitAlert_; }

    static QString quitAlertText() { return QStringLiteral("Couldn't clear session history"); }
    static QString quitAlertSuffix() { return QStringLiteral(" Unlock your vault and try again."); }
    static QString panicWipeAlertText() { return QStringLiteral("Panic-wipe Tovra?"); }
    static QString panicWipeAlertDetail() {
        return QStringLiteral("This permanently destroys your entire encrypted history and its keys. This cannot be "
                              "undone.");
    }
    static QString panicWipeConfirmTitle() { return QStringLiteral("Wipe Everything"); }
    static QString panicWipeCancelTitle() { return QStringLiteral("Cancel"); }

signals:
    // The launch task ended (after the unlock attempt and what follows it).
    void launchFinished();
    // A quit was refused by the controller's clean-up; the alert is up.
    void quitCancelled();
    // A signal's quit ends the program although the clean-up could not clear the history
    // (the controller's terminationProblem() says why); emitted just before the loop ends.
    void quittingWithoutClearing();

private:
    void linkPanels();
    void installScreenshotHooks();
    void closeFirstRunAndWhatsNew();
    // The popover, if one was ever made (it is not made just to be hidden).
    void hidePopover();
    bool popoverShown() const;
    void activate();
    void showQuitAlert();
    // Shows an alert over every window, the panels that hold the keyboard closed.
    void present(QMessageBox* alert);
    // Closes the launcher, the gallery and Quick Look, which float over every window.
    void closeFloatingPanels();

    template <typename Owner>
    Owner& lazy(std::unique_ptr<Owner>& owner, const std::function<std::unique_ptr<Owner>()>& make) {
        if (!owner) owner = make();
        return *owner;
    }

    ClipboardController& controller_;
    Settings& settings_;
    QuickLookCenter& quickLook_;
    SurfaceFactories surfaces_;
    QStringList arguments_;
    QString previewSurface_;
    std::function<void()> terminate_;
    std::function<void(AppDelegate&)> startShortcutsAndHover_;

    std::unique_ptr<PanelOwner> quickPaste_;
    std::unique_ptr<OnboardingOwner> onboarding_;
    std::unique_ptr<GalleryOwner> notchShelf_;
    std::unique_ptr<ReleaseNotesOwner> releaseNotes_;
    std::unique_ptr<WindowOwner> library_;
    std::unique_ptr<PanelOwner> floatingShelf_;
    std::unique_ptr<PopoverOwner> popover_;
    std::unique_ptr<WindowOwner> settingsWindow_;
    bool galleryWasVisible_ = false;
    bool floatingShelfWasVisible_ = false;
    bool terminating_ = false;
    bool signalled_ = false;  // a signal asked to quit: the program ends whatever the clean-up says
    QPointer<QMessageBox> quitAlert_;
    QPointer<QMessageBox> panicWipeAlert_;
};

}  // namespace tovra
