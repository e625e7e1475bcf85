/*
 * Answers questions about the desktop and sends window requests over one shared X connection,
 * using EWMH atoms. Each of the three calls first checks that the connection exists and is alive,
 * so a lost display gives the empty answer. The two queries wait for replies, which this code owns
 * and must free. The workspace request ends in messages that have no reply, so its caller learns
 * nothing of the result.
 */
#include "platform/linux/X11WindowSystem.h"

#include <string>

#include "platform/linux/X11Connection.h"

namespace tovra {

namespace {
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
}  // namespace

X11WindowSystem::X11WindowSystem(std::shared_ptr<X11Connection> connection, KeyboardHold* hold, int screen)
    : connection_(std::move(connection)), hold_(hold), screen_(screen) {}

bool X11WindowSystem::hasCompositor() const {
    if (!connection_ || !connection_->isAlive()) return false;
    xcb_connection_t* c = connection_->xcb();
    // The screen number is part of the atom's name: screen 0 asks for _NET_WM_CM_S0.
    const xcb_atom_t selection = connection_->atom("_NET_WM_CM_S" + std::to_string(screen_));
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!reply) return false;
    const bool owned = reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

std::optional<WindowSystem::Frame> X11WindowSystem::activeWindowFrame() const {
    if (!connection_ || !connection_->isAlive()) return std::nullopt;
    const std::optional<xcb_window_t> active = connection_->activeWindow();
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
    xcb_connection_t* c = connection_->xcb();
    // A window manager may still name a window that was hidden since (a panel of ours, when
    // nothing else took the focus): it has no frame on screen.
    const xcb_get_window_attributes_cookie_t state = xcb_get_window_attributes(c, *active);
    // All three requests are sent before the first reply is awaited, which saves round trips.
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, *active);
    // Geometry positions are relative to the parent, often the window manager's decoration.
    // Translating the window's own corner gives root coordinates: a borderless client at (4, 28)
    // inside a decoration at (100, 50) yields (104, 78).
    const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, *active, connection_->root(), 0, 0);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, size, nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(c, place, nullptr);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, state, nullptr);
    std::optional<Frame> frame;
    if (geometry && origin && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        frame = Frame{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    // A failed request leaves a null reply, which free accepts, so one path serves success and
    // failure.
    free(attributes);
    free(geometry);
    free(origin);
    // A window that went away meanwhile leaves its error behind.
    connection_->drainEvents();
    return frame;
}

void X11WindowSystem::showOnAllWorkspaces(NativeWindow window) {
    if (!connection_ || !connection_->isAlive() || window == 0) return;
    xcb_connection_t* c = connection_->xcb();
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t desktop = connection_->atom("_NET_WM_DESKTOP");
    const xcb_atom_t state = connection_->atom("_NET_WM_STATE");
    const xcb_atom_t sticky = connection_->atom("_NET_WM_STATE_STICKY");
    // Read by the window manager when the window maps.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    // Requests for a window that is already managed.
    auto send = [&](xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2) {
        // Zeroed first, so the data words not set below go out as 0.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = type;
        event.data.data32[0] = d0;
        event.data.data32[1] = d1;
        event.data.data32[2] = d2;
        // The window manager listens on the root window with these masks, so the message goes
        // there and names its target in event.window.
        xcb_send_event(c, 0, connection_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    };
    send(desktop, kAllDesktops, kSourceApplication, 0);
    // Adding, unlike toggling, leaves an already sticky window as it is.
    send(state, kStateAdd, sticky, 0);
    xcb_flush(c);
    connection_->drainEvents();
}

}  // namespace tovra
