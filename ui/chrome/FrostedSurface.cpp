#include "ui/chrome/FrostedSurface.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "platform/AccessibilityPreferences.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/Theme.h"

namespace tovra {

Backdrop currentBackdrop(const AccessibilityPreferences& preferences, const WindowSystem& windowSystem) {
    if (preferences.reduceTransparency() || !windowSystem.hasCompositor()) return Backdrop::opaque;
    return Backdrop::translucent;
}

FrostedSurface::FrostedSurface(AccessibilityPreferences& preferences, WindowSystem& windowSystem, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      windowSystem_(windowSystem),
      backdrop_(currentBackdrop(preferences, windowSystem)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    observer_ = preferences_.addObserver([this] { refresh(); });
}

FrostedSurface::~FrostedSurface() { preferences_.removeObserver(observer_); }

void FrostedSurface::setCornerRadius(qreal radius) {
    radius_ = radius;
    updateWindowMask();
    update();
}

qreal FrostedSurface::cornerRadius() const { return radius_ < 0 ? height() / 2.0 : radius_; }

QPainterPath FrostedSurface::shape() const {
    QPainterPath path;
    const qreal radius = std::min(cornerRadius(), std::min(width(), height()) / 2.0);
    path.addRoundedRect(QRectF(rect()), radius, radius);
    return path;
}

void FrostedSurface::prepareWindow(QWidget& window, Backdrop backdrop) {
    if (!window.testAttribute(Qt::WA_WState_Created)) {
        window.setAttribute(Qt::WA_TranslucentBackground, backdrop == Backdrop::translucent);
    }
    window.setAttribute(Qt::WA_NoSystemBackground, backdrop == Backdrop::translucent);
}

void FrostedSurface::paintBackdrop(QPainter& painter, const QPainterPath& shape, Backdrop backdrop) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (backdrop == Backdrop::opaque) {
        painter.setBrush(Theme::windowBackground());
        painter.drawPath(shape);
    } else {
        painter.setBrush(Theme::frostedFill());
        painter.drawPath(shape);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(overlayOpacity)));
        painter.drawPath(shape);
    }
    painter.restore();
}

void FrostedSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackdrop(painter, shape(), backdrop_);
}

void FrostedSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateWindowMask();
}

void FrostedSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A surface inside a window that follows its size sees its own resize before the
    // window's: the shape is cut again once the window has caught up.
    if (QWidget* top = window(); top != this && top != shapedWindow_) {
        if (shapedWindow_) shapedWindow_->removeEventFilter(this);
        shapedWindow_ = top;
        top->installEventFilter(this);
    }
    refresh();
    updateWindowMask();
}

bool FrostedSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == shapedWindow_ && event->type() == QEvent::Resize) updateWindowMask();
    return QWidget::eventFilter(watched, event);
}

void FrostedSurface::refresh() {
    const Backdrop now = currentBackdrop(preferences_, windowSystem_);
    // A window made without an alpha channel cannot turn translucent while shown; it keeps
    // the opaque backdrop until it is built again.
    const bool canBlend = window()->testAttribute(Qt::WA_TranslucentBackground);
    const Backdrop applied = now == Backdrop::translucent && !canBlend && window()->isVisible() ? Backdrop::opaque : now;
    if (applied == backdrop_) return;
    backdrop_ = applied;
    updateWindowMask();
    update();
    emit backdropChanged(backdrop_);
}

void FrostedSurface::updateWindowMask() {
    // Only a surface that fills its whole window shapes that window.
    QWidget* top = window();
    if (top != this && top->size() != size()) return;
    if (backdrop_ == Backdrop::opaque) {
        top->setMask(QRegion(shape().toFillPolygon().toPolygon()));
    } else {
        top->clearMask();
    }
}

}  // namespace tovra
