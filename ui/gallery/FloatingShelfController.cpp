#include "ui/gallery/FloatingShelfController.h"

#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/chrome/WindowPlacement.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/gallery/ControlTrace.h"
#include "ui/gallery/FloatingShelfText.h"
#include "ui/gallery/FloatingShelfView.h"

namespace tovra {

FloatingShelfController::FloatingShelfController(ClipViewContext& context, FloatingShelfLoads loads, QObject* parent)
    : QObject(parent),
      context_(context),
      loads_(loads.pinned ? std::move(loads) : FloatingShelfLoads::from(context.controller)),
      outsideClicks_(context.globalClicks) {}

FloatingShelfController::~FloatingShelfController() { hide(); }

void FloatingShelfController::show() {
    context_.controller.rememberPasteTarget();
    if (panel_) {
        // Where the user moved it, unless its monitor went away: then onto the screen that
        // shows most of it (the primary one when none does).
        const QRect frame = panel_->geometry();
        if (QScreen* screen = ScreenChoice::screenOf(frame))
            panel_->move(fittedWindowFrame(screen->availableGeometry(), frame.size(), frame.size(), frame).topLeft());
        panel_->raise();
        return;
    }
    if (onWillShow) onWillShow();

    // Passive: shown without activation and never given the focus, also when clicked.
    auto* panel = new FloatingPanel(context_.accessibility, context_.windowSystem, FloatingPanel::Role::passive);
    panel->setWindowTitle(FloatingShelfText::windowTitle);
    QPointer<FloatingShelfController> self(this);
    auto* view = new FloatingShelfView(context_, loads_, [self] { if (self) self->hide(); }, panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setFixedSize(FloatingShelfLayout::width, FloatingShelfLayout::height);
    // At the right of the screen the user works on: that of the window taking the keys.
    if (QScreen* screen = ScreenChoice::keyScreen(context_.windowSystem)) {
        panel->move(FloatingShelfText::origin(screen->availableGeometry()));
    }
    panel_ = panel;
    view_ = view;
    if (ControlTrace::requested()) new ControlTrace(*panel, QStringLiteral("shelf"));
    panel->present();
    outsideClicks_.start(panel, [self] { if (self) self->hide(); });
    view->state().appear();
}

void FloatingShelfController::hide() {
    outsideClicks_.stop();
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    panel_ = nullptr;
    view_ = nullptr;
    panel->hide();
    // The view may be running the handler that closed it; it goes once that returns.
    panel->deleteLater();
}

}  // namespace tovra
