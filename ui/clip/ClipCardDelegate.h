#pragma once
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

#include "core/Clip.h"
#include "ui/clip/CardTrace.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipCardAnimations.h"

namespace tovra {

struct ClipViewContext;
class CardPreviewStore;

// Paints clip cards in an item view (a strip or a grid) and turns clicks into the owner's
// actions: the hover bar's buttons, the link card's preview button, "More actions" and the
// context menu; a click anywhere else pastes. Clicks are told apart by where they land on
// the card (a click never carries the view's hover state); menus and actions bind the clip
// they were opened on. The view must have mouse tracking on (hover).
// Hovering a card fades its look in and out, and its favourite symbol bounces when the clip's
// pinned state changes; only the cards that move are repainted. Main thread only.
class ClipCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ClipAt = std::function<const Clip*(const QModelIndex&)>;
    using ActionsFor = std::function<ClipCardActions(const Clip&)>;

    ClipCardDelegate(ClipViewContext& context, CardPreviewStore& store, ClipAt clipAt, ActionsFor actionsFor,
                     qreal height = 196, bool fillWidth = false, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The card at rest onto a transparent picture of its own (see ClipCard::Look::ownPicture).
    void paintOwnPicture(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The card's rectangle inside an item's rectangle (a small gap keeps hover lifts apart).
    QRectF cardRect(const QRect& item) const;
    const ClipCardAnimations& animations() const { return animations_; }

private:
    void paintCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool ownPicture) const;

    ClipViewContext& context_;
    CardPreviewStore& store_;
    ClipAt clipAt_;
    ActionsFor actionsFor_;
    qreal height_;
    bool fillWidth_;
    // Painting reports each card's hover and pinned state; only moving cards have entries.
    mutable ClipCardAnimations animations_;
    // Where the left button went down: the release acts only on the same control of the same clip.
    struct Pressed {
        qint64 clipID = 0;
        ClipCard::Hit hit = ClipCard::Hit::none;
    };
    std::optional<Pressed> pressed_;
    mutable CardTrace trace_;
};

}  // namespace tovra
