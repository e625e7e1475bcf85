#include "platform/linux/X11KeyboardHold.h"

#include <QGuiApplication>

#include <cstdlib>

namespace tovra {

X11KeyboardHold::X11KeyboardHold(QObject* parent) : QObject(parent) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        connection_ = x11->connection();
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        if (screens.rem) root_ = screens.data->root;
    }
    expiry_.setSingleShot(true);
    expiry_.setInterval(longestHoldMs);
    connect(&expiry_, &QTimer::timeout, this, &X11KeyboardHold::release);
}

X11KeyboardHold::~X11KeyboardHold() {
    // Qt's connection goes with the application; after that there is nothing to let go.
    if (QCoreApplication::instance()) release();
}

bool X11KeyboardHold::hold() {
    if (state_ != State::free) return true;
    if (!connection_ || root_ == XCB_WINDOW_NONE) return false;
    // Synchronous keyboard mode: the server queues every key event until the grab changes
    // (a panel's own grab, asynchronous) or ends.
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC), nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (!held) return false;
    state_ = State::held;
    expiry_.start();
    return true;
}

bool X11KeyboardHold::claim() {
    if (state_ != State::held) return false;
    state_ = State::claimed;
    return true;
}

void X11KeyboardHold::takenOver() {
    expiry_.stop();
    state_ = State::free;
}

void X11KeyboardHold::release() {
    expiry_.stop();
    if (state_ == State::free) return;
    state_ = State::free;
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

}  // namespace tovra
