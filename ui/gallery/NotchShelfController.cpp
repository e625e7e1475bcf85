#include "ui/gallery/NotchShelfController.h"

#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/gallery/ControlTrace.h"
#include "ui/gallery/GalleryPanelPlacement.h"

namespace tovra {

namespace {

// Without a screen of its own (hover access passes the one under the pointer), the gallery
// opens on the screen the user works on: that of the window taking the keys.
std::optional<GalleryScreen> placementScreen(QScreen* screen, WindowSystem& windowSystem) {
    if (!screen) screen = ScreenChoice::keyScreen(windowSystem);
    if (!screen) return std::nullopt;
    return GalleryScreen{screen->geometry(), screen->availableGeometry()};
}

}  // namespace

NotchShelfController::NotchShelfController(GalleryServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), outsideClicks_(services_.clipViews.globalClicks) {}

NotchShelfController::~NotchShelfController() {
    outsideClicks_.stop();
    // Panels still fading out go too: their views use services that end with this owner.
    for (const QPointer<FloatingPanel>& closing : closing_) delete closing.data();
    if (panel_) delete panel_.data();
}

void NotchShelfController::show(QScreen* screen, bool nearDock) {
    services_.controller.rememberPasteTarget();
    if (panel_) {
        panel_->raise();
        if (!panel_->hasKeyboardGrab()) panel_->present();
        return;
    }
    if (onWillShow) onWillShow();

    // A screen too short (or narrow) for the gallery gets the clamped frame, view included.
    const std::optional<GalleryScreen> placement = placementScreen(screen, services_.clipViews.windowSystem);
    const QRect frame = GalleryPanel::frame(placement, nearDock);
    ClipViewContext& clipViews = services_.clipViews;
    auto* panel = new FloatingPanel(clipViews.accessibility, clipViews.windowSystem, FloatingPanel::Role::keyboard);
    panel->setWindowTitle(QStringLiteral("Tovra Gallery"));
    QPointer<NotchShelfController> self(this);
    auto* view = new GalleryView(services_, frame.size(), [self] { if (self) self->hide(); }, panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setFixedSize(frame.size());
    panel->move(frame.topLeft());
    // The card grows by the paste stack's tray: the panel with it, from the same edge.
    connect(view, &GalleryView::heightChanged, panel, [panel, view, placement, nearDock](int height) {
        const QRect grown = GalleryPanel::frame(placement, nearDock, height);
        panel->setFixedSize(grown.size());
        panel->move(grown.topLeft());
        if (grown.height() != height) view->setFixedSize(grown.size());  // a screen too short for it
    });

    panel_ = panel;
    view_ = view;
    if (ControlTrace::requested()) new ControlTrace(*panel, QStringLiteral("gallery"));
    panel->presentFadingIn(fadeInMs);
    outsideClicks_.start(panel, [self] { if (self) self->hide(); });
    emit visibilityChanged(true);
}

void NotchShelfController::hide() {
    outsideClicks_.stop();
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    panel_ = nullptr;
    if (view_) view_->disappear();
    view_ = nullptr;
    // The keyboard goes back at once (a paste may follow right away); the picture fades.
    panel->releaseKeyboardGrab();
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    emit visibilityChanged(false);
    if (services_.clipViews.accessibility.reduceMotion() || !panel->isVisible()) {
        panel->hide();
        panel->deleteLater();
        return;
    }
    closing_.removeAll(nullptr);
    closing_.append(panel);
    // Any fade-in still running stops where it is.
    for (QPropertyAnimation* running : panel->findChildren<QPropertyAnimation*>()) running->stop();
    auto* animation = new QPropertyAnimation(panel, "windowOpacity", panel);
    animation->setDuration(fadeOutMs);
    animation->setStartValue(panel->windowOpacity());
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::InCubic);
    QObject::connect(animation, &QAbstractAnimation::finished, panel, [panel] {
        panel->hide();
        panel->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tovra
