/*
 * Sends the viewport a synthetic HoverMove at the cursor's current position, so that the view
 * handles it like a real move.
 */
#include "ui/clip/PointerHover.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHoverEvent>

namespace tovra {

void hoverAtPointer(QAbstractItemView& view) {
    QWidget& viewport = *view.viewport();
    if (QApplication::activePopupWidget() || !view.isVisible() || !viewport.underMouse()) return;
    const QPointF global = QCursor::pos();
    const QPointF local = viewport.mapFromGlobal(global);
    // Old and new position are equal, since the pointer itself stood still.
    QHoverEvent hover(QEvent::HoverMove, local, global, local);
    QCoreApplication::sendEvent(&viewport, &hover);
}

}  // namespace tovra
