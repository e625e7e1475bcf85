/*
 * Runs the real PasteAction and CaptureEngine against one fake pasteboard, to show that capture
 * skips what the action writes. Each write is followed by a step of the manual clock, which lets
 * the engine look at the pasteboard and report through onSkip or onCopy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "capture/CaptureEngine.h"
#include "paste/PasteAction.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Every write of ours must be recognised by capture as our own, whichever way it was made.
TEST(SelfWriteTest, CaptureSkipsEveryWriteOfThePasteAction) {
    FakePasteboard pasteboard;
    FakeFrontmostApplication frontmost;
    ManualClock clock;
    ManualScheduler scheduler(clock);
    FakeSyntheticKeyboard keyboard;
    PasteAction action(pasteboard, keyboard);
    CaptureEngine engine(pasteboard, frontmost, scheduler, clock, 0.2);
    std::vector<PasteboardSnapshotParser::SkipReason> skips;
    int drafts = 0;
    engine.onSkip = [&](PasteboardSnapshotParser::SkipReason reason) { skips.push_back(reason); };
    engine.onCopy = [&](const CapturedCopy&) { ++drafts; };
    engine.start();

    const Bytes text{'h', 'i'};
    action.writeToPasteboard("public.utf8-plain-text", text, false);
    // Matches the engine's interval of 0.2. Each write needs its own step, since the next one
    // replaces the content before capture could have seen it.
    scheduler.advance(200ms);
    ASSERT_TRUE(action.writeItems({{{"public.png", Bytes{1}}}, {{"public.rtf", Bytes{'{'}}}}, pasteboard));
    scheduler.advance(200ms);
    ASSERT_TRUE(action.writeToPasteboard(PasteboardItem{{"public.html", Bytes{'<', 'b', '>'}}}));
    scheduler.advance(200ms);

    EXPECT_EQ(drafts, 0);
    // Skips are counted per write, not per item: the second write holds two items, yet three
    // writes give three skips.
    EXPECT_EQ(skips, std::vector<PasteboardSnapshotParser::SkipReason>(3, PasteboardSnapshotParser::SkipReason::selfWrite));
}

}  // namespace
}  // namespace tovra
