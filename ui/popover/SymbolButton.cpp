#include "ui/popover/SymbolButton.h"

#include <QPainter>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/MachinedCircle.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"

namespace tovra {

namespace {
constexpr int kBounceMs = 360;
constexpr qreal kBounceHeight = 0.28;
}  // namespace

SymbolButton::SymbolButton(const AccessibilityPreferences& preferences, Look look, const QString& symbol,
                           const QString& tooltip, QColor tint, QWidget* parent)
    : QAbstractButton(parent), preferences_(preferences), look_(look), symbol_(symbol), tint_(tint) {
    setToolTip(tooltip);
    setFixedSize(look.frame);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    PressableButtonStyle::attach(*this, preferences);
    bounce_.setDuration(kBounceMs);
    bounce_.setStartValue(0.0);
    bounce_.setEndValue(1.0);
    connect(&bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Up and back down once: a half sine.
        bounceScale_ = 1 + kBounceHeight * std::sin(value.toReal() * M_PI);
        update();
    });
    connect(&bounce_, &QVariantAnimation::finished, this, [this] {
        bounceScale_ = 1;
        update();
    });
}

void SymbolButton::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolButton::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void SymbolButton::setTransition(qreal opacity, qreal scale, QPointF anchor) {
    opacity_ = opacity;
    scale_ = scale;
    anchor_ = anchor;
    update();
}

void SymbolButton::bounce() {
    bounce_.stop();
    if (preferences_.reduceMotion()) return;
    bounce_.start();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    if (scale_ != 1) {
        painter.translate(anchor_);
        painter.scale(scale_, scale_);
        painter.translate(-anchor_);
    }
    const QPointF centre = QRectF(rect()).center();
    if (look_.disc > 0) MachinedCircle::paint(painter, centre, look_.disc);
    const qreal glyph = look_.glyph * bounceScale_;
    SymbolIcon::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), symbol_, tint_);
}

}  // namespace tovra
