#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/ClipOrder.h"

namespace tovra {
namespace {

using std::chrono::minutes;

Clip clip(std::int64_t id, int minute, bool pinned = false) {
    Clip c;
    c.id = id;
    c.capturedAt = Timestamp{} + minutes(minute);
    c.pinned = pinned;
    c.preview = "clip " + std::to_string(id);
    return c;
}

std::vector<std::int64_t> ids(const std::vector<Clip>& clips) {
    std::vector<std::int64_t> out;
    for (const Clip& c : clips) out.push_back(c.id);
    return out;
}

// A list as the vault orders it: pinned 1 (minute 5), then 4 (minute 30), 3 and 2 (both minute
// 20: the higher id first), 5 (minute 10).
std::vector<Clip> listed() { return {clip(1, 5, true), clip(4, 30), clip(3, 20), clip(2, 20), clip(5, 10)}; }

// Clips added to a list land where reading the list again would put them.
TEST(ClipOrderTest, InsertedClipsTakeTheirPlaceInTheListsOrder) {
    struct Case {
        std::string name;
        std::vector<Clip> added;
        std::size_t limit;
        std::vector<std::int64_t> expected;
        bool changed;
    };
    const std::vector<Case> cases{
        {"a copy goes after the pinned clips", {clip(9, 40)}, 100, {1, 9, 4, 3, 2, 5}, true},
        {"an import of an older time goes by its time", {clip(9, 15)}, 100, {1, 4, 3, 2, 9, 5}, true},
        {"a tie of times goes by id", {clip(9, 20)}, 100, {1, 4, 9, 3, 2, 5}, true},
        {"a pinned clip goes among the pinned ones", {clip(9, 1, true)}, 100, {1, 9, 4, 3, 2, 5}, true},
        {"several, in any order", {clip(8, 1), clip(9, 40)}, 100, {1, 9, 4, 3, 2, 5, 8}, true},
        {"a clip listed already stays as it is", {clip(3, 50)}, 100, {1, 4, 3, 2, 5}, false},
        {"a full list gives up its last clip", {clip(9, 40)}, 5, {1, 9, 4, 3, 2}, true},
        {"a clip after the last of a full list is left out", {clip(9, 1)}, 5, {1, 4, 3, 2, 5}, false},
    };
    for (const Case& c : cases) {
        std::vector<Clip> list = listed();
        EXPECT_EQ(insertListed(list, c.added, c.limit), c.changed) << c.name;
        EXPECT_EQ(ids(list), c.expected) << c.name;
    }
    std::vector<Clip> empty;
    EXPECT_TRUE(insertListed(empty, {clip(9, 40)}, 100));
    EXPECT_EQ(ids(empty), std::vector<std::int64_t>{9});
}

}  // namespace
}  // namespace tovra
