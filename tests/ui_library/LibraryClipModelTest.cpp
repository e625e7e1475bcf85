#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "ui/library/LibraryClipModel.h"

namespace tovra {
namespace {

// Clips named by id; a trailing '*' makes the clip pinned (a change of a row's data).
ClipList listOf(const std::vector<std::string>& names) {
    std::vector<Clip> clips;
    for (const std::string& name : names) {
        Clip clip;
        clip.id = std::stoll(name);
        clip.preview = "clip " + std::to_string(clip.id);
        clip.pinned = name.back() == '*';
        clips.push_back(clip);
    }
    return makeClipList(std::move(clips));
}

// A new list is applied in steps over the rows of the one before; afterwards every row is the
// new list's clip itself (no copy of it, nothing left pointing into the list before, which
// its holders let go of).
TEST(LibraryClipModelTest, RowsAreTheNewListsOwnClipsWhateverChanged) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
        bool reset;  // too many steps: the rows start over
    };
    std::vector<std::string> many, reversed;
    for (int id = 1; id <= 200; ++id) many.push_back(std::to_string(id));
    reversed.assign(many.rbegin(), many.rend());
    const std::vector<Case> cases = {
        {"first list", {}, {"3", "2", "1"}, false},
        {"same list", {"3", "2", "1"}, {"3", "2", "1"}, false},
        {"added on top", {"3", "2", "1"}, {"5", "4", "3", "2", "1"}, false},
        {"removed in the middle", {"4", "3", "2", "1"}, {"4", "1"}, false},
        {"moved and changed", {"4", "3", "2", "1"}, {"2*", "4", "3", "1"}, false},
        {"changed in place", {"3", "2", "1"}, {"3", "2*", "1"}, false},
        {"emptied", {"3", "2", "1"}, {}, false},
        {"turned around", many, reversed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryClipModel model;
        ClipList before = listOf(c.before);
        model.setClips(before);
        const std::weak_ptr<const std::vector<Clip>> old = before;
        before.reset();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        ClipList after = listOf(c.after);
        model.setClips(after);
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
        EXPECT_TRUE(old.expired()) << "the list before is still held";
        ASSERT_EQ(model.rowCount(), static_cast<int>(after->size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const Clip& clip = (*after)[std::size_t(row)];
            EXPECT_EQ(&model.clip(row), &clip) << "row " << row;
            EXPECT_EQ(model.rowOf(clip.id), row);
            EXPECT_EQ(model.data(model.index(row), LibraryClipModel::IdRole).toLongLong(), clip.id);
        }
        // The model holds the list itself: the caller's handle is not what keeps it.
        const std::weak_ptr<const std::vector<Clip>> shown = after;
        after.reset();
        EXPECT_EQ(shown.expired(), c.after.empty());
    }
}

}  // namespace
}  // namespace tovra
