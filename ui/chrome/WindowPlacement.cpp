#include "ui/chrome/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "ui/chrome/ScreenChoice.h"

namespace tovra {

namespace {

// The wanted length where the room allows it, else the room, but never below the least.
int fitted(int wanted, int least, int room) { return wanted <= room ? wanted : std::max(least, room); }

// The start that keeps `length` inside [low, low + room), the low end when it cannot.
int inside(int start, int length, int low, int room) { return std::max(low, std::min(start, low + room - length)); }

}  // namespace

QRect fittedWindowFrame(const QRect& available, const QSize& preferred, const QSize& minimum,
                        const std::optional<QRect>& kept, const QMargins& decoration) {
    const QSize room = available.size().shrunkBy(decoration);
    // Never below the minimum: the window would grow to it after being placed, off the screen.
    const QSize wanted = (kept && !kept->isEmpty() ? kept->size() : preferred).expandedTo(minimum);
    const QSize size(fitted(wanted.width(), minimum.width(), room.width()),
                     fitted(wanted.height(), minimum.height(), room.height()));
    QRect outer(QPoint(), size.grownBy(decoration));
    if (kept && !kept->isEmpty()) {
        outer.moveTopLeft(kept->topLeft() - QPoint(decoration.left(), decoration.top()));
    } else {
        outer.moveCenter(available.center());
    }
    outer.moveTo(inside(outer.x(), outer.width(), available.x(), available.width()),
                 inside(outer.y(), outer.height(), available.y(), available.height()));
    return outer.marginsRemoved(decoration);
}

void fitWindow(QWidget& window, const QSize& preferred, const QSize& minimum, const std::optional<QRect>& kept) {
    QScreen* screen = kept ? ScreenChoice::screenOf(*kept) : QGuiApplication::primaryScreen();
    if (!screen) return;
    window.setGeometry(fittedWindowFrame(screen->availableGeometry(), preferred, minimum, kept, windowDecoration(window)));
}

QMargins windowDecoration(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins measured(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                            frame.bottom() - client.bottom());
    if (measured.top() > 0) return measured;
    // Not shown yet: room for a usual title bar and thin borders.
    return QMargins(1, 32, 1, 1);
}

void presentWindow(QWidget& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace tovra
