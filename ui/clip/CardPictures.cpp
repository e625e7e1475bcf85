/*
 * Draws cards from stored pixmaps, kept in one list ordered by last use with a map from clip id to
 * list node. paint() asks find() for a picture and, on a miss, paints the card into the one make()
 * returns, then copies it to the view. follow() connects the signals that make pictures stale. The
 * map holds only nodes marked current, and nodes move by splice, which keeps the map's iterators
 * valid.
 */
#include "ui/clip/CardPictures.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "controller/ClipboardController.h"
#include "ui/chrome/PixelCopy.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

const QPixmap* CardPictures::find(qint64 id, const Look& look) {
    const auto it = byID_.find(id);
    // A picture with another look stays in the map until make() replaces it.
    if (it == byID_.end() || !(it->second->look == look)) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->pixmap;
}

QPixmap& CardPictures::make(qint64 id, const Look& look) {
    // The card's own outdated picture goes to the back, so a full cache reuses it first and no
    // other card loses its picture.
    forget(id);
    // Forgotten pictures went to the back: they are taken over before any still shown.
    if (static_cast<int>(order_.size()) >= capacity_ && !order_.empty()) {
        Picture& oldest = order_.back();
        // A forgotten node's id may by now belong to a newer picture, whose map entry must stay.
        if (oldest.current) byID_.erase(oldest.id);
        order_.splice(order_.begin(), order_, std::prev(order_.end()));
    } else {
        order_.emplace_front();
    }
    Picture& picture = order_.front();
    picture.id = id;
    picture.current = true;
    picture.look = look;
    const QSize pixels = look.size * look.ratio;
    // A 200 by 100 card at ratio 1.5 needs 300 by 150 pixels; a pixmap already that size is reused
    // without allocating.
    if (picture.pixmap.size() != pixels) picture.pixmap = QPixmap(pixels);
    picture.pixmap.setDevicePixelRatio(look.ratio);
    picture.pixmap.fill(Qt::transparent);
    byID_[id] = order_.begin();
    return picture.pixmap;
}

void CardPictures::forget(qint64 id) {
    const auto it = byID_.find(id);
    if (it == byID_.end()) return;
    it->second->current = false;
    order_.splice(order_.end(), order_, it->second);
    byID_.erase(it);
}

void CardPictures::forgetAll() {
    // The pixmaps stay in the list to be painted over, whereas clear() frees them.
    for (Picture& picture : order_) picture.current = false;
    byID_.clear();
}

void CardPictures::clear() {
    byID_.clear();
    order_.clear();
}

void CardPictures::paint(QPainter& painter, ClipCardDelegate& cards, const QStyleOptionViewItem& inner,
                         const QModelIndex& index, const Clip& clip) {
    if (inner.state.testFlag(QStyle::State_MouseOver) || cards.animations().tracks(clip.id)) {
        cards.paint(&painter, inner, index);
        return;
    }
    const Look look{inner.rect.size(), painter.device()->devicePixelRatioF(), ClipCard::ageText(clip.capturedAt)};
    const QPixmap* cached = find(clip.id, look);
    if (!cached) {
        QPixmap& made = make(clip.id, look);
        QPainter onto(&made);
        QStyleOptionViewItem at(inner);
        at.rect = QRect(QPoint(0, 0), inner.rect.size());
        cards.paintOwnPicture(onto, at, index);
        // Painting must end before the pixmap is drawn from.
        onto.end();
        cached = &made;
    }
    PixelCopy::draw(painter, inner.rect.topLeft(), *cached);
}

// The connections last as long as the view and the sender, and their lambdas hold `this`, so this
// object must not go away before them.
void CardPictures::follow(QAbstractItemView& view, const QAbstractItemModel& model, CardPreviewStore& store,
                          ClipViewContext& context, ClipCardDelegate::ClipAt clipAt) {
    // A new list may change any card (pinned, filed, another clip under an id).
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [this] { forgetAll(); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &view,
                     [this, &model, clipAt](const QModelIndex& top, const QModelIndex& bottom) {
                         for (int row = top.row(); row <= bottom.row(); ++row)
                             if (const Clip* clip = clipAt(model.index(row, 0))) forget(clip->id);
                     });
    QObject::connect(&store, &CardPreviewStore::changed, &view, [this](qint64 id) { forget(id); });
    // The signal names an application's key and not the clips that show its icon, so every picture
    // is forgotten.
    QObject::connect(&context.appIcons, &AppIconCache::iconFound, &view, [this, &view] {
        forgetAll();
        view.viewport()->update();
    });
    QObject::connect(&context.controller, &ClipboardController::isUnlockedChanged, &view, [this, &context] {
        if (!context.controller.isUnlocked()) clear();
    });
}

}  // namespace tovra
