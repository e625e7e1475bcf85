#pragma once
#include <memory>
#include <optional>

#include "platform/FrontmostApplication.h"
#include "platform/linux/DesktopEntryLookup.h"
#include "platform/linux/X11Connection.h"

namespace tovra {

// The frontmost application as the window manager reports it (EWMH _NET_ACTIVE_WINDOW).
// Identifier: _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the WM_CLASS class;
// name: the matching desktop entry's Name=, else the WM_CLASS class. The window title is
// never read: it may hold document names or other private text. The handle is the window id.
//
// Without an X11 connection (Wayland, offscreen) there is never a frontmost application and
// nothing can be activated.
class X11FrontmostApplication final : public FrontmostApplication {
public:
    explicit X11FrontmostApplication(std::shared_ptr<X11Connection> x11) : x11_(std::move(x11)) {}

    bool isAvailable() const { return x11_ && x11_->isAlive(); }

    std::optional<RunningApplication> frontmostApplication() override;
    // The owner may be a managed window itself, or a hidden helper window (Qt and GTK own the
    // clipboard with one): then the managed window of the same X client, else of the same
    // process (_NET_WM_PID) or client leader (WM_CLIENT_LEADER), names the application.
    std::optional<RunningApplication> applicationOwning(std::uint64_t handle) override;
    bool isTerminated(const RunningApplication& app) override;
    // Sends _NET_ACTIVE_WINDOW for the application's window with source indication 2 (a
    // pager: the user asked for it), which window managers honour over focus-stealing rules.
    bool activate(const RunningApplication& app) override;

    // The application that owns one top-level window.
    std::optional<RunningApplication> applicationOfWindow(xcb_window_t window);

private:
    std::shared_ptr<X11Connection> x11_;
    DesktopEntryLookup desktopEntries_;
};

}  // namespace tovra
