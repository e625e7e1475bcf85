#pragma once
#include <QRect>

#include <functional>

class QScreen;
class QWidget;

namespace tovra {

// The owners of the surfaces the shell opens, as the shell uses them. The shell creates each
// owner on first use and keeps it until the process ends; the owner builds and drops its
// window. Main thread only. Hooks are called on the main thread and may be empty.

// A panel built when shown and dropped when hidden: the launcher and the floating shelf.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;
    // Remembers the paste target; shows the panel unless it is already up.
    virtual void show() = 0;
    // Harmless when nothing is shown.
    virtual void hide() = 0;
    // The panel while it is shown, else null.
    virtual QWidget* panel() const = 0;
    // Called right before a new panel is built (not when it is already shown).
    std::function<void()> onWillShow;
};

// The gallery: a panel at the top edge of a screen, or at the edge where the panels sit.
class GalleryOwner {
public:
    virtual ~GalleryOwner() = default;
    // `screen` null: the gallery picks one.
    virtual void show(QScreen* screen, bool nearDock) = 0;
    virtual void hide() = 0;
    virtual QWidget* panel() const = 0;
    std::function<void()> onWillShow;
};

// The tray's popover, dropped below the tray icon.
class PopoverOwner {
public:
    virtual ~PopoverOwner() = default;
    // `iconGeometry` is the tray icon's global geometry; empty when unknown.
    virtual void show(const QRect& iconGeometry) = 0;
    // A click on the tray icon: opens the popover, or closes it. The press of that click may
    // already have dismissed the popover as a click outside it; then it stays closed.
    virtual void toggle(const QRect& iconGeometry) = 0;
    virtual void hide() = 0;
    virtual QWidget* panel() const = 0;
    // Called right before a new popover is built.
    std::function<void()> onWillShow;
};

// A window built on its first show and kept when closed: the library and the settings.
class WindowOwner {
public:
    virtual ~WindowOwner() = default;
    // Builds the window the first time, brings it to the front and activates it.
    virtual void show() = 0;
    virtual QWidget* window() const = 0;
    // While the window is closed: lets go of what its next opening can read again.
    virtual void letGoWhileClosed() {}
};

// The first-run flow: its window exists until the user finishes the flow.
class OnboardingOwner {
public:
    virtual ~OnboardingOwner() = default;
    // Raises the window when it exists, else builds and shows it; activates either way.
    virtual void show() = 0;
    virtual QWidget* window() const = 0;
    // Orders the window out and drops it; harmless without one.
    virtual void dropWindow() = 0;
    // Called after the user finished the flow and the window was dropped.
    std::function<void()> onFinish;
};

// The what's-new window.
class ReleaseNotesOwner {
public:
    virtual ~ReleaseNotesOwner() = default;
    // Shows the window (without activating) unless this version was acknowledged, and
    // records the version as acknowledged at once.
    virtual void showIfNeeded() = 0;
    virtual QWidget* window() const = 0;
    virtual void dropWindow() = 0;
};

}  // namespace tovra
