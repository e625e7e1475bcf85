#include "ui/clip/CardTrace.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstdio>

namespace tovra {

void CardTrace::card(const QWidget& device, const QRectF& inDevice, qint64 clipID) {
    const QRect global(device.mapToGlobal(inDevice.topLeft().toPoint()), inDevice.size().toSize());
    if (clipID == lastID_ && global == lastRect_) return;
    lastID_ = clipID;
    lastRect_ = global;
    std::fprintf(stderr, "tovra-trace: card id=%lld x=%d y=%d w=%d h=%d window=%s\n", static_cast<long long>(clipID),
                 global.x(), global.y(), global.width(), global.height(),
                 device.window()->windowTitle().toUtf8().constData());
    std::fflush(stderr);
}

void CardTrace::menu(const QMenu& menu) {
    int n = 0;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QRect item = menu.actionGeometry(action);
        const QPoint at = menu.mapToGlobal(item.topLeft());
        std::fprintf(stderr, "tovra-trace: menu item %d x=%d y=%d w=%d h=%d text=%s\n", n++, at.x(), at.y(),
                     item.width(), item.height(), action->text().toUtf8().constData());
    }
    std::fflush(stderr);
}

}  // namespace tovra
