#pragma once
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

#include "platform/WindowSystem.h"

class QScreen;

namespace tovra {

// Which screen a panel that follows the user goes on: the toast, and a preview that does not
// say where it came from. It is the screen of the window that takes the user's keys (the
// "key window"): one of ours holding the keyboard grab or the focus, else the desktop's active
// window whichever program it belongs to (where the user copied, or where a paste landed);
// without one, the screen under the pointer; without that, the primary screen.
namespace ScreenChoice {

struct Hints {
    std::optional<QRect> keyWindow;     // ours: the panel holding the keyboard, or the focused window
    std::optional<QRect> activeWindow;  // the desktop's active window, whichever program's
    std::optional<QPoint> pointer;
};

// The index into `screens` (their geometries) that the hints give, `primary` when none does. A
// window is on the screen that holds its centre, else on the one it overlaps most.
int choose(const std::vector<QRect>& screens, int primary, const Hints& hints);

// The screen a window with this frame (global device-independent pixels) is on, by the rule
// above; the primary screen when it is on none.
QScreen* screenOf(const QRect& frame);

// choose() over Qt's screens with the hints as they are now (the active window read from
// `windowSystem`); null only when there is no screen at all.
QScreen* keyScreen(WindowSystem& windowSystem);

// A frame in the window system's pixels in device-independent pixels (Qt keeps each screen's
// origin and scales what lies within it).
QRect fromNative(const WindowSystem::Frame& frame);

}  // namespace ScreenChoice
}  // namespace tovra
