#pragma once
#include <cstdint>
#include <optional>

namespace tovra {

class KeyboardHold;

// What the surfaces need to know about, and ask of, the window system.
//
// Thread: main thread only. Ownership: owned by the composition root.
// Errors: nothing throws; a request the window system cannot honour is ignored.
class WindowSystem {
public:
    // A native top-level window (an X11 window id).
    using NativeWindow = std::uint64_t;

    virtual ~WindowSystem() = default;

    // Whether a compositing manager runs, so that translucent windows blend with what lies
    // behind them (without one their transparent pixels show black). Asked afresh each time.
    virtual bool hasCompositor() const = 0;

    // Keeps a shown top-level window on every workspace.
    virtual void showOnAllWorkspaces(NativeWindow window) = 0;

    // A window's place in the window system's own pixels (on X11 root coordinates, which are
    // Qt's device-independent pixels when nothing is scaled).
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    // Where the window that has the focus is, whichever program it belongs to (the desktop's
    // active window); absent when none has it or it cannot be read. Asked afresh each time.
    virtual std::optional<Frame> activeWindowFrame() const = 0;

    // The keyboard held since a shortcut fired, which a keyboard panel takes over as it shows;
    // null where nothing can hold it.
    virtual KeyboardHold* keyboardHold() = 0;
};

}  // namespace tovra
