/*
 * Creates the first-run window on demand, shows it again while it exists, and records completion
 * when the view reports that it is finished. The window has no parent widget, so this controller
 * deletes it, and the QPointer turns null if it is destroyed elsewhere.
 */
#include "ui/onboarding/OnboardingController.h"

#include <QGuiApplication>
#include <QScreen>

#include "controller/Settings.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/WindowPlacement.h"

namespace tovra {

OnboardingController::OnboardingController(const OnboardingServices& services, Settings& settings, QObject* parent)
    : QObject(parent), services_(services), settings_(settings) {}

OnboardingController::~OnboardingController() { delete window_.data(); }

void OnboardingController::show() {
    if (!window_) {
        QPointer<OnboardingController> self(this);
        // The view calls back through a guarded pointer, so a click after the controller is gone
        // does nothing.
        auto* view = new OnboardingView(services_, [self] {
            if (self) self->finish();
        });
        view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        view->setWindowTitle(QString::fromUtf8(windowTitle));
        view->setWindowRole(QStringLiteral("onboarding"));
        if (auto* frosted = view->findChild<FrostedSurface*>()) FrostedSurface::prepareWindow(*view, frosted->backdrop());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            view->setGeometry(fittedWindowFrame(screen->availableGeometry(), view->size(), view->size(), std::nullopt,
                                                windowDecoration(*view)));
        }
        window_ = view;
    }
    presentWindow(*window_);
}

// onFinish runs last, when the setting is stored and window_ is null, so a show() from it builds a
// new window.
void OnboardingController::finish() {
    settings_.setDidOnboard(true);
    dropWindow();
    if (onFinish) onFinish();
}

void OnboardingController::dropWindow() {
    if (!window_) return;
    OnboardingView* view = window_;
    // Cleared first, so window() reports none although the deletion is still pending.
    window_ = nullptr;
    view->hide();
    // The window may be dropped from inside its own "Get Started" click.
    view->deleteLater();
}

}  // namespace tovra
