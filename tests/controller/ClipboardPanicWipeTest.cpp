/*
 * Drives the controller's panic wipe against a real vault folder and keystore, and checks both
 * what is left on disk and what the next unlock finds. Tests that need an overlap close a gate, on
 * the fixture's writer or on a wrapped secret store, wait until a call is parked there, ask for
 * the wipe, and look at the state before opening the gate. A closed gate has to be opened before
 * the wipe is settled, as the held step keeps it from ending. Resetting the controller and
 * building another over the same folders plays the part of a new launch.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/controller/OperationsFixture.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::settle;
using test::waitFor;

// A missing folder yields an empty list, because the recursive iterator would throw on it. Folders
// are not listed either, so a keystore that was deleted and one left as an empty folder both count
// as holding no keys.
std::vector<fs::path> regularFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

// The key files, with a switch that makes removing them fail and a gate that holds reads.
class StubbornSecretStore final : public SecretStore {
public:
    // The wrapper shares ownership of the inner store and passes every call on to it, so keys
    // written through it stay visible to whoever else holds that store.
    explicit StubbornSecretStore(std::shared_ptr<SecretStore> inner) : inner_(std::move(inner)) {}
    void set(const Bytes& bytes, const std::string& account) override { inner_->set(bytes, account); }
    // The gate comes before the lookup, so a held read has not yet seen whether the key exists.
    std::optional<Bytes> get(const std::string& account) override {
        reads.pass();
        return inner_->get(account);
    }
    // The gate is passed before the flag is read, so a held removal obeys the flag's value at its
    // release. When it throws, the inner store was never asked and the entry stays.
    void remove(const std::string& account) override {
        removals.pass();
        if (refuseRemoval) throw fs::filesystem_error("cannot remove", std::make_error_code(std::errc::io_error));
        inner_->remove(account);
    }
    // Atomic because the test sets it while removals may be running on another thread.
    std::atomic<bool> refuseRemoval{false};
    test::Gate reads;
    test::Gate removals;

private:
    std::shared_ptr<SecretStore> inner_;
};

class ClipboardPanicWipeTest : public test::OperationsTest {
protected:
    // Expects only that the wipe ends, and leaves its verdict to the caller, so a test where
    // removal is meant to fail can use it too.
    bool wipe() {
        auto wiped = controller->panicWipe();
        EXPECT_TRUE(settle(wiped));
        return wiped.result();
    }
    // The -wal and -shm names are SQLite's side files, and the first can hold recent writes that
    // are not yet in the main file, so a wipe has to remove them as well. The vault folder itself
    // must survive, emptied of these names.
    void expectNoVaultFiles() {
        for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"}) {
            EXPECT_FALSE(fs::exists(vaultDirectory() / name)) << name;
        }
        EXPECT_TRUE(fs::is_directory(vaultDirectory()));
        EXPECT_TRUE(regularFiles(dir / "keystore").empty());
    }
};

TEST_F(ClipboardPanicWipeTest, EverythingGoesAndTheNextUnlockStartsAFreshVault) {
    // Exclusions and retention are settings, not vault contents. They are given values here so
    // that the end of the test can show the wipe left them alone.
    controller->addExclude("org.keepassxc.KeePassXC");
    settings.setValue("retentionDays", 7);
    storeText("small");
    storeText(std::string(70000, 'L'));  // a sealed payload file
    ASSERT_TRUE(settle(controller->createCollection("Work")));
    ASSERT_TRUE(settle(controller->createSnippet("sig", "Signature", "Ada")));
    // Without this, the later check for an empty keystore would also pass if no key file had ever
    // been written.
    ASSERT_FALSE(regularFiles(dir / "keystore").empty());

    // What an earlier first run moved aside goes too; a folder merely named alike stays.
    const fs::path movedAside = vaultDirectory() / "orphaned-20260101-120000-2";
    // This name carries a date, a time and a number after the prefix, while "orphaned-notes"
    // shares only the prefix. A wipe that matched on the prefix alone would delete both and fail
    // below.
    fs::create_directories(movedAside / "blobs");
    std::ofstream(movedAside / "vault.sqlite") << "old";
    fs::create_directories(vaultDirectory() / "orphaned-notes");
    // So does the picture of a screenshot a stopped process left behind.
    const fs::path staleShot = dir / "tmp" / "tovra-shot-Qw3rTy";
    fs::create_directories(staleShot);
    std::ofstream(staleShot / "shot.png") << "the screen";

    EXPECT_TRUE(wipe());
    EXPECT_FALSE(fs::exists(movedAside));
    EXPECT_TRUE(fs::exists(vaultDirectory() / "orphaned-notes"));
    EXPECT_FALSE(fs::exists(staleShot));
    EXPECT_EQ(controller->status(), "Vault wiped.");
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isCapturing());
    EXPECT_FALSE(controller->isWiping());
    EXPECT_TRUE(controller->recentClips().empty());
    expectNoVaultFiles();
    EXPECT_EQ(activeTimersButMemoryRelease(), 0u) << "no capture poll, no sweep";

    // The same controller must be able to start over after a wipe. The empty lists that follow
    // show that nothing of the old clips, collections or snippets is read back.
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_TRUE(controller->recentClips().empty());
    auto collections = controller->loadCollections();
    auto snippets = controller->loadSnippets();
    ASSERT_TRUE(settle(collections) && settle(snippets));
    EXPECT_TRUE(collections.result().empty());
    EXPECT_TRUE(snippets.result().empty());
    EXPECT_EQ(controller->excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});
    EXPECT_EQ(settings.retentionDays(), 7);
}

TEST_F(ClipboardPanicWipeTest, AWipeWhileLockedStillRemovesKeysAndFiles) {
    storeText("before the lock");
    // Locking first means the wipe cannot lean on an unlocked session to find the keys and files.
    controller->lock();
    EXPECT_TRUE(wipe());
    EXPECT_EQ(controller->status(), "Vault wiped.");
    expectNoVaultFiles();
}

TEST_F(ClipboardPanicWipeTest, AStoreInProgressFinishesFirstAndIsWipedWithTheRest) {
    // The closed gate parks the write, the 200 ms step makes the capture poll notice the copy, and
    // a waiting count of 1 proves the store has begun. Asking for the wipe earlier could miss the
    // overlap.
    writer->gate.close();
    pasteboard.copyTextFromOtherApplication(std::string(70000, 'S'));
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

    auto wiped = controller->panicWipe();
    // The key manager serves calls in order: once a call made after the wipe has its answer,
    // a wipe that had not waited would have deleted the keys.
    ASSERT_TRUE(settle(controller->setRequireUnlockAuth(false)));
    EXPECT_FALSE(regularFiles(dir / "keystore").empty()) << "the wipe waits for the store";
    EXPECT_FALSE(wiped.isFinished());
    writer->gate.open();
    ASSERT_TRUE(settle(wiped));
    EXPECT_TRUE(wiped.result());
    expectNoVaultFiles();
    EXPECT_TRUE(toasts.shown.empty()) << "the store's outcome is stale after the lock";
}

// Wipes and quits asked for, in any order, while a copy is still being stored (a QFuture has
// one continuation: each waiter used to replace the one before, so a wipe was silently
// dropped, or a quit never answered). Each is answered; every quit answers only after the
// wipes (the program never ends halfway through one); nothing of the vault is left, not even
// a new key made to clear history on quit; and an unlock afterwards is not refused.
TEST_F(ClipboardPanicWipeTest, WipesAndQuitsRacingAStoreAreEachAnsweredWipesFirst) {
    enum class Ask { wipe, quit };
    // The asks are issued in the order listed, all while the store is held. The last case
    // therefore needs four answers, two of them wipes, before it can pass.
    struct Case {
        const char* name;
        std::vector<Ask> asks;
        bool clearHistoryOnQuit;
    } cases[] = {
        {"wipe, then quit", {Ask::wipe, Ask::quit}, false},
        {"quit, then wipe", {Ask::quit, Ask::wipe}, false},
        {"two wipes", {Ask::wipe, Ask::wipe}, false},
        {"quit, wipe, quit, wipe, clearing on quit", {Ask::quit, Ask::wipe, Ask::quit, Ask::wipe}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setValue("clearHistoryOnQuit", c.clearHistoryOnQuit);
        toasts.shown.clear();
        writer->gate.close();
        pasteboard.copyTextFromOtherApplication(std::string(70000, 'S'));
        scheduler.advance(200ms);
        ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

        std::vector<std::string> answered;
        std::vector<QFuture<void>> answers;
        for (Ask ask : c.asks) {
            if (ask == Ask::wipe) {
                // A synchronous continuation runs as part of the future's completion, so its
                // checks see the controller at the moment of the answer and not some time later.
                answers.push_back(controller->panicWipe().then(QtFuture::Launch::Sync, [&](bool wiped) {
                    EXPECT_TRUE(wiped) << controller->status().toStdString();
                    answered.push_back("wipe");
                }));
                continue;
            }
            // In "quit, then wipe" no wipe exists yet when the quit is asked for, but the database
            // must already be gone when it is answered. A quit tied only to the wipes known at the
            // time it was asked would fail here.
            answers.push_back(controller->prepareForTermination().then(QtFuture::Launch::Sync, [&](bool mayQuit) {
                EXPECT_TRUE(mayQuit);
                EXPECT_FALSE(controller->isWiping()) << "a quit answered while a wipe ran";
                EXPECT_FALSE(fs::exists(vaultDirectory() / "vault.sqlite")) << "a quit answered before the wipe";
                answered.push_back("quit");
            }));
        }
        EXPECT_TRUE(answered.empty()) << "answered while the store was still being written";
        writer->gate.open();
        // Counts answers instead of settling futures, so a dropped request shows up as a timeout
        // with the number that did arrive.
        ASSERT_TRUE(waitFor([&] { return answered.size() == c.asks.size(); }))
            << answered.size() << " of " << c.asks.size() << " answered";
        EXPECT_FALSE(controller->isWiping());
        expectNoVaultFiles();
        EXPECT_TRUE(toasts.shown.empty()) << "the store's outcome is stale after the wipe";

        // The old controller is destroyed before make() runs, so two never share the folder. The
        // unlock below also gives the next case its open, empty vault.
        controller.reset();
        controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        EXPECT_TRUE(controller->recentClips().empty());
    }
}

TEST_F(ClipboardPanicWipeTest, UnlockIsRefusedWhileTheWipeRuns) {
    writer->gate.close();
    pasteboard.copyTextFromOtherApplication(std::string(70000, 'S'));
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

    // The wipe cannot finish while the store is held, so the unlock asked for next is certain to
    // meet a running wipe.
    auto wiped = controller->panicWipe();
    EXPECT_TRUE(controller->isWiping());
    auto unlocked = controller->unlockAndStart();
    // A refusal is a future that is already finished on return, with no unlock left in progress.
    // The check after the wipe shows that the refused request is not carried out later either.
    EXPECT_TRUE(unlocked.isFinished());
    EXPECT_FALSE(controller->isUnlocking());
    writer->gate.open();
    ASSERT_TRUE(settle(wiped));
    EXPECT_FALSE(controller->isUnlocked());
    expectNoVaultFiles();
}

TEST_F(ClipboardPanicWipeTest, OverlappingWipesKeepTheGuardUntilTheLastEnds) {
    storeText(std::string(70000, 'W'));
    // Recorded inside the continuation, since by the time the test resumes both wipes may have
    // ended and the state in between would be lost.
    struct AtEnd {
        bool wiping;
        bool unlockRefused;
    };
    std::vector<AtEnd> seen;
    auto note = [&](bool) {
        // The last wipe to end asks for no unlock, as one would be allowed by then and would
        // create a new vault. Its second field is not checked below.
        if (!seen.empty()) {
            seen.push_back({controller->isWiping(), true});
            return;
        }
        // The first wipe to end: an unlock asked for now must not start while the other still
        // deletes key entries and files.
        QFuture<void> unlocking = controller->unlockAndStart();
        seen.push_back({controller->isWiping(), unlocking.isFinished() && !controller->isUnlocking()});
    };
    // Both wipes are asked for before either continuation is attached, so the first cannot report
    // its end before the second exists.
    QFuture<bool> first = controller->panicWipe();
    QFuture<bool> second = controller->panicWipe();
    first.then(QtFuture::Launch::Sync, note);
    second.then(QtFuture::Launch::Sync, note);
    ASSERT_TRUE(settle(first) && settle(second));
    // A future can count as finished before its continuation has run, so the recorded entries are
    // awaited separately.
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2 && !controller->isUnlocking(); }));
    EXPECT_TRUE(seen[0].wiping) << "the wipe still running lost its guard";
    EXPECT_TRUE(seen[0].unlockRefused);
    EXPECT_FALSE(seen[1].wiping);
    EXPECT_FALSE(controller->isUnlocked());
    expectNoVaultFiles();

    // A new vault after the wipes keeps its key across launches.
    controller.reset();
    // The first launch makes a key and stores a clip, and the second must read that clip back. A
    // leftover deletion from either wipe would take the new key and leave the text unreadable.
    controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    storeText("after the wipes");
    controller.reset();
    controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"after the wipes"});
}

TEST_F(ClipboardPanicWipeTest, AFirstRunUnderWayWhenTheWipeStartsMakesNoKeyAfterIt) {
    auto gated = std::make_shared<StubbornSecretStore>(store);
    // The override has to be in place before make() builds the controller that is to use it.
    secretStoreOverride = gated;
    controller.reset();
    // With the controller gone, the keystore and the vault folder are emptied, so the next unlock
    // is a true first run that would create a key.
    fs::remove_all(dir / "keystore");
    fs::remove_all(vaultDirectory());
    fs::create_directories(vaultDirectory());
    controller = make();

    gated->reads.close();
    QFuture<void> unlocking = controller->unlockAndStart();  // first asks whether a vault key exists
    ASSERT_TRUE(waitFor([&] { return gated->reads.waiting() == 1; }));
    // The unlock is parked at its key lookup when the wipe is asked for. Once released it must
    // give up without writing a key or a database, and its own future must still finish.
    QFuture<bool> wiped = controller->panicWipe();
    gated->reads.open();
    ASSERT_TRUE(settle(wiped) && settle(unlocking));
    EXPECT_TRUE(wiped.result());
    EXPECT_EQ(controller->status(), "Vault wiped.");
    EXPECT_FALSE(controller->isUnlocked());
    expectNoVaultFiles();
}

TEST_F(ClipboardPanicWipeTest, AWipeThatLeavesKeysBehindSaysSo) {
    auto stubborn = std::make_shared<StubbornSecretStore>(store);
    secretStoreOverride = stubborn;
    controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked());
    // Refusal is switched on only after the unlock, so the vault is set up normally and just the
    // wipe meets the failure.
    stubborn->refuseRemoval = true;

    EXPECT_FALSE(wipe());
    EXPECT_NE(controller->status(), "Vault wiped.");
    EXPECT_TRUE(controller->status().contains("key entries")) << controller->status().toStdString();
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isWiping());
    // Only the database is checked, because the shared helper also expects an empty keystore and
    // the refused removals leave the keys there.
    EXPECT_FALSE(fs::exists(vaultDirectory() / "vault.sqlite")) << "the files still go";
}

// A process ended halfway through a wipe (killed once the keys went, before the files did) left
// the history's files behind, and the next start moved them aside as a vault whose key is
// missing. The wipe is marked before the first key goes, the mark goes only with the last file,
// and a start that finds it finishes the wipe first.
TEST_F(ClipboardPanicWipeTest, AWipeAProcessEndedHalfwayIsFinishedByTheNextStart) {
    auto gated = std::make_shared<StubbornSecretStore>(store);
    secretStoreOverride = gated;
    controller = make();
    unlock(*controller);
    storeText(std::string(70000, 'W'));
    const fs::path marker = vaultDirectory() / "wipe-unfinished";

    gated->removals.close();
    QFuture<bool> wiped = controller->panicWipe();
    // The wipe now stands at its first key removal with nothing deleted from the keystore yet,
    // which is the latest moment at which the mark may appear.
    ASSERT_TRUE(waitFor([&] { return gated->removals.waiting() == 1; }));
    EXPECT_TRUE(fs::exists(marker)) << "marked before the first key goes";
    gated->removals.open();
    ASSERT_TRUE(settle(wiped));
    EXPECT_FALSE(fs::exists(marker)) << "a finished wipe leaves no mark";

    // Each case ends with the mark on disk but differs in what else is left: no keys with the
    // files intact, both intact, or keys that survived a failed wipe.
    const struct {
        const char* name;
        std::function<void()> endHalfway;
    } cases[] = {
        {"killed once the keys went", [&] { fs::remove_all(dir / "keystore"); }},
        {"killed before the keys went", [] {}},
        {"the keys could not be removed", [&] { gated->refuseRemoval = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        storeText("the history to wipe");
        storeText(std::string(70000, 'H'));
        // This case runs a real wipe that fails and leaves its own mark, and the same controller
        // then unlocks again. The other two write the mark by hand between two controllers, as a
        // killed process would have left it.
        if (std::string(c.name) == "the keys could not be removed") {
            c.endHalfway();
            EXPECT_FALSE(wipe());
            // Lifted before the next unlock, which has to remove the remaining keys to finish the
            // wipe.
            gated->refuseRemoval = false;
        } else {
            controller.reset();
            // Creates an empty file, so it is the mark's presence and not its content that the
            // next start must react to.
            std::ofstream(marker).flush();
            c.endHalfway();
            controller = make();
        }
        ASSERT_TRUE(fs::exists(marker));
        toasts.shown.clear();

        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        EXPECT_TRUE(controller->recentClips().empty());
        EXPECT_FALSE(fs::exists(marker));
        // A search for the prefix from position 0 gives 0 only when the name begins with it:
        // "orphaned-20260101" gives 0, while "vault.sqlite" gives npos and passes.
        for (const auto& entry : fs::directory_iterator(vaultDirectory())) {
            EXPECT_NE(entry.path().filename().string().rfind("orphaned-", 0), 0u) << entry.path();
        }
        // The unlock has just made a new vault, so an empty blobs folder is acceptable. A file in
        // it could only come from the old history.
        EXPECT_FALSE(fs::exists(vaultDirectory() / "blobs") && !fs::is_empty(vaultDirectory() / "blobs"));
        for (const auto& toast : toasts.shown) EXPECT_FALSE(toast.message.contains("moved aside")) << toast.message.toStdString();
    }
}

TEST_F(ClipboardPanicWipeTest, InDemoModeTheThrowAwayFolderIsWiped) {
    controller.reset();
    // Set between the reset and make(), so that the new controller starts in demo mode.
    demoEnvironmentValue.emplace("1");
    controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isDemo());
    // Asks the controller for its folder, which in demo mode differs from the one the fixture's
    // own vaultDirectory() names. The last check compares the two: the demo database goes and the
    // fixture's stays.
    const fs::path demo = controller->vaultDirectory();
    ASSERT_TRUE(fs::exists(demo / "vault.sqlite"));
    EXPECT_TRUE(wipe());
    EXPECT_FALSE(fs::exists(demo / "vault.sqlite"));
    EXPECT_FALSE(fs::exists(demo / "blobs"));
    EXPECT_TRUE(fs::exists(vaultDirectory() / "vault.sqlite")) << "the real vault is not the demo's";
    fs::remove_all(demo);
}

}  // namespace
}  // namespace tovra
