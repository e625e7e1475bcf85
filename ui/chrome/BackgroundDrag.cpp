/*
 * Tracks a left-button drag in two exclusive states, pressed and following, and moves the window
 * in the second.
 */
#include "ui/chrome/BackgroundDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tovra {

bool BackgroundDrag::press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    pressedAt_ = event.globalPosition().toPoint();
    following_.reset();
    return true;
}

bool BackgroundDrag::move(const QMouseEvent& event, QWidget& window) {
    // A move without the button means the release went unseen, so the drag ends here.
    if (!(event.buttons() & Qt::LeftButton)) {
        pressedAt_.reset();
        following_.reset();
        return false;
    }
    const QPoint at = event.globalPosition().toPoint();
    if (following_) {
        window.move(at - *following_);
        return true;
    }
    if (!pressedAt_) return false;
    if ((at - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return true;
    // Measured from the press point: pressed at (110, 60) with the frame at (100, 50), the offset
    // is (10, 10).
    following_ = *pressedAt_ - window.frameGeometry().topLeft();
    pressedAt_.reset();
    window.move(at - *following_);
    return true;
}

bool BackgroundDrag::release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    const bool held = pressedAt_ || following_;
    pressedAt_.reset();
    following_.reset();
    return held;
}

}  // namespace tovra
