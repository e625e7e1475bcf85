#include "app/GrabbedShortcutRouter.h"

#include <QKeyEvent>
#include <QWidget>

#include "app/input/GlobalShortcutTable.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/ShortcutMatch.h"

namespace tovra {

GrabbedShortcutRouter::GrabbedShortcutRouter(GlobalShortcutTable& shortcuts, QObject* parent)
    : QObject(parent), shortcuts_(shortcuts) {}

bool GrabbedShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* panel = qobject_cast<const FloatingPanel*>(static_cast<QWidget*>(watched)->window());
    if (!panel || !panel->hasKeyboardGrab()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    for (const ShortcutName name : ShortcutBindings::allNames()) {
        if (!matchesShortcut(shortcuts_.binding(name), *key)) continue;
        // A held combination toggles once. The action may close the panel the key is in, so it
        // runs once the key's handling is over; the keys typed after it wait for the panel it
        // opens from now on.
        if (!key->isAutoRepeat()) shortcuts_.trigger(name);
        return true;
    }
    return false;
}

}  // namespace tovra
