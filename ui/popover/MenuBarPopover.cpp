/*
 * Builds the tray popover's panel when it is shown and lets go of it when hidden, so panel_ being
 * null is the closed state that showing, hiding, toggling and placing all test. Every way of
 * closing ends in hide: Escape, a click outside, a paste and the view's dismiss action. Since
 * those calls can come from inside the panel's own handlers, hide parks the panel in dropped_ for
 * later deletion.
 */
#include "ui/popover/MenuBarPopover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/chrome/FloatingPanel.h"
#include "ui/surfaces/PanelPlacement.h"

namespace tovra {

MenuBarPopover::MenuBarPopover(MenuBarPopoverServices services, PopoverActions actions)
    : services_(std::move(services)), actions_(std::move(actions)), outsideClicks_(services_.clicks) {
    actions_.dismiss = [this] { hide(); };
    actions_.willPaste = [this] { hide(); };
    panelEvents_.owner = this;
}

// Monitoring stops first, so no outside click can call back into a popover being destroyed.
// Dropped panels that the event loop already deleted read as null here, and deleting null does
// nothing.
MenuBarPopover::~MenuBarPopover() {
    outsideClicks_.stop();
    panel_.reset();
    for (const QPointer<QWidget>& dropped : dropped_) delete dropped.data();
}

bool MenuBarPopover::PanelEvents::eventFilter(QObject* watched, QEvent* event) {
    // Escape reaches the panel when nothing inside it took the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && owner) {
        owner->hide();
        return true;
    }
    // Its height follows the view (an unlock, a lock, a status line): it is placed against its
    // icon again, so it grows away from the icon and stays on the screen.
    if (event->type() == QEvent::Resize && owner && watched == owner->panel_.get()) owner->place();
    return false;
}

void MenuBarPopover::place() {
    if (!panel_) return;
    QPoint origin;
    if (services_.placement) {
        origin = services_.placement(iconGeometry_, panel_->size());
    } else {
        QScreen* screen = iconGeometry_.isEmpty() ? nullptr : QGuiApplication::screenAt(iconGeometry_.center());
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        origin = popoverOrigin(iconGeometry_, available, panel_->size());
    }
    // Moving only on a difference keeps a resize that changes nothing about the origin from
    // touching the window.
    if (panel_->pos() != origin) panel_->move(origin);
}

QWidget* MenuBarPopover::panel() const { return panel_.get(); }

void MenuBarPopover::show(const QRect& iconGeometry) {
    if (panel_) return;
    if (onWillShow) onWillShow();
    panel_ = std::make_unique<FloatingPanel>(services_.preferences, services_.windowSystem,
                                             FloatingPanel::Role::keyboard);
    panel_->setWindowTitle(QStringLiteral("Tovra"));
    FrostedSurface::prepareWindow(*panel_, panel_->backdrop());
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the panel follows the view's height
    view_ = new TovraMenuView(MenuViewServices{services_.controller, services_.preferences, services_.windowSystem,
                                               services_.clock, services_.thumbnails, {}, services_.settings},
                              actions_, TovraMenuView::defaultWidth, TovraMenuView::defaultInset, panel_.get());
    layout->addWidget(view_);
    panel_->installEventFilter(&panelEvents_);
    // The size must be final before place runs, because the origin is worked out from the panel's
    // size.
    layout->activate();
    panel_->adjustSize();
    iconGeometry_ = iconGeometry;
    place();
    panel_->present();
    outsideClicks_.start(panel_.get(), [this] {
        // Only a dismissal by an outside click starts this timer. If the press closes the popover
        // and its tray click arrives 120 ms later, toggle sees 120 < 400 and leaves it closed;
        // after 500 ms it opens. After Escape a tray click reopens it without that wait.
        dismissed_.start();
        hide();
    });
}

void MenuBarPopover::toggle(const QRect& iconGeometry) {
    if (panel_) {
        hide();
    } else if (!(dismissed_.isValid() && dismissed_.elapsed() < clickAfterDismissMs)) {
        show(iconGeometry);
    }
}

void MenuBarPopover::hide() {
    outsideClicks_.stop();
    if (!panel_) return;
    panel_->releaseKeyboardGrab();
    panel_->hide();
    view_ = nullptr;
    std::erase_if(dropped_, [](const QPointer<QWidget>& dropped) { return dropped.isNull(); });
    dropped_.emplace_back(panel_.get());
    // Releasing empties panel_ at once, so show can build a new panel while the old one still
    // waits for deletion.
    panel_.release()->deleteLater();
}

}  // namespace tovra
