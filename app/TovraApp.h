#pragma once
#include <QObject>

#include <memory>

#include "app/AppDelegate.h"
#include "app/MenuBarExtra.h"
#include "app/TerminationSignals.h"

namespace tovra {

class SingleInstance;

// The running program around the delegate: the tray icon and its popover, re-open requests
// from later launches, and the one quit path that the tray's Quit, Ctrl+Q in any of our
// windows, SIGINT, SIGTERM and SIGHUP all take; the tray's Settings and Ctrl+, open the
// settings window. The controller hears whenever the last surface that lists clips closed, or
// one opened. Main thread only.
class TovraApp final : public QObject {
    Q_OBJECT

public:
    TovraApp(AppDelegateDependencies dependencies, SingleInstance& instance, QObject* parent = nullptr);
    ~TovraApp() override;

    // Installs the signal handlers, shows the tray icon and runs the launch sequence; false
    // when the signal handlers could not be installed.
    bool launch();

    AppDelegate& delegate() { return delegate_; }
    MenuBarExtra& menuBarExtra() { return menuBarExtra_; }

    // The tray icon was clicked: drops the popover under it, or closes it.
    void togglePopover(const QRect& iconGeometry);
    // A later launch asked to open again: brings our visible windows forward, then the
    // delegate decides.
    void reopen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void logLaunchOutcome();
    // Tells the controller whether a surface that lists clips is open (it keeps the vault's
    // caches while one is).
    void tellSurfacesOpen();
    // Lets the windows that are closed but kept give back the image they were painted into
    // (when the controller gives back its idle memory).
    void releaseHiddenBackingStores();

    AppDelegate delegate_;
    MenuBarExtra menuBarExtra_;
    TerminationSignals signals_;
    SingleInstance& instance_;
    bool surfaceCheckQueued_ = false;
    int memoryReleases_ = 0;
};

}  // namespace tovra
