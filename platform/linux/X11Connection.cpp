/*
 * Questions about windows go to the X server over a connection of our own, mostly as blocking
 * round trips: send the request, wait for the reply, free it. The readers of window properties all
 * rest on property(), which gets its atom through a cache. Windows may vanish at any moment, so a
 * failed request comes back as an absent value or false. Xlib gets a separate display connection,
 * opened when first asked for.
 */
#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace tovra {

std::shared_ptr<X11Connection> X11Connection::open(std::string_view platformName) {
    if (platformName != "xcb") return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and
    // even a failed connection must be disconnected to release it.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen the display name selects: with two screens and screenNumber 1 it moves
    // once and leaves rem at 1. If the roots run out first, rem is 0 and there is no root window
    // to use.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<X11Connection>(new X11Connection(connection, it.data->root));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {}

X11Connection::~X11Connection() {
    if (xlib_) XCloseDisplay(xlib_);
    xcb_disconnect(connection_);
}

bool X11Connection::isAlive() const { return xcb_connection_has_error(connection_) == 0; }

xcb_atom_t X11Connection::atom(std::string_view name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    // The 0 (only_if_exists) makes the server create an atom it does not know yet, so
    // XCB_ATOM_NONE here means the request failed. A failure is not cached, and the next call asks
    // again.
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    if (value != XCB_ATOM_NONE) atoms_.emplace(std::string(name), value);
    return value;
}

void X11Connection::drainEvents() {
    // Nothing here selects events, but errors of requests whose reply we did not wait for
    // (and of windows that vanished) arrive as events; without this they would pile up.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

std::optional<Bytes> X11Connection::property(xcb_window_t window, std::string_view name, std::uint32_t maxBytes) {
    drainEvents();
    const xcb_atom_t prop = atom(name);
    if (prop == XCB_ATOM_NONE || window == XCB_WINDOW_NONE) return std::nullopt;
    // The server counts the length in 4-byte units, so maxBytes is rounded up: 5 asks for 2 units,
    // up to 8 bytes, and the copy below cuts the result back to 5.
    xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, (maxBytes + 3) / 4);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, &error);
    std::free(error);
    if (!reply) return std::nullopt;
    std::optional<Bytes> result;
    // Type NONE means the window lacks the property and the result stays absent; a property that
    // exists but is empty gives empty Bytes.
    if (reply->type != XCB_ATOM_NONE) {
        const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        result = Bytes(data, data + std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(length, 0)), maxBytes));
    }
    std::free(reply);
    return result;
}

std::optional<std::uint32_t> X11Connection::cardinal(xcb_window_t window, std::string_view name) {
    const std::optional<Bytes> value = property(window, name, 4);
    if (!value || value->size() < 4) return std::nullopt;
    std::uint32_t out = 0;
    // Copied with memcpy because the byte buffer promises no alignment for a 32-bit value. Of a
    // property holding a list, just the first value is read.
    std::memcpy(&out, value->data(), 4);
    return out;
}

std::optional<xcb_window_t> X11Connection::windowProperty(xcb_window_t window, std::string_view name) {
    const std::optional<std::uint32_t> value = cardinal(window, name);
    // Window managers may write 0 to say "no window", for example when nothing is active; that is
    // treated like a missing property.
    if (!value || *value == XCB_WINDOW_NONE) return std::nullopt;
    return static_cast<xcb_window_t>(*value);
}

std::optional<std::pair<std::string, std::string>> X11Connection::wmClass(xcb_window_t window) {
    const std::optional<Bytes> value = property(window, "WM_CLASS", 1024);
    if (!value || value->empty()) return std::nullopt;
    const std::string text(value->begin(), value->end());
    // WM_CLASS holds two strings, each ended by a NUL: "term\0Term\0" gives the pair "term" and
    // "Term". Without a NUL, the whole text becomes the instance and the class stays empty.
    const size_t nul = text.find('\0');
    std::string instance = text.substr(0, nul);
    std::string cls;
    if (nul != std::string::npos) {
        cls = text.substr(nul + 1);
        if (const size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    }
    return std::make_pair(std::move(instance), std::move(cls));
}

bool X11Connection::windowExists(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return false;
    drainEvents();
    xcb_generic_error_t* error = nullptr;
    // A missing reply counts as "does not exist", so a broken connection also answers false.
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), &error);
    std::free(error);
    const bool exists = reply != nullptr;
    std::free(reply);
    return exists;
}

std::optional<xcb_window_t> X11Connection::activeWindow() { return windowProperty(root_, "_NET_ACTIVE_WINDOW"); }

bool X11Connection::hasExtension(std::string_view name) {
    if (auto it = extensions_.find(name); it != extensions_.end()) return it->second;
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection_, xcb_query_extension(connection_, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    // On a dead connection the missing reply looks like an absent extension, so the answer is kept
    // just while the connection is alive.
    if (isAlive()) extensions_.emplace(std::string(name), present);
    return present;
}

Display* X11Connection::xlib() {
    // The display is tried once; after a failure later calls return null without another attempt.
    // The destructor closes it, so callers must not.
    if (!xlibTried_) {
        xlibTried_ = true;
        xlib_ = XOpenDisplay(nullptr);
    }
    return xlib_;
}

}  // namespace tovra
