/*
 * Draws the action palette and handles the pointer on it, while the open state and the chosen row
 * stay in QuickPasteState. A call to sync brings the widget in line with that state: it copies the
 * rows, settles the scroll and starts or turns back the animation, whose values land in entered_
 * and drive the painting. Clicks go to the state as closePalette or clickPaletteRow and show here
 * after the next sync. closing_ decides whether the end of an animation hides the widget.
 * Painting, hit tests and scrolling share one geometry, built on cardRect and rowRect.
 */
#include "ui/launcher/ActionPaletteOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/Shadow.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/launcher/LauncherPaint.h"
#include "ui/launcher/QuickPasteState.h"

namespace tovra {

using LauncherPaint::pixelFont;
using LauncherPaint::withAlpha;

namespace {
constexpr int listInset = 6;
constexpr int rowGap = 1;
}  // namespace

ActionPaletteOverlay::ActionPaletteOverlay(QuickPasteState& state, const AccessibilityPreferences& preferences,
                                           QWidget* parent)
    : QWidget(parent), state_(state), preferences_(preferences) {
    setFocusPolicy(Qt::StrongFocus);
    connect(&entry_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        entered_ = value.toReal();
        update();
    });
    // Both directions end here, so closing_ tells a finished exit from a finished entrance; it has
    // to be read before setClosing clears it.
    connect(&entry_, &QAbstractAnimation::finished, this, [this] {
        if (closing_) hide();
        setClosing(false);
    });
    // Without tracking, Qt sends moves only while a button is held, and the hover tint would not
    // follow the pointer.
    setMouseTracking(true);
    hide();
}

void ActionPaletteOverlay::sync() {
    const bool shown = state_.showPalette() && state_.paletteClip().has_value();
    const auto rows = state_.paletteActions();
    // Compared before rows_ is replaced: a different list starts at its top, while a mere move of
    // the highlight keeps the scroll.
    if (!(rows == rows_)) scroll_ = 0;
    rows_ = rows;
    if (shown) {
        if (parentWidget()) setGeometry(parentWidget()->rect());
        if (isHidden()) {
            // Earlier runs leave entered_ at 1, so it is reset for the entrance to start from
            // nothing.
            entered_ = 0;
            animateTo(1);
        } else if (closing_) {
            // Opened again while leaving: it turns back from where it stands.
            setClosing(false);
            animateTo(1);
        }
        // Needs the new rows_, since the scroll limits come from their number.
        keepHighlightVisible();
        show();
        raise();
    } else if (!isHidden()) {
        if (!state_.paletteClip() || preferences_.reduceMotion()) {
            // Stopping midway does not emit finished, so the clean-up done there is repeated here.
            entry_.stop();
            setClosing(false);
            entered_ = 1;
            hide();
        } else if (!closing_) {
            // Set before animateTo, which hides the widget itself when the motion has no duration
            // and closing_ is true.
            setClosing(true);
            animateTo(0);
        }
    }
    update();
}

void ActionPaletteOverlay::animateTo(qreal target) {
    entry_.stop();
    Motion::quick().apply(entry_, preferences_);
    // With no duration there is no run to wait for, so the end state and the work of the finished
    // handler are applied at once.
    if (entry_.duration() == 0) {
        entered_ = target;
        if (closing_) hide();
        setClosing(false);
        return;
    }
    // Starting from entered_ avoids a jump on reversal: reopened at 0.6 while leaving, the palette
    // runs from 0.6 to 1.
    entry_.setStartValue(entered_);
    entry_.setEndValue(target);
    entry_.start();
}

void ActionPaletteOverlay::setClosing(bool closing) {
    closing_ = closing;
    // Clicks while it leaves go to the launcher beneath; the hover tint goes with them.
    setAttribute(Qt::WA_TransparentForMouseEvents, closing);
    // The keyboard focus is given up as soon as the exit starts, not when the widget finally
    // hides.
    setFocusPolicy(closing ? Qt::NoFocus : Qt::StrongFocus);
    if (closing) {
        if (hasFocus()) clearFocus();
        hovered_ = -1;
    }
}

int ActionPaletteOverlay::listHeight() const {
    // The last row has no gap after it, hence the minus one. Eight rows need 12 + 8 * 31 - 1 = 259
    // and fit; nine need 290 and are cut to 260, which leaves 30 to scroll.
    const int content = listInset * 2 + static_cast<int>(rows_.size()) * (rowHeight + rowGap) - rowGap;
    return std::min(content, maxListHeight);
}

QRect ActionPaletteOverlay::cardRect() const {
    const int height = headerHeight + 1 + listHeight();
    return QRect((width() - cardWidth) / 2, (this->height() - height) / 2, cardWidth, height);
}

QRect ActionPaletteOverlay::rowRect(int index) const {
    const QRect card = cardRect();
    // A scrolled row can lie partly or wholly outside the list area, so rowAt and paintEvent check
    // against that area themselves.
    const int top = card.top() + headerHeight + 1 + listInset + index * (rowHeight + rowGap) - scroll_;
    return QRect(card.left() + listInset, top, cardWidth - listInset * 2, rowHeight);
}

int ActionPaletteOverlay::rowAt(const QPoint& point) const {
    const QRect card = cardRect();
    const QRect list(card.left(), card.top() + headerHeight + 1, card.width(), listHeight());
    // Keeps a row scrolled beneath the header from being hit there. The gaps between rows also
    // give -1.
    if (!list.contains(point)) return -1;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (rowRect(i).contains(point)) return i;
    return -1;
}

void ActionPaletteOverlay::keepHighlightVisible() {
    const int index = state_.paletteIndex();
    const int contentHeight = listInset * 2 + static_cast<int>(rows_.size()) * (rowHeight + rowGap) - rowGap;
    const int visible = listHeight();
    const int top = listInset + index * (rowHeight + rowGap);
    // The inset counts as part of the row, so the first and last rows come into view with their
    // margin. With nine rows and index 8, top is 254 and 254 + 30 + 6 = 290 exceeds 260, so
    // scroll_ becomes 30.
    if (top - listInset < scroll_) scroll_ = top - listInset;
    if (top + rowHeight + listInset > scroll_ + visible) scroll_ = top + rowHeight + listInset - visible;
    scroll_ = std::clamp(scroll_, 0, std::max(contentHeight - visible, 0));
}

void ActionPaletteOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LauncherPose pose = LauncherPose::paletteCard(entered_);
    // The dimming is filled before the pose is applied around the card's centre, so it covers the
    // whole widget and takes the opacity by itself.
    painter.fillRect(rect(), withAlpha(Qt::black, 0.35 * pose.opacity));
    const QRect card = cardRect();
    pose.apply(painter, QRectF(card).center());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 14, 14);
    shadow_.paint(painter, shape, withAlpha(Qt::black, 0.4), 24, QPointF(0, 10));
    painter.fillPath(shape, Theme::windowBackground().lighter(118));
    // Saved after the pose and the shadow: the shadow must fall outside the clip, and the restore
    // drops the clip but keeps the pose for the outline.
    painter.save();
    painter.setClipPath(shape);

    // Header: ⌘ mark, "Actions", the clip's preview.
    const int headerY = card.top();
    SymbolIcon::paint(painter, QRectF(card.left() + 14, headerY + (headerHeight - 12) / 2.0, 12, 12), QStringLiteral("command"),
                      Theme::accent());
    painter.setFont(pixelFont(13, QFont::DemiBold));
    painter.setPen(Theme::primaryText());
    const int titleLeft = card.left() + 14 + 12 + 8;
    const int titleWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("Actions")) + 1;
    painter.drawText(QRect(titleLeft, headerY, titleWidth, headerHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Actions"));
    if (const auto& clip = state_.paletteClip()) {
        painter.setFont(pixelFont(11));
        painter.setPen(Theme::tertiaryText());
        const int left = titleLeft + titleWidth + 16;
        const int available = card.right() - 14 - left;
        const QString preview =
            painter.fontMetrics().elidedText(oneLineText(clip->preview), Qt::ElideRight, std::max(available, 0));
        painter.drawText(QRect(left, headerY, available, headerHeight), Qt::AlignVCenter | Qt::AlignRight, preview);
    }
    painter.fillRect(QRect(card.left(), headerY + headerHeight, card.width(), 1), withAlpha(Qt::white, 0.1 * 0.5));

    // Rows.
    const QRect list(card.left(), headerY + headerHeight + 1, card.width(), listHeight());
    // Intersecting keeps the rounded corners of the card's clip while cutting scrolled rows at the
    // header line.
    painter.setClipRect(list, Qt::IntersectClip);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const QRect row = rowRect(i);
        if (!row.intersects(list)) continue;
        const auto& action = rows_[static_cast<std::size_t>(i)];
        RowHighlight::paint(painter, QRectF(row), RowHighlight::look(i == state_.paletteIndex(), i == hovered_));
        const QColor ink = action.danger ? Theme::danger() : Theme::primaryText();
        SymbolIcon::paint(painter, QRectF(row.left() + 12 + 3, row.center().y() - 6, 12, 12), action.icon, ink);
        painter.setFont(pixelFont(13));
        painter.setPen(ink);
        // The text starts 40 into the row and stops 12 before its end, hence 52: a 308 wide row
        // leaves 256.
        painter.drawText(QRect(row.left() + 12 + 18 + 10, row.top(), row.width() - 52, row.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, action.title);
        if (!action.keyHint.isEmpty()) {
            painter.setFont(pixelFont(11));
            painter.setPen(Theme::tertiaryText());
            painter.drawText(QRect(row.left(), row.top(), row.width() - 12, row.height()), Qt::AlignVCenter | Qt::AlignRight,
                             action.keyHint);
        }
    }
    // The outline is stroked without the clip, which would cut off the half of the line outside
    // the shape.
    painter.restore();
    painter.setPen(QPen(withAlpha(Qt::white, 0.1), 1));
    painter.drawPath(shape);
}

void ActionPaletteOverlay::mousePressEvent(QMouseEvent* event) {
    if (closing_) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // A press beside the card closes the palette; one on the header, the margins or a gap finds no
    // row and does nothing.
    if (!cardRect().contains(point)) {
        state_.closePalette();
        return;
    }
    if (const int row = rowAt(point); row >= 0) state_.clickPaletteRow(row);
}

void ActionPaletteOverlay::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row != hovered_) {
        hovered_ = row;
        update();
    }
}

void ActionPaletteOverlay::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void ActionPaletteOverlay::wheelEvent(QWheelEvent* event) {
    const int contentHeight = listInset * 2 + static_cast<int>(rows_.size()) * (rowHeight + rowGap) - rowGap;
    // A usual wheel notch is 120 units, so it scrolls by 30, about one row. The clamp keeps a list
    // that fits at 0.
    scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 4, 0, std::max(contentHeight - listHeight(), 0));
    update();
}

}  // namespace tovra
