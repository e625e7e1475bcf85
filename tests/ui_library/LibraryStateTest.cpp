#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>

#include "tests/ui_library/LibraryFixture.h"

namespace tovra {
namespace {

using test::LibraryTest;
using test::settle;
using test::waitFor;

class LibraryStateTest : public LibraryTest {};

TEST_F(LibraryStateTest, ReloadAllLoadsCollectionsAndSourcesThenClips) {
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    LibraryState& library = makeState();
    loads->holding = true;
    const QFuture<void> reload = library.reloadAll();
    // Both lists start together; the clips wait for both of them.
    EXPECT_EQ(loads->calls, (std::vector<std::string>{"collections", "sources"}));
    loads->release(1);  // sources answer first: still nothing until the collections are in
    QTest::qWait(20);
    EXPECT_EQ(loads->calls.size(), 2u);
    loads->release(0);
    ASSERT_TRUE(waitFor([&] { return loads->calls.size() == 3; }));
    EXPECT_EQ(loads->calls[2], "clips:");
    EXPECT_TRUE(library.clips().empty());
    loads->release(2);
    finish(reload);
    EXPECT_EQ(idsOf(library.clips()), (std::vector<std::int64_t>{b.id, a.id}));
    EXPECT_EQ(library.sources().size(), 1u);
    // The first listed clip is selected, and the bulk actions act on it.
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{b.id});
    EXPECT_EQ(library.bulkTargets(), std::vector<std::int64_t>{b.id});
    EXPECT_EQ(library.subtitle(), "2 items");
}

TEST_F(LibraryStateTest, AStaleClipAnswerIsDropped) {
    storeText("alpha report");
    storeText("beta notes");
    LibraryState& library = makeState();
    loads->holding = true;
    library.setSearch(QStringLiteral("alpha"));
    library.setSearch(QStringLiteral("beta"));
    ASSERT_EQ(loads->pending.size(), 2u);
    loads->release(1);  // the newest answer first
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    EXPECT_EQ(library.clips()[0].preview, "beta notes");
    loads->release(0);  // the older text's answer arrives late
    QTest::qWait(50);
    ASSERT_EQ(library.clips().size(), 1u);
    EXPECT_EQ(library.clips()[0].preview, "beta notes");
}

TEST_F(LibraryStateTest, AnAnswerArrivingAfterALockIsDropped) {
    storeText("alpha");
    LibraryState& library = makeState();
    loads->holding = true;
    const QFuture<void> reload = library.reloadClips();
    controller->lock();
    loads->release(0);
    finish(reload);
    EXPECT_TRUE(library.clips().empty());
}

// An opening with nothing listed shows the list's first clips at once, then the rest in the
// same order; the first clip is chosen from the start and a choice made meanwhile stays. A
// list already on screen is only ever replaced whole.
TEST_F(LibraryStateTest, AnOpeningListsTheFirstClipsThenTheRestInOrder) {
    for (const char* text : {"one", "two", "three", "four", "five"}) storeText(text);
    const std::vector<Clip> all = controller->recentClips();
    LibraryState& library = makeState();
    loads->holding = true;
    const QFuture<void> reload = library.reloadClips();
    ASSERT_EQ(loads->heads.size(), 1u);
    EXPECT_EQ(loads->heads[0].count, LibraryState::firstScreenClips);
    loads->heads[0].deliver({all[0], all[1]});
    EXPECT_EQ(idsOf(library.clips()), idsOf({all[0], all[1]}));
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{all[0].id});
    library.setSelected({all[1].id});
    loads->release(0);
    finish(reload);
    EXPECT_EQ(idsOf(library.clips()), idsOf(all));
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{all[1].id});

    const QFuture<void> again = library.reloadClips();
    EXPECT_EQ(loads->heads.back().count, 0u);
    loads->release(1);
    finish(again);
}

// The first clips of a read nobody waits for any more (a newer search, a lock) are not shown.
TEST_F(LibraryStateTest, TheFirstClipsOfAStaleReadAreDropped) {
    for (const char* text : {"alpha one", "alpha two", "beta"}) storeText(text);
    const std::vector<Clip> all = controller->recentClips();
    LibraryState& library = makeState();
    loads->holding = true;
    library.setSearch(QStringLiteral("alpha"));
    library.setSearch(QStringLiteral("beta"));
    ASSERT_EQ(loads->heads.size(), 2u);
    loads->heads[0].deliver({all[1]});
    EXPECT_TRUE(library.clips().empty());
    controller->lock();
    loads->heads[1].deliver({all[0]});
    EXPECT_TRUE(library.clips().empty());
    loads->releaseAll();
    QTest::qWait(20);
    EXPECT_TRUE(library.clips().empty());
}

// A fast typist starts a read per key: each one stops the read of the text before it (and a
// lock stops the one in flight), every reload still ends, and only the last text's answer is
// listed.
TEST_F(LibraryStateTest, EachKeyStopsTheReadOfTheTextBefore) {
    storeText("alpha report");
    storeText("beta");
    LibraryState& library = makeState();
    loads->holding = true;
    const QFuture<void> first = library.reloadClips();
    for (const char* text : {"a", "al", "alp", "alph"}) library.setSearch(QString::fromUtf8(text));
    ASSERT_EQ(loads->clipReads.size(), 5u);
    for (std::size_t i = 0; i + 1 < loads->clipReads.size(); ++i) {
        EXPECT_TRUE(loads->clipReads[i].isCanceled()) << "read " << i << " still runs";
    }
    EXPECT_FALSE(loads->clipReads.back().isCanceled());
    loads->releaseAll();
    finish(first);
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    EXPECT_EQ(library.clips()[0].preview, "alpha report");

    library.setSearch(QStringLiteral("b"));
    controller->lock();
    EXPECT_TRUE(loads->clipReads.back().isCanceled());
    loads->releaseAll();
}

// Filing many clips, from the toolbar or by a drop on a collection, is one write of the vault
// and one reload of the library: the controller's announcement of the edit starts it, and the
// filing waits for that one. Only listed clips are filed, and the drop's toast counts them.
TEST_F(LibraryStateTest, FilingManyClipsIsOneWriteAndOneReload) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(storeText("clip " + std::to_string(i)).id);
    finish(controller->createCollection("Work"));
    finish(controller->createCollection("Home"));
    LibraryState& library = makeState();
    finish(library.reloadAll());
    ASSERT_EQ(library.collections().size(), 2u);
    const std::int64_t home = library.collections()[0].id;
    const std::int64_t work = library.collections()[1].id;
    const std::int64_t gone = 424242;  // not listed
    struct Case {
        const char* name;
        std::int64_t collection;
        std::vector<std::int64_t> asked;
        std::function<QFuture<void>()> file;
        const char* toast;  // none for the toolbar
    };
    const std::vector<Case> cases{
        {"the toolbar", work, {ids[0], ids[1], ids[2], gone},
         [&] {
             library.setSelected({ids[0], ids[1], ids[2], gone});
             return library.assignSelected(work);
         },
         nullptr},
        {"a drop", home, {ids[3], ids[4], gone, ids[5], ids[3]},
         [&] { return library.fileRefs({{ids[3]}, {ids[4]}, {gone}, {ids[5]}, {ids[3]}}, home); }, "Filed 3 clips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy refreshes(controller.get(), &ClipboardController::recentClipsChanged);
        loads->calls.clear();
        toasts.shown.clear();
        finish(c.file());
        QTest::qWait(50);
        EXPECT_EQ(refreshes.count(), 1);
        std::vector<std::string> calls = loads->calls;
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, (std::vector<std::string>{"clips:", "collections", "sources"}));
        for (const Clip& clip : library.clips()) {
            const bool asked = std::find(c.asked.begin(), c.asked.end(), clip.id) != c.asked.end();
            if (asked) {
                EXPECT_EQ(clip.collectionID, c.collection) << clip.preview;
            }
        }
        const auto filed = std::find_if(library.collections().begin(), library.collections().end(),
                                        [&](const Collection& collection) { return collection.id == c.collection; });
        ASSERT_NE(filed, library.collections().end());
        EXPECT_EQ(filed->count, 3);
        if (c.toast) {
            ASSERT_EQ(toasts.shown.size(), 1u);
            EXPECT_EQ(toasts.shown[0].message, c.toast);
        } else {
            EXPECT_TRUE(toasts.shown.empty());
            EXPECT_TRUE(library.selected().size() == 1) << "the reload chose the first clip again";
        }
    }
}

// The window's opening starts a clip reload and a reload of everything at once: while the
// entry, the search and the vault's clips are unchanged, both wait for the same read, and
// collections and sources are read only once that read has answered.
// Copies while the open library reloads leave that reload to land and read the lists and the
// clips once more after it, however many they were: each used to stop it and start another.
TEST_F(LibraryStateTest, CopiesDuringAReloadReadOnceMoreAfterIt) {
    storeText("alpha");
    LibraryState& library = makeState();
    finish(library.reloadAll());
    loads->holding = true;
    const QFuture<void> reload = library.reloadAll();
    const std::size_t before = loads->calls.size();
    ASSERT_EQ(loads->pending.size(), 2u);  // its collections and sources
    storeText("beta");
    storeText("gamma");
    EXPECT_EQ(loads->calls.size(), before) << "a copy started a reload of its own";
    loads->holding = false;
    loads->releaseAll();
    finish(reload);
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 3; }));
    QTest::qWait(20);
    const std::vector<std::string> since(loads->calls.begin() + static_cast<std::ptrdiff_t>(before), loads->calls.end());
    EXPECT_EQ(since, (std::vector<std::string>{"clips:", "collections", "sources", "clips:"}));
}

// A copy while the library lists a whole answer joins the list where a read would list it and
// counts in its app's entry, and nothing is read again: the lists and all the clips were read
// for every copy. Under an entry only the copies it holds join; under a search only those it
// finds among them.
TEST_F(LibraryStateTest, ACopyJoinsTheListAndItsAppWithoutAReload) {
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    const Clip alpha = storeText("alpha");
    LibraryState& library = makeState();
    finish(library.reloadAll());
    const std::size_t before = loads->calls.size();
    const Clip beta = storeText("beta");
    frontmost.setFrontmost(RunningApplication{{"org.gnome.Terminal", "Terminal"}, 11, 1});
    const Clip gamma = storeText("gamma");
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 3; }));
    EXPECT_EQ(idsOf(library.clips()), (std::vector<std::int64_t>{gamma.id, beta.id, alpha.id}));
    EXPECT_EQ(library.sources(), (std::vector<SourceSummary>{{"org.gnome.Terminal", "Terminal", 1},
                                                             {"org.gnome.TextEditor", "Text Editor", 2}}));
    EXPECT_EQ(loads->calls.size(), before) << "a copy read the library again";

    library.setSelection(LibrarySelection::app("org.gnome.TextEditor"));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 2 && library.clipRead().isFinished(); }));
    storeText("from the terminal");
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    const Clip edited = storeText("from the editor");
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 3; }));
    EXPECT_EQ(idsOf(library.clips()), (std::vector<std::int64_t>{edited.id, beta.id, alpha.id}));

    library.setSelection(LibrarySelection::all());
    library.setSearch(QStringLiteral("delta"));
    ASSERT_TRUE(waitFor([&] { return library.clips().empty() && library.clipRead().isFinished(); }));
    const std::size_t searched = loads->calls.size();
    const Clip delta = storeText("delta one");
    storeText("epsilon");
    ASSERT_TRUE(waitFor([&] { return loads->calls.size() == searched + 2; }));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(idsOf(library.clips()), std::vector<std::int64_t>{delta.id});
    EXPECT_EQ(loads->calls.back(), "among:delta");
}

TEST_F(LibraryStateTest, AnOpeningsTwoClipReloadsShareOneRead) {
    const Clip alpha = storeText("alpha");
    const Clip beta = storeText("beta");
    LibraryState& library = makeState();
    loads->holding = true;
    library.reloadClips();
    const QFuture<void> all = library.reloadAll(true);
    EXPECT_EQ(loads->calls, (std::vector<std::string>{"clips:"}));
    QTest::qWait(20);
    EXPECT_EQ(loads->calls.size(), 1u) << "the lists did not wait for the clips";
    loads->release(0);
    ASSERT_TRUE(waitFor([&] { return loads->calls.size() == 3; }));
    EXPECT_EQ(loads->calls, (std::vector<std::string>{"clips:", "collections", "sources"}));
    EXPECT_EQ(idsOf(library.clips()), (std::vector<std::int64_t>{beta.id, alpha.id}));  // before the lists
    library.setSelected({alpha.id});
    loads->release(1);
    loads->release(2);
    finish(all);
    EXPECT_EQ(loads->calls.size(), 3u) << "the second reload read again";
    EXPECT_EQ(idsOf(library.clips()), (std::vector<std::int64_t>{beta.id, alpha.id}));
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{alpha.id});

    // A read begun before the vault's clips changed is never shared.
    library.reloadClips();
    storeText("gamma");  // its reload of everything waits for collections and sources
    ASSERT_TRUE(waitFor([&] { return loads->calls.size() == 6; }));
    const QFuture<void> later = library.reloadAll(true);
    ASSERT_EQ(loads->calls.size(), 8u);
    loads->release(6);
    loads->release(7);
    ASSERT_TRUE(waitFor([&] { return loads->calls.size() == 9; }));
    EXPECT_EQ(loads->calls[8], "clips:");
    loads->holding = false;
    loads->releaseAll();
    finish(later);
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 3; }));
}

// A lock while an opening's lists wait for its clips: they are not read once the clips answer,
// and nothing is listed.
TEST_F(LibraryStateTest, AnOpeningLockedBeforeItsClipsAnsweredReadsNoLists) {
    storeText("alpha");
    LibraryState& library = makeState();
    loads->holding = true;
    const QFuture<void> clips = library.reloadClips();
    const QFuture<void> all = library.reloadAll(true);
    controller->lock();
    const std::size_t afterLock = loads->calls.size();  // the lock's own reload
    loads->release(0);
    finish(clips);
    finish(all);
    QTest::qWait(20);
    EXPECT_EQ(loads->calls.size(), afterLock);
    loads->holding = false;
    loads->releaseAll();
    QTest::qWait(20);
    EXPECT_TRUE(library.clips().empty());
    EXPECT_TRUE(library.collections().empty());
}

TEST_F(LibraryStateTest, SelectionIsIntersectedWithTheReloadedClips) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    const Clip c = storeText("gamma");
    LibraryState& library = makeState();
    finish(library.reloadAll());
    library.setSelected({a.id, b.id});
    ASSERT_EQ(library.bulkTargets(), (std::vector<std::int64_t>{a.id, b.id}));
    finish(controller->deleteClips({b.id}));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 2; }));
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{a.id});
    EXPECT_EQ(library.bulkTargets(), std::vector<std::int64_t>{a.id});
    // When no selected clip remains, the first listed clip is selected.
    finish(controller->deleteClips({a.id}));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{c.id});
}

TEST_F(LibraryStateTest, ViewModeIsPersistedAndUnknownValuesReadAsList) {
    const struct {
        std::optional<QString> stored;
        LibraryViewMode expected;
    } cases[] = {
        {std::nullopt, LibraryViewMode::list},
        {QStringLiteral("grid"), LibraryViewMode::grid},
        {QStringLiteral("list"), LibraryViewMode::list},
        {QStringLiteral("Grid"), LibraryViewMode::list},
        {QStringLiteral(""), LibraryViewMode::list},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            settings.setValue(QStringLiteral("libraryViewMode"), *c.stored);
        } else {
            settings.remove(QStringLiteral("libraryViewMode"));
        }
        EXPECT_EQ(makeState().viewMode(), c.expected) << (c.stored ? c.stored->toStdString() : "absent");
    }
    const Clip a = storeText("alpha");
    LibraryState& library = makeState();
    finish(library.reloadAll());
    library.setViewMode(LibraryViewMode::grid);
    EXPECT_EQ(settings.store().value("libraryViewMode").toString(), "grid");
    EXPECT_TRUE(library.selected().empty());  // grid clears the selection
    library.setViewMode(LibraryViewMode::list);
    EXPECT_EQ(settings.store().value("libraryViewMode").toString(), "list");
    EXPECT_EQ(library.selected(), std::set<std::int64_t>{a.id});  // list selects the first clip
}

TEST_F(LibraryStateTest, AssignSelectedSkipsClipsNoLongerListed) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    finish(controller->createCollection("Work"));
    LibraryState& library = makeState();
    finish(library.reloadAll());
    const std::int64_t work = library.collections().at(0).id;
    library.setSelected({a.id, b.id});
    // b disappears from the list before the assignment reaches it.
    library.setSearch(QStringLiteral("alpha"));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    library.setSelected({a.id, b.id});  // the user's choice still names b
    finish(library.assignSelected(work));
    library.setSearch({});
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 2; }));
    for (const Clip& clip : library.clips()) {
        EXPECT_EQ(clip.collectionID, clip.id == a.id ? std::optional<std::int64_t>(work) : std::nullopt) << clip.preview;
    }
    EXPECT_EQ(library.collections().at(0).count, 1);
}

TEST_F(LibraryStateTest, ALockEmptiesListsAndSelectionButKeepsTheEntryAndSearch) {
    storeText("alpha");
    LibraryState& library = makeState();
    finish(library.reloadAll());
    library.setSelection(LibrarySelection::ofKind(ClipKind::text));
    library.setSearch(QStringLiteral("al"));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    const QUuid token = library.reloadID();
    controller->lock();
    EXPECT_TRUE(library.clips().empty());
    EXPECT_TRUE(library.collections().empty());
    EXPECT_TRUE(library.sources().empty());
    EXPECT_TRUE(library.selected().empty());
    EXPECT_NE(library.reloadID(), token);
    EXPECT_EQ(library.selection(), LibrarySelection::ofKind(ClipKind::text));
    EXPECT_EQ(library.search(), "al");
    // After unlocking, the recent clips bring the lists back.
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
}

// Lists read while locked answer late, after an unlock has brought the real ones: the late
// answers are stale and leave the lists as they are.
TEST_F(LibraryStateTest, ListsReadWhileLockedNeverReplaceTheOnesReadAfterTheUnlock) {
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryState& library = makeState();
    finish(library.reloadAll());
    controller->lock();
    loads->holding = true;
    library.reloadAll();
    loads->holding = false;
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] {
        return library.collections().size() == 1 && library.sources().size() == 1 && library.clips().size() == 1;
    }));
    loads->releaseAll();
    QTest::qWait(50);
    loads->releaseAll();
    QTest::qWait(50);
    EXPECT_EQ(library.collections().size(), 1u);
    EXPECT_EQ(library.sources().size(), 1u);
    EXPECT_EQ(library.clips().size(), 1u);
}

TEST_F(LibraryStateTest, PinnedAndAppEntriesNarrowTheList) {
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    const Clip edited = storeText("from the editor");
    frontmost.setFrontmost(std::nullopt);
    const Clip other = storeText("from elsewhere");
    finish(controller->setPinned({other.id}, true));
    LibraryState& library = makeState();
    finish(library.reloadAll());
    library.setSelection(LibrarySelection::pinned());
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    EXPECT_EQ(library.clips()[0].id, other.id);
    library.setSelection(LibrarySelection::app("org.gnome.TextEditor"));
    ASSERT_TRUE(waitFor([&] { return !library.clips().empty() && library.clips()[0].id == edited.id; }));
    EXPECT_EQ(library.clips().size(), 1u);
    EXPECT_EQ(library.selectionTitle(), "Text Editor");
}

TEST_F(LibraryStateTest, CollectionNamesThatAreOddNeverBreakTheLibrary) {
    LibraryState& library = makeState();
    finish(library.reloadAll());
    const struct {
        QString name;
        std::size_t expectedCount;  // collections afterwards
    } cases[] = {
        {QString(1000, QLatin1Char('n')), 1},
        {QStringLiteral(""), 1},
        {QStringLiteral(" \t "), 1},
        {QStringLiteral("Work"), 2},
        {QStringLiteral("WORK"), 3},
    };
    for (const auto& c : cases) {
        library.setAddingCollection(true);
        library.setNewCollection(c.name);
        finish(library.addCollection());
        EXPECT_FALSE(library.addingCollection());
        EXPECT_TRUE(library.newCollection().isEmpty());
        EXPECT_EQ(library.collections().size(), c.expectedCount) << c.name.size();
    }
    // Stored as typed, whole.
    EXPECT_EQ(library.collections().size(), 3u);
    bool longFound = false;
    for (const Collection& collection : library.collections()) longFound |= collection.name.size() == 1000;
    EXPECT_TRUE(longFound);
}

TEST_F(LibraryStateTest, DeletingTheShownCollectionKeepsItsClipsAndTheEntry) {
    const Clip a = storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryState& library = makeState();
    finish(library.reloadAll());
    const std::int64_t work = library.collections().at(0).id;
    finish(controller->assign(a, work));
    library.setSelection(LibrarySelection::collection(work));
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    finish(library.deleteCollection(work));
    EXPECT_TRUE(library.collections().empty());
    EXPECT_TRUE(library.clips().empty());
    EXPECT_EQ(library.selection(), LibrarySelection::collection(work));
    EXPECT_EQ(library.selectionTitle(), "Collection");
    library.setSelection(LibrarySelection::all());
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 1; }));
    EXPECT_FALSE(library.clips()[0].collectionID.has_value());
}

}  // namespace
}  // namespace tovra
