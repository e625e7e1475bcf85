/*
 * Turns X11 windows into application descriptions and asks the window manager to bring one
 * forward. The active window and a clipboard-style owner window both end in applicationOfWindow,
 * which fills in identifier, name and process id from window properties; an owner that is not
 * managed itself is first traced to a related managed window. The handle stored there is the
 * window id that isTerminated and activate later cast back. Nothing is cached between calls here,
 * so each one asks the shared connection again, and a missing property moves on to the next
 * fallback.
 */
#include "platform/linux/X11FrontmostApplication.h"

#include <QGuiApplication>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovra {
namespace {

// Cuts the value at its first NUL and reports empty text as absent, so callers' fallback chains
// treat an empty property like an unset one.
std::optional<std::string> textProperty(X11Connection& x11, xcb_window_t window, std::string_view name) {
    std::optional<Bytes> value = x11.property(window, name, 1024);
    if (!value) return std::nullopt;
    std::string text(value->begin(), value->end());
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    if (text.empty()) return std::nullopt;
    return text;
}

// Whether a window belongs to this very process (same pid on the same machine).
bool isOwnWindow(X11Connection& x11, xcb_window_t window, std::int64_t pid) {
    if (pid != ::getpid()) return false;
    const std::optional<std::string> machine = textProperty(x11, window, "WM_CLIENT_MACHINE");
    // Zero-filled and read one byte short, so the name stays terminated even if gethostname
    // truncates it.
    char host[256] = {};
    // A window that names no machine is taken as local, leaving the pid match to decide.
    if (!machine) return true;
    return ::gethostname(host, sizeof host - 1) == 0 && *machine == host;
}

}  // namespace

std::optional<RunningApplication> X11FrontmostApplication::frontmostApplication() {
    if (!isAvailable()) return std::nullopt;
    const std::optional<xcb_window_t> active = x11_->activeWindow();
    if (!active) return std::nullopt;
    return applicationOfWindow(*active);
}

std::optional<RunningApplication> X11FrontmostApplication::applicationOfWindow(xcb_window_t window) {
    if (!isAvailable() || !x11_->windowExists(window)) return std::nullopt;
    RunningApplication app;
    app.handle = window;
    if (auto pid = x11_->cardinal(window, "_NET_WM_PID")) app.processID = *pid;

    const auto wmClass = x11_->wmClass(window);
    std::optional<std::string> className;
    if (wmClass && !wmClass->second.empty()) className = wmClass->second;

    std::optional<std::string> bundleID = textProperty(*x11_, window, "_GTK_APPLICATION_ID");
    if (!bundleID) {
        // The suffix is 8 characters long: "org.example.App.desktop" becomes "org.example.App",
        // the same form the other sources give.
        bundleID = textProperty(*x11_, window, "_KDE_NET_WM_DESKTOP_FILE");
        // Some toolkits store the file name with its extension.
        if (bundleID && bundleID->ends_with(".desktop")) bundleID->resize(bundleID->size() - 8);
    }
    // Qt does not publish the desktop file name on X11; our own windows still carry it, so
    // the program is recognised as itself.
    if (!bundleID && isOwnWindow(*x11_, window, app.processID) && !QGuiApplication::desktopFileName().isEmpty())
        bundleID = QGuiApplication::desktopFileName().toStdString();
    if (!bundleID) bundleID = className;
    app.source.bundleID = bundleID;

    std::optional<std::string> name;
    if (bundleID || className) name = desktopEntries_.displayName(bundleID.value_or(""), className.value_or(""));
    app.source.name = name ? name : className;
    return app;
}

std::optional<RunningApplication> X11FrontmostApplication::applicationOwning(std::uint64_t handle) {
    // Window ids are 32 bits wide; a larger handle would be cut by the cast below and could name
    // an unrelated window.
    if (!isAvailable() || handle == 0 || handle > 0xFFFFFFFFu) return std::nullopt;
    const auto owner = static_cast<xcb_window_t>(handle);
    if (!x11_->windowExists(owner)) return std::nullopt;
    std::vector<xcb_window_t> managed;
    if (const std::optional<Bytes> list = x11_->property(x11_->root(), "_NET_CLIENT_LIST", 256 * 1024)) {
        // Each id takes 4 bytes, so 12 bytes give three windows and a trailing partial id is
        // ignored. If the list is absent, managed stays empty and no match is possible.
        for (std::size_t i = 0; i + 4 <= list->size(); i += 4) {
            xcb_window_t window = 0;
            std::memcpy(&window, list->data() + i, 4);
            managed.push_back(window);
        }
    }
    const auto isManaged = [&](xcb_window_t w) { return std::find(managed.begin(), managed.end(), w) != managed.end(); };
    if (isManaged(owner)) return applicationOfWindow(owner);

    // Every id a client allocates carries that client's resource base.
    const std::uint32_t mask = xcb_get_setup(x11_->xcb())->resource_id_mask;
    // With a mask of 0x1fffff, 0x3a00007 and 0x3a00012 share the base 0x3a00000, while 0x3c00001
    // belongs to another client.
    const auto sameClient = [&](xcb_window_t w) { return (w & ~mask) == (owner & ~mask); };
    // A client may have several managed windows; the active one is preferred, then the first in
    // list order.
    if (const auto active = x11_->activeWindow(); active && sameClient(*active) && isManaged(*active))
        return applicationOfWindow(*active);
    for (xcb_window_t window : managed) {
        if (sameClient(window)) return applicationOfWindow(window);
    }
    // A program with more than one connection to the server.
    if (const auto pid = x11_->cardinal(owner, "_NET_WM_PID")) {
        for (xcb_window_t window : managed) {
            // pid is set here, so a window without the property never matches.
            if (x11_->cardinal(window, "_NET_WM_PID") == pid) return applicationOfWindow(window);
        }
    }
    if (const auto leader = x11_->windowProperty(owner, "WM_CLIENT_LEADER")) {
        for (xcb_window_t window : managed) {
            if (window == *leader || x11_->windowProperty(window, "WM_CLIENT_LEADER") == leader)
                return applicationOfWindow(window);
        }
    }
    return std::nullopt;
}

// Follows the one window in the handle, not the process; a lost connection also counts as
// terminated.
bool X11FrontmostApplication::isTerminated(const RunningApplication& app) {
    if (!isAvailable()) return true;
    return !x11_->windowExists(static_cast<xcb_window_t>(app.handle));
}

bool X11FrontmostApplication::activate(const RunningApplication& app) {
    if (!isAvailable()) return false;
    const auto window = static_cast<xcb_window_t>(app.handle);
    if (!x11_->windowExists(window)) return false;
    const xcb_atom_t netActive = x11_->atom("_NET_ACTIVE_WINDOW");
    if (netActive == XCB_ATOM_NONE) return false;

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = netActive;
    event.data.data32[0] = 2;  // source indication: pager, i.e. a direct user request
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = x11_->activeWindow().value_or(XCB_WINDOW_NONE);
    // Addressed to the root with the substructure masks, because that is where the window manager
    // listens; event.window names the target.
    xcb_send_event(x11_->xcb(), 0, x11_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // True means the request was written out, not that the window manager acted on it.
    return xcb_flush(x11_->xcb()) > 0;
}

}  // namespace tovra
