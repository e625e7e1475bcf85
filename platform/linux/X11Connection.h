#pragma once
#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Types.h"

typedef struct _XDisplay Display;

namespace tovra {

// Our own connection to the X server, for reading other applications' window properties,
// activating their windows and posting synthetic key events. Separate from Qt's connection
// so nothing here depends on Qt's internals or its event processing.
//
// Thread: one thread at a time (the main thread in practice).
// Ownership: shared by the X11 services that use it; closes the connection when the last
// one lets go.
// Errors: nothing throws. A failed request gives absent or false; a window that vanished
// between two requests is an ordinary outcome.
class X11Connection {
public:
    // A live connection when the application runs on the X11 platform ("xcb") and the server
    // answers; absent under Wayland, offscreen or without a server.
    static std::shared_ptr<X11Connection> open(std::string_view platformName);

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_window_t root() const { return root_; }
    bool isAlive() const;

    xcb_atom_t atom(std::string_view name);
    // The raw value of a property (any type), at most maxBytes long; absent when unset or the
    // window is gone.
    std::optional<Bytes> property(xcb_window_t window, std::string_view name, std::uint32_t maxBytes = 4096);
    std::optional<std::uint32_t> cardinal(xcb_window_t window, std::string_view name);
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, std::string_view name);
    // WM_CLASS as (instance, class); absent when unset.
    std::optional<std::pair<std::string, std::string>> wmClass(xcb_window_t window);

    bool windowExists(xcb_window_t window);
    // The window the window manager calls active, if any.
    std::optional<xcb_window_t> activeWindow();
    bool hasExtension(std::string_view name);

    // Frees whatever the server queued for us (only errors, as nothing selects events).
    void drainEvents();

    // An Xlib display on the same server, opened on first use, for the XTest calls that
    // have no xcb binding here. Null when it cannot be opened.
    Display* xlib();

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
    std::map<std::string, bool, std::less<>> extensions_;
    Display* xlib_ = nullptr;
    bool xlibTried_ = false;
};

}  // namespace tovra
