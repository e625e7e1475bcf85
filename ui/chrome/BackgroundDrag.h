#pragma once
#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace tovra {

// Moves a window by its background, as by a title bar. The window manager takes the move once
// the pointer has gone a drag's distance with the button held: a move it is handed on the
// press waits for a release that, on a busy desktop or after a quick click, has already come,
// and the window then follows the pointer with no button held. Where no window manager moves
// windows, the window follows the pointer itself. Main thread only.
class BackgroundDrag {
public:
    // Each answers whether it took the event (the left button's press, its moves, its release).
    bool press(const QMouseEvent& event);
    bool move(const QMouseEvent& event, QWidget& window);
    bool release(const QMouseEvent& event);

private:
    std::optional<QPoint> pressedAt_;  // global, while the button is held and no move started
    std::optional<QPoint> following_;  // the pointer's offset from the window it moves by hand
};

}  // namespace tovra
