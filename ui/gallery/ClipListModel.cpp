#include "ui/gallery/ClipListModel.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace tovra {

namespace {

// Where `after` adds clips to `before`, and how many, when that is all that changed besides a
// tail cut off: a copy stored into a full list (after its pinned clips). Told by ids alone,
// without the set of every id the general alignment builds (a copy into 5,000 cards hashed
// them all).
struct Added {
    std::size_t at = 0, count = 0;
};
template <typename List>
std::optional<Added> addedBetween(const std::vector<Clip>& before, const List& after) {
    constexpr std::size_t mostAdded = 16;
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at].id == after[at].id) ++at;
    if (at == before.size()) return std::nullopt;
    std::size_t count = 0;
    while (at + count < after.size() && count <= mostAdded && after[at + count].id != before[at].id) ++count;
    if (at + count == after.size() || count > mostAdded) return std::nullopt;
    const std::size_t kept = after.size() - at - count;  // of before's clips from `at` on
    if (kept > before.size() - at) return std::nullopt;
    for (std::size_t i = 0; i < kept; ++i)
        if (after[at + count + i].id != before[at + i].id) return std::nullopt;
    // A clip from the cut tail brought forward is a reorder.
    for (std::size_t i = at; i < at + count; ++i)
        for (std::size_t gone = at + kept; gone < before.size(); ++gone)
            if (before[gone].id == after[i].id) return std::nullopt;
    return Added{at, count};
}

}  // namespace

void ClipListModel::setClips(const std::vector<Clip>& clips) { setList(clips); }

void ClipListModel::setClips(const ClipWindow& clips) { setList(clips); }

template <typename List>
void ClipListModel::setList(const List& clips) {
    const bool sameIDs = clips.size() == clips_.size() &&
                         std::equal(clips.begin(), clips.end(), clips_.begin(),
                                    [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (sameIDs) {
        clips_.assign(clips.begin(), clips.end());
        if (!clips_.empty()) emit dataChanged(index(0), index(int(clips_.size()) - 1));
        return;
    }
    if (const std::optional<Added> added = addedBetween(clips_, clips)) {
        std::vector<std::size_t> rows(added->count);
        for (std::size_t i = 0; i < added->count; ++i) rows[i] = added->at + i;
        spliceRows(clips, clips_.size() - (clips.size() - added->count), rows);
    } else if (!alignRows(clips)) {
        beginResetModel();
        clips_.assign(clips.begin(), clips.end());
        endResetModel();
        return;
    }
    // The rows that stayed may have changed (a pin, a preview): only those take the new fields
    // and repaint, not every row of a list of thousands that one copy joined.
    int first = -1, last = -1;
    for (std::size_t at = 0; at < clips_.size(); ++at) {
        if (clips_[at] == clips[at]) continue;
        clips_[at] = clips[at];
        if (first < 0) first = int(at);
        last = int(at);
    }
    if (first >= 0) emit dataChanged(index(first), index(last));
}

template <typename List>
void ClipListModel::insertClips(const List& clips, const ListedInsertion& change) {
    if (!insertionFits(clips_, clips, change)) return setList(clips);
    spliceRows(clips, change.cut.size(), change.rows);
    Q_ASSERT(std::equal(clips.begin(), clips.end(), clips_.begin(), clips_.end(),
                        [](const Clip& a, const Clip& b) { return a.id == b.id; }));
}

template <typename List>
void ClipListModel::spliceRows(const List& clips, std::size_t cut, const std::vector<std::size_t>& rows) {
    if (cut > 0) {
        const int kept = int(clips_.size() - cut);
        beginRemoveRows({}, kept, int(clips_.size()) - 1);
        clips_.erase(clips_.begin() + kept, clips_.end());
        endRemoveRows();
    }
    // Ascending, so the rows before each run of added clips are in place already.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        const auto first = std::ptrdiff_t(rows[i]), count = std::ptrdiff_t(end - i);
        beginInsertRows({}, int(first), int(first + count) - 1);
        clips_.insert(clips_.begin() + first, clips.begin() + first, clips.begin() + first + count);
        endInsertRows();
        i = end;
    }
}

template <typename List>
bool ClipListModel::alignRows(const List& clips) {
    // Clips that joined or left a list otherwise as it was (a clip deleted, the rest of a list
    // whose first clips are shown, clips in between): rows go out, then in, where they are, so
    // the others keep their hover and the view its place. A list in another order resets.
    std::unordered_set<std::int64_t> listed;
    listed.reserve(clips.size());
    for (const Clip& clip : clips) listed.insert(clip.id);
    std::size_t next = 0;
    for (const Clip& clip : clips_) {
        if (!listed.contains(clip.id)) continue;
        while (next < clips.size() && clips[next].id != clip.id) ++next;
        if (next == clips.size()) return false;
        ++next;
    }
    for (std::size_t gone = 0; gone < clips_.size();) {
        if (listed.contains(clips_[gone].id)) {
            ++gone;
            continue;
        }
        std::size_t end = gone;
        while (end < clips_.size() && !listed.contains(clips_[end].id)) ++end;
        beginRemoveRows({}, int(gone), int(end) - 1);
        clips_.erase(clips_.begin() + std::ptrdiff_t(gone), clips_.begin() + std::ptrdiff_t(end));
        endRemoveRows();
    }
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
    return true;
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

template void ClipListModel::insertClips(const std::vector<Clip>&, const ListedInsertion&);
template void ClipListModel::insertClips(const ClipWindow&, const ListedInsertion&);

}  // namespace tovra
