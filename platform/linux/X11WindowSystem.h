#pragma once
#include <memory>

#include "platform/WindowSystem.h"

namespace tovra {

class X11Connection;

// EWMH on our own X connection: a compositor is present while some client owns the
// selection _NET_WM_CM_S<screen>; "all workspaces" is _NET_WM_DESKTOP 0xFFFFFFFF plus
// _NET_WM_STATE_STICKY; the active window is _NET_ACTIVE_WINDOW. Without a connection: no
// compositor, no active window, and requests are ignored.
class X11WindowSystem final : public WindowSystem {
public:
    // `hold` (may be null) is the keyboard hold that keyboard panels take over (it lives on
    // Qt's own connection, where their grabs are made). `screen` is the X screen number of the
    // display (0 on almost every setup).
    explicit X11WindowSystem(std::shared_ptr<X11Connection> connection, KeyboardHold* hold = nullptr, int screen = 0);

    bool hasCompositor() const override;
    void showOnAllWorkspaces(NativeWindow window) override;
    std::optional<Frame> activeWindowFrame() const override;
    KeyboardHold* keyboardHold() override { return hold_; }

private:
    std::shared_ptr<X11Connection> connection_;
    KeyboardHold* hold_;
    int screen_;
};

}  // namespace tovra
