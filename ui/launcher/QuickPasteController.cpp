#include "ui/launcher/QuickPasteController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/chrome/WindowPlacement.h"
#include "ui/launcher/QuickPasteView.h"
#include "ui/chrome/Motion.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

namespace {
// Whether `widget` is `window` or lies in it, also through windows of its own (popups).
bool isInside(const QWidget* widget, const QWidget* window) {
    for (; widget; widget = widget->parentWidget())
        if (widget == window) return true;
    return false;
}
}  // namespace

QuickPasteController::QuickPasteController(LauncherServices services, QObject* parent)
    : QObject(parent),
      controller_(services.views.controller),
      services_(std::move(services)),
      outsideClicks_(services_.views.globalClicks) {}

QuickPasteController::~QuickPasteController() {
    hide();
    delete built_.data();
}

void QuickPasteController::show() {
    controller_.rememberPasteTarget();
    if (panel_) return;
    if (onWillShow) onWillShow();
    // The window is kept between openings; one made for another backdrop (Reduce Transparency
    // or the compositor changed while it was closed) is made again.
    if (!built_ || built_->backdrop() != currentBackdrop(services_.views.accessibility, services_.views.windowSystem))
        build();
    panel_ = built_;
    view_ = builtView_;
    FloatingPanel* panel = panel_;

    // Centred on the screen the user works on: that of the window taking the keys, where the
    // paste will go.
    if (QScreen* screen = ScreenChoice::keyScreen(services_.views.windowSystem)) {
        // On a screen smaller than the panel (a high scale on a small one) its top left stays
        // on it: the search field the user types into is never above the screen.
        const QSize size(QuickPasteView::viewWidth, QuickPasteView::viewHeight);
        panel->move(fittedWindowFrame(screen->availableGeometry(), size, size).topLeft());
    }

    panel->presentFadingIn(fadeInMs);
    // The newest clips are on the list before the window system shows the window (the view
    // takes them in as it is shown; this covers a view shown before it was open).
    view_->appear();
    // The content grows from 98 % while it fades in.
    LauncherScaleFade::play(*view_, 0.98, Motion::smooth(), services_.views.accessibility);
    QPointer<QuickPasteController> self(this);
    outsideClicks_.start(panel, [self] { if (self) self->hide(); });
    emit visibilityChanged(true);
}

void QuickPasteController::build() {
    // The old window is closed: nothing of it runs now, but it goes from the event loop all the same.
    if (built_) built_->deleteLater();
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
    built_ = panel;
    builtView_ = view;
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
    services_.showQuickLook(clip, panel_);
    if (loan_) loan_->opened();
}

void QuickPasteController::hide() {
    // Runs from the loan's own callback too: it goes once that returns.
    if (loan_) loan_.release()->deleteLater();
    outsideClicks_.stop();
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    QuickPasteView* view = view_;
    panel_ = nullptr;
    view_ = nullptr;
    // Let go of the keyboard before anything else happens (a paste follows right away).
    panel->releaseKeyboardGrab();
    // A menu opened inside it (the search field's) closes with it.
    for (QWidget* popup = QApplication::activePopupWidget(); popup && isInside(popup, panel);) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        if (next == popup) break;
        popup = next;
    }
    panel->hide();
    // An entry cut short must not leave the content scaled or faded for the next opening.
    view->setGraphicsEffect(nullptr);
    // The view may be running the action that closed it: only its state is reset, and
    // the next opening starts from there.
    view->reset();
    emit visibilityChanged(false);
}

}  // namespace tovra
