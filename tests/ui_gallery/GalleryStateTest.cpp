#include <gtest/gtest.h>

#include <QPromise>
#include <QSignalSpy>

#include <algorithm>
#include <deque>
#include <numeric>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/controller/ControllerHarness.h"
#include "ui/gallery/GalleryState.h"

namespace tovra {
namespace {

using test::ControllerHarness;
using test::settle;
using test::waitFor;

Clip clip(std::int64_t id, ClipKind kind, bool pinned = false, std::optional<std::int64_t> collection = std::nullopt) {
    Clip c;
    c.id = id;
    c.kind = kind;
    c.pinned = pinned;
    c.collectionID = collection;
    c.preview = "clip " + std::to_string(id);
    return c;
}

template <typename List>
std::vector<std::int64_t> ids(const List& clips) {
    std::vector<std::int64_t> out;
    for (const Clip& c : clips) out.push_back(c.id);
    return out;
}

// Loads that wait until the test answers them, in any order; every call is recorded.
struct HeldLoads {
    struct Call {
        std::string search;
        std::shared_ptr<QPromise<std::vector<Clip>>> clips = std::make_shared<QPromise<std::vector<Clip>>>();
        ClipboardController::ClipListHead head;  // when the read was asked for its first clips
    };
    std::deque<Call> calls;
    std::vector<Collection> collections;
    int collectionReads = 0;
    // Collection reads wait until releaseCollections() while set.
    bool holdCollections = false;
    std::vector<std::shared_ptr<QPromise<std::vector<Collection>>>> heldCollections;

    // `withHeads`: the reads can hand over their first clips early, as the controller's do.
    GalleryLoads loads(bool withHeads = false) {
        GalleryLoads loads;
        loads.clips = [this](const std::string& search) {
            Call call;
            call.search = search;
            return start(std::move(call));
        };
        loads.collections = [this] {
            ++collectionReads;
            if (!holdCollections) return QtFuture::makeReadyFuture(collections);
            auto promise = std::make_shared<QPromise<std::vector<Collection>>>();
            promise->start();
            heldCollections.push_back(promise);
            return promise->future();
        };
        if (withHeads) {
            loads.clipsWithHead = [this](const std::string& search, ClipboardController::ClipListHead head) {
                return start(Call{search, std::make_shared<QPromise<std::vector<Clip>>>(), std::move(head)});
            };
        }
        return loads;
    }
    QFuture<std::vector<Clip>> start(Call call) {
        call.clips->start();
        calls.push_back(call);
        return call.clips->future();
    }
    void answer(std::size_t index, std::vector<Clip> clips) {
        calls.at(index).clips->addResult(std::move(clips));
        calls.at(index).clips->finish();
    }
    void releaseCollections() {
        holdCollections = false;
        for (const auto& promise : std::exchange(heldCollections, {})) {
            promise->addResult(collections);
            promise->finish();
        }
    }
};

// An unlocked controller on fakes and a gallery state whose loads the test answers.
class GalleryStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        controller = h.make();
        ControllerHarness::unlock(*controller);
        state = std::make_unique<GalleryState>(*controller, h.toasts, held.loads());
    }

    // Answers a reload at once with these clips and collections.
    void load(std::vector<Clip> clips, std::vector<Collection> collections = {}) {
        held.collections = std::move(collections);
        const QFuture<void> done = state->reload();
        held.answer(held.calls.size() - 1, std::move(clips));
        ASSERT_TRUE(settle(done));
    }

    ControllerHarness h;
    std::unique_ptr<ClipboardController> controller;
    HeldLoads held;
    std::unique_ptr<GalleryState> state;
};

TEST_F(GalleryStateFixture, StartsAtTheInitialValues) {
    EXPECT_TRUE(state->allClips().empty());
    EXPECT_TRUE(state->collections().empty());
    EXPECT_EQ(state->selection(), GallerySelection::all());
    EXPECT_TRUE(state->search().isEmpty());
    EXPECT_FALSE(state->favoritesOnly());
    EXPECT_FALSE(state->addingCollection());
    EXPECT_TRUE(state->stack().empty());
    EXPECT_FALSE(state->appeared());
    EXPECT_FALSE(state->searchFocused());
    EXPECT_FALSE(state->reloadID().isNull());
    EXPECT_TRUE(held.calls.empty()) << "nothing loads before the view appears";

    state->appear();
    EXPECT_TRUE(state->searchFocused());
    EXPECT_TRUE(state->appeared());
    ASSERT_EQ(held.calls.size(), 1u);
    EXPECT_EQ(held.calls[0].search, "");
}

TEST_F(GalleryStateFixture, ShownContentAndHeadlineFollowSelectionFavouritesAndSearch) {
    // Loaded order is kept, whatever the kinds: 1 text, 2 pinned link in collection 7, 3 image
    // in collection 8, 4 pinned rich text, 5 colour.
    load({clip(1, ClipKind::text), clip(2, ClipKind::link, true, 7), clip(3, ClipKind::image, false, 8),
          clip(4, ClipKind::richText, true), clip(5, ClipKind::color)},
         {{7, "Work", 1}, {8, "Home", 1}, {9, "Empty", 0}});
    using Content = GalleryState::Content;
    struct Case {
        std::string name;
        GallerySelection selection;
        bool favoritesOnly;
        QString search;
        std::vector<std::int64_t> shown;
        Content content;
        QString emptyTitle;
    };
    const QString noMatches = QStringLiteral("No matches for \u201C  \u201D");
    const QString noFavourites = QStringLiteral("No favorites yet \u2014 tap the star on a card");
    const QString copySomething = QStringLiteral("Copy something and it\u2019ll appear here");
    const QString nothing = QStringLiteral("Nothing here yet");
    const std::vector<Case> cases{
        {"all", GallerySelection::all(), false, "", {1, 2, 3, 4, 5}, Content::strip, copySomething},
        {"all, favourites", GallerySelection::all(), true, "", {2, 4}, Content::strip, noFavourites},
        {"text covers rich text", GallerySelection::category(SmartCategory::text), false, "", {1, 4}, Content::strip,
         nothing},
        {"text, favourites", GallerySelection::category(SmartCategory::text), true, "", {4}, Content::strip,
         noFavourites},
        {"category without clips", GallerySelection::category(SmartCategory::files), false, "", {}, Content::empty,
         nothing},
        {"collection", GallerySelection::collection(7), false, "", {2}, Content::strip, nothing},
        {"empty collection", GallerySelection::collection(9), false, "", {}, Content::empty, nothing},
        {"collection, favourites excludes", GallerySelection::collection(8), true, "", {}, Content::empty,
         noFavourites},
        {"deleted collection's id", GallerySelection::collection(42), false, "", {}, Content::empty, nothing},
        {"widgets shows no clips, never the empty state", GallerySelection::widgets(), false, "", {},
         Content::widgets, nothing},
        {"spaces are a search and come first", GallerySelection::all(), true, "  ", {2, 4}, Content::strip,
         noMatches},
    };
    for (const Case& c : cases) {
        state->select(c.selection);
        state->setFavoritesOnly(c.favoritesOnly);
        state->setSearch(c.search);
        // A search edit reloads; answer it with the same clips so the table sees one list.
        if (!held.calls.back().clips->future().isFinished()) {
            held.answer(held.calls.size() - 1, {state->allClips().begin(), state->allClips().end()});
            ASSERT_TRUE(waitFor([&] { return held.calls.back().clips->future().isFinished(); }));
        }
        EXPECT_EQ(ids(state->shown()), c.shown) << c.name;
        EXPECT_EQ(state->content(), c.content) << c.name;
        EXPECT_EQ(state->emptyTitle(), c.emptyTitle) << c.name;
    }
    state->setSearch(QStringLiteral("café “x”"));
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("No matches for \u201Ccaf\u00E9 \u201Cx\u201D\u201D"));
}

TEST_F(GalleryStateFixture, PillSwitchesAndTheStarNeverReload) {
    load({clip(1, ClipKind::text), clip(2, ClipKind::link)});
    const std::size_t before = held.calls.size();
    state->select(GallerySelection::category(SmartCategory::links));
    state->setFavoritesOnly(true);
    state->select(GallerySelection::widgets());
    EXPECT_EQ(held.calls.size(), before);
}

TEST_F(GalleryStateFixture, ActiveCategoriesKeepTheFixedOrderAndFollowOnlyTheLoadedClips) {
    EXPECT_TRUE(state->activeCategories().empty());
    load({clip(1, ClipKind::file), clip(2, ClipKind::svg), clip(3, ClipKind::link, true), clip(4, ClipKind::richText)});
    const std::vector<SmartCategory> expected{SmartCategory::text, SmartCategory::links, SmartCategory::images,
                                              SmartCategory::files};
    EXPECT_EQ(state->activeCategories(), expected);
    state->setFavoritesOnly(true);
    state->select(GallerySelection::category(SmartCategory::links));
    EXPECT_EQ(state->activeCategories(), expected) << "favourites and selection do not narrow the pills";
    load({clip(3, ClipKind::link, true)});  // a search that matches only links
    EXPECT_EQ(state->activeCategories(), std::vector<SmartCategory>{SmartCategory::links});
}

TEST_F(GalleryStateFixture, ActiveCategoriesAreTheSameSubsequenceInEveryListOrder) {
    struct Case {
        std::vector<ClipKind> kinds;
        std::vector<SmartCategory> expected;
    };
    const std::vector<Case> cases{
        {{ClipKind::file, ClipKind::link}, {SmartCategory::links, SmartCategory::files}},
        {{ClipKind::screenshot, ClipKind::image, ClipKind::color, ClipKind::richText},
         {SmartCategory::text, SmartCategory::colors, SmartCategory::images, SmartCategory::screenshots}},
        {{ClipKind::svg, ClipKind::image, ClipKind::code, ClipKind::code}, {SmartCategory::images, SmartCategory::code}},
        {{ClipKind::video, ClipKind::email, ClipKind::text, ClipKind::link},
         {SmartCategory::text, SmartCategory::links, SmartCategory::emails, SmartCategory::videos}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> order(c.kinds.size());
        std::iota(order.begin(), order.end(), 0);
        do {
            std::vector<Clip> clips;
            for (std::size_t i : order) clips.push_back(clip(std::int64_t(i + 1), c.kinds[i]));
            load(clips);
            EXPECT_EQ(state->activeCategories(), c.expected) << "first kind " << rawValue(c.kinds[order[0]]);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(GalleryStateFixture, TheStackHoldsEachClipOnceInTheOrderAdded) {
    struct Step {
        char op;  // '+' add, '-' remove, 'c' clear
        std::int64_t id;
        std::vector<std::int64_t> after;
    };
    const std::vector<Step> steps{
        {'+', 3, {3}},          {'+', 1, {3, 1}},    {'+', 3, {3, 1}},  // the same id again changes nothing
        {'+', 2, {3, 1, 2}},    {'-', 1, {3, 2}},    {'-', 9, {3, 2}},  // removal keeps the others' order
        {'+', 1, {3, 2, 1}},    {'c', 0, {}},        {'+', 2, {2}},
    };
    for (const Step& step : steps) {
        if (step.op == '+') state->addToStack(clip(step.id, ClipKind::text));
        if (step.op == '-') state->removeFromStack(step.id);
        if (step.op == 'c') state->clearStack();
        EXPECT_EQ(ids(state->stack()), step.after) << step.op << step.id;
        EXPECT_EQ(state->showsStackTray(), !step.after.empty());
    }
    // Dedupe is by id alone: a changed preview of the same clip is still the same entry.
    Clip renamed = clip(2, ClipKind::link);
    renamed.preview = "other";
    state->addToStack(renamed);
    ASSERT_EQ(state->stack().size(), 1u);
    EXPECT_EQ(state->stack()[0].preview, "clip 2");
}

TEST_F(GalleryStateFixture, OnlyTheNewestReloadApplies) {
    held.collections = {{1, "Early", 0}};
    state->setSearch(QStringLiteral("a"));
    state->setSearch(QStringLiteral("ab"));
    const QFuture<void> newest = [&] {
        state->setSearch(QStringLiteral("abc"));
        held.collections = {{1, "Late", 0}};
        return state->reload();  // a recent-clips change on top of the last keystroke
    }();
    ASSERT_EQ(held.calls.size(), 4u);
    EXPECT_EQ(held.calls[0].search, "a");
    EXPECT_EQ(held.calls[1].search, "ab");
    EXPECT_EQ(held.calls[2].search, "abc");
    EXPECT_EQ(held.calls[3].search, "abc");
    // Each reload stopped the read of the one it replaced.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(held.calls[i].clips->isCanceled()) << "read " << i << " still runs";
    EXPECT_FALSE(held.calls[3].clips->isCanceled());

    held.answer(3, {clip(30, ClipKind::text)});
    ASSERT_TRUE(settle(newest));
    EXPECT_EQ(ids(state->allClips()), std::vector<std::int64_t>{30});
    // Superseded answers that arrive later, in any order, never flash on screen.
    held.answer(0, {clip(10, ClipKind::link)});
    held.answer(2, {clip(20, ClipKind::code)});
    held.answer(1, {clip(11, ClipKind::file)});
    ASSERT_TRUE(waitFor([&] {
        return held.calls[0].clips->future().isFinished() && held.calls[1].clips->future().isFinished();
    }));
    QTest::qWait(20);
    EXPECT_EQ(ids(state->allClips()), std::vector<std::int64_t>{30});
    ASSERT_EQ(state->collections().size(), 1u);
    EXPECT_EQ(state->collections()[0].name, "Late");
}

// A copy announced while a reload is on its way may be missing from that reload's answer (read
// before it was stored). The read is left to land, and the copies made meanwhile then join the
// list it applied, however many they were; a search, which cannot tell here whether they
// match it, reads once more. Before the first answer there is nothing to add them to either.
TEST_F(GalleryStateFixture, CopiesDuringAReloadJoinItsAnswerOnceItLands) {
    state->appear();
    ASSERT_EQ(held.calls.size(), 1u);
    h.copyAndWaitForToast("copied before the first answer");
    h.copyAndWaitForToast("copied again");
    EXPECT_EQ(held.calls.size(), 1u) << "a copy read again beside the running reload";
    EXPECT_FALSE(held.calls[0].clips->future().isCanceled()) << "a copy stopped the running reload";
    const std::vector<Clip> copies = controller->recentClips();
    ASSERT_EQ(copies.size(), 2u);
    held.answer(0, {clip(100, ClipKind::text)});  // read before the copies were stored
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 3; }));
    EXPECT_EQ(ids(state->allClips()), (std::vector<std::int64_t>{copies[0].id, copies[1].id, 100}));
    EXPECT_EQ(held.calls.size(), 1u);

    state->setSearch(QStringLiteral("x"));
    ASSERT_EQ(held.calls.size(), 2u);
    h.copyAndWaitForToast("copied while it reads");
    h.copyAndWaitForToast("copied again while it reads");
    EXPECT_EQ(held.calls.size(), 2u);
    held.answer(1, {clip(2, ClipKind::text)});
    ASSERT_TRUE(waitFor([&] { return held.calls.size() == 3u; }));
    EXPECT_EQ(held.calls[2].search, "x");
    held.answer(2, {clip(3, ClipKind::text), clip(2, ClipKind::text)});
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 2; }));
    EXPECT_EQ(ids(state->allClips()), (std::vector<std::int64_t>{3, 2}));
    QTest::qWait(20);
    EXPECT_EQ(held.calls.size(), 3u);
}

// A copy announced once a reload's clips answered but before the reload was applied (its
// collections still on their way): that answer, read before the copy was stored, would replace
// a card added for it at once, so the copy joins once the reload is applied.
TEST_F(GalleryStateFixture, ACopyBeforeAReloadIsAppliedJoinsItOnceApplied) {
    state->appear();
    held.answer(0, {clip(100, ClipKind::text)});
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 1; }));

    held.holdCollections = true;
    const QFuture<void> reloading = state->reload();
    held.answer(1, {clip(100, ClipKind::text)});
    ASSERT_TRUE(waitFor([&] { return held.calls[1].clips->future().isFinished(); }));
    h.copyAndWaitForToast("copied meanwhile");
    const std::vector<Clip> stored = controller->announcedChanges().stored;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(ids(state->allClips()), std::vector<std::int64_t>{100}) << "added to a list about to be replaced";
    held.releaseCollections();
    ASSERT_TRUE(settle(reloading));
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 2; }));
    EXPECT_EQ(ids(state->allClips()), (std::vector<std::int64_t>{stored.front().id, 100}));
    EXPECT_EQ(held.calls.size(), 2u);
}

// Edits other than copies during a reload (pins here) read the list once more after it ends,
// not once each, and never stop it.
TEST_F(GalleryStateFixture, EditsDuringAReloadReadOnceMoreAfterIt) {
    h.copyAndWaitForToast("one");
    h.copyAndWaitForToast("two");
    const std::vector<Clip> copies = controller->recentClips();
    ASSERT_EQ(copies.size(), 2u);
    state->appear();
    const std::size_t reading = held.calls.size() - 1;
    for (const Clip& copy : copies) ASSERT_TRUE(settle(controller->setPinned({copy.id}, true)));
    EXPECT_EQ(held.calls.size(), reading + 1);
    EXPECT_FALSE(held.calls[reading].clips->future().isCanceled());
    held.answer(reading, copies);
    ASSERT_TRUE(waitFor([&] { return held.calls.size() == reading + 2; }));
    held.answer(reading + 1, controller->recentClips());
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 2 && state->allClips()[0].pinned; }));
    QTest::qWait(20);
    EXPECT_EQ(held.calls.size(), reading + 2);
}

// An opening shows the list's first cards at once and the rest after them in the same order;
// the first cards of a read overtaken by a newer one never show, and a strip with cards is
// only ever replaced whole.
TEST_F(GalleryStateFixture, AnOpeningShowsTheFirstCardsThenTheRest) {
    state = std::make_unique<GalleryState>(*controller, h.toasts, held.loads(true));
    const std::vector<Clip> all{clip(1, ClipKind::text), clip(2, ClipKind::link), clip(3, ClipKind::image)};
    state->appear();
    ASSERT_EQ(held.calls.size(), 1u);
    EXPECT_EQ(held.calls[0].head.count, GalleryState::firstScreenClips);
    state->setSearch(QStringLiteral("x"));  // a newer read before the first cards came
    ASSERT_EQ(held.calls.size(), 2u);
    held.calls[0].head.deliver({all[0]});
    EXPECT_TRUE(state->allClips().empty());
    held.calls[1].head.deliver({all[0], all[1]});
    EXPECT_EQ(state->shown().size(), 2u);
    held.answer(0, {all[2]});
    held.answer(1, all);
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 3; }));
    EXPECT_EQ(std::vector<Clip>(state->allClips().begin(), state->allClips().end()), all);

    state->setSearch(QString());
    ASSERT_EQ(held.calls.size(), 3u);
    EXPECT_EQ(held.calls[2].head.count, 0u) << "cards on screen: no early part";
}

// An opening shows a blank strip until the vault has answered, so a vault with clips never
// shows "Copy something…" while it is read; the empty state comes with an empty answer (a
// lock brings the locked view), and never for a newer read's answer still out.
TEST_F(GalleryStateFixture, TheEmptyStateWaitsForTheFirstAnswer) {
    using Content = GalleryState::Content;
    enum class Then { firstCards, emptyAnswer, overtakenAnswer, lock };
    for (const Then then : {Then::firstCards, Then::emptyAnswer, Then::overtakenAnswer, Then::lock}) {
        held.calls.clear();
        state = std::make_unique<GalleryState>(*controller, h.toasts, held.loads(true));
        state->appear();
        ASSERT_EQ(held.calls.size(), 1u);
        EXPECT_EQ(state->content(), Content::strip) << static_cast<int>(then);
        switch (then) {
            case Then::firstCards:
                held.calls[0].head.deliver({clip(1, ClipKind::text)});
                EXPECT_EQ(state->content(), Content::strip);
                held.answer(0, {});
                ASSERT_TRUE(waitFor([&] { return state->content() == Content::empty; }));
                break;
            case Then::emptyAnswer:
                held.answer(0, {});
                ASSERT_TRUE(waitFor([&] { return state->content() == Content::empty; }));
                break;
            case Then::overtakenAnswer:
                state->setSearch(QStringLiteral("x"));
                held.answer(0, {});
                QTest::qWait(20);
                EXPECT_EQ(state->content(), Content::strip) << "an overtaken read says nothing";
                held.answer(1, {});
                ASSERT_TRUE(waitFor([&] { return state->content() == Content::empty; }));
                break;
            case Then::lock:
                controller->lock();
                ASSERT_TRUE(waitFor([&] { return state->content() == Content::locked; }));
                break;
        }
    }
}

// An opening reads the collections once its first cards are in, so the first screen's read runs
// alone; a list that comes whole reads them when it comes, and either way they come once.
TEST_F(GalleryStateFixture, AnOpeningReadsTheCollectionsAfterItsFirstCards) {
    held.collections = {{7, "Work", 1}};
    const std::vector<Clip> all{clip(1, ClipKind::text), clip(2, ClipKind::link, false, 7)};
    for (const bool headComes : {true, false}) {
        held.calls.clear();
        held.collectionReads = 0;
        state = std::make_unique<GalleryState>(*controller, h.toasts, held.loads(true));
        state->appear();
        ASSERT_EQ(held.calls.size(), 1u);
        EXPECT_EQ(held.collectionReads, 0) << headComes;
        if (headComes) {
            held.calls[0].head.deliver({all[0]});
            EXPECT_EQ(ids(state->allClips()), std::vector<std::int64_t>{1});
            EXPECT_EQ(held.collectionReads, 1);
        }
        held.answer(0, all);
        ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 2; })) << headComes;
        EXPECT_EQ(held.collectionReads, 1) << headComes;
        ASSERT_EQ(state->collections().size(), 1u);
        EXPECT_EQ(state->collections()[0].name, "Work");
    }
    // A reload with cards on screen reads both at once.
    state->reload();
    EXPECT_EQ(held.collectionReads, 2);
}

TEST_F(GalleryStateFixture, LockEmptiesStripAndStackClosesAndDropsLateAnswers) {
    load({clip(1, ClipKind::text), clip(2, ClipKind::link)}, {{5, "Kept", 0}});
    state->addToStack(clip(1, ClipKind::text));
    EXPECT_TRUE(state->showsStackTray());
    const QFuture<void> pending = state->reload();
    QSignalSpy closes(state.get(), &GalleryState::closeRequested);

    controller->lock();
    ASSERT_TRUE(waitFor([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes.size(), 1);
    EXPECT_TRUE(state->allClips().empty());
    EXPECT_TRUE(state->stack().empty());
    EXPECT_FALSE(state->showsStackTray());
    EXPECT_EQ(state->collections().size(), 1u) << "collections go with the view, not with the lock";

    held.answer(held.calls.size() - 1, {clip(3, ClipKind::text)});
    ASSERT_TRUE(settle(pending));
    EXPECT_TRUE(state->allClips().empty()) << "a reload finishing after the lock applies nothing";
}

// A copy into a full list is told, for the one revision it made, as the row it took and the
// clip cut off the tail; the categories are counted as clips join and leave, as a count over
// the list would. A reload or a lock is no such change.
TEST_F(GalleryStateFixture, ACopyIsToldAsItsRowAndTheCutTailAndItsCategoryCountedIn) {
    std::vector<Clip> full{clip(9'000'000, ClipKind::color, true)};
    for (std::int64_t id = 8'000'000; full.size() < ClipboardController::libraryLimit; --id)
        full.push_back(clip(id, ClipKind::text));
    full.back().kind = ClipKind::image;  // the only picture, the clip a copy cuts
    const std::int64_t last = full.back().id;
    load(full);
    const quint64 loaded = state->revision();
    EXPECT_EQ(state->insertedSince(loaded - 1), nullptr) << "a reload";
    EXPECT_EQ(state->categoryCounts(), countsByCategory(state->allClips()));

    h.copyAndWaitForToast("a copy landing");
    ASSERT_TRUE(waitFor([&] { return state->revision() == loaded + 1; }));
    ASSERT_EQ(state->allClips().size(), ClipboardController::libraryLimit);
    EXPECT_EQ(state->allClips().at(1).preview, "a copy landing");
    const ListedInsertion* copied = state->insertedSince(loaded);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->rows, std::vector<std::size_t>{1});
    EXPECT_EQ(ids(copied->cut), std::vector<std::int64_t>{last});
    EXPECT_EQ(state->categoryCounts(), countsByCategory(state->allClips()));
    EXPECT_EQ(state->activeCategories(), (std::vector<SmartCategory>{SmartCategory::text, SmartCategory::colors}));

    h.copyAndWaitForToast("https://test.example/next");
    ASSERT_TRUE(waitFor([&] { return state->revision() == loaded + 2; }));
    EXPECT_EQ(state->insertedSince(loaded), nullptr) << "two changes since";
    ASSERT_NE(state->insertedSince(loaded + 1), nullptr);
    EXPECT_EQ(state->categoryCounts(), countsByCategory(state->allClips()));

    load({state->allClips().begin(), state->allClips().end()});
    EXPECT_EQ(state->insertedSince(state->revision() - 1), nullptr) << "a reload";
    EXPECT_EQ(state->categoryCounts(), countsByCategory(state->allClips()));
    controller->lock();
    ASSERT_TRUE(waitFor([&] { return state->allClips().empty(); }));
    EXPECT_EQ(state->insertedSince(state->revision() - 1), nullptr) << "a lock";
    EXPECT_TRUE(state->activeCategories().empty());
}

TEST(GalleryStateOpenedLockedTest, StaysOpenWithNothingLoaded) {
    ControllerHarness h;
    auto controller = h.make();
    HeldLoads held;
    GalleryState state(*controller, h.toasts, held.loads());
    QSignalSpy closes(&state, &GalleryState::closeRequested);
    state.appear();
    held.answer(0, {clip(1, ClipKind::text)});
    ASSERT_TRUE(waitFor([&] { return held.calls[0].clips->future().isFinished(); }));
    QTest::qWait(20);
    EXPECT_TRUE(state.allClips().empty());
    EXPECT_TRUE(closes.isEmpty()) << "only a change of the lock state closes the gallery";
    EXPECT_EQ(state.content(), GalleryState::Content::locked) << "not \"copy something\"";
}

TEST_F(GalleryStateFixture, KeysFocusSearchCloseOrCancelTheNameEntry) {
    QSignalSpy closes(state.get(), &GalleryState::closeRequested);
    state->beginAddingCollection();
    EXPECT_TRUE(state->collectionFieldFocused());
    EXPECT_FALSE(state->searchFocused());

    EXPECT_TRUE(state->handleKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F)));
    EXPECT_TRUE(state->searchFocused());
    EXPECT_FALSE(state->collectionFieldFocused());
    EXPECT_TRUE(state->addingCollection()) << "the name field stays until Return or Escape";

    state->setNewCollectionName(QStringLiteral("Draft"));
    state->setCollectionFieldFocused(true);
    EXPECT_TRUE(state->handleKey(QKeyCombination(Qt::NoModifier, Qt::Key_Escape)));
    EXPECT_FALSE(state->addingCollection());
    EXPECT_TRUE(state->newCollectionName().isEmpty());
    EXPECT_TRUE(closes.isEmpty());

    EXPECT_TRUE(state->handleKey(QKeyCombination(Qt::NoModifier, Qt::Key_Escape)));
    EXPECT_EQ(closes.size(), 1);
    EXPECT_FALSE(state->handleKey(QKeyCombination(Qt::NoModifier, Qt::Key_F)));
    EXPECT_FALSE(state->handleKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_Escape)));
    EXPECT_EQ(closes.size(), 1);
}

TEST(GalleryLayoutTest, EntryPoseAndKeyHints) {
    EXPECT_EQ(galleryEntryPose(false, false), (GalleryEntryPose{0.965, 0, -10}));
    EXPECT_EQ(galleryEntryPose(true, false), GalleryEntryPose{});
    EXPECT_EQ(galleryEntryPose(false, true), GalleryEntryPose{}) << "Reduce Motion draws the card at rest";
    const std::vector<GalleryKeyHint> hints{{"Shift+Super+V", "Launcher"}, {"Alt+Super+V", "Gallery"},
                                            {"Ctrl+F", "Search"}};
    EXPECT_EQ(galleryKeyHints("Shift+Super+V", "Alt+Super+V"), hints);
    // A shortcut without a binding has no hint; the search key is the panel's own.
    EXPECT_EQ(galleryKeyHints("", "Ctrl+Alt+G"),
              (std::vector<GalleryKeyHint>{{"Ctrl+Alt+G", "Gallery"}, {"Ctrl+F", "Search"}}));
}

// The real controller's loads: the first reload fills the strip in the controller's order, a
// search narrows it, and a new capture reloads by itself.
TEST(GalleryStateControllerTest, LoadsSearchesAndFollowsRecentClips) {
    ControllerHarness h;
    auto controller = h.make();
    ControllerHarness::unlock(*controller);
    h.copyAndWaitForToast("first words");
    h.copyAndWaitForToast("https://test.example/article");
    GalleryState state(*controller, h.toasts);
    state.appear();
    ASSERT_TRUE(waitFor([&] { return state.allClips().size() == 2; }));
    EXPECT_EQ(test::previews(state.allClips()),
              (std::vector<std::string>{"https://test.example/article", "first words"}));
    EXPECT_EQ(state.activeCategories(), (std::vector<SmartCategory>{SmartCategory::text, SmartCategory::links}));

    state.setSearch(QStringLiteral("article"));
    ASSERT_TRUE(waitFor([&] { return state.allClips().size() == 1; }));
    EXPECT_EQ(state.activeCategories(), std::vector<SmartCategory>{SmartCategory::links});

    state.setSearch(QString());
    h.copyAndWaitForToast("third words");
    ASSERT_TRUE(waitFor([&] { return state.allClips().size() == 3; }));
    EXPECT_EQ(state.allClips().front().preview, "third words");
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

// Collections made, filed into and deleted from the pills row, on the real controller.
class GalleryCollectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = h.make();
        ControllerHarness::unlock(*controller);
        h.copyAndWaitForToast("first words");
        h.copyAndWaitForToast("second words");
        state = std::make_unique<GalleryState>(*controller, h.toasts, countedLoads());
        state->appear();
        ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 2; }));
    }

    // The controller's reads, counted.
    GalleryLoads countedLoads() {
        GalleryLoads loads = GalleryLoads::from(*controller);
        loads.clips = [this, read = loads.clips](const std::string& search) {
            ++clipReads;
            return read(search);
        };
        loads.clipsWithHead = [this, read = loads.clipsWithHead](const std::string& search,
                                                                 ClipboardController::ClipListHead head) {
            ++clipReads;
            return read(search, std::move(head));
        };
        loads.collections = [this, read = loads.collections] {
            ++collectionReads;
            return read();
        };
        loads.among = [this, read = loads.among](const std::vector<std::int64_t>& ids, const std::string& search) {
            ++amongReads;
            return read(ids, search);
        };
        return loads;
    }

    void create(const QString& typed) {
        state->beginAddingCollection();
        state->setNewCollectionName(typed);
        ASSERT_TRUE(settle(state->commitCollection()));
        EXPECT_FALSE(state->addingCollection());
        EXPECT_TRUE(state->newCollectionName().isEmpty());
    }

    ControllerHarness h;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<GalleryState> state;
    int clipReads = 0;
    int collectionReads = 0;
    int amongReads = 0;
};

TEST_F(GalleryCollectionsTest, CreatesUnderTheTrimmedNameAndNothingForABlankOne) {
    create(QStringLiteral(" \t "));
    create(QString());
    EXPECT_TRUE(state->collections().empty());
    create(QStringLiteral("  Work\t"));
    ASSERT_EQ(state->collections().size(), 1u);
    EXPECT_EQ(state->collections()[0].name, "Work");
    EXPECT_EQ(state->collections()[0].count, 0);
}

TEST_F(GalleryCollectionsTest, FilesLoadedClipsCountsThoseFiledAndDeletesKeepingTheSelection) {
    create(QStringLiteral("Work"));
    const qint64 work = state->collections().at(0).id;
    const qint64 first = state->allClips().at(0).id;
    const qint64 second = state->allClips().at(1).id;
    const std::size_t toastsBefore = h.toasts.shown.size();

    ASSERT_TRUE(settle(state->fileClips({first, 999999, second}, work)));
    ASSERT_EQ(h.toasts.shown.size(), toastsBefore + 1);
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 2 clips")) << "the vanished clip is not counted";
    EXPECT_EQ(h.toasts.shown.back().systemImage, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(state->collections().at(0).count, 2);
    state->select(GallerySelection::collection(work));
    EXPECT_EQ(state->shown().size(), 2u);

    ASSERT_TRUE(settle(state->fileClips({first}, work)));
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 1 clip"));

    // Only references to clips that are gone: nothing filed, nothing claimed.
    const std::size_t toastsNow = h.toasts.shown.size();
    ASSERT_TRUE(settle(state->fileClips({999998, 999999}, work)));
    EXPECT_EQ(h.toasts.shown.size(), toastsNow);

    ASSERT_TRUE(settle(state->deleteCollection(work)));
    EXPECT_TRUE(state->collections().empty());
    EXPECT_EQ(state->selection(), GallerySelection::collection(work));
    ASSERT_TRUE(waitFor([&] { return state->content() == GalleryState::Content::empty; }));
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("Nothing here yet"));
    EXPECT_EQ(state->allClips().size(), 2u) << "the clips stay, without a collection";
}

// A drop of many cards on a pill is one write of the vault and one reload: the one the
// controller's announcement of the edit starts, which the filing waits for.
TEST_F(GalleryCollectionsTest, FilingManyClipsIsOneWriteAndOneReload) {
    for (const char* text : {"third words", "fourth words", "fifth words", "sixth words"}) h.copyAndWaitForToast(text);
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 6; }));
    create(QStringLiteral("Work"));
    const qint64 work = state->collections().at(0).id;
    std::vector<qint64> ids;
    for (const Clip& clip : state->allClips()) ids.push_back(clip.id);
    QSignalSpy refreshes(controller.get(), &ClipboardController::recentClipsChanged);
    clipReads = collectionReads = 0;
    ASSERT_TRUE(settle(state->fileClips(ids, work)));
    QTest::qWait(50);
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(clipReads, 1);
    EXPECT_EQ(collectionReads, 1);
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 6 clips"));
    EXPECT_EQ(state->collections().at(0).count, 6);
}

// A closing gallery (its panel fading out) reads nothing more: not for a copy, and not for a
// filing that outlives it, which still files and says so.
TEST_F(GalleryCollectionsTest, AClosingGalleryReadsNothingMore) {
    create(QStringLiteral("Work"));
    const qint64 work = state->collections().at(0).id;
    const qint64 first = state->allClips().at(0).id;
    state->disappear();
    clipReads = collectionReads = 0;
    h.copyAndWaitForToast("copied while it closes");
    ASSERT_TRUE(settle(state->fileClips({first}, work)));
    QTest::qWait(50);
    EXPECT_EQ(clipReads, 0);
    EXPECT_EQ(collectionReads, 0);
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 1 clip"));
    ClipFilters inWork;
    inWork.collectionID = work;
    const auto filed = controller->libraryClips(inWork, "");
    ASSERT_TRUE(settle(filed));
    EXPECT_EQ(filed.result().size(), 1u);
}

using GalleryCopiesTest = GalleryCollectionsTest;

// A copy adds its card where a reload would put it, without reading the list again: under a
// search only when the search finds it (asked of that clip alone); the pills and the
// favourites switch filter it like any card. Anything but a store reads the list again.
TEST_F(GalleryCopiesTest, ACopyJoinsTheStripWithoutAReload) {
    clipReads = collectionReads = 0;
    h.copyAndWaitForToast("https://test.example/third");
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 3; }));
    EXPECT_EQ(test::previews(state->allClips()),
              (std::vector<std::string>{"https://test.example/third", "second words", "first words"}));
    EXPECT_EQ(state->activeCategories(), (std::vector<SmartCategory>{SmartCategory::text, SmartCategory::links}));
    state->select(GallerySelection::category(SmartCategory::text));
    h.copyAndWaitForToast("fourth words");
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 4; }));
    EXPECT_EQ(test::previews(state->shown()), (std::vector<std::string>{"fourth words", "second words", "first words"}));
    state->setFavoritesOnly(true);
    h.copyAndWaitForToast("fifth words");
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 5; }));
    EXPECT_TRUE(state->shown().empty());
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("No favorites yet \u2014 tap the star on a card"));
    EXPECT_EQ(clipReads, 0);
    EXPECT_EQ(collectionReads, 0);
    EXPECT_EQ(amongReads, 0);

    state->setFavoritesOnly(false);
    state->select(GallerySelection::all());
    state->setSearch(QStringLiteral("words"));
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 4; }));
    ASSERT_EQ(clipReads, 1);
    h.copyAndWaitForToast("https://test.example/unrelated");
    h.copyAndWaitForToast("sixth words");
    ASSERT_TRUE(waitFor([&] { return state->allClips().size() == 5; }));
    QTest::qWait(50);
    EXPECT_EQ(test::previews(state->allClips()).front(), "sixth words");
    EXPECT_EQ(state->allClips().size(), 5u) << "the link the search does not find stays out";
    EXPECT_EQ(amongReads, 2);
    EXPECT_EQ(clipReads, 1);

    // A pin moves a card (and may bring one from beyond the loaded clips): read again.
    controller->togglePin(state->allClips().back());
    ASSERT_TRUE(waitFor([&] { return clipReads == 2; }));
    ASSERT_TRUE(waitFor([&] { return state->allClips().front().pinned; }));
}

TEST_F(GalleryCollectionsTest, FilingFinishesAndToastsAfterTheGalleryCloses) {
    create(QStringLiteral("Work"));
    const qint64 work = state->collections().at(0).id;
    const QFuture<void> filing = state->fileClips({state->allClips().at(0).id, 5}, work);
    state.reset();
    ASSERT_TRUE(settle(filing));
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 1 clip"));
}

}  // namespace
}  // namespace tovra
