/*
 * Tests two ways in which the controller takes in clips without a copy: a screenshot made by an
 * outside tool, and an import from another program's store. Each test scripts a fake tool or
 * importer first, starts the operation, and settles the returned future before it reads clips,
 * toasts or files. A capture also needs the scheduler moved 180 ms on, because the tool starts
 * only after that delay. Where a lock, a quit, a wipe or a second request must fall in the middle
 * of the work, the test first waits until the tool or the writer is known to be held there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "tests/controller/OperationsFixture.h"
#include "tests/controller/ScriptedImporter.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Gate;
using test::itemOf;
using test::settle;
using test::ScriptedImporter;
using test::ShownToast;
using test::waitFor;

// An empty optional makes the tool write no file at all, which is a different case from a file of
// zero bytes (`Bytes{}`).
FakeScreenshotTool::Script script(std::optional<Bytes> picture, int exitStatus = 0, bool launchFails = false) {
    return {.launchFails = launchFails, .exitStatus = exitStatus, .picture = std::move(picture)};
}

// Only the eight signature bytes are genuine; the default size adds 56 bytes of filler, so this is
// recognised as a picture but holds no image. A size under 8 would cut the signature itself.
Bytes png(std::size_t size = 64) {
    Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.resize(size, 0x42);
    return bytes;
}

class ClipboardScreenshotTest : public test::OperationsTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the hooks are set on the controller it leaves
        // behind. They belong to that one controller: a test that makes another must set them
        // again or nothing is recorded.
        OperationsTest::SetUp();
        controller->setOnWillCapture([this] { hooks.push_back("will"); });
        controller->setOnDidCapture([this] { hooks.push_back("did"); });
    }
    // The files the tool was told to write.
    std::vector<fs::path> temporaryFiles() const {
        // Lists the top level only, so a capture's folder counts as one entry whatever it holds.
        // The iterator throws if `tmp` is missing or is not a folder.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir / "tmp")) files.push_back(entry.path());
        return files;
    }
    std::vector<std::string> hooks;
};

TEST_F(ClipboardScreenshotTest, ThePictureIsStoredAsTheProgramsOwnClipAndTheFileRemoved) {
    // The two retention times differ widely so that the sweep at the end shows which of them
    // governs a screenshot.
    settings.setValue("screenshotRetentionHours", 2);
    settings.setValue("retentionDays", 30);
    screenshots.setScript(script(png()));
    auto done = controller->captureScreenshot();
    // The first hook has run by the time the call returns, before the clock moves at all; the
    // second must wait for the end of the capture.
    EXPECT_EQ(hooks, std::vector<std::string>{"will"});
    scheduler.advance(179ms);
    EXPECT_TRUE(screenshots.captures().empty()) << "the panels get 0.18 s to disappear";
    scheduler.advance(1ms);
    ASSERT_TRUE(settle(done));

    ASSERT_EQ(screenshots.captures().size(), 1u);
    // In a folder of its own under the temporary folder, gone with the picture.
    const fs::path picture = screenshots.captures()[0];
    EXPECT_EQ(picture.filename(), "shot.png");
    const std::string folder = picture.parent_path().filename().string();
    // The fixed prefix is 11 characters long and a suffix of 6 follows, 17 in all. The suffix
    // differs per capture, so only its length is checked.
    EXPECT_TRUE(folder.starts_with("tovra-shot-") && folder.size() == 11 + 6) << folder;
    EXPECT_EQ(picture.parent_path().parent_path(), dir / "tmp");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(hooks, (std::vector<std::string>{"will", "did"}));
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Screenshot saved", "camera.fill", std::nullopt, std::nullopt}));

    ASSERT_EQ(controller->recentClips().size(), 1u);
    const Clip shot = controller->recentClips()[0];
    EXPECT_EQ(shot.kind, ClipKind::screenshot);
    EXPECT_EQ(shot.sourceBundleID, "app.tovra");
    EXPECT_EQ(shot.sourceAppName, "Tovra");
    // The tool's file is already gone here, so these bytes can come only from what the controller
    // stored.
    auto data = controller->loadData(shot);
    ASSERT_TRUE(settle(data));
    EXPECT_EQ(data.result(), png());

    // Two hours (the screenshot setting, not the thirty days) later the sweep removes it.
    scheduler.advance(2h - 1min);
    // Nothing signals that a sweep has spared a clip, so the test allows some time in which a
    // removal that came too early would show.
    settleFor(100ms);
    ASSERT_EQ(controller->recentClips().size(), 1u);
    // The first poll moves the clock 2 h - 1 min + 61 s = 2 h + 1 s past the store, just over the
    // limit. Later polls keep moving it, so the sweep need not fall on the very step that crosses
    // the limit.
    ASSERT_TRUE(waitFor([&] {
        scheduler.advance(61s);
        return controller->recentClips().empty();
    }));
}

TEST_F(ClipboardScreenshotTest, AToolThatFailsOrWritesNothingUsableStoresNothingAndCleansUp) {
    // The cancelled selection below exits with 1 as well. This script also carries a problem text,
    // and those words must reach the user in the toast.
    FakeScreenshotTool::Script grabFails = script(std::nullopt, 1);
    grabFails.problem = "scrot: failed to grab keyboard";
    struct Case {
        const char* name;
        FakeScreenshotTool::Script script;
        std::optional<QString> toast;  // a tool that failed says so; a cancel says nothing
    } cases[] = {
        {"cannot start", script(std::nullopt, 0, true),
         QStringLiteral("Couldn\u2019t take screenshot \u2014 cannot start the screenshot tool")},
        {"the tool fails", grabFails, QStringLiteral("Couldn\u2019t take screenshot \u2014 scrot: failed to grab keyboard")},
        {"cancelled selection", script(png(), 1), std::nullopt},
        {"no file", script(std::nullopt), std::nullopt},
        {"empty file", script(Bytes{}), std::nullopt},
        {"not a picture", script(test::bytesOf("<html>garbage</html>")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one controller and one set of fakes, so what the previous case recorded
        // has to go before this one starts.
        hooks.clear();
        toasts.shown.clear();
        screenshots.setScript(c.script);
        auto done = controller->captureScreenshot();
        scheduler.advance(180ms);
        ASSERT_TRUE(settle(done));
        // Clips are not cleared between cases, so one stored by an earlier case would be noticed
        // here too.
        EXPECT_TRUE(controller->recentClips().empty());
        if (c.toast) {
            ASSERT_EQ(toasts.shown.size(), 1u);
            EXPECT_EQ(toasts.shown[0].message, *c.toast);
            EXPECT_EQ(toasts.shown[0].systemImage, ToastSymbol::failure);
        } else {
            EXPECT_TRUE(toasts.shown.empty());
        }
        EXPECT_TRUE(temporaryFiles().empty());
        // The closing hook is owed after a failure as well; whatever was hidden for the capture
        // would otherwise not be told to come back.
        EXPECT_EQ(hooks, (std::vector<std::string>{"will", "did"}));
    }
    EXPECT_EQ(screenshots.captures().size(), std::size(cases)) << "each capture ended and let the next one start";

    // No private folder can be made for the picture: the tool is not started, and the user told.
    fs::remove_all(dir / "tmp");
    // With a plain file in its place, no folder can be created below `tmp`, whatever rights the
    // test runs with. From here on temporaryFiles() must not be called, as it would throw.
    std::ofstream(dir / "tmp") << "not a folder";
    toasts.shown.clear();
    auto done = controller->captureScreenshot();
    scheduler.advance(180ms);
    ASSERT_TRUE(settle(done));
    EXPECT_EQ(screenshots.captures().size(), std::size(cases));
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("Couldn\u2019t take screenshot \u2014 Not a directory"));
}

// A tool that hangs until released, having written part of a file.
class HangingScreenshotTool final : public ScreenshotTool {
public:
    bool isAvailable() override { return true; }
    void requestAccess() override {}
    void openAccessSettings() override {}
    void endCaptures(std::chrono::milliseconds) override {}  // it hangs whatever it is told
    // Runs on another thread than the test's: it blocks in the gate while the test goes on
    // checking. That is also why the run counter is atomic.
    ScreenshotToolRun capture(const fs::path& output) override {
        // The stream is a temporary and closes at the end of this statement, so the three bytes
        // are on disk before the gate is reached. The hex escape ends at `P`, which is no hex
        // digit.
        std::ofstream(output, std::ios::binary) << "\x89PN";
        ++runs;
        gate.pass();
        // The outcome carries no problem text, so the test can expect no toast from it.
        return {ScreenshotToolRun::Outcome::cancelled, {}};  // killed
    }
    Gate gate;
    std::atomic<int> runs{0};
};

TEST_F(ClipboardScreenshotTest, OneCaptureAtATimeEvenWhileTheToolHangs) {
    HangingScreenshotTool hanging;
    hanging.gate.close();
    // Has to be set before make(), since the controller built there is the one that must use the
    // hanging tool.
    screenshotsOverride = &hanging;
    controller = make();
    unlock(*controller);
    // The hooks from SetUp() went with the old controller. Only the closing one is set again, so
    // the list must end as a single "did" although three captures were asked for.
    controller->setOnDidCapture([this] { hooks.push_back("did"); });

    auto first = controller->captureScreenshot();
    auto second = controller->captureScreenshot();
    // The clock has not moved yet, so the second request is turned away while the first still
    // waits for the panels, not just once the tool runs.
    EXPECT_TRUE(second.isFinished());
    scheduler.advance(180ms);
    // Once the tool waits at the gate, its folder and the partial file exist; looking earlier
    // could find nothing.
    ASSERT_TRUE(waitFor([&] { return hanging.gate.waiting() == 1; }));
    EXPECT_TRUE(controller->captureScreenshot().isFinished());
    ASSERT_EQ(temporaryFiles().size(), 1u);
    // The entry is the capture's folder, not the picture: mode 0700 on the folder keeps others out
    // whatever mode the tool gives its file. The mask drops the set-id and sticky bits from the
    // comparison.
    EXPECT_EQ(fs::status(temporaryFiles()[0]).permissions() & fs::perms::all, fs::perms::owner_all)
        << "no other user reads the picture while the tool runs";

    hanging.gate.open();
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(hanging.runs, 1);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_EQ(hooks, std::vector<std::string>{"did"});
    controller.reset();  // it ends its captures on the tool, which goes with this test's body
}

// The user still has the selection open when the program locks or quits: the tool is ended,
// nothing is stored and neither the lock nor the quit waits for the user.
TEST_F(ClipboardScreenshotTest, AToolStillOpenIsEndedByALockAQuitOrTheControllerGoing) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        std::chrono::milliseconds grace;
    };
    // Declared ahead of the table because the quit case reads it by reference. By the time that
    // case runs, the loop has assigned the current capture to it.
    QFuture<void> capture;
    const Case cases[] = {
        {"lock", [&] { controller->lock(); }, ClipboardController::screenshotToolGrace},
        {"quit",
         [&] {
             const QFuture<bool> quit = controller->prepareForTermination();
             ASSERT_TRUE(settle(quit));
             EXPECT_TRUE(quit.result());
             EXPECT_TRUE(capture.isFinished()) << "the quit went on while the capture still ran";
         },
         ClipboardController::screenshotToolGrace},
        {"controller destroyed", [&] { controller.reset(); }, std::chrono::milliseconds::zero()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave no controller behind, so a new one is made when needed and the table
        // can be reordered or extended.
        if (!controller) controller = make();
        unlock(*controller);
        toasts.shown.clear();
        FakeScreenshotTool::Script waiting = script(png());
        waiting.waitsForUser = true;
        screenshots.setScript(waiting);
        // The fake counts over all cases, so each case compares with the count at its own start.
        const int ended = screenshots.endedByRequest();

        capture = controller->captureScreenshot();
        scheduler.advance(180ms);
        // The interruption must meet a tool that is really open. Sent sooner, it would test the
        // hiding delay instead, which is the part after the loop.
        ASSERT_TRUE(waitFor([&] { return screenshots.waiting() == 1; }));
        c.interrupt();
        ASSERT_TRUE(waitFor([&] { return screenshots.waiting() == 0; }));
        EXPECT_EQ(screenshots.endedByRequest(), ended + 1) << "the tool was left to the user";
        ASSERT_FALSE(screenshots.endRequests().empty());
        // A lock and a quit give the tool the controller's usual grace to end, destruction gives
        // it none. Earlier cases leave their requests in the list, hence the last one.
        EXPECT_EQ(screenshots.endRequests().back(), c.grace);
        if (controller) {
            ASSERT_TRUE(settle(capture));
        }
        EXPECT_TRUE(toasts.shown.empty());
        EXPECT_TRUE(temporaryFiles().empty());
    }

    // Locked while the panels were still hiding: the tool is not started at all.
    controller = make();
    unlock(*controller);
    const std::size_t captures = screenshots.captures().size();
    capture = controller->captureScreenshot();
    controller->lock();
    // The delay runs out after the lock, so a start that was still pending would show in the count
    // below.
    scheduler.advance(180ms);
    ASSERT_TRUE(settle(capture));
    EXPECT_EQ(screenshots.captures().size(), captures);
}

TEST_F(ClipboardScreenshotTest, AFailedStoreIsNotReportedAsSaved) {
    writer->setFails(true);
    screenshots.setScript(script(png(70000)));  // large enough for a sealed file
    auto done = controller->captureScreenshot();
    scheduler.advance(180ms);
    ASSERT_TRUE(settle(done));
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("Couldn\u2019t save screenshot"));
    EXPECT_EQ(toasts.shown[0].systemImage, "exclamationmark.triangle.fill");
    EXPECT_TRUE(controller->recentClips().empty());
    EXPECT_TRUE(temporaryFiles().empty());

    // The hooks list is not cleared, so the pair expected below is the one left by the failed
    // capture above; the refused call must add nothing to it.
    controller->lock();
    EXPECT_TRUE(controller->captureScreenshot().isFinished());
    EXPECT_EQ(hooks, (std::vector<std::string>{"will", "did"})) << "without a vault the hooks are not called";
}

// Every draft gets the same fixed time, 400,000 hours (about 45 years) after the epoch, so no
// result depends on the day the test runs. The payload is inline at any length.
ClipDraft textDraft(std::string_view text) {
    return ClipDraft(ClipKind::text, {Representation("public.utf8-plain-text", Payload::makeInline(test::bytesOf(text)), 0)},
                     "com.apple.Safari", "Safari", Timestamp{} + std::chrono::hours(400000), false);
}

class ClipboardImportTest : public test::OperationsTest {
protected:
    void SetUp() override {
        // The importer must be in place before the base set-up, which leaves a finished controller
        // behind. The path uses `dir`, so that has to be valid before SetUp() runs.
        scripted = std::make_shared<ScriptedImporter>();
        scripted->store = dir / "Maccy" / "Storage.sqlite";
        importer = scripted;
        OperationsTest::SetUp();
    }
    void createStore() {
        // The file only has to exist: its content is no database, and the clips come from
        // `scripted->drafts`.
        fs::create_directories(scripted->store.parent_path());
        std::ofstream(scripted->store) << "store";
    }
    std::int64_t runImport() { return runImportFully().stored; }
    ClipboardController::ImportOutcome runImportFully() {
        auto outcome = controller->importFromMaccy();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that has to return one.
        EXPECT_TRUE(settle(outcome));
        return outcome.result();
    }
    // The fixture keeps its own reference to the importer, so a test can change the drafts or the
    // failure after the controller has been built.
    std::shared_ptr<ScriptedImporter> scripted;
};

TEST_F(ClipboardImportTest, ImportedClipsAreScannedForSecretsLikeCopies) {
    createStore();
    ASSERT_TRUE(controller->maccyAvailable());
    scripted->drafts = {textDraft("meeting notes"), textDraft("aws " + std::string("AKIAQW6RGE6II7GE1OFT"))};

    EXPECT_EQ(runImport(), 2);
    EXPECT_EQ(controller->status(), "Imported 2 clips from Maccy.");
    EXPECT_EQ(toasts.shown.back(), (ShownToast{"Imported 2 clips from Maccy", "square.and.arrow.down", std::nullopt, std::nullopt}));
    ASSERT_EQ(controller->recentClips().size(), 2u);
    // The draft listed second is expected at the front.
    const Clip secret = controller->recentClips()[0];
    EXPECT_TRUE(secret.containedSecret);
    // Looks for the 16 characters after the key's prefix, so a preview may keep the prefix as long
    // as the rest is masked.
    EXPECT_EQ(secret.preview.find("QW6RGE6II7GE1OFT"), std::string::npos) << secret.preview;
    EXPECT_FALSE(controller->recentClips()[1].containedSecret);

    // With refusal on, the secret is not stored and not counted; the singular toast.
    settings.setValue("refuseToStoreSecrets", true);
    EXPECT_EQ(runImport(), 1);
    EXPECT_EQ(controller->status(), "Imported 1 clips from Maccy.");
    EXPECT_EQ(toasts.shown.back().message, "Imported 1 clip from Maccy");
    // The same two drafts ran again and one was refused: 2 + 1 = 3. Nothing is matched against the
    // clips already there.
    EXPECT_EQ(controller->recentClips().size(), 3u) << "importing again stores again";

    // A second press while the import runs (a double click) joins it: one import, one toast,
    // its clips counted once.
    const std::size_t toastsBefore = toasts.shown.size();
    auto first = controller->importFromMaccy();
    auto second = controller->importFromMaccy();
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    // The whole count goes to the first caller and zero to the one that joined, so adding up both
    // outcomes still gives the one clip stored.
    EXPECT_EQ(first.result().stored, 1);
    EXPECT_EQ(second.result().stored, 0);
    EXPECT_EQ(controller->recentClips().size(), 4u);
    EXPECT_EQ(toasts.shown.size(), toastsBefore + 1);

    fs::remove(scripted->store);
    EXPECT_FALSE(controller->maccyAvailable());
}

// An imported page is read as a copied one is, so a key split by its markup is found in both.
TEST_F(ClipboardImportTest, ImportedPagesAreReadAsCopiedOnes) {
    createStore();
    // The tag stands inside the key, so a search of the raw markup would not find it; only the
    // text with the tags removed has it in one piece.
    const std::string page = "<p>aws AKIA<b>QW6RGE6II7GE1OFT</b></p>";
    scripted->drafts = {ClipDraft(ClipKind::richText,
                                  {Representation("public.html", Payload::makeInline(test::bytesOf(page)), 0)},
                                  "org.mozilla.firefox", "Firefox", Timestamp{} + std::chrono::hours(400000), false)};
    EXPECT_EQ(runImport(), 1);
    const Clip imported = controller->recentClips().front();

    const std::size_t toastsBefore = toasts.shown.size();
    pasteboard.copyFromOtherApplication({{{"public.html", test::bytesOf(page)}}});
    scheduler.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitFor([&] { return toasts.shown.size() > toastsBefore; }));
    const Clip copied = controller->recentClips().front();
    // If the copy had not arrived, the front clip would still be the import, and the comparison
    // below would hold a clip against itself.
    ASSERT_NE(copied.id, imported.id);

    // Checked first, since the equality below would also hold if the secret had been missed in
    // both.
    EXPECT_TRUE(copied.containedSecret);
    EXPECT_EQ(imported.containedSecret, copied.containedSecret);
}

// A lock, a quit or a wipe stops an import of many clips between two of them instead of
// being held until the last: the clip being written is whole, no later one is stored, and
// only a lock (the program goes on) says so; nothing says "Imported" after a quit or a wipe.
TEST_F(ClipboardImportTest, ALockAQuitOrAWipeStopsAnImportBetweenTwoClips) {
    createStore();
    for (int i = 0; i < 40; ++i) {
        // Each large enough for a sealed payload file, whose writing the test can hold.
        scripted->drafts.push_back(textDraft("imported " + std::to_string(i) + " " + std::string(70'000, 'x')));
    }
    struct Case {
        const char* name;
        std::function<QFuture<bool>()> ask;
        // The vault is kept from case to case, so the counts build on each other and on the
        // table's order: 1 after the lock, 1 + 1 = 2 after the quit, 0 after the wipe.
        std::size_t clipsAfter;  // in the vault once the import stopped
        std::optional<ShownToast> toast;
        QString status;
    } cases[] = {
        {"lock",
         [&] {
             controller->lock();
             // The other two cases hand back a future of their own; a finished one is made here so
             // that the loop can treat all three alike.
             Completion<bool> locked;
             locked.finish(true);
             return locked.future();
         },
         1,
         ShownToast{QStringLiteral("Import stopped \u2014 vault locked"), "exclamationmark.triangle.fill", std::nullopt,
                    std::nullopt},
         "Import from Maccy stopped by the lock after 1 clips."},
        {"quit", [&] { return controller->prepareForTermination(); }, 2, std::nullopt, ""},
        {"wipe", [&] { return controller->panicWipe(); }, 0, std::nullopt, "Vault wiped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller->isUnlocked()) unlock(*controller);
        // Emptied so that the blank status expected after a quit proves that nothing was reported.
        controller->setStatus("");
        toasts.shown.clear();
        writer->gate.close();
        const int writesBefore = writer->gate.passed();
        auto imported = controller->importFromMaccy();
        ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));
        // Asked while the first clip is held in the writer, and only then is the gate opened. The
        // other way round, the import could write more clips before the request arrived.
        QFuture<bool> asked = c.ask();
        writer->gate.open();
        ASSERT_TRUE(settle(imported) && settle(asked));
        EXPECT_TRUE(asked.result());
        // Counts what was written before the stop, so it is 1 for the wipe too, although the vault
        // is empty afterwards.
        EXPECT_EQ(imported.result().stored, 1);
        EXPECT_EQ(writer->gate.passed() - writesBefore, 1) << "a clip was written after the stop";
        EXPECT_EQ(controller->status(), c.status);
        if (c.toast) {
            ASSERT_EQ(toasts.shown.size(), 1u);
            EXPECT_EQ(toasts.shown[0], *c.toast);
        } else {
            // The message is built only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(toasts.shown.empty()) << toasts.shown.front().message.toStdString();
        }

        // The old controller goes before make() runs; a plain assignment would build the new one
        // while the old still existed. The new one can count only what reached the disk.
        controller.reset();
        controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        EXPECT_EQ(controller->recentClips().size(), c.clipsAfter);
    }
}

TEST_F(ClipboardImportTest, NoStoreAndAnUnreadableStoreAreToldApart) {
    const ClipboardController::ImportOutcome none = runImportFully();
    EXPECT_EQ(none.stored, 0);
    EXPECT_FALSE(none.unreadable);
    EXPECT_EQ(controller->status(), "Imported 0 clips from Maccy.");
    EXPECT_EQ(toasts.shown.back(), (ShownToast{"No Maccy clips found to import", "square.and.arrow.down", std::nullopt, std::nullopt}));

    createStore();
    scripted->failure = "database disk image is malformed";
    const ClipboardController::ImportOutcome failed = runImportFully();
    EXPECT_EQ(failed.stored, 0);
    EXPECT_TRUE(failed.unreadable);
    EXPECT_TRUE(controller->status().startsWith("Import from Maccy failed: ")) << controller->status().toStdString();
    EXPECT_TRUE(controller->status().contains("malformed"));
    EXPECT_EQ(toasts.shown.back(),
              (ShownToast{QStringLiteral("Couldn\u2019t import from Maccy"), "exclamationmark.triangle.fill", std::nullopt, std::nullopt}));

    controller->lock();
    const auto shown = toasts.shown.size();
    // Cleared after the lock, so a status set by the lock itself is not taken for one from the
    // import. The scripted failure is still in place and must go unreported.
    controller->setStatus("");
    EXPECT_EQ(runImport(), 0);
    EXPECT_EQ(toasts.shown.size(), shown);
    EXPECT_TRUE(controller->status().isEmpty());
}

}  // namespace
}  // namespace tovra
