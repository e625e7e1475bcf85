#pragma once
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include "platform/KeyboardHold.h"

namespace tovra {

// The keyboard hold on Qt's own connection to the X server: an active grab of the keyboard on
// the root window in synchronous mode, so the server keeps every key typed meanwhile queued
// (the X focus does not move). A keyboard panel's grab is made on the same connection, and one
// client's new grab replaces its old one in a single step: the grab passes to the panel with
// nothing in between, and the queued keys go to the panel in the order they were typed. Let
// go otherwise (or after `longestHoldMs`), they go where they would have gone.
// Unavailable (hold() gives false) outside X11.
class X11KeyboardHold final : public QObject, public KeyboardHold {
public:
    explicit X11KeyboardHold(QObject* parent = nullptr);
    ~X11KeyboardHold() override;

    State state() const override { return state_; }
    bool hold() override;
    bool claim() override;
    void takenOver() override;
    void release() override;

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    State state_ = State::free;
    QTimer expiry_;
};

}  // namespace tovra
