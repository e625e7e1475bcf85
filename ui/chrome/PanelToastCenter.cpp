#include "ui/chrome/PanelToastCenter.h"

#include <QPainterPath>
#include <QScreen>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "platform/Clock.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/chrome/SourceIconPaint.h"

namespace tovra {

namespace {

// The standard ease-in timing curve: a cubic Bézier through (0.42, 0) and (1, 1), solved for
// x by bisection (monotonic in t).
double easeIn(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(mid, 0.42, 1.0) < x ? low : high) = mid;
    }
    return bezier((low + high) / 2, 0.0, 1.0);
}

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

PanelToastCenter::PanelToastCenter(AccessibilityPreferences& preferences, WindowSystem& windowSystem,
                                   Scheduler& scheduler, const Clock& clock, AppIconLookup appIcons, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      windowSystem_(windowSystem),
      scheduler_(scheduler),
      clock_(clock),
      appIcons_(std::move(appIcons)) {}

PanelToastCenter::~PanelToastCenter() {
    cancel(hideTimer_);
    cancel(fadeTimer_);
    cancel(entranceTimer_);
}

FloatingPanel* PanelToastCenter::panel() const { return panel_.get(); }
ToastView* PanelToastCenter::view() const { return view_.data(); }
bool PanelToastCenter::isShowing() const { return panel_ && panel_->isVisible(); }

void PanelToastCenter::cancel(Scheduler::TimerID& timer) {
    if (timer != 0) scheduler_.cancel(timer);
    timer = 0;
}

void PanelToastCenter::ensurePanel() {
    if (panel_) return;
    panel_ = std::make_unique<FloatingPanel>(preferences_, windowSystem_, FloatingPanel::Role::overlay);
    panel_->setObjectName(QStringLiteral("toast"));
    panel_->setWindowTitle(QStringLiteral("Tovra toast"));
}

void PanelToastCenter::show(const QString& message, const QString& systemImage,
                            const std::optional<QString>& sourceBundleID, const std::optional<QString>& sourceAppName) {
    cancel(hideTimer_);
    cancel(fadeTimer_);
    cancel(entranceTimer_);
    const int number = ++generation_;

    ToastContent content{message, systemImage, sourceBundleID, sourceAppName};
    std::optional<QImage> icon;
    if (content.hasSource() && !SourceIconPaint::isOwn(sourceBundleID) && appIcons_) {
        icon = appIcons_(sourceBundleID, sourceAppName);
    }

    ensurePanel();
    // The panel keeps the backdrop it was built with (its alpha channel is fixed at creation);
    // solid when it has none or the user asked for less transparency.
    const Backdrop backdrop = panel_->backdrop() == Backdrop::translucent
                                  ? currentBackdrop(preferences_, windowSystem_)
                                  : Backdrop::opaque;
    auto* view = new ToastView(std::move(content), backdrop, icon, panel_.get());
    if (view_) {
        view_->hide();  // gone from the screen now, deleted once its events are done
        view_->deleteLater();
    }
    view_ = view;
    view->move(0, 0);
    panel_->setFixedSize(view->size());
    if (backdrop == Backdrop::opaque) {
        // Without blending, the window itself takes the capsule's shape: no dark margins.
        QPainterPath capsule;
        const QRectF rect = view->capsuleRect();
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        panel_->setMask(QRegion(capsule.toFillPolygon().toPolygon()));
    } else {
        panel_->clearMask();
    }
    view->show();
    place();

    panel_->setWindowOpacity(1.0);
    if (preferences_.reduceMotion()) {
        view->setAppearance(1);
    } else {
        view->setAppearance(0);
        entranceStart_ = clock_.monotonicNow();
        entranceTimer_ = scheduler_.scheduleRepeating(frameInterval, [this] { entranceTick(); });
    }
    if (!panel_->isVisible()) panel_->present();
    else panel_->raise();

    hideTimer_ = scheduler_.scheduleOnce(visibleFor, [this, number] {
        hideTimer_ = 0;
        hide(number);
    });
}

void PanelToastCenter::appIconsChanged() {
    if (!view_ || !view_->wantsAppIcon() || view_->hasAppIcon() || !appIcons_) return;
    const ToastContent& content = view_->content();
    if (const std::optional<QImage> icon = appIcons_(content.sourceBundleID, content.sourceAppName)) {
        view_->setAppIcon(*icon);
    }
}

void PanelToastCenter::place() {
    // On the screen the user is working on: where the keys go (one of our panels or windows,
    // or the program the copy or paste was made in), else where the pointer is.
    QScreen* screen = ScreenChoice::keyScreen(windowSystem_);
    if (!screen) return;
    const QRect full = screen->geometry();
    const QRect available = screen->availableGeometry();
    panel_->move(full.center().x() + 1 - panel_->width() / 2, available.top() + topInset);
}

void PanelToastCenter::entranceTick() {
    if (!view_) {
        cancel(entranceTimer_);
        return;
    }
    const Spring& spring = Motion::quick();
    const double elapsed = secondsBetween(entranceStart_, clock_.monotonicNow());
    const double total = std::chrono::duration<double>(spring.settlingDuration()).count();
    if (elapsed >= total) {
        view_->setAppearance(1);
        cancel(entranceTimer_);
        return;
    }
    view_->setAppearance(spring.position(elapsed));
}

void PanelToastCenter::hide(int number) {
    if (number != generation_ || !panel_) return;
    fadeStart_ = clock_.monotonicNow();
    fadeTimer_ = scheduler_.scheduleRepeating(frameInterval, [this, number] { fadeTick(number); });
}

void PanelToastCenter::fadeTick(int number) {
    const double t = secondsBetween(fadeStart_, clock_.monotonicNow()) /
                     std::chrono::duration<double>(fadeFor).count();
    if (t < 1) {
        panel_->setWindowOpacity(1.0 - easeIn(t));
        return;
    }
    cancel(fadeTimer_);
    panel_->setWindowOpacity(0.0);
    // A toast shown during the fade keeps the panel on screen.
    if (number == generation_) panel_->hide();
}

}  // namespace tovra
