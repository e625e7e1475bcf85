#include "ui/clip/PanelQuickLookCenter.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "controller/ClipboardController.h"
#include "platform/GlobalPointerClicks.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/QuickLookView.h"

namespace tovra {

PanelQuickLookCenter::PanelQuickLookCenter(ClipViewContext& context, QObject* parent)
    : QObject(parent), context_(context) {
    // A clip deleted elsewhere (another surface, the retention sweep) is not left on screen.
    connect(&context_.controller, &ClipboardController::clipsDeleted, this, [this](const std::vector<std::int64_t>& ids) {
        if (view_ && std::find(ids.begin(), ids.end(), view_->clipID()) != ids.end()) dismiss();
    });
}

PanelQuickLookCenter::~PanelQuickLookCenter() {
    hide();
    // Panels whose deferred deletion has not run yet go now, while what they observe lives.
    for (const QPointer<FloatingPanel>& panel : closing_) delete panel.data();
}

void PanelQuickLookCenter::show(const Clip& clip, const QWidget* from) {
    // Taking the keyboard takes it from the panel that holds it (one client, one grab).
    QPointer<FloatingPanel> holder;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<FloatingPanel*>(window);
        if (other && other != panel_ && other->isVisible() && other->hasKeyboardGrab()) holder = other;
    }
    const QPointer<FloatingPanel> previous = returnKeyboardTo_;
    hide();
    returnKeyboardTo_ = holder ? holder : previous;
    auto* panel = new FloatingPanel(context_.accessibility, context_.windowSystem, FloatingPanel::Role::keyboard);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QuickLookView(
        context_, clip, [this] { dismiss(); },
        [this, clip] {
            // The panel goes first, so the paste lands in the application the user was in.
            hide();
            context_.controller.paste(clip);
        },
        panel);
    layout->addWidget(view);
    panel->setFixedSize(600, 480);
    // Centred on the screen of the surface it was opened from, else where the user works.
    QScreen* screen = from ? ScreenChoice::screenOf(from->window()->frameGeometry())
                           : ScreenChoice::keyScreen(context_.windowSystem);
    if (screen) {
        QRect frame(QPoint(), panel->size());
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    panel_ = panel;
    view_ = view;
    panel->present();
    qApp->installEventFilter(this);
    view->setFocus(Qt::OtherFocusReason);
    if (context_.globalClicks) {
        clickObserver_ = context_.globalClicks->addObserver(
            [this](const GlobalButtonPress& press) { pressed(press); });
    }
}

void PanelQuickLookCenter::pressed(const GlobalButtonPress& press) {
    if (press.button != 1 && press.button != 3) return;
    // Only presses that went to another application close the preview.
    if (OutsideClickMonitor::wentToOurWindow(press)) return;
    QTimer::singleShot(0, this, [this] { hide(); });
}

void PanelQuickLookCenter::dismiss() {
    const QPointer<FloatingPanel> owner = returnKeyboardTo_;
    hide();
    if (owner && owner->isVisible()) owner->present();
}

bool PanelQuickLookCenter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::MouseButtonPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!panel_ || !widget || (type == QEvent::Show && !widget->isWindow())) return false;
    QWidget* window = widget->window();
    // Menus and tooltips belong above whatever opened them, the preview included.
    const Qt::WindowType kind = window->windowType();
    if (window == panel_ || kind == Qt::Popup || kind == Qt::ToolTip) return false;
    if (!raiseQueued_) {
        raiseQueued_ = true;
        QTimer::singleShot(0, this, [this] { raiseAbove(); });
    }
    return false;
}

void PanelQuickLookCenter::raiseAbove() {
    raiseQueued_ = false;
    if (panel_ && panel_->isVisible()) panel_->raise();
}

void PanelQuickLookCenter::hide() {
    qApp->removeEventFilter(this);
    returnKeyboardTo_ = nullptr;
    if (clickObserver_ != 0 && context_.globalClicks) context_.globalClicks->removeObserver(clickObserver_);
    clickObserver_ = 0;
    if (panel_) {
        FloatingPanel* panel = panel_;
        panel_ = nullptr;
        view_ = nullptr;
        panel->releaseKeyboardGrab();
        panel->hide();
        // Deferred: hide() may run inside one of the panel's own button handlers.
        panel->deleteLater();
        closing_.removeAll(nullptr);
        closing_.append(panel);
    }
}

}  // namespace tovra
