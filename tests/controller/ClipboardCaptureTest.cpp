#include <gtest/gtest.h>

#include <fstream>

#include <QCryptographicHash>
#include <QSignalSpy>

#include "detect/PreviewWindow.h"
#include "tests/controller/ControllerHarness.h"
#include "text/TextContent.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ControllerHarness;
using test::settle;
using test::ShownToast;
using test::waitFor;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

ClipDraft draftOf(std::vector<Representation> representations, ClipKind kind = ClipKind::text,
                  std::optional<std::string> bundleID = std::nullopt) {
    return ClipDraft(kind, std::move(representations), std::move(bundleID), std::nullopt, Timestamp{}, false);
}

const std::string kAccessKey = "AKIAQW3RTZ8UV5XY2BND";

TEST(CaptureDigest, HashesIndexTypeLengthAndBytesOfEveryRepresentation) {
    const QByteArray example = ClipboardController::captureDigest(
        draftOf({Representation("public.utf8-plain-text", Payload::makeInline(bytes("abc")), 0)}));
    EXPECT_EQ(example, QCryptographicHash::hash("0:public.utf8-plain-text:3:abc", QCryptographicHash::Sha256));
    EXPECT_EQ(example.size(), 32);

    struct Case {
        const char* name;
        ClipDraft draft;
        bool sameAsExample;
    } cases[] = {
        {"blob mark, other kind, source and time",
         ClipDraft(ClipKind::code, {Representation("public.utf8-plain-text", Payload::makeBlob(bytes("abc")), 0)},
                   "org.gnome.TextEditor", "Text Editor", Timestamp{} + 5s, true),
         true},
        {"other item index", draftOf({Representation("public.utf8-plain-text", Payload::makeInline(bytes("abc")), 1)}),
         false},
        {"other type", draftOf({Representation("public.html", Payload::makeInline(bytes("abc")), 0)}), false},
        {"bytes moved across the header",
         draftOf({Representation("public.utf8-plain-text", Payload::makeInline(bytes("ab")), 0),
                  Representation("c", Payload::makeInline({}), 0)}),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::captureDigest(c.draft) == example, c.sameAsExample) << c.name;
    }
}

TEST(DraftText, JoinsEveryTextRepresentationAndSkipsTheRest) {
    const Bytes png{0x89, 'P', 'N', 'G'};
    struct Case {
        const char* name;
        std::vector<Representation> representations;
        std::optional<std::string> text;
    } cases[] = {
        {"html and plain text of one copy",
         {Representation("public.html", Payload::makeInline(bytes("<b>Hi</b> there")), 0),
          Representation("public.utf8-plain-text", Payload::makeInline(bytes("Hi there")), 0)},
         "Hi there\nHi there"},
        {"two items", {Representation("public.url", Payload::makeInline(bytes("https://a.example")), 0),
                       Representation("public.url", Payload::makeInline(bytes("https://b.example")), 1)},
         "https://a.example\nhttps://b.example"},
        {"a type that ends in plain-text",
         {Representation("org.example.plain-text", Payload::makeInline(bytes("odd")), 0)}, "odd"},
        {"image only", {Representation("public.png", Payload::makeInline(png), 0)}, std::nullopt},
        {"empty text", {Representation("public.utf8-plain-text", Payload::makeInline({}), 0)}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::draftText(draftOf(c.representations)), c.text) << c.name;
    }
}

TEST(ExpiryDate, FollowsTheRetentionSettings) {
    const Timestamp t0 = Timestamp{} + std::chrono::hours(24 * 365 * 50);
    struct Case {
        ClipKind kind;
        std::int64_t days, hours;
        std::optional<Timestamp> expected;
    } cases[] = {
        {ClipKind::screenshot, 7, 2, t0 + 2h},
        {ClipKind::text, 7, 2, t0 + std::chrono::hours(7 * 24)},
        {ClipKind::screenshot, 7, 0, t0 + std::chrono::hours(7 * 24)},
        {ClipKind::image, 0, 2, std::nullopt},
        {ClipKind::screenshot, 0, 0, std::nullopt},
        {ClipKind::text, -3, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::expiryDate(c.kind, t0, c.days, c.hours), c.expected)
            << rawValue(c.kind) << " " << c.days << "d " << c.hours << "h";
    }
    // An absurd retention saturates instead of wrapping into the past (which would delete at once).
    const auto far = ClipboardController::expiryDate(ClipKind::text, t0, std::int64_t{1} << 60, 0);
    ASSERT_TRUE(far);
    EXPECT_GT(*far, t0);
}

class ClipboardCaptureTest : public ::testing::Test, public ControllerHarness {
protected:
    void SetUp() override {
        controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    }
    // The newest timer of 60 seconds: the next expiry sweep.
    std::optional<Scheduler::TimerID> newestSweep() const {
        std::optional<Scheduler::TimerID> found;
        for (const auto& request : scheduler.requests()) {
            if (!request.repeating && request.interval == std::chrono::seconds(60)) found = request.id;
        }
        return found;
    }
    std::unique_ptr<ClipboardController> controller;
};

TEST_F(ClipboardCaptureTest, RepeatsOfTheLastCopyAreDroppedButReturnsAreStored) {
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7));
    copyAndWaitForToast("A");
    copy("A");  // same bytes again: nothing, not even a toast
    copyAndWaitForToast("B");
    copyAndWaitForToast("A");

    EXPECT_EQ(test::previews(controller->recentClips()), (std::vector<std::string>{"A", "B", "A"}));
    ASSERT_EQ(toasts.shown.size(), 3u);
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Saved to Tovra", "tray.and.arrow.down.fill",
                                           QString("org.gnome.TextEditor"), QString("Text Editor")}));
    EXPECT_EQ(controller->recentClips()[0].sourceBundleID, "org.gnome.TextEditor");
}

// Once the clip of the last copy is gone, by whatever way, copying the same content again
// stores it again; deleting any other clip keeps the repeat a repeat.
TEST_F(ClipboardCaptureTest, TheLastCopyCopiedAgainAfterItsClipWasDeletedIsStoredAgain) {
    copyAndWaitForToast("kept");
    const auto idOf = [&](const std::string& preview) {
        for (const Clip& clip : controller->recentClips()) {
            if (clip.preview == preview) return clip.id;
        }
        return std::int64_t{0};
    };
    const auto previewsNow = [&] { return test::previews(controller->recentClips()); };
    struct Case {
        const char* name;
        std::function<QFuture<void>(std::int64_t)> remove;
    } cases[] = {
        {"its own Delete",
         [&](std::int64_t id) {
             for (const Clip& clip : controller->recentClips()) {
                 if (clip.id == id) controller->deleteClip(clip);
             }
             return QFuture<void>();
         }},
        {"a bulk Delete with another clip", [&](std::int64_t id) { return controller->deleteClips({id, idOf("other")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string again = std::string("again, ") + c.name;
        copyAndWaitForToast("other");
        copyAndWaitForToast(again);
        const QFuture<void> removed = c.remove(idOf(again));
        if (removed.isValid()) {
            ASSERT_TRUE(settle(removed));
        }
        ASSERT_TRUE(waitFor([&] { return idOf(again) == 0; })) << ::testing::PrintToString(previewsNow());
        copyAndWaitForToast(again);
        EXPECT_NE(idOf(again), 0) << "the copy was taken for a repeat of the deleted clip";
    }

    // Another clip deleted: the same copy again is still a repeat.
    ASSERT_TRUE(settle(controller->deleteClips({idOf("kept")})));
    const std::vector<std::string> before = previewsNow();
    copy("again, a bulk Delete with another clip");
    copyAndWaitForToast("marker");
    std::vector<std::string> expected = before;
    expected.insert(expected.begin(), "marker");
    EXPECT_EQ(previewsNow(), expected);

    // The retention sweep deletes it: stored again too.
    settings.setValue("retentionDays", 1);
    copyAndWaitForToast("expires");
    settings.setValue("retentionDays", 0);
    clock.setWallTime(clock.now() + std::chrono::hours(48));
    scheduler.advance(60s);
    ASSERT_TRUE(waitFor([&] { return idOf("expires") == 0; })) << "the sweep never ran";
    copyAndWaitForToast("expires");
    EXPECT_NE(idOf("expires"), 0);
}

TEST_F(ClipboardCaptureTest, ARefuseWorthySecretIsRefusedOnceAndSilentlyAfterwards) {
    settings.setValue("refuseToStoreSecrets", true);
    copyAndWaitForToast("deploy with " + kAccessKey);
    copy("deploy with " + kAccessKey);
    copyAndWaitForToast("harmless");

    ASSERT_EQ(toasts.shown.size(), 2u);
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Secret detected \u2014 not stored", "lock.fill", std::nullopt, std::nullopt}));
    EXPECT_EQ(toasts.shown[1].message, "Saved to Tovra");
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"harmless"});
}

TEST_F(ClipboardCaptureTest, StoredSecretsAreFlaggedAndShownRedacted) {
    copyAndWaitForToast("export KEY=" + kAccessKey);  // refusal is off
    ASSERT_EQ(controller->recentClips().size(), 1u);
    const Clip& clip = controller->recentClips()[0];
    EXPECT_TRUE(clip.containedSecret);
    EXPECT_EQ(clip.preview.find("QW3RTZ8UV5XY2BND"), std::string::npos) << clip.preview;
    EXPECT_NE(clip.preview.find("export"), std::string::npos) << clip.preview;
    EXPECT_EQ(toasts.shown.back().message, "Saved to Tovra");
}

TEST_F(ClipboardCaptureTest, ALargeSecretClipIsShownRedactedFromTheStartOfItsText) {
    // A key across the 280-character cut, megabytes of text after it and another key far out.
    std::string text = std::string(270, 'x') + " " + kAccessKey + " and more\n";
    while (text.size() < (3u << 20)) text += "Deployment notes for the quiet hills, line after line.\n";
    text += "ghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4 closing words";
    copyAndWaitForToast(text);
    ASSERT_EQ(controller->recentClips().size(), 1u);
    const std::string expected = detect::redactedPreviewOfWholeText(text, ClipboardController::previewLength);
    EXPECT_TRUE(controller->recentClips()[0].containedSecret);
    EXPECT_EQ(controller->recentClips()[0].preview, expected);

    // The list reads only the start of the text, from the full-text index: without the
    // clip's payload file the preview is the same.
    fs::remove_all(vaultDirectory() / "blobs" / controller->recentClips()[0].uuid);
    ASSERT_TRUE(settle(controller->refresh()));
    EXPECT_EQ(controller->recentClips()[0].preview, expected);
}

// Previews are drawn in every list: a letter stacked with thousands of marks keeps only its
// first code points there, whether the preview is the vault's or a redacted one.
TEST_F(ClipboardCaptureTest, AStackOfThousandsOfMarksIsPreviewedAsOneShortCharacter) {
    std::string stacked = "Z";
    for (int i = 0; i < 20'000; ++i) stacked += "\xCC\x81";
    copyAndWaitForToast(stacked + " plain");
    copyAndWaitForToast(stacked + " export KEY=" + kAccessKey);
    const std::vector<Clip> clips = controller->recentClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_TRUE(clips[0].containedSecret);
    EXPECT_FALSE(clips[1].containedSecret);
    const std::string kept = prefixGraphemes(stacked, 1);
    EXPECT_EQ(kept.size(), 1 + 2 * (maxClusterCodePoints - 1));
    for (const Clip& clip : clips) {
        EXPECT_TRUE(clip.preview.starts_with(kept + " ")) << clip.preview.substr(0, 100);
        EXPECT_LT(clip.preview.size(), 400u);
    }
}

TEST_F(ClipboardCaptureTest, WithRefusalOnAClipWithoutTextIsStoredUnflagged) {
    settings.setValue("refuseToStoreSecrets", true);
    pasteboard.copyFromOtherApplication({{{"public.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}}}});
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1; }));
    EXPECT_FALSE(controller->recentClips()[0].containedSecret);
}

TEST_F(ClipboardCaptureTest, AFailedStoreIsReportedAndRetriedOnTheNextCopy) {
    writer->setFails(true);
    const std::string large(70'000, 'x');  // above the inline limit: written as a sealed file
    copyAndWaitForToast(large);
    // A plain ASCII apostrophe, an em dash, then the writer's own message.
    EXPECT_TRUE(controller->status().startsWith(QStringLiteral("Couldn't save clip \u2014 ")))
        << controller->status().toStdString();
    EXPECT_GT(controller->status().size(), QStringLiteral("Couldn't save clip \u2014 ").size());
    EXPECT_EQ(toasts.shown.back(), (ShownToast{"Couldn't save clip", "exclamationmark.triangle.fill",
                                               std::nullopt, std::nullopt}));

    writer->setFails(false);
    copyAndWaitForToast(large);  // the failed copy was not remembered
    EXPECT_EQ(toasts.shown.back().message, "Saved to Tovra");
    ASSERT_EQ(controller->recentClips().size(), 1u);
    EXPECT_EQ(controller->recentClips()[0].byteSize, 70'000);
}

// A copy the clipboard's reader leaves out for its size (over 64 MiB) used to vanish without a
// word: it is said like any store that failed, and only while capturing.
TEST_F(ClipboardCaptureTest, ACopyTooLargeToKeepIsSaidAndNothingStored) {
    const std::size_t limit = std::size_t{64} << 20;
    pasteboard.copyTooLargeTextFromOtherApplication(limit);
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back(), (ShownToast{QStringLiteral("Too large to keep \u2014 over 64 MB"),
                                               "exclamationmark.triangle.fill", std::nullopt, std::nullopt}));
    EXPECT_EQ(controller->status(), QStringLiteral("Couldn't save clip \u2014 too large to keep (over 64 MB)"));
    EXPECT_TRUE(controller->recentClips().empty());

    // Paused, or after the lock: not captured, so nothing to say.
    const std::size_t shown = toasts.shown.size();
    controller->toggleCapture();
    pasteboard.copyTooLargeTextFromOtherApplication(limit);
    scheduler.advance(200ms);
    controller->toggleCapture();
    controller->lock();
    pasteboard.copyTooLargeTextFromOtherApplication(limit);
    scheduler.advance(200ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts.shown.size(), shown);
}

TEST_F(ClipboardCaptureTest, ExcludedApplicationsAreNotCaptured) {
    settings.setExcludedBundleIDs({"org.keepassxc.KeePassXC"});
    auto fresh = make();  // exclusions are read at construction and handed over at unlock
    controller.reset();
    unlock(*fresh);
    EXPECT_EQ(fresh->excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});

    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.keepassxc.KeePassXC", "KeePassXC", 1, 1));
    copy("hunter2");
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    copyAndWaitForToast("notes");
    EXPECT_EQ(test::previews(fresh->recentClips()), std::vector<std::string>{"notes"});
}

// An application's ID reaches the desktop in its own letter case ("FeatherPad" as its window
// class, "featherpad" as its command): the list matches in any case and holds one case of each.
TEST_F(ClipboardCaptureTest, ExclusionsMatchInAnyLetterCase) {
    unlock(*controller);
    controller->addExclude(QStringLiteral("featherpad"));
    controller->addExclude(QStringLiteral("FEATHERPAD"));
    EXPECT_EQ(controller->excludedBundleIDs(), QStringList{"featherpad"});
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("FeatherPad", "FeatherPad", 1, 1));
    copy("typed in featherpad");
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    copyAndWaitForToast("notes");
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"notes"});
}

// The list shown and used is the one the settings file holds: an addition or a removal the file
// did not take changes nothing (and is never saved later), and a list edited by hand applies.
TEST_F(ClipboardCaptureTest, TheExcludedApplicationsAreTheOnesTheSettingsHold) {
    unlock(*controller);
    controller->addExclude(QStringLiteral("org.a"));
    ASSERT_EQ(controller->excludedBundleIDs(), QStringList{"org.a"});

    const std::filesystem::path file = dir / "config" / "Tovra.conf";
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // nothing can be saved
    controller->addExclude(QStringLiteral("org.b"));
    controller->removeExclude(QStringLiteral("org.a"));
    EXPECT_EQ(controller->excludedBundleIDs(), QStringList{"org.a"});

    std::filesystem::remove(file);
    std::ofstream(file) << "[General]\nexcludedBundleIDs=org.hand\n";
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.hand", "Hand", 1, 1));
    copyAndWaitForToast("read with the file as it was");  // reading the settings notices the edit
    ASSERT_TRUE(waitFor([&] { return controller->excludedBundleIDs() == QStringList{"org.hand"}; }));
    const std::size_t stored = controller->recentClips().size();
    copy("typed in org.hand");
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    copyAndWaitForToast("notes");
    EXPECT_EQ(controller->recentClips().size(), stored + 1);
    EXPECT_EQ(controller->recentClips().front().preview, "notes");
}

// An ID pasted from a web page often ends in a no-break space (or another Unicode space): it is
// listed trimmed, and the copies of its application are skipped. A field of nothing but such
// spaces adds nothing, and an ID stored with one before still names its application.
TEST_F(ClipboardCaptureTest, ExclusionsAreTrimmedOfEveryUnicodeSpace) {
    settings.setExcludedBundleIDs({"org.example.Keys\u00A0"});
    auto fresh = make();
    controller.reset();
    unlock(*fresh);
    fresh->addExclude(QStringLiteral("Vaultapp\u00A0"));
    fresh->addExclude(QStringLiteral("\u2007\u3000\t\u00A0"));
    fresh->addExclude(QStringLiteral("\u202Fvaultapp\u205F"));  // the same application
    EXPECT_EQ(fresh->excludedBundleIDs(), (QStringList{QStringLiteral("org.example.Keys\u00A0"), "Vaultapp"}));
    EXPECT_EQ(settings.excludedBundleIDs(), fresh->excludedBundleIDs());

    for (const char* id : {"Vaultapp", "org.example.Keys"}) {
        frontmost.setFrontmost(FakeFrontmostApplication::makeApplication(id, id, 1, 1));
        copy(std::string("copied in ") + id);
    }
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    copyAndWaitForToast("notes");
    EXPECT_EQ(test::previews(fresh->recentClips()), std::vector<std::string>{"notes"});
}

TEST_F(ClipboardCaptureTest, TheSweepDeletesExpiredClipsSixtySecondsAfterUnlock) {
    settings.setValue("retentionDays", 1);
    copyAndWaitForToast("expires tomorrow");
    settings.setValue("retentionDays", 0);  // read per copy: this one never expires
    copyAndWaitForToast("kept");
    const std::int64_t expiring = controller->recentClips().at(1).id;
    QSignalSpy deleted(controller.get(), &ClipboardController::clipsDeleted);

    // Two days pass on the wall clock; the monotonic clock has not reached the first sweep.
    clock.setWallTime(clock.now() + std::chrono::hours(48));
    const std::optional<Scheduler::TimerID> sweep = newestSweep();
    ASSERT_TRUE(sweep) << "the sweep waits 60 seconds";
    scheduler.advance(59s);
    EXPECT_TRUE(scheduler.isActive(*sweep)) << "not before 60 seconds";
    EXPECT_EQ(controller->recentClips().size(), 2u);

    scheduler.advance(1s);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1; }));
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"kept"});
    // The views that hold clips of their own (the paste stack) hear which went.
    ASSERT_TRUE(waitFor([&] { return deleted.count() == 1; }));
    EXPECT_EQ(deleted.at(0).at(0).value<std::vector<std::int64_t>>(), std::vector<std::int64_t>{expiring});

    // The loop goes on: the next sweep is scheduled 60 seconds after the refresh.
    ASSERT_TRUE(waitFor([&] { return newestSweep() != sweep; }));
    const Scheduler::TimerID next = *newestSweep();
    EXPECT_TRUE(scheduler.isActive(next));
    controller->lock();
    EXPECT_FALSE(scheduler.isActive(next)) << "lock cancels the sweep";
}

// A sweep that deleted nothing does not read the newest clips again, which costs as much as
// the vault is large, every minute; the loop goes on.
TEST_F(ClipboardCaptureTest, ASweepThatDeletesNothingLeavesTheListAsRead) {
    copyAndWaitForToast("kept");
    // Every answer of the vault starts the idle release of memory again.
    const auto releasesStarted = [&] {
        return std::count_if(scheduler.requests().begin(), scheduler.requests().end(), [](const auto& request) {
            return request.interval == ClipboardController::memoryReleaseDelay;
        });
    };
    const auto started = releasesStarted();
    for (int minute = 0; minute < 2; ++minute) {
        const std::optional<Scheduler::TimerID> sweep = newestSweep();
        ASSERT_TRUE(sweep);
        scheduler.advance(60s);
        ASSERT_TRUE(waitFor([&] { return newestSweep() != sweep; })) << "the loop stopped";
    }
    EXPECT_EQ(releasesStarted(), started) << "the list was read again";
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"kept"});
    copyAndWaitForToast("after the sweeps");
    EXPECT_EQ(test::previews(controller->recentClips()), (std::vector<std::string>{"after the sweeps", "kept"}));
}

TEST_F(ClipboardCaptureTest, ALockDuringAStoreKeepsTheRowButShowsNothing) {
    writer->gate.close();
    copy(std::string(70'000, 'y'));
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

    controller->lock();
    writer->gate.open();
    QFuture<bool> quit = controller->prepareForTermination();  // waits for the store to finish
    ASSERT_TRUE(settle(quit));
    EXPECT_TRUE(quit.result());
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_EQ(controller->status(), "");

    unlock(*controller);
    ASSERT_EQ(controller->recentClips().size(), 1u);
    EXPECT_EQ(controller->recentClips()[0].byteSize, 70'000);
}

// A lock and an unlock while a large copy is still being written: the unlock neither waits
// for that store nor fails because of it ("database is locked"), and once the store ends its
// clip is there whole, although the unlock swept leftover payload folders meanwhile, and the
// lists show it without anyone asking for them again.
TEST_F(ClipboardCaptureTest, AnUnlockWhileAStoreIsWritingNeitherWaitsForItNorLosesItsClip) {
    writer->gate.close();
    const std::string large(70'000, 'w');
    copy(large);
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));

    controller->lock();
    unlock(*controller);
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_EQ(controller->status(), "");
    EXPECT_EQ(writer->gate.waiting(), 1) << "the unlock waited for the store";
    QTest::qWait(300);  // the unlock's sweep of payload folders runs meanwhile

    writer->gate.open();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1u; }))
        << "the lists the unlock read never showed the clip stored after it";
    EXPECT_TRUE(toasts.shown.empty()) << "a copy made before the lock is stored quietly";
    auto data = controller->loadData(controller->recentClips()[0]);
    ASSERT_TRUE(settle(data));
    EXPECT_EQ(data.result(), bytes(large));
}

// A copy the clipboard holds when the lock comes, before the next poll saw it, was made
// before the lock: stored, quietly, not counted as seen by the unlock and lost. One made
// while paused is not.
TEST_F(ClipboardCaptureTest, ACopyNoPollSawBeforeTheLockIsStored) {
    pasteboard.copyTextFromOtherApplication("just before the lock");
    controller->lock();
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1u; }));
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"just before the lock"});
    EXPECT_TRUE(toasts.shown.empty());

    controller->toggleCapture();
    pasteboard.copyTextFromOtherApplication("while paused");
    controller->lock();
    unlock(*controller);
    copyAndWaitForToast("after the unlock");
    EXPECT_EQ(test::previews(controller->recentClips()),
              (std::vector<std::string>{"after the unlock", "just before the lock"}));
}

TEST_F(ClipboardCaptureTest, PausingCaptureNeedsAnOpenVault) {
    controller->toggleCapture();
    EXPECT_FALSE(controller->isCapturing());
    copy("while paused");
    controller->toggleCapture();
    EXPECT_TRUE(controller->isCapturing());
    copyAndWaitForToast("after resuming");
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"after resuming"});

    controller->lock();
    controller->toggleCapture();
    EXPECT_FALSE(controller->isCapturing());
}

}  // namespace
}  // namespace tovra
