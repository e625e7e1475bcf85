#include <gtest/gtest.h>

#include <QSignalSpy>

#include <fstream>

#include "tests/controller/ControllerHarness.h"
#include "tests/controller/ScriptedImporter.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ControllerHarness;
using test::settle;
using test::waitFor;

class ClipboardQuitTest : public ::testing::Test, public ControllerHarness {
protected:
    void SetUp() override {
        controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    }
    bool quit() {
        QFuture<bool> result = controller->prepareForTermination();
        EXPECT_TRUE(settle(result));
        return result.result();
    }
    std::size_t clipsAfterReopening() {
        auto later = make();
        unlock(*later);
        EXPECT_TRUE(later->isUnlocked()) << later->status().toStdString();
        return later->recentClips().size();
    }
    std::unique_ptr<ClipboardController> controller;
};

// A delete of thousands of clips (milliseconds each) stops between two of them when the program
// ends, instead of keeping an ending program for half a minute: what it deleted stays
// deleted, the rest stay whole.
TEST_F(ClipboardQuitTest, ALargeDeleteStopsBetweenClipsWhenTheProgramEnds) {
    controller.reset();
    fs::remove_all(dir / "keystore");
    fs::remove_all(vaultDirectory());
    constexpr int count = 3000;
    {
        Vault earlier(vaultDirectory(), keyManager()->firstRunCreateVault(false).get());
        for (int i = 0; i < count; ++i) {
            const std::string text = "clip " + std::to_string(i);
            earlier.insert(ClipDraft(ClipKind::text,
                                     {Representation("public.utf8-plain-text", Payload::makeInline(Bytes(text.begin(), text.end())), 0)},
                                     std::nullopt, std::nullopt, Timestamp{} + std::chrono::seconds(1'700'000'000 + i), false),
                           false, std::nullopt);
        }
    }
    controller = make();
    unlock(*controller);
    QFuture<std::vector<Clip>> listed = controller->libraryClips(ClipFilters::none, std::string());
    ASSERT_TRUE(settle(listed));
    std::vector<std::int64_t> ids;
    for (const Clip& clip : listed.result()) ids.push_back(clip.id);
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(count));
    controller->deleteClips(ids);
    controller.reset();  // the program ends with the delete under way
    EXPECT_GT(clipsAfterReopening(), 0u);
}

TEST_F(ClipboardQuitTest, WithoutClearingTheVaultStaysOpenAndUntouched) {
    copyAndWaitForToast("keep me");
    controller->setStatus("a status of its own");
    EXPECT_TRUE(quit());
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_EQ(controller->status(), "a status of its own");
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 1u);
}

// A quit that comes while the launch still unlocks (a signal in the program's first moments)
// waits for that unlock and clears the history it opens.
TEST_F(ClipboardQuitTest, ClearingWaitsForTheLaunchesUnlockUnderWay) {
    copyAndWaitForToast("cleared at the quit");
    controller.reset();
    ASSERT_EQ(clipsAfterReopening(), 1u);
    settings.setValue("clearHistoryOnQuit", true);
    controller = make();
    QFuture<void> launching = controller->unlockAndStart();
    ASSERT_TRUE(controller->isUnlocking());
    QFuture<bool> result = controller->prepareForTermination();
    ASSERT_TRUE(settle(result));
    EXPECT_TRUE(result.result()) << controller->terminationProblem().toStdString();
    ASSERT_TRUE(settle(launching));
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 0u);
}

TEST_F(ClipboardQuitTest, ClearingWaitsForStoresInProgressThenClearsAndLocks) {
    settings.setValue("clearHistoryOnQuit", true);
    copyAndWaitForToast("small");
    writer->gate.close();
    copy(std::string(70'000, 'z'));
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

    QFuture<bool> result = controller->prepareForTermination();
    EXPECT_FALSE(result.isFinished()) << "the store in progress is awaited";
    writer->gate.open();
    ASSERT_TRUE(settle(result));
    EXPECT_TRUE(result.result());
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_EQ(writer->gate.passed(), 1);

    // Capture stopped for good: no poll and no sweep are scheduled any more.
    EXPECT_EQ(activeTimersButMemoryRelease(), 0u);
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 0u);
    EXPECT_TRUE(fs::is_empty(vaultDirectory() / "blobs"));
}

// The quit stops the import after the clip it is writing, and clears after that clip.
TEST_F(ClipboardQuitTest, ClearingStopsAnImportInProgressAndClearsWhatItStored) {
    auto scripted = std::make_shared<test::ScriptedImporter>();
    scripted->store = dir / "Maccy" / "Storage.sqlite";
    fs::create_directories(scripted->store.parent_path());
    std::ofstream(scripted->store) << "store";
    for (char fill : {'a', 'b'}) {
        scripted->drafts.emplace_back(
            ClipKind::text,
            std::vector<Representation>{Representation(std::string(PasteAction::plainTextType),
                                                       Payload::makeInline(Bytes(70'000, static_cast<std::uint8_t>(fill))), 0)},
            std::nullopt, std::nullopt, clock.now(), false);
    }
    importer = scripted;
    controller = make();
    unlock(*controller);
    settings.setValue("clearHistoryOnQuit", true);

    writer->gate.close();
    auto imported = controller->importFromMaccy();
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));
    QFuture<bool> result = controller->prepareForTermination();
    writer->gate.open();
    ASSERT_TRUE(settle(result));
    EXPECT_TRUE(result.result());
    ASSERT_TRUE(settle(imported));
    EXPECT_EQ(imported.result().stored, 1);
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 0u) << "the import's last clip went in after the history was cleared";
}

// An import still reading a store that takes long (a large or damaged one) holds neither a
// quit nor a panic wipe: both stop the read, and no import toast speaks after them.
TEST_F(ClipboardQuitTest, AQuitOrAWipeStopsAnImportStillReadingItsStore) {
    for (const char* ending : {"quit", "wipe"}) {
        SCOPED_TRACE(ending);
        auto scripted = std::make_shared<test::ScriptedImporter>();
        scripted->store = dir / "Maccy" / "Storage.sqlite";
        fs::create_directories(scripted->store.parent_path());
        std::ofstream(scripted->store) << "store";
        scripted->readsUntilStopped = true;
        importer = scripted;
        controller = make();
        unlock(*controller);
        toasts.shown.clear();

        auto imported = controller->importFromMaccy();
        ASSERT_TRUE(waitFor([&] { return scripted->reading.load(); }));
        QFuture<bool> ended = std::string(ending) == "quit" ? controller->prepareForTermination() : controller->panicWipe();
        const bool endedWhileReading = waitFor([&] { return ended.isFinished(); });
        scripted->released = true;
        ASSERT_TRUE(endedWhileReading) << "the " << ending << " waited for the whole read";
        EXPECT_TRUE(ended.result());
        ASSERT_TRUE(settle(imported));
        EXPECT_EQ(imported.result().stored, 0);
        for (const auto& toast : toasts.shown) EXPECT_FALSE(toast.message.contains(QStringLiteral("Maccy"))) << toast.message.toStdString();
        controller.reset();
    }
}

TEST_F(ClipboardQuitTest, ClearingWhileLockedUnlocksFirstAndGivesUpWhenThatFails) {
    settings.setValue("clearHistoryOnQuit", true);
    copyAndWaitForToast("still here");
    controller->lock();

    protector->setRefusesPrompt(true);  // the user cancels the authentication prompt
    EXPECT_FALSE(quit());
    EXPECT_EQ(controller->status(), "Unlock to clear history before quitting.");
    EXPECT_FALSE(controller->isCapturing());

    protector->setRefusesPrompt(false);
    QSignalSpy capturing(controller.get(), &ClipboardController::isCapturingChanged);
    EXPECT_TRUE(quit());
    EXPECT_FALSE(controller->isUnlocked());
    // Never on, not even for a moment before the lock that ends the quit.
    EXPECT_EQ(capturing.count(), 0) << "the unlock for clearing started capture";
    EXPECT_EQ(activeTimersButMemoryRelease(), 0u);
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 0u);
}

TEST_F(ClipboardQuitTest, ClearingAlsoDeletesTheHistoryAStartMovedAside) {
    settings.setValue("clearHistoryOnQuit", true);
    copyAndWaitForToast("small");
    // As a start leaves them: the payloads no clip names any more, or an older vault's files.
    const fs::path payloads = vaultDirectory() / "orphaned-20260101-120000" / "blobs" / "A1B2";
    const fs::path older = vaultDirectory() / "orphaned-20260102-090000-2";
    fs::create_directories(payloads);
    std::ofstream(payloads / "0.enc") << "sealed";
    fs::create_directories(older);
    std::ofstream(older / "vault.sqlite-wal") << "rows";
    const fs::path unrelated = vaultDirectory() / "orphaned-notes";
    fs::create_directories(unrelated);

    EXPECT_TRUE(quit());
    EXPECT_FALSE(fs::exists(payloads.parent_path().parent_path()));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(unrelated)) << "only what a start names as moved aside is deleted";
}

TEST_F(ClipboardQuitTest, ASecondQuitEndingFirstLeavesTheFirstOneGuarded) {
    settings.setValue("clearHistoryOnQuit", true);
    copyAndWaitForToast("to be cleared");
    controller->lock();
    QSignalSpy capturing(controller.get(), &ClipboardController::isCapturingChanged);

    // The first quit waits in the unlock it needs for clearing; a second one gives up at once
    // because that unlock is already under way.
    protector->prompt.close();
    QFuture<bool> first = controller->prepareForTermination();
    ASSERT_TRUE(waitFor([&] { return protector->prompt.waiting() == 1; }));
    QFuture<bool> second = controller->prepareForTermination();
    ASSERT_TRUE(settle(second));
    EXPECT_FALSE(second.result());

    protector->prompt.open();
    ASSERT_TRUE(settle(first));
    EXPECT_TRUE(first.result());
    EXPECT_EQ(capturing.count(), 0) << "the first quit's unlock started capture";
    controller.reset();
    EXPECT_EQ(clipsAfterReopening(), 0u);
}

TEST_F(ClipboardQuitTest, AFailedClearCancelsQuittingAndCaptureGoesOnAsBefore) {
    settings.setValue("clearHistoryOnQuit", true);
    copyAndWaitForToast("small");
    // The payload folder cannot be listed any more, so emptying it fails.
    fs::remove_all(vaultDirectory() / "blobs");
    std::ofstream(vaultDirectory() / "blobs") << "not a folder";

    EXPECT_FALSE(quit());
    EXPECT_EQ(controller->status(), "History could not be cleared. Quit cancelled.");
    EXPECT_TRUE(controller->isUnlocked()) << "the vault stays open";
    EXPECT_TRUE(controller->isCapturing());
    // The clips are gone although the folder was not emptied: no list offers them any more.
    EXPECT_TRUE(waitFor([&] { return controller->recentClips().empty(); }));
    // The program goes on as it did: a copy is stored again, and listed alone.
    copyAndWaitForToast("after the cancelled quit");
    EXPECT_EQ(toasts.shown.back().message, "Saved to Tovra");
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1; }));
    settle(controller->refresh());
    EXPECT_EQ(controller->recentClips().size(), 1u);

    // A pause stays a pause through a cancelled quit, and resuming brings capture back.
    controller->toggleCapture();
    ASSERT_FALSE(controller->isCapturing());
    EXPECT_FALSE(quit());
    EXPECT_FALSE(controller->isCapturing());
    const std::size_t toastsBefore = toasts.shown.size();
    copy("while paused");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toasts.shown.size(), toastsBefore);
    controller->toggleCapture();
    EXPECT_TRUE(controller->isCapturing());
    copyAndWaitForToast("resumed after the cancelled quit");
}

}  // namespace
}  // namespace tovra
