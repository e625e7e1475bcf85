/*
 * Filters the view's key presses so that copy runs a callback on the current index.
 */
#include "ui/chrome/ItemCopyKey.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace tovra {

ItemCopyKey::ItemCopyKey(QAbstractItemView& view, std::function<void(const QModelIndex&)> copy)
    : QObject(&view), view_(view), copy_(std::move(copy)) {
    view.installEventFilter(this);
}

bool ItemCopyKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_ || event->type() != QEvent::KeyPress) return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
    const QModelIndex current = view_.currentIndex();
    if (copy_ && current.isValid()) copy_(current);
    // Consumed even without a valid row or a callback, otherwise the view's own copy would run.
    return true;
}

}  // namespace tovra
