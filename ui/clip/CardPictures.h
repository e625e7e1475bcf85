#pragma once
#include <QPixmap>
#include <QSize>
#include <QString>

#include <list>
#include <unordered_map>

#include "ui/clip/ClipCardDelegate.h"

class QAbstractItemModel;
class QAbstractItemView;
class QPainter;
class QStyleOptionViewItem;

namespace tovra {

struct Clip;
struct ClipViewContext;
class CardPreviewStore;

// The pictures of cards at rest, painted once and then only copied while a grid scrolls or a
// strip's cards move along for a clip that joined it, each made for one look of its card: its
// size, the device's pixel ratio and its age text.
// At most `capacity` are kept; a new one takes over the pixels of the one drawn longest ago,
// so scrolling through thousands of cards neither allocates nor touches fresh memory once
// the cache is full. Main thread only.
class CardPictures {
public:
    struct Look {
        QSize size;
        qreal ratio = 1;
        QString age;
        bool operator==(const Look&) const = default;
    };

    explicit CardPictures(int capacity) : capacity_(capacity) {}

    // The picture of the card for this look, if one was made; it counts as drawn now.
    const QPixmap* find(qint64 id, const Look& look);
    // A transparent picture of the look's size to paint the card into, kept as the card's.
    QPixmap& make(qint64 id, const Look& look);
    // The card's picture is painted again when next drawn.
    void forget(qint64 id);
    void forgetAll();
    // Drops every picture and its pixels (what a locked vault must not leave in memory).
    void clear();

    // Paints the card of `clip` at `inner` (its cell in a view) through `cards`: a card at
    // rest from its picture, made now when it has none for this look; a hovered card, or one
    // still fading its hover or bouncing its star, live (a picture would keep that look).
    void paint(QPainter& painter, ClipCardDelegate& cards, const QStyleOptionViewItem& inner, const QModelIndex& index,
               const Clip& clip);
    // Keeps the pictures to what the cards of `view` show: a card whose row or preview changed
    // is painted again, a new list or another source icon paints them all again, and a lock
    // drops them. `clipAt` tells the clip of a row of `model`.
    void follow(QAbstractItemView& view, const QAbstractItemModel& model, CardPreviewStore& store,
                ClipViewContext& context, ClipCardDelegate::ClipAt clipAt);

    int count() const { return static_cast<int>(byID_.size()); }
    int capacity() const { return capacity_; }

private:
    struct Picture {
        qint64 id = 0;
        bool current = false;  // false: forgotten, its pixels wait to be taken over
        Look look;
        QPixmap pixmap;
    };
    using Order = std::list<Picture>;  // drawn most recently first

    int capacity_;
    Order order_;
    std::unordered_map<qint64, Order::iterator> byID_;
};

}  // namespace tovra
