/*
 * Draws clip cards for an item view and maps mouse events to the owner's actions, with no widget
 * per card. Painting looks up the clip by index, takes its preview state from the store and its
 * hover and bounce values from the animations, and hands them to ClipCard::paint. Clicks, tooltips
 * and painting share cardRect(), so hits are tested against the rectangle that was painted. A left
 * click takes two events: the press records clip and control, and the release acts if both still
 * match.
 */
#include "ui/clip/ClipCardDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/AccessibilityPreferences.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/CardTrace.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {
namespace {
constexpr qreal gap = 6;
}

ClipCardDelegate::ClipCardDelegate(ClipViewContext& context, CardPreviewStore& store, ClipAt clipAt,
                                   ActionsFor actionsFor, qreal height, bool fillWidth, QObject* parent)
    : QStyledItemDelegate(parent),
      context_(context),
      store_(store),
      clipAt_(std::move(clipAt)),
      actionsFor_(std::move(actionsFor)),
      height_(height),
      fillWidth_(fillWidth),
      animations_(context.accessibility) {
    // The parent has to be the item view itself: with any other parent the cast gives null and the
    // animations repaint nothing.
    connect(&animations_, &ClipCardAnimations::changed, this, [this](const QPersistentModelIndex& where) {
        if (auto* view = qobject_cast<QAbstractItemView*>(this->parent())) view->update(where);
    });
}

// The card sits at the item's top left and keeps its own height, so an item taller than the hint
// leaves its spare room below the card.
QRectF ClipCardDelegate::cardRect(const QRect& item) const {
    const QRectF area = QRectF(item).adjusted(gap, gap, -gap, -gap);
    const qreal w = fillWidth_ ? area.width() : ClipCard::width;
    return QRectF(area.left(), area.top(), w, height_);
}

QSize ClipCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const qreal w = fillWidth_ ? option.rect.width() : ClipCard::width + 2 * gap;
    // The gap counts on both sides, matching cardRect(): a fixed-width card of 232 by 196 asks for
    // 244 by 208.
    return QSize(static_cast<int>(w), static_cast<int>(height_ + 2 * gap));
}

void ClipCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCard(*painter, option, index, false);
}

void ClipCardDelegate::paintOwnPicture(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    paintCard(painter, option, index, true);
}

void ClipCardDelegate::paintCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                 bool ownPicture) const {
    const Clip* clip = clipAt_(index);
    if (!clip) return;
    const CardPreviewStore::State& state = store_.state(*clip);
    // This call is also what notices a hover or pin change, so it changes the mutable animations_
    // from within a const paint.
    const ClipCardAnimations::Frame frame =
        animations_.frame(clip->id, index, option.state.testFlag(QStyle::State_MouseOver), clip->pinned);
    if (context_.traceCards && option.state.testFlag(QStyle::State_MouseOver)) {
        // A painter working on a picture rather than a widget fails this cast and leaves no trace.
        if (const auto* device = dynamic_cast<const QWidget*>(painter.device())) {
            // In the widget's own coordinates: the device transform of a widget painted into
            // its window's backing store also holds the widget's place in that window.
            trace_.card(*device, painter.worldTransform().mapRect(cardRect(option.rect)), clip->id);
        }
    }
    ClipCard::Look look;
    look.hover = frame.hover;
    look.favoriteBounce = frame.bounce;
    look.reduceMotion = context_.accessibility.reduceMotion();
    look.ownPicture = ownPicture;
    ClipCard::paint(painter, cardRect(option.rect), context_, *clip, state, look);
}

bool ClipCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease) return false;
    const Clip* found = clipAt_(index);
    if (!found) return false;
    // The clip as it is now: a menu or an action keeps it even if the list reloads meanwhile.
    const Clip clip = *found;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Press and release each test against fresh geometry: if the preview button goes away in
    // between, the release finds another control and nothing runs.
    const ClipCard::Geometry g = ClipCard::geometry(cardRect(option.rect), clip, store_.state(clip));
    const ClipCard::Hit hit = g.hit(mouse->position());
    if (hit == ClipCard::Hit::none) return false;
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    // The viewport, not the view: item rectangles are in its coordinates, which the mapToGlobal()
    // call below relies on. It also becomes the menus' parent.
    QWidget* host = view ? view->viewport() : nullptr;
    if (mouse->button() == Qt::RightButton) {
        // The menu opens on the press; the matching release is consumed so that it does nothing
        // more.
        if (press) {
            QMenu* menu = ClipCard::contextMenu(context_, clip, actionsFor_(clip), host);
            menu->popup(mouse->globalPosition().toPoint());
        }
        return true;
    }
    if (mouse->button() != Qt::LeftButton) return false;
    if (press) {
        pressed_ = Pressed{clip.id, hit};
        return true;  // the release acts
    }
    // Like a button: the release acts only where the press was (a press on the card that
    // ends on the copy button does neither).
    const bool same = pressed_ && pressed_->clipID == clip.id && pressed_->hit == hit;
    // Cleared before any action runs, so a press can be used for one release at most.
    pressed_.reset();
    if (!same) return true;
    // Asked for at the release, so the actions fit the owner's state now rather than at the press.
    const ClipCardActions actions = actionsFor_(clip);
    switch (hit) {
    case ClipCard::Hit::copy:
        if (actions.onCopy) actions.onCopy();
        break;
    case ClipCard::Hit::favorite:
        if (actions.onTogglePin) actions.onTogglePin();
        break;
    case ClipCard::Hit::more: {
        QMenu* menu = ClipCard::moreActionsMenu(context_, clip, actions, host);
        // Opens at the button's lower left corner, or at the pointer when there is no view to map
        // from.
        const QPoint at = host ? host->mapToGlobal(g.more.bottomLeft().toPoint()) : mouse->globalPosition().toPoint();
        menu->popup(at);
        break;
    }
    case ClipCard::Hit::loadPreview: store_.loadWebsite(clip); break;
    case ClipCard::Hit::card:
        if (actions.onPaste) actions.onPaste();
        break;
    case ClipCard::Hit::none: break;
    }
    return true;
}

bool ClipCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    const Clip* clip = clipAt_(index);
    // Rows without a clip and help events other than tooltips keep the base class's handling.
    if (!clip || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ClipCard::Geometry g = ClipCard::geometry(cardRect(option.rect), *clip, store_.state(*clip));
    const ClipCard::Hit hit = g.hit(event->pos());
    if (hit == ClipCard::Hit::none) return false;
    QToolTip::showText(event->globalPos(), ClipCard::tooltip(hit, *clip), view);
    return true;
}

}  // namespace tovra
