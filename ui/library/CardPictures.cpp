/*
 * Keeps painted card pictures in a list, newest use at the front, with byID_ pointing at the
 * entries that still count. find returns a picture only if both id and look match, and make hands
 * out a transparent pixmap for a new one. At capacity make takes over the entry at the back, where
 * forget puts pictures no longer wanted.
 */
#include "ui/library/CardPictures.h"

namespace tovra {

const QPixmap* CardPictures::find(qint64 id, const Look& look) {
    const auto it = byID_.find(id);
    if (it == byID_.end() || !(it->second->look == look)) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->pixmap;
}

QPixmap& CardPictures::make(qint64 id, const Look& look) {
    forget(id);
    // Forgotten pictures went to the back: they are taken over before any still shown.
    if (static_cast<int>(order_.size()) >= capacity_ && !order_.empty()) {
        Picture& oldest = order_.back();
        // A forgotten entry no longer owns its id, which a newer picture may hold by now; erasing
        // it would lose that one.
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
    for (Picture& picture : order_) picture.current = false;
    byID_.clear();
}

// Unlike forgetAll, which keeps the entries for reuse, this lets go of the pixmaps too.
void CardPictures::clear() {
    byID_.clear();
    order_.clear();
}

}  // namespace tovra
