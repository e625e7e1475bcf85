#include "ui/launcher/QuickPasteController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/launcher/QuickPasteView.h"
#include "ui/chrome/Motion.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

QuickPasteController::QuickPasteController(LauncherServices services, QObject* parent)
    : QObject(parent),
      controller_(services.views.controller),
      services_(std::move(services)),
      outsideClicks_(services_.views.globalClicks) {}

QuickPasteController::~QuickPasteController() { hide(); }

void QuickPasteController::show() {
    controller_.rememberPasteTarget();
    if (panel_) return;
    if (onWillShow) onWillShow();

    auto* panel = new FloatingPanel(services_.views.accessibility, services_.views.windowSystem, FloatingPanel::Role::keyboard);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setWindowTitle(QStringLiteral("Tovra Quick Paste"));
    QPointer<QuickPasteController> self(this);
    QuickPasteState::Hooks hooks{
        .onClose = [self] { if (self) self->hide(); },
        .showQuickLook = services_.showQuickLook ? std::function<void(const Clip&)>([self](const Clip& clip) {
                             if (self) self->openQuickLook(clip);
                         })
                                                 : std::function<void(const Clip&)>(),
    };
    auto* view = new QuickPasteView(services_.views, std::move(hooks), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setFixedSize(QuickPasteView::viewWidth, QuickPasteView::viewHeight);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        panel->move(area.center() - QPoint(QuickPasteView::viewWidth / 2, QuickPasteView::viewHeight / 2));
    }

    panel_ = panel;
    view_ = view;
    panel->presentFadingIn(fadeInMs);
    // The content grows from 98 % while it fades in.
    LauncherScaleFade::play(*view, 0.98, Motion::smooth(), services_.views.accessibility);
    outsideClicks_.start(panel, [self] { if (self) self->hide(); });
    emit visibilityChanged(true);
}

void QuickPasteController::openQuickLook(const Clip& clip) {
    if (!panel_) return;
    QPointer<QuickPasteController> self(this);
    loan_ = std::make_unique<LauncherKeyboardLoan>(
        *panel_,
        [self] {
            if (self && self->panel_) self->panel_->present();
        },
        [self] {
            if (self) self->hide();
        });
    services_.showQuickLook(clip);
    if (loan_) loan_->opened();
}

void QuickPasteController::hide() {
    // Runs from the loan's own callback too: it goes once that returns.
    if (loan_) loan_.release()->deleteLater();
    outsideClicks_.stop();
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    panel_ = nullptr;
    view_ = nullptr;
    // Let go of the keyboard before anything else happens (a paste follows right away).
    panel->releaseKeyboardGrab();
    panel->hide();
    // The view may be running the action that closed it; it goes once that returns.
    panel->deleteLater();
    emit visibilityChanged(false);
}

}  // namespace tovra
