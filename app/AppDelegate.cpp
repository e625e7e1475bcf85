#include "app/AppDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFuture>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "controller/ClipboardController.h"
#include "controller/QuickLookCenter.h"
#include "controller/Settings.h"

namespace tovra {
namespace {

// The pause before the demo surface opens, so a recording starts on a settled desktop.
constexpr std::chrono::milliseconds kDemoPause{450};

}  // namespace

AppDelegate::AppDelegate(AppDelegateDependencies dependencies, QObject* parent)
    : QObject(parent),
      controller_(dependencies.controller),
      settings_(dependencies.settings),
      quickLook_(dependencies.quickLook),
      surfaces_(std::move(dependencies.surfaces)),
      arguments_(std::move(dependencies.arguments)),
      previewSurface_(std::move(dependencies.previewSurface)),
      terminate_(std::move(dependencies.terminate)),
      startShortcutsAndHover_(std::move(dependencies.startShortcutsAndHover)) {}

AppDelegate::~AppDelegate() {
    // The controller outlives the delegate; its hooks must not reach back into it.
    controller_.setOnWillCapture({});
    controller_.setOnDidCapture({});
    delete quitAlert_.data();
    delete panicWipeAlert_.data();
}

PopoverOwner& AppDelegate::popover() {
    if (!popover_) {
        popover_ = surfaces_.popover();
        // The popover's side of the panel exclusion.
        QPointer<AppDelegate> self(this);
        popover_->onWillShow = [self] {
            if (!self) return;
            self->quickPaste().hide();
            self->notchShelf().hide();
        };
    }
    return *popover_;
}
PanelOwner& AppDelegate::quickPaste() { return lazy(quickPaste_, surfaces_.quickPaste); }
OnboardingOwner& AppDelegate::onboarding() { return lazy(onboarding_, surfaces_.onboarding); }
GalleryOwner& AppDelegate::notchShelf() { return lazy(notchShelf_, surfaces_.notchShelf); }
ReleaseNotesOwner& AppDelegate::releaseNotes() { return lazy(releaseNotes_, surfaces_.releaseNotes); }
WindowOwner& AppDelegate::library() { return lazy(library_, surfaces_.library); }
PanelOwner& AppDelegate::floatingShelf() { return lazy(floatingShelf_, surfaces_.floatingShelf); }
WindowOwner& AppDelegate::settingsWindow() {
    if (!settingsWindow_) {
        // No update framework on Linux: the General tab's own update answer stands.
        QPointer<AppDelegate> self(this);
        settingsWindow_ = surfaces_.settings(SettingsActions{
            .onCheckUpdates = {},
            .onReplaySetup = [self] { if (self) self->replaySetup(); },
            .onPreviewGallery = [self](bool nearDock) { if (self) self->previewGallery(nearDock); },
        });
    }
    return *settingsWindow_;
}

void AppDelegate::applicationDidFinishLaunching() {
    const bool demo = controller_.isDemo();

    linkPanels();
    // A tray program has no dock icon to hide and no update framework to start on Linux.
    QPointer<AppDelegate> self(this);
    onboarding().onFinish = [self] {
        if (self) self->notchShelf().show(nullptr, false);
    };
    installScreenshotHooks();
    if (!demo && startShortcutsAndHover_) startShortcutsAndHover_(*this);

    // The launch task: runs once this method has returned, so a first-run window shown below
    // is up before the unlock begins.
    QTimer::singleShot(0, this, [this, demo] {
        controller_.unlockAndStart().then(this, [this, demo] {
            if (demo) {
                QTimer::singleShot(kDemoPause, this, [this] {
                    runDemoSurfaceChoice();
                    emit launchFinished();
                });
                return;
            }
            if (settings_.didOnboard()) releaseNotes().showIfNeeded();
            emit launchFinished();
        });
    });

    if (!demo && !settings_.didOnboard()) onboarding().show();
}

void AppDelegate::linkPanels() {
    // The hooks hold the delegate weakly and create the other owners when needed. The popover
    // is one of the panels too: only one of them holds the keyboard at a time.
    QPointer<AppDelegate> self(this);
    quickPaste().onWillShow = [self] {
        if (!self) return;
        self->notchShelf().hide();
        self->hidePopover();
        self->closeFirstRunAndWhatsNew();
    };
    notchShelf().onWillShow = [self] {
        if (!self) return;
        self->quickPaste().hide();
        self->hidePopover();
        self->closeFirstRunAndWhatsNew();
    };
}

void AppDelegate::hidePopover() {
    if (popover_) popover_->hide();
}

bool AppDelegate::popoverShown() const { return popover_ && popover_->panel() != nullptr; }

bool AppDelegate::clipSurfaceOpen() const {
    const auto shown = [](const auto& owner) { return owner && owner->panel() != nullptr; };
    return shown(popover_) || shown(quickPaste_) || shown(notchShelf_) || shown(floatingShelf_) ||
           (library_ && library_->window() && library_->window()->isVisible());
}

void AppDelegate::letClosedSurfacesGo() {
    if (library_) library_->letGoWhileClosed();
}

void AppDelegate::closeFloatingPanels() {
    // Panels never made stay unmade.
    if (quickPaste_) quickPaste_->hide();
    if (notchShelf_) notchShelf_->hide();
    quickLook_.hide();
}

void AppDelegate::closeKeyboardPanels() {
    closeFloatingPanels();
    hidePopover();
}

void AppDelegate::showSettingsInFront() {
    closeFloatingPanels();
    settingsWindow().show();
}

void AppDelegate::closeFirstRunAndWhatsNew() {
    onboarding().dropWindow();
    releaseNotes().dropWindow();
}

void AppDelegate::installScreenshotHooks() {
    QPointer<AppDelegate> self(this);
    controller_.setOnWillCapture([self] {
        if (!self) return;
        self->galleryWasVisible_ = self->notchShelf().panel() != nullptr;
        self->floatingShelfWasVisible_ = self->floatingShelf().panel() != nullptr;
        // Every panel that holds the keyboard goes: the screenshot tool needs it.
        self->notchShelf().hide();
        self->quickPaste().hide();
        self->floatingShelf().hide();
        self->hidePopover();
        self->quickLook_.hide();
    });
    controller_.setOnDidCapture([self] {
        if (!self) return;
        if (self->galleryWasVisible_) {
            self->galleryWasVisible_ = false;
            self->notchShelf().show(nullptr, false);
        }
        if (self->floatingShelfWasVisible_) {
            self->floatingShelfWasVisible_ = false;
            self->floatingShelf().show();
        }
    });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) return true;
    if (controller_.isDemo()) {
        runDemoSurfaceChoice();
    } else if (settings_.didOnboard()) {
        toggleGallery();
    } else {
        onboarding().show();
    }
    return true;
}

void endEventLoop() { QCoreApplication::exit(0); }

void AppDelegate::applicationShouldTerminate() {
    if (terminating_) return;
    terminating_ = true;
    controller_.prepareForTermination().then(this, [this](bool mayQuit) {
        if (mayQuit || signalled_) {
            // Stays terminating: the loop ends, later requests have nothing left to do. Only a
            // user's quit may be refused: a session that ends waits for no one.
            if (!mayQuit) emit quittingWithoutClearing();
            terminate_();
            return;
        }
        terminating_ = false;
        showQuitAlert();
        emit quitCancelled();
    });
}

void AppDelegate::applicationShouldTerminateOnSignal() {
    signalled_ = true;
    applicationShouldTerminate();
}

void AppDelegate::showQuitAlert() {
    delete quitAlert_.data();
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tovra"), quitAlertText(), QMessageBox::Ok);
    alert->setInformativeText(controller_.status() + quitAlertSuffix());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    quitAlert_ = alert;
    present(alert);
}

void AppDelegate::present(QMessageBox* alert) {
    // A panel holding the keyboard (the quit may come from the launcher's Ctrl+Q) would cover
    // the alert and keep its keys: it closes first.
    closeKeyboardPanels();
    // A shortcut arrives while another program is in front: the alert comes forward over it.
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Shown without a nested event loop; the program goes on while it is up.
    alert->open();
    alert->raise();
    alert->activateWindow();
}

void AppDelegate::confirmPanicWipe() {
    if (panicWipeAlert_) {
        panicWipeAlert_->raise();
        panicWipeAlert_->activateWindow();
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tovra"), panicWipeAlertText(),
                                  QMessageBox::NoButton);
    alert->setInformativeText(panicWipeAlertDetail());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* wipe = alert->addButton(panicWipeConfirmTitle(), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(panicWipeCancelTitle(), QMessageBox::RejectRole);
    alert->setDefaultButton(wipe);
    alert->setEscapeButton(cancel);
    // Closing the window any other way counts as Cancel: only the first button wipes.
    connect(alert, &QMessageBox::finished, this, [this, alert, wipe] {
        if (alert->clickedButton() == wipe) controller_.panicWipe();
    });
    panicWipeAlert_ = alert;
    present(alert);
}

void AppDelegate::toggleGallery() {
    if (notchShelf().panel() != nullptr) {
        notchShelf().hide();
    } else {
        notchShelf().show(nullptr, false);
    }
}

void AppDelegate::togglePinboard() {
    if (floatingShelf().panel() != nullptr) {
        floatingShelf().hide();
    } else {
        floatingShelf().show();
    }
}

bool AppDelegate::canOpenHover() {
    if (!controller_.isUnlocked()) return false;
    if (notchShelf().panel() != nullptr) return false;
    if (quickPaste().panel() != nullptr) return false;
    if (popoverShown()) return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isActiveWindow()) return false;
    }
    return true;
}

void AppDelegate::runDemoSurfaceChoice() {
    switch (demoSurfaceChoice(arguments_, previewSurface_)) {
        case DemoSurface::library:
            library().show();
            break;
        case DemoSurface::onboarding:
            onboarding().show();
            break;
        case DemoSurface::launcher:
            quickPaste().show();
            break;
    }
}

}  // namespace tovra
