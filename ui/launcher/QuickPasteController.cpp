#include "ui/launcher/QuickPasteController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/launcher/QuickPasteView.h"

namespace tovra {

namespace {
// Whether the pressed key is `sequence`'s (single) chord.
bool matches(const QKeySequence& sequence, const QKeyEvent& event) {
    if (sequence.isEmpty()) return false;
    const QKeyCombination chord = sequence[0];
    const Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    int key = event.key();
    // Shift turns letters' keys into their own codes already; symbols vary by layout.
    if (key >= 'a' && key <= 'z') key -= 32;
    return key == chord.key() && (event.modifiers() & relevant) == (chord.keyboardModifiers() & relevant);
}
}  // namespace

QuickPasteController::QuickPasteController(ClipboardController& controller, LauncherServices services, QObject* parent)
    : QObject(parent), controller_(controller), services_(std::move(services)), outsideClicks_(services_.globalClicks) {}

QuickPasteController::~QuickPasteController() { hide(); }

void QuickPasteController::show() {
    controller_.rememberPasteTarget();
    if (panel_) return;
    if (onWillShow) onWillShow();

    auto* panel = new FloatingPanel(services_.preferences, services_.windowSystem, FloatingPanel::Role::keyboard);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setWindowTitle(QStringLiteral("Tovra Quick Paste"));
    QPointer<QuickPasteController> self(this);
    QuickPasteState::Hooks hooks{
        .onClose = [self] { if (self) self->hide(); },
        .showQuickLook = services_.showQuickLook,
    };
    auto* view = new QuickPasteView(controller_, services_.preferences, services_.windowSystem, std::move(hooks), panel);
    view->setToggleMatcher([self](const QKeyEvent& event) { return self && matches(self->toggle_, event); });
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

    const bool fade = !services_.preferences.reduceMotion();
    panel->setWindowOpacity(fade ? 0.0 : 1.0);
    panel_ = panel;
    view_ = view;
    panel->present();
    if (fade) {
        auto* animation = new QPropertyAnimation(panel, "windowOpacity", panel);
        animation->setDuration(fadeInMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    outsideClicks_.start(panel, [self] { if (self) self->hide(); });
    emit visibilityChanged(true);
}

void QuickPasteController::hide() {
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
