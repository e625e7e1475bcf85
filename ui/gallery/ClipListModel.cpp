#include "ui/gallery/ClipListModel.h"

#include <algorithm>

namespace tovra {

void ClipListModel::setClips(std::vector<Clip> clips) {
    const bool sameIDs = clips.size() == clips_.size() &&
                         std::equal(clips.begin(), clips.end(), clips_.begin(),
                                    [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (sameIDs) {
        clips_ = std::move(clips);
        if (!clips_.empty()) emit dataChanged(index(0), index(int(clips_.size()) - 1));
        return;
    }
    // The rest of a list whose first clips are shown already: added after them, so the cards
    // on screen stay where they are.
    if (!clips_.empty() && clips.size() > clips_.size() &&
        std::equal(clips_.begin(), clips_.end(), clips.begin(), [](const Clip& a, const Clip& b) { return a == b; })) {
        const int first = int(clips_.size());
        beginInsertRows({}, first, int(clips.size()) - 1);
        clips_ = std::move(clips);
        endInsertRows();
        return;
    }
    beginResetModel();
    clips_ = std::move(clips);
    endResetModel();
}

const Clip* ClipListModel::clipAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= clips_.size()) return nullptr;
    return &clips_[std::size_t(index.row())];
}

int ClipListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(clips_.size()); }

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
    const Clip* clip = clipAt(index);
    return clip ? roleData(*clip, role) : QVariant();
}

}  // namespace tovra
