/*
 * Applies the dark palette and the current backdrop to whichever window holds the widget, once at
 * construction and again on each reparenting or show.
 */
#include "ui/chrome/GlassWindowBacking.h"

#include <QEvent>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Theme.h"

namespace tovra {

GlassWindowBacking::GlassWindowBacking(AccessibilityPreferences& preferences, WindowSystem& windowSystem,
                                       QWidget* parent)
    : QWidget(parent), preferences_(preferences), windowSystem_(windowSystem) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    applyToWindow();
}

bool GlassWindowBacking::event(QEvent* event) {
    // The backdrop may have changed since the last show; once the host window is created,
    // prepareWindow leaves its translucency alone and updates only the system background flag.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) applyToWindow();
    return QWidget::event(event);
}

void GlassWindowBacking::applyToWindow() {
    QWidget* host = window();
    if (host == this) return;  // not in a window yet
    host->setPalette(Theme::darkPalette());
    FrostedSurface::prepareWindow(*host, currentBackdrop(preferences_, windowSystem_));
}

}  // namespace tovra
