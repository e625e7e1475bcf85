#include "ui/chrome/FrostedSurface.h"

#include <QBitmap>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/AccessibilityPreferences.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/BandedFill.h"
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

qreal FrostedSurface::shapeRadius() const { return std::min(cornerRadius(), std::min(width(), height()) / 2.0); }

QPainterPath FrostedSurface::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), shapeRadius(), shapeRadius());
    return path;
}

void FrostedSurface::prepareWindow(QWidget& window, Backdrop backdrop) {
    if (!window.testAttribute(Qt::WA_WState_Created)) {
        window.setAttribute(Qt::WA_TranslucentBackground, backdrop == Backdrop::translucent);
    }
    window.setAttribute(Qt::WA_NoSystemBackground, backdrop == Backdrop::translucent);
}

namespace {

// The fills of a backdrop, bottom first.
std::vector<QColor> backdropLayers(Backdrop backdrop) {
    if (backdrop == Backdrop::opaque) return {Theme::windowBackground()};
    return {Theme::frostedFill(), QColor::fromRgbF(1, 1, 1, static_cast<float>(FrostedSurface::overlayOpacity))};
}

}  // namespace

void FrostedSurface::paintBackdrop(QPainter& painter, const QPainterPath& shape, Backdrop backdrop) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const QColor& layer : backdropLayers(backdrop)) {
        painter.setBrush(layer);
        painter.drawPath(shape);
    }
    painter.restore();
}

void FrostedSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the four corners are rounded: the rest of the shape is covered whole, and plain
    // rectangle fills draw it as the outline's fill would, at a fraction of the cost of laying
    // the outline over every row a panel repaints (a card added to its strip).
    const int corner = static_cast<int>(std::ceil(shapeRadius()));
    const QRect corners[] = {QRect(0, 0, corner, corner), QRect(width() - corner, 0, corner, corner),
                             QRect(0, height() - corner, corner, corner),
                             QRect(width() - corner, height() - corner, corner, corner)};
    QRegion straight = event->region() & rect();
    for (const QRect& part : corners) straight -= part;
    const std::vector<QColor> layers = backdropLayers(backdrop_);
    for (const QRect& part : straight) {
        // Taller than Qt's raster engine fills on one thread: in bands, it would wake its pool.
        BandedFill::draw(painter, QRectF(part), [&] {
            for (const QColor& layer : layers) painter.fillRect(part, layer);
        });
    }
    const QPainterPath outline = shape();
    for (const QRect& part : corners) {
        if (part.isEmpty() || !event->region().intersects(part)) continue;
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        paintBackdrop(painter, outline, backdrop_);
        painter.restore();
    }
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
