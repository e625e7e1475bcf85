/*
 * Chooses, blends and paints the background colours of a list row and animates the change from one
 * look to the next. A State holds the selected and hovering flags; a change of either goes through
 * retarget(), which starts from the colours now on show. Each animation step then blends from
 * there towards target() and emits changed(), so that the view repaints with current(). look(),
 * blend() and paint() keep no state of their own.
 */
#include "ui/chrome/RowHighlight.h"

#include <QPainter>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/Theme.h"

namespace tovra::RowHighlight {

namespace {

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

}  // namespace

Look look(bool selected, bool hovering) {
    if (selected) {
        return {withOpacity(Theme::accent(), selectedFillOpacity), withOpacity(Theme::accent(), selectedBorderOpacity)};
    }
    // The missing border is a fully transparent colour, so blend() can fade one in or out, and
    // paint() skips the stroke at alpha 0.
    if (hovering) return {withOpacity(Qt::white, hoverFillOpacity), QColor(0, 0, 0, 0)};
    return {QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)};
}

Look blend(const Look& from, const Look& to, qreal progress) {
    return {Theme::blend(from.fill, to.fill, progress), Theme::blend(from.border, to.border, progress)};
}

void paint(QPainter& painter, const QRectF& row, const Look& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawRoundedRect(row, cornerRadius, cornerRadius);
    if (look.border.alpha() > 0) {
        // Stroked inside the border: inset by half the line width.
        const qreal inset = borderWidth / 2;
        painter.setPen(QPen(look.border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        // With a width of 1 the line's centre runs 0.5 inside the row at a corner radius of 8.5,
        // so its outer edge meets the fill's.
        painter.drawRoundedRect(row.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    }
    painter.restore();
}

State::State(const AccessibilityPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences), from_(look(false, false)), current_(from_) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Reconfiguring a stopped animation also reports a value; only a running one counts.
        if (animation_.state() != QAbstractAnimation::Running) return;
        current_ = blend(from_, target(), value.toReal());
        emit changed();
    });
}

void State::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    retarget();
}

void State::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    retarget();
}

void State::retarget() {
    animation_.stop();
    // A change in mid-animation starts from the half-blended colours, so the row does not jump.
    from_ = current_;
    Motion::snappy().apply(animation_, preferences_);
    // Without a running animation the handler reports nothing, so the final look is set and
    // announced here.
    if (animation_.duration() == 0) {
        current_ = target();
        emit changed();
        return;
    }
    animation_.start();
}

}  // namespace tovra::RowHighlight
