#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tovra
