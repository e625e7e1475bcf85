#include "ui/gallery/ClipListModel.h"

#include <algorithm>

namespace tovra {

namespace {

// Whether the ids of `part` appear in `whole` in the same order (others may lie between).
bool isSubsequence(const std::vector<Clip>& part, const std::vector<Clip>& whole) {
    if (part.size() > whole.size()) return false;
    std::size_t next = 0;
    for (const Clip& clip : whole) {
        if (next < part.size() && part[next].id == clip.id) ++next;
    }
    return next == part.size();
}

}  // namespace

void ClipListModel::setClips(const std::vector<Clip>& clips) {
    const bool sameIDs = clips.size() == clips_.size() &&
                         std::equal(clips.begin(), clips.end(), clips_.begin(),
                                    [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (sameIDs) {
        clips_ = clips;
        if (!clips_.empty()) emit dataChanged(index(0), index(int(clips_.size()) - 1));
        return;
    }
    // The rest of a list whose first clips are shown already: added after them, so the cards
    // on screen stay where they are.
    if (!clips_.empty() && clips.size() > clips_.size() &&
        std::equal(clips_.begin(), clips_.end(), clips.begin(), [](const Clip& a, const Clip& b) { return a == b; })) {
        const int first = int(clips_.size());
        beginInsertRows({}, first, int(clips.size()) - 1);
        clips_ = clips;
        endInsertRows();
        return;
    }
    // Clips that joined or left a list otherwise as it was (a copy stored, a clip deleted):
    // rows go in or out where they are, so the others keep their hover and the view its place.
    if (isSubsequence(clips_, clips)) {
        std::size_t row = 0;
        for (std::size_t i = 0; i < clips.size();) {
            if (row < clips_.size() && clips_[row].id == clips[i].id) {
                ++row, ++i;
                continue;
            }
            std::size_t end = i;
            while (end < clips.size() && (row >= clips_.size() || clips[end].id != clips_[row].id)) ++end;
            beginInsertRows({}, int(row), int(row + end - i) - 1);
            clips_.insert(clips_.begin() + std::ptrdiff_t(row), clips.begin() + std::ptrdiff_t(i), clips.begin() + std::ptrdiff_t(end));
            endInsertRows();
            row += end - i;
            i = end;
        }
    } else if (isSubsequence(clips, clips_)) {
        std::size_t kept = 0;
        for (std::size_t row = 0; row < clips_.size();) {
            if (kept < clips.size() && clips_[row].id == clips[kept].id) {
                ++row, ++kept;
                continue;
            }
            std::size_t end = row;
            while (end < clips_.size() && (kept >= clips.size() || clips_[end].id != clips[kept].id)) ++end;
            beginRemoveRows({}, int(row), int(end) - 1);
            clips_.erase(clips_.begin() + std::ptrdiff_t(row), clips_.begin() + std::ptrdiff_t(end));
            endRemoveRows();
        }
    } else {
        beginResetModel();
        clips_ = clips;
        endResetModel();
        return;
    }
    // The rows that stayed may have changed (a pin, a preview).
    clips_ = clips;
    if (!clips_.empty()) emit dataChanged(index(0), index(int(clips_.size()) - 1));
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
