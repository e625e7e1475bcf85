/*
 * Finds the screen a panel belongs on from window frames and the pointer's position. keyScreen()
 * gathers the hints from Qt and the window system and hands them to choose(), which works on plain
 * rectangles and returns an index into them. That index is only good for the list of screens the
 * rectangles were taken from. The desktop's active window passes through fromNative() first, since
 * the rectangles compared must share Qt's device-independent pixels.
 */
#include "ui/chrome/ScreenChoice.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "ui/chrome/FloatingPanel.h"

namespace tovra::ScreenChoice {

namespace {

std::optional<int> screenHolding(const std::vector<QRect>& screens, const QRect& frame) {
    const QPoint centre = frame.center();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(centre)) return static_cast<int>(i);
    }
    // Reached when the centre lies on no screen, as in a gap between two of unequal height. The
    // comparison is strict, so of equal overlaps the first screen wins, and no overlap at all
    // gives nullopt.
    std::optional<int> best;
    qint64 most = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QRect shared = screens[i].intersected(frame);
        // Widened before the multiplication, so that the product is computed in 64 bits.
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<QRect> geometries(const QList<QScreen*>& screens) {
    std::vector<QRect> out;
    out.reserve(static_cast<std::size_t>(screens.size()));
    for (const QScreen* screen : screens) out.push_back(screen->geometry());
    return out;
}

// Ours that take the keys: a panel holding the keyboard grab (the X focus stays with the
// user's window then), else the window Qt gave the focus.
std::optional<QRect> ourKeyWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* panel = qobject_cast<FloatingPanel*>(window);
        if (panel && panel->isVisible() && panel->hasKeyboardGrab()) return panel->frameGeometry();
    }
    if (const QWindow* focused = QGuiApplication::focusWindow(); focused && focused->isVisible()) {
        return focused->frameGeometry();
    }
    return std::nullopt;
}

}  // namespace

int choose(const std::vector<QRect>& screens, int primary, const Hints& hints) {
    for (const std::optional<QRect>& window : {hints.keyWindow, hints.activeWindow}) {
        // An empty frame, or one that touches no screen, does not end the search: the next hint
        // gets its turn.
        if (!window || window->isEmpty()) continue;
        if (const std::optional<int> found = screenHolding(screens, *window)) return *found;
    }
    if (hints.pointer) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
            if (screens[i].contains(*hints.pointer)) return static_cast<int>(i);
        }
    }
    return primary;
}

QScreen* screenOf(const QRect& frame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const std::optional<int> found = screenHolding(geometries(screens), frame);
    return found ? screens[*found] : QGuiApplication::primaryScreen();
}

QRect fromNative(const WindowSystem::Frame& frame) {
    const QRect native(frame.x, frame.y, frame.width, frame.height);
    const QPoint centre = native.center();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // The origin stays and only the size grows. A 1920 × 1080 screen at x 1920 with ratio 2
        // spans 3840 native pixels from there; a native frame at x 2920, 800 wide, becomes x 1920
        // + 1000 / 2 = 2420, 400 wide.
        const QRect nativeGeometry(geometry.topLeft(), geometry.size() * ratio);
        if (!nativeGeometry.contains(centre) || ratio == 1.0) continue;
        const QPointF origin = geometry.topLeft();
        const QPointF topLeft = origin + (QPointF(native.topLeft()) - origin) / ratio;
        // Rounds outwards, so the result covers the whole scaled frame.
        return QRectF(topLeft, QSizeF(native.size()) / ratio).toAlignedRect();
    }
    return native;
}

QScreen* keyScreen(WindowSystem& windowSystem) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return nullptr;
    Hints hints;
    hints.keyWindow = ourKeyWindow();
    // Only asked when none of ours has the keys: it is a round trip to the window system.
    if (!hints.keyWindow) {
        if (const std::optional<WindowSystem::Frame> active = windowSystem.activeWindowFrame()) {
            hints.activeWindow = fromNative(*active);
        }
    }
    hints.pointer = QCursor::pos();
    // indexOf() gives -1 for a screen that is not in the list; index 0 is then valid because the
    // list was found not to be empty.
    const int primary = std::max<int>(0, static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen())));
    return screens[choose(geometries(screens), primary, hints)];
}

}  // namespace tovra::ScreenChoice
