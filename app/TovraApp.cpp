#include "app/TovraApp.h"

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "app/FocusTrace.h"
#include "app/SingleInstance.h"
#include "controller/ClipboardController.h"
#include "controller/ShortcutBindings.h"
#include "ui/chrome/TraceLines.h"
#include "ui/chrome/WindowPlacement.h"

namespace tovra {
namespace {

// Windows that count as "visible windows" for re-open: those the window manager manages.
// Not the tray icon (a window the tray host embeds) nor the toast, which both bypass it, and
// no popup menu or tooltip.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        const Qt::WindowFlags flags = widget->windowFlags();
        if (flags.testFlag(Qt::WindowTransparentForInput) || flags.testFlag(Qt::BypassWindowManagerHint)) continue;
        if (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) continue;
        windows.push_back(widget);
    }
    return windows;
}

}  // namespace

TovraApp::TovraApp(AppDelegateDependencies dependencies, SingleInstance& instance, QObject* parent)
    : QObject(parent), delegate_(std::move(dependencies)), instance_(instance) {}

TovraApp::~TovraApp() { qApp->removeEventFilter(this); }

bool TovraApp::launch() {
    if (!signals_.install()) return false;
    connect(&signals_, &TerminationSignals::requested, &delegate_, &AppDelegate::applicationShouldTerminateOnSignal);
    connect(&instance_, &SingleInstance::reopenRequested, this, &TovraApp::reopen);
    // A launch during a quit is not answered by re-opening this copy, which is about to end.
    instance_.answerQuittingWhile([this] { return delegate_.isTerminating(); });
    connect(&delegate_, &AppDelegate::launchFinished, this, &TovraApp::logLaunchOutcome);
    connect(&delegate_, &AppDelegate::quitCancelled, this, [this] {
        std::fprintf(stderr, "tovra: quit cancelled: %s\n", delegate_.controller().status().toUtf8().constData());
    });
    connect(&delegate_, &AppDelegate::quittingWithoutClearing, this, [this] {
        const ClipboardController& controller = delegate_.controller();
        std::fprintf(stderr, "tovra: quitting without clearing the history in %s: %s\n",
                     controller.vaultDirectory().string().c_str(),
                     controller.terminationProblem().toUtf8().constData());
    });
    qApp->installEventFilter(this);
    // Emitted before the free pages go back, so what the closed windows let go of goes with them.
    connect(&delegate_.controller(), &ClipboardController::idleMemoryReleased, this, [this] {
        delegate_.letClosedSurfacesGo();
        releaseHiddenBackingStores();
        // The end-to-end tests look at the program's memory once it was given back.
        TraceLines::state(QStringLiteral("memory"), QStringLiteral("released"), QString::number(++memoryReleases_));
    });
    // Owned by this object: parented to it.
    if (FocusTrace::requested()) new FocusTrace(this);
    delegate_.applicationDidFinishLaunching();
    // Queued behind the launch task, so the unlock is already under way meanwhile.
    QTimer::singleShot(0, this, [this] {
        menuBarExtra_.show([this](QRect geometry) { togglePopover(geometry); },
                           [this] { delegate_.settingsWindow().show(); },
                           [this] { delegate_.applicationShouldTerminate(); });
    });
    return true;
}

void TovraApp::togglePopover(const QRect& iconGeometry) {
    delegate_.popover().toggle(iconGeometry);
}

void TovraApp::reopen() {
    std::vector<QWidget*> shown;
    std::vector<QWidget*> minimised;
    for (QWidget* window : visibleWindows()) (window->isMinimized() ? minimised : shown).push_back(window);
    // A minimised window is no visible window, yet it is what the user opened last: it comes
    // back, rather than the gallery opening beside its icon.
    if (shown.empty()) shown = minimised;
    for (QWidget* window : shown) presentWindow(*window);
    delegate_.applicationShouldHandleReopen(!shown.empty());
}

bool TovraApp::eventFilter(QObject* watched, QEvent* event) {
    // A session manager ending the session sends the application a Quit event. Left to Qt, it
    // would end the event loop past the clean-up (the history kept although the user asked
    // for it to be cleared at quit): it ends the program as SIGTERM does.
    if (watched == qApp && event->type() == QEvent::Quit) {
        delegate_.applicationShouldTerminateOnSignal();
        return true;
    }
    // Ctrl+Q in any of our windows quits, through the same path as every other quit; Ctrl+,
    // opens the settings.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == ShortcutBindings::quitShortcut.keys) {
            delegate_.applicationShouldTerminate();
            return true;
        }
        if (key->keyCombination() == ShortcutBindings::settingsShortcut.keys) {
            delegate_.showSettingsInFront();
            return true;
        }
    }
    // A window appeared or went: the controller hears whether a surface that lists clips is
    // still open, once the events of this moment were handled (a panel hides, then another
    // may show).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !surfaceCheckQueued_) {
        surfaceCheckQueued_ = true;
        QMetaObject::invokeMethod(this, &TovraApp::tellSurfacesOpen, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TovraApp::tellSurfacesOpen() {
    surfaceCheckQueued_ = false;
    delegate_.controller().setSurfacesOpen(delegate_.clipSurfaceOpen());
}

void TovraApp::releaseHiddenBackingStores() {
    // A window kept while closed (the launcher, the library) keeps the picture it was last
    // painted into, a shared-memory image of its whole size. Qt makes it its size again, and
    // paints all of it, before the window is next painted: a window opened again soon after
    // it closed has its picture still, one opened after a quiet spell makes a new one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) continue;
        QBackingStore* store = widget->backingStore();
        if (store && store->size().width() * store->size().height() > 1) store->resize(QSize(1, 1));
    }
}

void TovraApp::logLaunchOutcome() {
    ClipboardController& controller = delegate_.controller();
    const std::string folder = controller.vaultDirectory().string();
    if (!controller.isUnlocked()) {
        std::fprintf(stderr, "tovra: %s\n", controller.status().toUtf8().constData());
    } else if (controller.isDemo()) {
        std::fprintf(stderr, "tovra: demo vault at %s\n", folder.c_str());
    } else {
        std::fprintf(stderr, "tovra: capturing into %s\n", folder.c_str());
    }
}

}  // namespace tovra
