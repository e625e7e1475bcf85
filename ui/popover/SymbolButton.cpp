/*
 * Paints a button around one symbol that can be swapped at once, swapped with an animation, or
 * bounced. The string symbol_ names the symbol wanted now, while replace_ knows symbols only as
 * integer keys, which keyOf() hands out as positions in symbols_. Setters and animation ticks
 * change state and ask for a repaint; paintEvent() then combines the group transition, the bounce
 * and the replacement poses.
 */
#include "ui/popover/SymbolButton.h"

#include <QPainter>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/MachinedCircle.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"

namespace tovra {

namespace {
constexpr int kBounceMs = 360;
// Added to the scale at the peak: halfway through, the sine is 1 and a glyph of 13 is drawn at 13
// * 1.28 = 16.64.
constexpr qreal kBounceHeight = 0.28;
}  // namespace

SymbolButton::SymbolButton(const AccessibilityPreferences& preferences, Look look, const QString& symbol,
                           const QString& tooltip, QColor tint, QWidget* parent)
    : QAbstractButton(parent),
      preferences_(preferences),
      look_(look),
      symbol_(symbol),
      tint_(tint),
      replace_(preferences, Motion::snappy()) {
    replace_.settle(keyOf(symbol));
    connect(&replace_, &ChoiceMotion::changed, this, qOverload<>(&QWidget::update));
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

// Showing A, B, then A again yields keys 0, 1, 0. Entries must not be removed or reordered,
// because marks still held by replace_ would then index a different symbol.
ChoiceMotion::Key SymbolButton::keyOf(const QString& symbol) {
    const auto found = std::find(symbols_.begin(), symbols_.end(), symbol);
    if (found != symbols_.end()) return found - symbols_.begin();
    symbols_.push_back(symbol);
    return static_cast<ChoiceMotion::Key>(symbols_.size() - 1);
}

void SymbolButton::setSymbol(const QString& symbol) {
    // While a replacement is moving, even the symbol already wanted goes on to settle(), which
    // ends the motion at once.
    if (symbol == symbol_ && !replace_.isMoving()) return;
    symbol_ = symbol;
    replace_.settle(keyOf(symbol));
    update();
}

void SymbolButton::replaceSymbol(const QString& symbol) {
    // Unlike setSymbol(), asking again for the current target leaves a running replacement
    // undisturbed.
    if (symbol == symbol_) return;
    symbol_ = symbol;
    replace_.choose(keyOf(symbol));
    update();
}

qreal SymbolButton::symbolProgress(const QString& symbol) const {
    // Looks the symbol up without registering it, so a query about one never shown answers 0 and
    // adds no key.
    const auto found = std::find(symbols_.begin(), symbols_.end(), symbol);
    return found == symbols_.end() ? 0 : replace_.progress(found - symbols_.begin());
}

ListChangeMotion::Pose SymbolButton::replacePose(qreal progress) {
    return ListChangeMotion::joinPose(progress, replacedScale);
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
    // start() does nothing on a running animation, so stopping first lets a repeated call begin
    // again from zero.
    bounce_.stop();
    if (preferences_.reduceMotion()) return;
    bounce_.start();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    // Moving the anchor to the origin and back keeps it fixed: with anchor (10, 10) and scale 0.5,
    // the point (20, 10) lands on (15, 10).
    if (scale_ != 1) {
        painter.translate(anchor_);
        painter.scale(scale_, scale_);
        painter.translate(-anchor_);
    }
    // QRectF keeps the exact middle; the integer QRect::center() would give 11 instead of 12 for a
    // width of 24.
    const QPointF centre = QRectF(rect()).center();
    if (look_.disc > 0) MachinedCircle::paint(painter, centre, look_.disc);
    const qreal glyph = look_.glyph * bounceScale_;
    const QRectF area(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph);
    if (!replace_.isMoving()) {
        SymbolIcon::paint(painter, area, symbol_, tint_);
        return;
    }
    // Mid-replacement: every symbol still showing, each at its own pose.
    for (const ChoiceMarks::Mark& mark : replace_.marks()) {
        const ListChangeMotion::Pose pose = replacePose(replace_.progress(mark.key));
        if (pose.opacity <= 0) continue;
        painter.save();
        // setOpacity() replaces the value, so the pose is multiplied into the group's opacity: 0.5
        // and 0.5 draw at 0.25. save() and restore() keep one mark's pose from carrying into the
        // next.
        painter.setOpacity(painter.opacity() * pose.opacity);
        painter.translate(centre);
        painter.scale(pose.scale, pose.scale);
        painter.translate(-centre);
        SymbolIcon::paint(painter, area, symbols_[static_cast<std::size_t>(mark.key)], tint_);
        painter.restore();
    }
}

}  // namespace tovra
