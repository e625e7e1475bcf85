/*
 * Checks the code that keeps already loaded lists in step with the vault without reading them
 * again. The first test adds clips to an ordered list and verifies the result, the reported rows
 * and the clips cut, through several forms of the call. The second counts stored clips into an
 * ordered list of sources, and the third decides which clips a set of filters lets through. All
 * are driven by tables whose expected values are written out by hand, and they share the small
 * clip builders at the top.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/ClipFilters.h"
#include "core/ClipOrder.h"

namespace tovra {
namespace {

using std::chrono::minutes;

// Sets just the fields that order a clip, plus a preview made from its id. Times are minutes after
// the epoch, so a larger minute means a newer clip.
Clip clip(std::int64_t id, int minute, bool pinned = false) {
    Clip c;
    c.id = id;
    c.capturedAt = Timestamp{} + minutes(minute);
    c.pinned = pinned;
    c.preview = "clip " + std::to_string(id);
    return c;
}

// A template because the same check runs on a vector and on a deque.
template <typename List>
std::vector<std::int64_t> ids(const List& clips) {
    std::vector<std::int64_t> out;
    for (const Clip& c : clips) out.push_back(c.id);
    return out;
}

// A list as the vault orders it: pinned 1 (minute 5), then 4 (minute 30), 3 and 2 (both minute
// 20: the higher id first), 5 (minute 10).
std::vector<Clip> listed() { return {clip(1, 5, true), clip(4, 30), clip(3, 20), clip(2, 20), clip(5, 10)}; }

// Clips added to a list land where reading the list again would put them; what changed is
// told as the rows they took and the clips cut off the tail, enough to turn the list before
// into the list after without comparing the two.
TEST(ClipOrderTest, InsertedClipsTakeTheirPlaceInTheListsOrder) {
    // The limit is the list's capacity, rows are positions in the finished list in ascending
    // order, and cut holds the ids lost from the list as it was before the call.
    struct Case {
        std::string name;
        std::vector<Clip> added;
        std::size_t limit;
        std::vector<std::int64_t> expected;
        std::vector<std::size_t> rows;
        std::vector<std::int64_t> cut;
    };
    // Rows count in the final list: with 8 and 9 added together, 8 ends at row 6 because 9 went in
    // above it. In the case where 8 is pushed out, 8 first displaces 5 and then 9 displaces 8;
    // only 5 is reported as cut, since 8 was never in the list before. The over-full list of five
    // with limit 3 keeps its length of five: it loses one clip for the one it gains and isn't
    // trimmed down to the limit.
    const std::vector<Case> cases{
        {"a copy goes after the pinned clips", {clip(9, 40)}, 100, {1, 9, 4, 3, 2, 5}, {1}, {}},
        {"an import of an older time goes by its time", {clip(9, 15)}, 100, {1, 4, 3, 2, 9, 5}, {4}, {}},
        {"a tie of times goes by id", {clip(9, 20)}, 100, {1, 4, 9, 3, 2, 5}, {2}, {}},
        {"a pinned clip goes among the pinned ones", {clip(9, 1, true)}, 100, {1, 9, 4, 3, 2, 5}, {1}, {}},
        {"several, in any order", {clip(8, 1), clip(9, 40)}, 100, {1, 9, 4, 3, 2, 5, 8}, {1, 6}, {}},
        {"a clip listed already stays as it is", {clip(3, 50)}, 100, {1, 4, 3, 2, 5}, {}, {}},
        {"a full list gives up its last clip", {clip(9, 40)}, 5, {1, 9, 4, 3, 2}, {1}, {5}},
        {"a clip after the last of a full list is left out", {clip(9, 1)}, 5, {1, 4, 3, 2, 5}, {}, {}},
        {"two copies into a full list cut two", {clip(9, 40), clip(10, 50)}, 5, {1, 10, 9, 4, 3}, {1, 2}, {2, 5}},
        {"a clip added, then pushed out by the next", {clip(8, 15), clip(9, 40)}, 5, {1, 9, 4, 3, 2}, {1}, {5}},
        {"a copy into an over-full list", {clip(9, 40)}, 3, {1, 9, 4, 3, 2}, {1}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Clip> before = listed();
        std::vector<Clip> list = before;
        // Each case starts from a fresh copy, as the call changes the list in place while before
        // is still needed for the replay.
        const ListedInsertion change = insertListedWhere(list, c.added, c.limit);
        EXPECT_EQ(ids(list), c.expected);
        EXPECT_EQ(change.rows, c.rows);
        EXPECT_EQ(ids(change.cut), c.cut);
        EXPECT_EQ(change.changed(), !c.rows.empty());
        // The change replayed on the list before gives the list after.
        std::vector<Clip> replayed(before.begin(), before.end() - std::ptrdiff_t(change.cut.size()));
        // The rows must be applied in ascending order, since each is an index into the final list
        // and counts on the earlier ones being in place. For two copies into a full list, 1 4 3 2
        // 5 loses its last two, then takes 10 at row 1 and 9 at row 2, giving 1 10 9 4 3.
        for (std::size_t row : change.rows) replayed.insert(replayed.begin() + std::ptrdiff_t(row), list.at(row));
        EXPECT_EQ(ids(replayed), c.expected);

        std::vector<Clip> again = before;
        // This form returns just whether the list changed, and must agree with the detailed one.
        EXPECT_EQ(insertListed(again, c.added, c.limit), change.changed());
        EXPECT_EQ(ids(again), c.expected);

        // The same on a list kept in a deque, and with the list's ids kept beside it: the same
        // change, the ids kept the list's.
        std::deque<Clip> kept(before.begin(), before.end());
        std::unordered_set<std::int64_t> keptIDs;
        // The id set has to match the list before the call; the call then keeps it matching,
        // adding the new ids and dropping those that were cut.
        for (const Clip& k : kept) keptIDs.insert(k.id);
        const ListedInsertion keptChange = insertListedWhere(kept, c.added, c.limit, &keptIDs);
        EXPECT_EQ(ids(kept), c.expected);
        EXPECT_EQ(keptChange.rows, c.rows);
        EXPECT_EQ(ids(keptChange.cut), c.cut);
        EXPECT_EQ(keptIDs, std::unordered_set<std::int64_t>(c.expected.begin(), c.expected.end()));
    }
    std::vector<Clip> empty;
    // With no clip to compare against, the new one simply becomes the first.
    EXPECT_TRUE(insertListed(empty, {clip(9, 40)}, 100));
    EXPECT_EQ(ids(empty), std::vector<std::int64_t>{9});
}

// Either source field may be absent. The time is the same for each clip made here, as neither test
// below depends on it.
Clip fromApp(std::int64_t id, std::optional<std::string> bundleID, std::optional<std::string> name) {
    Clip c = clip(id, 0);
    c.sourceBundleID = std::move(bundleID);
    c.sourceAppName = std::move(name);
    return c;
}

// The sources as the vault reads them: ordered by name with ASCII letters folded, no name first.
TEST(ClipOrderTest, StoredClipsCountInTheirSourcesWhereAReadWouldListThem) {
    using Sources = std::vector<SourceSummary>;
    // Delta follows beta because case is folded; by plain byte values the capital D would come
    // first. This local list hides the listed() function above.
    const Sources listed{{"org.none", std::nullopt, 2}, {"org.b", "beta", 1}, {"org.d", "Delta", 4}};
    const struct Case {
        const char* what;
        std::vector<Clip> stored;
        Sources expected;
    } cases[] = {
        {"a listed app counts once more", {fromApp(1, "org.d", "Delta")},
         {{"org.none", std::nullopt, 2}, {"org.b", "beta", 1}, {"org.d", "Delta", 5}}},
        {"known by its id, whatever name it gives now", {fromApp(1, "org.b", "Renamed"), fromApp(2, "org.b", "beta")},
         {{"org.none", std::nullopt, 2}, {"org.b", "beta", 3}, {"org.d", "Delta", 4}}},
        {"a new app joins by name, case folded", {fromApp(1, "org.c", "CHARLIE")},
         {{"org.none", std::nullopt, 2}, {"org.b", "beta", 1}, {"org.c", "CHARLIE", 1}, {"org.d", "Delta", 4}}},
        {"before and after every name", {fromApp(1, "org.a", "Alpha"), fromApp(2, "org.z", "zulu")},
         {{"org.none", std::nullopt, 2}, {"org.a", "Alpha", 1}, {"org.b", "beta", 1}, {"org.d", "Delta", 4},
          {"org.z", "zulu", 1}}},
        {"a nameless new app goes with the nameless", {fromApp(1, "org.x", std::nullopt)},
         {{"org.none", std::nullopt, 2}, {"org.x", std::nullopt, 1}, {"org.b", "beta", 1}, {"org.d", "Delta", 4}}},
        {"a new app counts its second clip", {fromApp(1, "org.c", "charlie"), fromApp(2, "org.c", "charlie")},
         {{"org.none", std::nullopt, 2}, {"org.b", "beta", 1}, {"org.c", "charlie", 2}, {"org.d", "Delta", 4}}},
        {"a clip with no source is in no list", {fromApp(1, std::nullopt, "Name")}, listed},
    };
    // An app is recognised by its bundle id alone: a clip calling org.b "Renamed" raises its
    // count, 1 + 2 = 3 with the second clip, and the stored name stays beta. A new app enters with
    // a count of 1 at its place by name.
    for (const Case& c : cases) {
        Sources sources = listed;
        // The return value tells whether anything changed, a raised count included. It is false
        // just for the clip without a bundle id, even though that clip has an app name.
        EXPECT_EQ(countStoredSources(sources, c.stored), c.expected != listed) << c.what;
        EXPECT_EQ(sources, c.expected) << c.what;
    }
}

// What a list read with filters holds, as the vault's conditions compare.
TEST(ClipOrderTest, FiltersMatchTheClipsAReadWithThemLists) {
    Clip plain = fromApp(1, "org.b", "beta");
    Clip filed = fromApp(2, std::nullopt, std::nullopt);
    filed.kind = ClipKind::link;
    filed.pinned = true;
    filed.collectionID = 7;
    // Starts from default filters and lets each row set the fields it is about, so the rest stay
    // inactive.
    const auto with = [](auto set) {
        ClipFilters filters;
        set(filters);
        return filters;
    };
    // An empty app id matches neither clip: it is compared as a value, so it doesn't stand for the
    // clip that has no source. When several fields are set, a clip has to meet them all.
    const struct Case {
        const char* what;
        ClipFilters filters;
        bool plain, filed;
    } cases[] = {
        {"none", ClipFilters{}, true, true},
        {"kind", with([](ClipFilters& f) { f.kind = ClipKind::link; }), false, true},
        {"app", with([](ClipFilters& f) { f.sourceBundleID = "org.b"; }), true, false},
        {"app with an empty id", with([](ClipFilters& f) { f.sourceBundleID = ""; }), false, false},
        {"pinned", with([](ClipFilters& f) { f.pinnedOnly = true; }), false, true},
        {"collection", with([](ClipFilters& f) { f.collectionID = 7; }), false, true},
        {"another collection", with([](ClipFilters& f) { f.collectionID = 8; }), false, false},
        {"all of them", with([](ClipFilters& f) {
             f.kind = ClipKind::link;
             f.pinnedOnly = true;
             f.collectionID = 7;
         }),
         false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filters.matches(plain), c.plain) << c.what;
        EXPECT_EQ(c.filters.matches(filed), c.filed) << c.what;
    }
}

}  // namespace
}  // namespace tovra
