#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

#include "core/ClipOrder.h"
#include "ui/gallery/ClipListModel.h"

namespace tovra {
namespace {

class IdModel final : public ClipListModel {
protected:
    QVariant roleData(const Clip& clip, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QString::fromStdString(clip.preview)) : QVariant();
    }
};

Clip clip(std::int64_t id, std::string preview = {}) {
    Clip made;
    made.id = id;
    made.preview = preview.empty() ? "clip " + std::to_string(id) : std::move(preview);
    return made;
}

std::vector<Clip> clips(const std::vector<std::int64_t>& ids) {
    std::vector<Clip> made;
    for (std::int64_t id : ids) made.push_back(clip(id));
    return made;
}

std::vector<std::int64_t> idsOf(const ClipListModel& model) {
    std::vector<std::int64_t> ids;
    for (const Clip& shown : model.clips()) ids.push_back(shown.id);
    return ids;
}

// How the rows change when the list does: a list that gained or lost clips (a copy at the top,
// a delete, a copy that pushed the last clip of a full list out) moves rows in and out and
// keeps the others, so the cards on screen keep their hover and the strip its place; only a
// list in another order resets. A clip whose fields changed repaints its own row alone.
TEST(ClipListModelTest, RowsGoInAndOutWhereTheyAreAndOnlyAReorderResets) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> before, after;
        int inserted, removed;
        bool reset;
    };
    const std::vector<Case> cases = {
        {"a copy at the top", {3, 2, 1}, {4, 3, 2, 1}, 1, 0, false},
        {"a copy into a full list, its last clip out", {3, 2, 1}, {4, 3, 2}, 1, 1, false},
        {"a deleted clip", {3, 2, 1}, {3, 1}, 0, 1, false},
        {"two out, one in between", {5, 4, 3, 2, 1}, {5, 6, 3, 1}, 1, 2, false},
        {"the rest after the first clips", {3, 2}, {3, 2, 1}, 1, 0, false},
        {"another order", {3, 2, 1}, {1, 2, 3}, 0, 0, true},
        {"another order and a new clip", {3, 2, 1}, {2, 3, 4}, 0, 0, true},
        {"the last clip of a full list to the top", {3, 2, 1}, {1, 3, 2}, 0, 0, true},
        {"two copies at the top of a full list", {4, 3, 2, 1}, {6, 5, 4, 3}, 2, 2, false},
        {"a copy at the top and a delete below", {4, 3, 2, 1}, {5, 4, 2, 1}, 1, 1, false},
        {"a copy after the pinned clips of a full list", {9, 8, 3, 2, 1}, {9, 8, 4, 3, 2}, 1, 1, false},
        {"a clip of the cut tail after the pinned clips", {9, 8, 3, 2, 1}, {9, 8, 1, 3, 2}, 0, 0, true},
        {"the first clip deleted", {3, 2, 1}, {2, 1}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdModel model;
        model.setClips(clips(c.before));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setClips(clips(c.after));
        EXPECT_EQ(idsOf(model), c.after);
        EXPECT_EQ(reset.count(), c.reset ? 1 : 0);
        int rowsIn = 0, rowsOut = 0;
        for (const auto& signal : inserted) rowsIn += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        for (const auto& signal : removed) rowsOut += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        EXPECT_EQ(rowsIn, c.inserted);
        EXPECT_EQ(rowsOut, c.removed);
    }
}

TEST(ClipListModelTest, AChangedClipRepaintsItsOwnRow) {
    IdModel model;
    model.setClips(clips({4, 3, 2, 1}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    std::vector<Clip> next = clips({5, 4, 3, 2});
    next[2].preview = "pinned now";
    model.setClips(next);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), QStringLiteral("pinned now"));

    // A copy that changes no other clip repaints none of them.
    changed.clear();
    std::vector<Clip> copied = clips({6, 5, 4, 3});
    copied[3].preview = "pinned now";
    model.setClips(copied);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(idsOf(model), (std::vector<std::int64_t>{6, 5, 4, 3}));
}

// Clips stored into the list the rows hold go in by the rows the insertion names, and the cut
// tail goes out, without a reset or a repaint of the other rows; a change made of another list
// than the rows hold (or none that fits them) ends the same as setClips.
TEST(ClipListModelTest, StoredClipsGoInWhereTheInsertionPutThem) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> shown, listed, added;  // rows, the list the change was made of
        std::size_t limit;
        int inserted, removed;
    };
    const std::vector<Case> cases = {
        {"a copy at the top", {3, 2, 1}, {3, 2, 1}, {4}, 10, 1, 0},
        {"a copy into a full list", {3, 2, 1}, {3, 2, 1}, {4}, 3, 1, 1},
        {"copies apart, the tail cut twice", {9, 7, 5, 3, 1}, {9, 7, 5, 3, 1}, {8, 4}, 5, 2, 2},
        {"copies side by side", {9, 5, 1}, {9, 5, 1}, {7, 6}, 10, 2, 0},
        {"a copy pushed out again by the next", {9, 7, 5, 3}, {9, 7, 5, 3}, {4, 8}, 4, 1, 1},
        {"a copy after the last row", {9, 7}, {9, 7}, {5}, 10, 1, 0},
        {"rows of another list", {3, 1}, {3, 2, 1}, {4}, 3, 0, 0},
        {"rows of another list as long", {6, 5, 4}, {3, 2, 1}, {4}, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdModel model;
        model.setClips(clips(c.shown));
        std::vector<Clip> list = clips(c.listed);
        const ListedInsertion change = insertListedWhere(list, clips(c.added), c.limit);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.insertClips(list, change);
        EXPECT_EQ(model.clips(), list);
        if (c.shown != c.listed) continue;
        int rowsIn = 0, rowsOut = 0;
        for (const auto& signal : inserted) rowsIn += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        for (const auto& signal : removed) rowsOut += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        EXPECT_EQ(rowsIn, c.inserted);
        EXPECT_EQ(rowsOut, c.removed);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(changed.count(), 0);
    }
}

}  // namespace
}  // namespace tovra
