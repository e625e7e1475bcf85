/*
 * Puts a vault on a temporary folder through its changes (pins, deletes, collections, expiry,
 * clearing, wiping) and compares what is left in three places: the clip rows, the full-text index
 * and the blob folders. Tests change things through the vault's own methods, then look past them
 * with raw SQL and the file system. Failures are injected by a trigger on the write connection, so
 * a test can tell changes that roll back together from those that commit clip by clip. The tests
 * with threads hold one operation midway and check what a second one may see or take meanwhile.
 */
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/Gate.h"
#include "tests/vault/VaultFixture.h"
#include "database/DatabaseError.h"

namespace tovra {
namespace {

using namespace test;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each starts with an empty vault and no
// test depends on the ids or triggers of another.
class VaultChangesTest : public VaultTest {
protected:
    // A large clip carries a second representation of 70,000 bytes, which is what gives it a
    // folder under blobs. Text this short is kept without one, so tests that look at folders must
    // pass true.
    std::int64_t add(const std::string& body, std::optional<Timestamp> expires = std::nullopt, bool large = false) {
        std::vector<Representation> reps{text(body)};
        if (large) reps.push_back(rep("public.png", Bytes(70'000, 3)));
        return vault().insert(draft(std::move(reps)), false, expires);
    }
    bool exists(std::int64_t id) { return scalar("SELECT count(*) FROM clip WHERE id = " + std::to_string(id)) == 1; }
    // A missing clip also reads as not pinned, because scalar() then gives -1. Where that matters,
    // check exists() as well.
    bool pinned(std::int64_t id) { return scalar("SELECT pinned FROM clip WHERE id = " + std::to_string(id)) == 1; }
    // Makes the writer's next statement touching clip `id` fail.
    void failOn(const char* event, std::int64_t id) {
        // SQLite gives a delete trigger no NEW row, so the id has to be matched against OLD there.
        std::string row = std::string(event) == "UPDATE" ? "NEW" : "OLD";
        // A TEMP trigger belongs to the connection that made it, so it must be created through the
        // pool's write connection to fire on the vault's writes.
        vault_->dbPool()->write([&](Connection& c) {
            // The id is written into the SQL because a trigger cannot hold bound parameters. ABORT
            // undoes just the failing statement and leaves the transaction open, so earlier rows
            // go back only if the vault rolls its transaction back.
            c.execute("CREATE TEMP TRIGGER fail_" + std::string(event) + " BEFORE " + event + " ON clip WHEN " + row +
                      ".id = " + std::to_string(id) + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        });
    }
    // Counts direct entries, hidden ones included, without going into subfolders. A missing folder
    // throws rather than counting as 0.
    std::size_t entriesIn(const fs::path& folder) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }
};

TEST_F(VaultChangesTest, UnknownIdsChangeNothing) {
    auto id = add("x", std::nullopt, true);
    vault().setPinned(999, true);
    vault().setPinnedMany({998, 999}, true);
    vault().deleteClip(999);
    vault().deleteMany({997, 998});
    vault().assign(999, std::nullopt);
    vault().renameCollection(999, "nothing");
    vault().deleteCollection(999);
    EXPECT_TRUE(exists(id));
    EXPECT_FALSE(pinned(id));
    EXPECT_TRUE(fs::exists(dir_ / "blobs" / uuidOf(id)));
}

TEST_F(VaultChangesTest, SetPinnedManyIsAllOrNothing) {
    auto a = add("a"), b = add("b"), c = add("c"), d = add("d");
    vault().setPinnedMany({a, b}, true);
    EXPECT_TRUE(pinned(a) && pinned(b));
    vault().setPinnedMany({}, true);
    // Unpinned again so that the failing call below has a change to b that could wrongly survive.
    vault().setPinned(b, false);
    EXPECT_FALSE(pinned(b));
    failOn("UPDATE", c);
    // The clip that fails is listed last: a walk in list order has already pinned b and d when c
    // fails, and both must go back.
    EXPECT_THROW(vault().setPinnedMany({b, d, c}, true), DatabaseError);
    EXPECT_FALSE(pinned(b));
    EXPECT_FALSE(pinned(d));
}

TEST_F(VaultChangesTest, DeleteRemovesRowsFullTextAndBlobFolder) {
    auto large = add("large one", std::nullopt, true);
    auto small = add("small one");
    // The uuid comes from the clip's row, so the path has to be worked out before the delete.
    auto folder = dir_ / "blobs" / uuidOf(large);
    ASSERT_TRUE(fs::exists(folder));
    vault().deleteClip(large);
    vault().deleteClip(small);  // no folder: still fine
    EXPECT_FALSE(exists(large));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(scalar("SELECT count(*) FROM representation"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 0);
    EXPECT_TRUE(vault().search("one", ClipFilters::none, 10).empty());
    // Ids are never handed out again.
    EXPECT_GT(add("next"), small);
}

TEST_F(VaultChangesTest, DeleteManyStopsAtTheFirstFailureKeepingEarlierDeletes) {
    auto a = add("a"), b = add("b"), c = add("c"), d = add("d");
    // Unlike pinning many, each delete stands by itself: a and b are gone for good when c fails,
    // and d is not reached.
    failOn("DELETE", c);
    EXPECT_THROW(vault().deleteMany({a, b, c, d}), DatabaseError);
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(c));
    EXPECT_TRUE(exists(d));
}

TEST_F(VaultChangesTest, DeleteManyAskedToStopKeepsWhatItHadNotReached) {
    auto a = add("a"), b = add("b"), c = add("c"), d = add("d");
    int asked = 0;
    // The question comes before each clip. Answers 1 and 2 are false, so a and b go; the third is
    // true, so c and d stay.
    vault().deleteMany({a, b, c, d}, [&] { return ++asked > 2; });
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(c));
    EXPECT_TRUE(exists(d));
}

TEST_F(VaultChangesTest, CollectionsListByNameWithCounts) {
    auto cherry = vault().createCollection("cherry");
    auto banana = vault().createCollection("Banana");
    auto apple = vault().createCollection("apple");
    // Names need not be unique; the id alone tells the two collections apart.
    auto apple2 = vault().createCollection("apple");
    EXPECT_NE(apple, apple2);
    auto clip1 = add("1"), clip2 = add("2");
    vault().assign(clip1, banana);
    vault().assign(clip2, banana);
    auto listed = vault().collections();
    // The order ignores case: by bytes, "Banana" would come first, as 'B' is 66 and 'a' is 97. The
    // two apples tie, so only their names are compared.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "apple");
    EXPECT_EQ(listed[1].name, "apple");
    EXPECT_EQ(listed[2], (Collection{banana, "Banana", 2}));
    EXPECT_EQ(listed[3], (Collection{cherry, "cherry", 0}));

    vault().renameCollection(cherry, "");
    EXPECT_EQ(vault().collections().front(), (Collection{cherry, "", 0}));

    // Deleting a collection unfiles its clips and keeps them. One clip is taken out by hand here
    // and the other loses its collection with the delete, which makes the two NULLs counted below.
    vault().assign(clip2, std::nullopt);
    vault().deleteCollection(banana);
    EXPECT_TRUE(exists(clip1));
    EXPECT_EQ(scalar("SELECT count(*) FROM clip WHERE collectionID IS NULL"), 2);
    EXPECT_EQ(vault().collections().size(), 3u);
    try {
        vault().assign(clip1, banana);
        FAIL() << "assigned to a deleted collection";
    } catch (const DatabaseError& error) {
        // The database itself refuses the id of a deleted collection, and the clip stays unfiled
        // as it was.
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM clip WHERE collectionID IS NULL"), 2);
}

TEST_F(VaultChangesTest, AssignManyFilesEveryClipOrNone) {
    auto work = vault().createCollection("Work");
    auto home = vault().createCollection("Home");
    auto a = add("a"), b = add("b"), c = add("c");
    // Gives 0 for a clip in no collection. A clip that does not exist gives -1 from scalar(), so
    // the two cannot be mixed up.
    auto filedIn = [&](std::int64_t id) {
        return scalar("SELECT coalesce(collectionID, 0) FROM clip WHERE id = " + std::to_string(id));
    };
    vault().assignMany({a, 999, c}, work);  // an unknown id is no error
    EXPECT_EQ(filedIn(a), work);
    EXPECT_EQ(filedIn(b), 0);
    EXPECT_EQ(filedIn(c), work);
    vault().assignMany({}, home);
    vault().assignMany({c}, std::nullopt);
    EXPECT_EQ(filedIn(c), 0);
    // A collection deleted meanwhile files none of them.
    vault().deleteCollection(home);
    EXPECT_THROW(vault().assignMany({b, c}, home), DatabaseError);
    EXPECT_EQ(filedIn(b), 0);
    EXPECT_EQ(filedIn(c), 0);
    // Here the collection exists and the failure comes from a row: b is listed before c, so its
    // new collection has to be undone.
    failOn("UPDATE", c);
    EXPECT_THROW(vault().assignMany({b, c}, work), DatabaseError);
    EXPECT_EQ(filedIn(b), 0) << "rolled back with the failing one";
    EXPECT_EQ(filedIn(a), work);
}

TEST_F(VaultChangesTest, SweepDeletesOnlyUnpinnedClipsDueBeforeNow) {
    // The half second makes the limit finer than whole seconds: "just before" is due at .499 and
    // "due now" at .500 of the same second. A comparison that dropped the milliseconds would treat
    // both alike.
    Timestamp now = at(1'700'000'000) + std::chrono::milliseconds(500);
    auto overdue = add("overdue", now - std::chrono::seconds(1), true);
    auto justBefore = add("just before", now - std::chrono::milliseconds(1));
    auto dueNow = add("due now", now);
    auto never = add("never");
    auto pinnedOverdue = add("pinned", now - std::chrono::hours(24));
    vault().setPinned(pinnedOverdue, true);
    auto folder = dir_ / "blobs" / uuidOf(overdue);

    std::vector<std::int64_t> swept = vault().sweepExpired(now);
    // The order in which the sweep reports ids is left open here, so both sides are sorted.
    std::sort(swept.begin(), swept.end());
    EXPECT_EQ(swept, (std::vector<std::int64_t>{std::min(overdue, justBefore), std::max(overdue, justBefore)}));
    EXPECT_FALSE(exists(overdue));
    EXPECT_FALSE(exists(justBefore));
    EXPECT_TRUE(exists(dueNow));
    EXPECT_TRUE(exists(never));
    EXPECT_TRUE(exists(pinnedOverdue));
    EXPECT_FALSE(fs::exists(folder));
    // The three left are the one due now, the one without expiry and the pinned one.
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 3);
    EXPECT_TRUE(vault().sweepExpired(now).empty());
}

// The sweep goes clip by clip, each its own write: a clip pinned while it runs stays, and a
// sweep asked to stop (the program ends) keeps the clips it has not reached.
TEST_F(VaultChangesTest, ASweepGoesClipByClipAndStopsWhenAsked) {
    const Timestamp now = at(1'700'000'000);
    std::vector<std::int64_t> due;
    for (int i = 0; i < 4; ++i) due.push_back(add("due " + std::to_string(i), now - std::chrono::seconds(10)));
    int asked = 0;
    // Question 1 pins due[1] and lets due[0] go. At question 2 the sweep goes on but skips due[1],
    // now pinned. After question 3 due[2] goes, and question 4 stops it before due[3]. Only clips
    // really deleted are reported.
    std::vector<std::int64_t> swept = vault().sweepExpired(now, [&] {
        if (++asked == 1) vault().setPinned(due[1], true);  // the user pins it meanwhile
        return asked == 4;
    });
    EXPECT_EQ(swept, (std::vector<std::int64_t>{due[0], due[2]}));
    EXPECT_FALSE(exists(due[0]));
    EXPECT_TRUE(exists(due[1]));
    EXPECT_FALSE(exists(due[2]));
    EXPECT_TRUE(exists(due[3]));
    // A stopped sweep loses nothing: the next one takes the clip left over, while the pinned one
    // still stays.
    EXPECT_EQ(vault().sweepExpired(now), (std::vector<std::int64_t>{due[3]}));
}

TEST_F(VaultChangesTest, ClearHistoryKeepsCollectionsAndSnippets) {
    auto pinnedClip = add("pinned", std::nullopt, true);
    vault().setPinned(pinnedClip, true);
    add("other");
    vault().createCollection("kept");
    vault().createSnippet("sig", "Signature", "Regards");
    // A file that belongs to no clip, and a hidden one, must go with the rest; the blobs folder
    // itself stays.
    std::ofstream(dir_ / "blobs" / ".hidden") << "x";
    vault().clearHistory();
    EXPECT_EQ(vault().count(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM representation"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 0);
    EXPECT_EQ(vault().collections().size(), 1u);
    EXPECT_EQ(vault().snippets().size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir_ / "blobs"));
    EXPECT_EQ(entriesIn(dir_ / "blobs"), 0u);
    // The pinned clip was the vault's first, so ids that started over after the clear would fail
    // here.
    EXPECT_GT(add("after"), pinnedClip);
}

TEST_F(VaultChangesTest, ClearHistoryIsDoneWithTheBlobFolderBeforeTheNextWriteStarts) {
    // A write that starts once the rows are gone (an insert, say) must find the folder already
    // emptied, or a folder it makes could be taken for one of the cleared clips'.
    add("large", std::nullopt, true);
    // Thousands of extra folders make the emptying slow enough for the write below to land in the
    // middle of it, if it were let in.
    for (int i = 0; i < 3000; ++i) fs::create_directory(dir_ / "blobs" / ("stray-" + std::to_string(i)));
    std::thread clearing([&] { vault().clearHistory(); });
    // The deadline turns a clear that never happens into a failed check instead of an endless
    // loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (vault().count() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::size_t seenByTheNextWrite = 0;
    // Sent as soon as a reader sees no clips, which is when the rows' deletion is committed. The
    // folder is counted inside the write, so the number is what the next writer would find.
    vault().dbPool()->write([&](Connection&) { seenByTheNextWrite = entriesIn(dir_ / "blobs"); });
    clearing.join();
    EXPECT_EQ(vault().count(), 0);
    EXPECT_EQ(seenByTheNextWrite, 0u);
}

TEST_F(VaultChangesTest, OnlyPayloadFoldersNoClipNamesAreSetAsideWithTheirFiles) {
    const auto kept = add("large", std::nullopt, true);
    const fs::path blobs = dir_ / "blobs";
    // Has the form of a payload folder's name, an upper-case UUID, but no clip carries it.
    const fs::path orphan = blobs / "0F8E2B1C-5D4A-4E3F-9A8B-7C6D5E4F3A2B";
    fs::create_directories(orphan);
    std::ofstream(orphan / "payload.enc") << "sealed";
    // Three near misses that must stay: the orphan's own name in lower case, a name that is no
    // UUID, and a well-formed name that is a file.
    const std::vector<fs::path> foreign{blobs / "0f8e2b1c-5d4a-4e3f-9a8b-7c6d5e4f3a2b", blobs / "notes",
                                        blobs / "1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D"};
    fs::create_directories(foreign[0]);
    fs::create_directories(foreign[1]);
    std::ofstream(foreign[2]) << "a file, not a folder";
    int asked = 0;
    // Passed as a function so that the test can count how often a destination is requested: once
    // for the run that moves something, not at all for the one that does not.
    const auto aside = [&] {
        ++asked;
        return dir_ / "aside";
    };

    EXPECT_EQ(vault().setAsideUnreferencedBlobFolders(aside), 1);
    EXPECT_FALSE(fs::exists(orphan));
    std::string moved;
    std::getline(std::ifstream(dir_ / "aside" / "blobs" / orphan.filename() / "payload.enc"), moved);
    EXPECT_EQ(moved, "sealed");
    EXPECT_TRUE(fs::exists(blobs / uuidOf(kept)));
    for (const fs::path& path : foreign) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(vault().allRepresentations(kept).size(), 2u);
    // Nothing left to set aside: no folder is asked for.
    EXPECT_EQ(vault().setAsideUnreferencedBlobFolders(aside), 0);
    EXPECT_EQ(asked, 1);
}

// Writes payload files through the real writer once its gate lets it: a large store that is
// still writing, inside its transaction.
class GatedWriter final : public BlobFileWriter {
public:
    void write(const fs::path& destination, const Bytes& contents) override {
        // Blocks the storing thread before anything of the payload is written.
        gate.pass();
        AtomicBlobFileWriter().write(destination, contents);
    }
    // Public because the test thread closes and opens it, and watches waiting() to know that the
    // store has got this far.
    Gate gate;
};

// Polls every 2 ms on the calling thread. The condition is tested before the deadline, so one that
// comes true during the last sleep still counts. It must read only what is safe to read while
// other threads run.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A lock and an unlock open a second vault on the folder while a large store of the first one
// is still writing. The second opens without waiting for that store's write lock, and its
// sweep of leftover folders waits for the store instead of taking the folder the store is
// filling: the clip commits with its payload.
TEST_F(VaultChangesTest, AVaultOpenedBesideAStoreInProgressNeitherWaitsForItNorSweepsItsFolder) {
    auto writer = std::make_shared<GatedWriter>();
    reopen(writer);
    // Closed before the storing thread starts, so its first payload write is sure to stop there.
    writer->gate.close();
    // Large enough to go to a payload file. A smaller one would never reach the writer, and the
    // wait below would run out.
    const Bytes payload(70'000, 'p');
    std::optional<std::int64_t> stored;
    std::string storeError;
    std::thread storing([&] {
        // An exception that left the thread's function would end the whole program, so its text is
        // kept and shown after the join.
        try {
            stored = vault().insert(draft({rep("public.utf8-plain-text", payload)}), false, std::nullopt);
        } catch (const std::exception& e) {
            storeError = e.what();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return writer->gate.waiting() == 1; }, std::chrono::seconds(20)));

    std::unique_ptr<Vault> unlocked;
    const auto opening = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(unlocked = std::make_unique<Vault>(dir_.path(), key_));
    // The gate opens only further down on this thread, so an opening that waited for the store to
    // finish could not succeed in this time.
    EXPECT_LT(std::chrono::steady_clock::now() - opening, std::chrono::seconds(2));
    EXPECT_EQ(writer->gate.waiting(), 1) << "the store is still writing";
    // The storing thread must be let through and joined before returning, since destroying a
    // running std::thread ends the program.
    if (!unlocked) {
        writer->gate.open();
        storing.join();
        return;
    }

    // Atomic because it is polled while the sweep runs. The count below is read only after the
    // join and needs no such care; its -1 tells a sweep that threw from one that moved nothing.
    std::atomic<bool> swept{false};
    std::int64_t removed = -1;
    std::thread sweeping([&] {
        try {
            removed = unlocked->setAsideUnreferencedBlobFolders([&] { return dir_.path() / "aside"; });
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        swept = true;
    });
    // Time for a sweep that did not wait to take the folder.
    EXPECT_FALSE(waitUntil([&] { return swept.load(); }, std::chrono::milliseconds(300)));
    // The gate has to open before the joins: the store waits for it and the sweep waits for the
    // store.
    writer->gate.open();
    storing.join();
    sweeping.join();
    ASSERT_TRUE(stored.has_value()) << storeError;
    EXPECT_EQ(removed, 0);
    // Read through the second vault, which shows that the commit and its payload file are both
    // there for another connection.
    EXPECT_EQ(unlocked->primaryRepresentation(*stored), (TypedBytes{"public.utf8-plain-text", payload}));
}

TEST_F(VaultChangesTest, ClearHistoryReportsAMissingBlobFolderAfterClearing) {
    add("x", std::nullopt, true);
    fs::remove_all(dir_ / "blobs");
    // The rows go first and the folder after, so an error from the folder reaches the caller with
    // the history already cleared.
    EXPECT_THROW(vault().clearHistory(), fs::filesystem_error);
    EXPECT_EQ(vault().count(), 0);
}

TEST_F(VaultChangesTest, PanicWipeEmptiesClipsAndRecreatesTheBlobFolder) {
    add("secret", std::nullopt, true);
    vault().createCollection("kept");
    vault().createSnippet("k", "t", "b");
    vault().panicWipe();
    EXPECT_EQ(scalar("SELECT count(*) FROM clip"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM representation"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 0);
    EXPECT_EQ(vault().collections().size(), 1u);
    EXPECT_EQ(vault().snippets().size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir_ / "blobs"));
    EXPECT_EQ(entriesIn(dir_ / "blobs"), 0u);
    // A large clip needs both the database and the blobs folder, so storing one and reading back
    // both representations shows that the wiped vault is still usable.
    auto id = add("after wipe", std::nullopt, true);
    EXPECT_EQ(vault().allRepresentations(id).size(), 2u);
}

}  // namespace
}  // namespace tovra
