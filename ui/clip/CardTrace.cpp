#include "ui/clip/CardTrace.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ui/chrome/TraceLines.h"

namespace tovra {

bool CardTrace::requested() { return TraceLines::requested("TOVRA_CARD_TRACE"); }

void CardTrace::card(const QWidget& device, const QRectF& inDevice, qint64 clipID) {
    const QRect global(device.mapToGlobal(inDevice.topLeft().toPoint()), inDevice.size().toSize());
    if (clipID == lastID_ && global == lastRect_) return;
    lastID_ = clipID;
    lastRect_ = global;
    TraceLines::write(QStringLiteral("card id=%1 x=%2 y=%3 w=%4 h=%5 window=")
                          .arg(clipID)
                          .arg(global.x())
                          .arg(global.y())
                          .arg(global.width())
                          .arg(global.height()) +
                      device.window()->windowTitle());
}

void CardTrace::menu(const QMenu& menu) {
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QRect item = menu.actionGeometry(action);
        const QPoint at = menu.mapToGlobal(item.topLeft());
        lines << QStringLiteral("menu item %1 x=%2 y=%3 w=%4 h=%5 text=")
                         .arg(lines.size())
                         .arg(at.x())
                         .arg(at.y())
                         .arg(item.width())
                         .arg(item.height()) +
                     action->text();
    }
    TraceLines::write(lines);
}

}  // namespace tovra
