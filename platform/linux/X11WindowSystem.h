#pragma once
#include <memory>

#include "platform/WindowSystem.h"

namespace tovra {

class X11Connection;

// EWMH on our own X connection: a compositor is present while some client owns the
// selection _NET_WM_CM_S<screen>; "all workspaces" is _NET_WM_DESKTOP 0xFFFFFFFF plus
// _NET_WM_STATE_STICKY. Without a connection: no compositor, and requests are ignored.
class X11WindowSystem final : public WindowSystem {
public:
    // `screen` is the X screen number of the display (0 on almost every setup).
    explicit X11WindowSystem(std::shared_ptr<X11Connection> connection, int screen = 0);

    bool hasCompositor() const override;
    void showOnAllWorkspaces(NativeWindow window) override;

private:
    std::shared_ptr<X11Connection> connection_;
    int screen_;
};

}  // namespace tovra
