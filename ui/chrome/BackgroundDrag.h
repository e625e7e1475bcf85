#pragma once
#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace tovra {

// Moves a window by its background, as by a title bar: once the pointer has gone a drag's
// distance with the button held, the window follows it, keeping the spot it was taken by under
// the pointer, until the release. It follows by itself rather than through the window manager:
// a move handed to the window manager waits for a release that, after a quick click or on a
// busy desktop, has already come, and the window then follows the pointer with no button
// held. Main thread only.
class BackgroundDrag {
public:
    // Each answers whether it took the event (the left button's press, its moves, its release).
    bool press(const QMouseEvent& event);
    bool move(const QMouseEvent& event, QWidget& window);
    bool release(const QMouseEvent& event);

private:
    std::optional<QPoint> pressedAt_;  // global, while the button is held and the window does not follow yet
    std::optional<QPoint> following_;  // the pointer's offset from the window it moves
};

}  // namespace tovra
