/*
 * Polls a fake clipboard through a capture engine under a manual clock, so each test decides to
 * the millisecond when a poll happens. A test places a change on the pasteboard, then advances the
 * scheduler by the poll interval; the outcome arrives through onCopy, onSkip or onTooLarge, or
 * nowhere. Order matters: a change made before start or during a pause is passed over, and the
 * front application must be set before the tick that should see it. The cases cover which changes
 * are delivered, what a draft holds, how its source is chosen, and how the timer starts and stops.
 */
#include "capture/CaptureEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

using std::chrono::milliseconds;
using Reason = PasteboardSnapshotParser::SkipReason;

using test::b;

// Collects drafts and skip reasons so that tests can check both what arrived and what stayed
// silent. A test that expects a skip should also look at drafts, since the two lists are filled
// independently.
class CaptureEngineTest : public ::testing::Test {
protected:
    // The engine is built but not started, which lets a test put content on the clipboard or set
    // exclusions first. The editor is in front by default, so copies with no known owner are
    // attributed to it.
    CaptureEngineTest() {
        desktop.setFrontmost(editor);
        engine = std::make_unique<CaptureEngine>(pasteboard, desktop, scheduler, clock, 0.2);
        engine->onCopy = [this](const CapturedCopy& c) { drafts.push_back(c.draft()); };
        engine->onSkip = [this](Reason r) { skips.push_back(r); };
    }

    // Matches the 0.2 s given to the engine: one call is exactly one poll. After changing
    // pollInterval a test has to advance the scheduler itself.
    void tick() { scheduler.advance(milliseconds{200}); }

    FakePasteboard pasteboard;
    FakeFrontmostApplication desktop;
    // Must stay above the scheduler, whose initializer takes it; members are constructed in
    // declaration order.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    RunningApplication editor = FakeFrontmostApplication::makeApplication("org.example.Editor", "Editor", 42, 1);
    // Declared after the fakes it is built on, so it is destroyed before them. Held by pointer so
    // that a test can destroy it midway.
    std::unique_ptr<CaptureEngine> engine;
    std::vector<ClipDraft> drafts;
    std::vector<Reason> skips;
};

TEST_F(CaptureEngineTest, OnlyChangesMadeWhileRunningAreDeliveredOnceAtTheNextTick) {
    pasteboard.copyTextFromOtherApplication("before construction");
    // A separate engine, because the fixture's own is constructed before the test body can make a
    // change.
    CaptureEngine fresh(pasteboard, desktop, scheduler, clock, 0.2);
    std::vector<ClipDraft> got;
    fresh.onCopy = [&](const CapturedCopy& c) { got.push_back(c.draft()); };

    // Falls between construction and start, so start has to take note of the clipboard afresh; a
    // state remembered from construction would make this look new at the first tick.
    pasteboard.copyTextFromOtherApplication("while stopped");
    fresh.start();
    EXPECT_TRUE(fresh.isRunning());
    tick();
    EXPECT_TRUE(got.empty());

    pasteboard.copyTextFromOtherApplication("after start");
    // The timer has just fired at 200 ms. This reaches 399 ms, one short of the next tick, and the
    // following single millisecond completes it.
    scheduler.advance(milliseconds{199});
    EXPECT_TRUE(got.empty());  // not before the tick
    scheduler.advance(milliseconds{1});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].representations[0].payload().data(), b("after start"));
    EXPECT_EQ(got[0].sourceBundleID, "org.example.Editor");
    EXPECT_EQ(got[0].sourceAppName, "Editor");
    // Exact equality holds because no time is advanced between the delivering tick and this check.
    EXPECT_EQ(got[0].capturedAt, clock.now());

    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(got.size(), 1u);  // consumed once

    // Resuming behaves like starting: what was copied in between is passed over, not delivered
    // late.
    fresh.pause();
    pasteboard.copyTextFromOtherApplication("while paused");
    fresh.resume();
    tick();
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(CaptureEngineTest, IgnoreCurrentStateHidesTheChangeInAnyState) {
    engine->start();
    pasteboard.copyTextFromOtherApplication("our own write");
    engine->ignoreCurrentState();
    tick();

    // While stopped, start alone would pass over the change, as the first test shows. The extra
    // call must not upset that.
    engine->stop();
    pasteboard.copyTextFromOtherApplication("written while stopped");
    engine->ignoreCurrentState();
    engine->start();
    tick();
    EXPECT_TRUE(drafts.empty());
    EXPECT_TRUE(skips.empty());

    // Shows that ignoring covers the state at the time of the call and does not swallow the next
    // change.
    pasteboard.copyTextFromOtherApplication("a real copy");
    tick();
    EXPECT_EQ(drafts.size(), 1u);
}

// A change taken before its tick comes back to the caller, not to onCopy, and only once;
// a skipped one is reported as a tick reports it; nothing is taken while stopped.
TEST_F(CaptureEngineTest, AnUnseenCopyTakenBeforeItsTickIsHandedBackOnce) {
    pasteboard.copyTextFromOtherApplication("while stopped");
    EXPECT_FALSE(engine->takeUnseenCopy());

    engine->start();
    pasteboard.copyTextFromOtherApplication("taken");
    std::optional<CapturedCopy> taken = engine->takeUnseenCopy();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->draft().representations[0].payload().data(), b("taken"));
    EXPECT_FALSE(engine->takeUnseenCopy());
    tick();
    EXPECT_TRUE(drafts.empty());

    pasteboard.copyFromOtherApplication({{{"org.nspasteboard.ConcealedType", b("")}, {"public.utf8-plain-text", b("pw")}}});
    EXPECT_FALSE(engine->takeUnseenCopy());
    // No tick has run since the copy, so the reason was reported from within takeUnseenCopy
    // itself.
    EXPECT_EQ(skips.size(), 1u);
}

// Two types on the first item and one on the second give three representations, in order, with
// indexes 0, 0 and 1. The index is what still tells the items apart once they share a draft.
TEST_F(CaptureEngineTest, MultiItemCopyBecomesOneDraftWithItemIndexes) {
    engine->start();
    pasteboard.copyFromOtherApplication({
        {{"public.file-url", b("file:///tmp/a.txt")}, {"public.utf8-plain-text", b("a.txt")}},
        {{"public.file-url", b("file:///tmp/b.png")}},
    });
    tick();
    ASSERT_EQ(drafts.size(), 1u);
    const ClipDraft& d = drafts[0];
    EXPECT_EQ(d.kind, ClipKind::file);  // the first item's kind, though the second is an image
    ASSERT_EQ(d.representations.size(), 3u);
    EXPECT_EQ(d.representations[0].uti(), "public.file-url");
    EXPECT_EQ(d.representations[0].itemIndex(), 0);
    EXPECT_EQ(d.representations[1].uti(), "public.utf8-plain-text");
    EXPECT_EQ(d.representations[1].itemIndex(), 0);
    EXPECT_EQ(d.representations[2].payload().data(), b("file:///tmp/b.png"));
    EXPECT_EQ(d.representations[2].itemIndex(), 1);
}

TEST_F(CaptureEngineTest, AnItemWithoutDataPassesTheKindToTheNextItem) {
    engine->start();
    pasteboard.copyFromOtherApplication({
        {{"public.utf8-plain-text", {}}},
        {{"public.png", b("PNG")}, {"public.png", {}}},  // listed twice, data only once
        {{"public.utf8-plain-text", b("first")}, {"public.utf8-plain-text", b("last")}},
    });
    tick();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].kind, ClipKind::image);
    ASSERT_EQ(drafts[0].representations.size(), 2u);
    EXPECT_EQ(drafts[0].representations[0].payload().data(), b("PNG"));
    // Item 0 gave no representation, yet the indexes stay 1 and 2: they are positions on the
    // clipboard and are not renumbered.
    EXPECT_EQ(drafts[0].representations[0].itemIndex(), 1);
    // For a type listed twice with data the later entry wins, while the empty second PNG entry
    // above did not displace the first.
    EXPECT_EQ(drafts[0].representations[1].payload().data(), b("last"));
    EXPECT_EQ(drafts[0].representations[1].itemIndex(), 2);
}

TEST_F(CaptureEngineTest, SkippedChangesReportOneReasonAndDeliverNothing) {
    engine->excludedBundleIDs = {"com.example.Vault"};
    engine->start();
    struct Case {
        std::vector<PasteboardItem> items;
        std::optional<RunningApplication> frontmost;
        Reason expected;
    };
    const auto vault = FakeFrontmostApplication::makeApplication("com.example.Vault", "Vault", 7, 2);
    // One item decides for the whole change: in the first case the marker sits on the second item,
    // and in the third an item without types follows good text. The text beside them is not
    // delivered either.
    const std::vector<Case> cases{
        {{FakePasteboard::textItem("x"), {{"org.nspasteboard.ConcealedType", b("")}, {"public.utf8-plain-text", b("pw")}}},
         editor, Reason::concealed},
        {{FakePasteboard::textItem("plain text")}, vault, Reason::excludedApp},
        {{FakePasteboard::textItem("x"), {}}, editor, Reason::empty},
        {{{{"app.tovra.self", Bytes{1}}, {"public.utf8-plain-text", b("mine")}}}, std::nullopt, Reason::selfWrite},
    };
    for (const auto& c : cases) {
        desktop.setFrontmost(c.frontmost);
        pasteboard.copyFromOtherApplication(c.items);
        tick();
    }
    EXPECT_EQ(skips, (std::vector<Reason>{Reason::concealed, Reason::excludedApp, Reason::empty, Reason::selfWrite}));
    EXPECT_TRUE(drafts.empty());

    // Without a skip callback a skipped change simply vanishes.
    engine->onSkip = nullptr;
    pasteboard.copyFromOtherApplication(cases[0].items);
    tick();
    // Still the four from the loop; the fifth change was dropped without a report.
    EXPECT_EQ(skips.size(), 4u);
    EXPECT_TRUE(drafts.empty());
}

TEST_F(CaptureEngineTest, SourceWithoutBundleIDIsNeverExcludedAndNoFrontmostOrOursIsUnknown) {
    engine->excludedBundleIDs = {"", "com.example.Vault"};
    engine->start();
    // With no bundle id there is nothing for the exclusion list to match, so the copy is stored
    // under the name alone.
    desktop.setFrontmost(FakeFrontmostApplication::makeApplication(std::nullopt, "Nameless", 9, 3));
    pasteboard.copyTextFromOtherApplication("one");
    tick();
    desktop.setFrontmost(std::nullopt);
    pasteboard.copyTextFromOtherApplication("two");
    tick();
    // A command-line tool copies while a window of this program is in front: no known source.
    engine->ownBundleID = "app.tovra";
    desktop.setFrontmost(FakeFrontmostApplication::makeApplication("app.tovra", "Tovra", 10, 4));
    pasteboard.copyTextFromOtherApplication("three");
    tick();
    ASSERT_EQ(drafts.size(), 3u);
    EXPECT_FALSE(drafts[0].sourceBundleID);
    EXPECT_EQ(drafts[0].sourceAppName, "Nameless");
    EXPECT_FALSE(drafts[1].sourceBundleID);
    EXPECT_FALSE(drafts[1].sourceAppName);
    // The copy itself is kept; only the id and name are dropped when the front application has the
    // engine's own bundle id. That id was set while the engine was running and counted at the next
    // tick.
    EXPECT_FALSE(drafts[2].sourceBundleID);
    EXPECT_FALSE(drafts[2].sourceAppName);
}

// The program that copied is the one that owns the clipboard: a user who copies in an excluded
// password manager and switches to a browser before the tick still has the copy skipped.
TEST_F(CaptureEngineTest, TheSourceIsTheClipboardOwnersApplicationWhenThatIsKnown) {
    const RunningApplication vault = FakeFrontmostApplication::makeApplication("com.example.Vault", "Vault", 50, 20);
    const RunningApplication browser = FakeFrontmostApplication::makeApplication("org.example.Browser", "Browser", 51, 21);
    constexpr std::uint64_t vaultHelperWindow = 30;  // the hidden window the vault owns the clipboard with
    constexpr std::uint64_t toolWindow = 31;         // a command-line tool's window: no known application
    // Only the vault's window is registered. Window 31 stays unknown, so the lookup finds no
    // application and the source falls back to the one in front.
    desktop.addWindow(vaultHelperWindow, vault);
    engine->excludedBundleIDs = {"com.example.Vault"};
    engine->start();

    struct Case {
        const char* name;
        std::uint64_t owner;
        std::optional<std::string> storedFrom;  // absent: skipped as excluded
    };
    const Case cases[] = {
        {"copied in the vault, browser in front at the tick", vaultHelperWindow, std::nullopt},
        {"copied by a tool without an application", toolWindow, "org.example.Browser"},
        {"owner not told", 0, "org.example.Browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are shared by all cases, so leftovers from the previous one would spoil the
        // counts below.
        drafts.clear();
        skips.clear();
        pasteboard.copyTextFromOtherApplication(c.name, c.owner);
        desktop.setFrontmost(browser);
        tick();
        if (c.storedFrom) {
            ASSERT_EQ(drafts.size(), 1u);
            EXPECT_EQ(drafts[0].sourceBundleID, c.storedFrom);
        } else {
            EXPECT_TRUE(drafts.empty());
            EXPECT_EQ(skips, std::vector<Reason>{Reason::excludedApp});
        }
    }

    // The owner's application names the source of what is stored, too.
    drafts.clear();
    // The browser is still in front from the loop, so the editor's name can only have come from
    // the owner of window 40.
    desktop.addWindow(40, editor);
    pasteboard.copyTextFromOtherApplication("from the editor", 40);
    tick();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].sourceBundleID, "org.example.Editor");
    EXPECT_EQ(drafts[0].sourceAppName, "Editor");
}

TEST_F(CaptureEngineTest, ChangesWithoutUsableContentAreConsumedQuietly) {
    engine->start();
    pasteboard.copyFromOtherApplication({{{"public.utf8-plain-text", {}}, {"public.png", {}}}});
    tick();
    pasteboard.copyFromOtherApplication({});
    tick();
    pasteboard.setReadFails(true);
    pasteboard.copyTextFromOtherApplication("unreadable");
    tick();
    const int reads = pasteboard.itemReads();
    // One read for each of the three changes, the failed one included.
    EXPECT_EQ(reads, 3);
    // Reading works again, but the failed change already counts as seen and is not retried.
    pasteboard.setReadFails(false);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(pasteboard.itemReads(), reads);  // idle ticks only read the change count
    EXPECT_TRUE(drafts.empty());
    EXPECT_TRUE(skips.empty());
}

// A change whose data the clipboard left out for its size is reported, with the limit, when
// nothing of it can be captured; a change that is skipped stays skipped.
TEST_F(CaptureEngineTest, AChangeLeftOutForItsSizeIsReportedWhenNothingIsCaptured) {
    std::vector<std::size_t> tooLarge;
    engine->onTooLarge = [&](std::size_t limit) { tooLarge.push_back(limit); };
    engine->excludedBundleIDs = {"com.example.Vault"};
    engine->start();

    pasteboard.copyTooLargeTextFromOtherApplication(1000);
    tick();
    EXPECT_EQ(tooLarge, std::vector<std::size_t>{1000});
    EXPECT_TRUE(drafts.empty());

    // Exclusion takes precedence over size: the same oversized copy now yields a skip, and the
    // size report count stays at one.
    desktop.setFrontmost(FakeFrontmostApplication::makeApplication("com.example.Vault", "Vault", 7, 2));
    pasteboard.copyTooLargeTextFromOtherApplication(1000);
    tick();
    EXPECT_EQ(skips, std::vector<Reason>{Reason::excludedApp});
    EXPECT_EQ(tooLarge.size(), 1u);

    desktop.setFrontmost(editor);
    pasteboard.copyTextFromOtherApplication("fits");
    tick();
    EXPECT_EQ(drafts.size(), 1u);
    EXPECT_EQ(tooLarge.size(), 1u);
}

TEST_F(CaptureEngineTest, TimerLifecycle) {
    engine->start();
    // A second start must not add a timer, or each interval would poll twice.
    engine->start();
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
    ASSERT_EQ(scheduler.requests().size(), 1u);
    EXPECT_EQ(scheduler.requests()[0].interval, milliseconds{200});
    EXPECT_TRUE(scheduler.requests()[0].repeating);

    engine->pollInterval = 0.5;  // takes effect at the next start
    engine->pause();
    // Stopping what is already paused is harmless, and resume below still starts the engine from
    // there.
    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    engine->resume();
    EXPECT_EQ(scheduler.requests().back().interval, milliseconds{500});

    // A callback may stop the engine inside its own tick.
    engine->onCopy = [this](const CapturedCopy&) { engine->stop(); };
    pasteboard.copyTextFromOtherApplication("x");
    // The interval is now 500 ms, so tick() with its 200 ms would not reach the poll.
    scheduler.advance(milliseconds{500});
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);

    // Destroying a running engine leaves no timer that could reach it.
    engine->start();
    engine.reset();
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    pasteboard.copyTextFromOtherApplication("y");
    // Covers two of the 500 ms intervals, so a timer that had outlived the engine would fire here.
    scheduler.advance(milliseconds{1000});
}

TEST_F(CaptureEngineTest, ThousandsOfTypesOnOneItem) {
    engine->start();
    PasteboardItem item;
    for (int i = 0; i < 3000; ++i) item.push_back({"com.example.type" + std::to_string(i), Bytes{1}});
    item.push_back({"public.utf8-plain-text", b("text")});
    pasteboard.copyFromOtherApplication({item});
    tick();
    ASSERT_EQ(drafts.size(), 1u);
    // 3000 made-up types plus the text: none is cut off. The text was added last yet comes first,
    // so the order of a draft is not simply the order of listing.
    EXPECT_EQ(drafts[0].representations.size(), 3001u);
    EXPECT_EQ(drafts[0].representations[0].uti(), "public.utf8-plain-text");
}

}  // namespace
}  // namespace tovra
