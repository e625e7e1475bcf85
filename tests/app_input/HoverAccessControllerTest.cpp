/*
 * Runs a HoverAccessController on a manual clock and scheduler, so its 120 ms polls and 0.6 s
 * dwell need no real waiting. A test chooses the setting, calls start(), places the fake pointer
 * and moves time on with run(). Polls that fall due read the pointer and the screens, and an
 * opening is noted with its screen, side and time. A dwell counts from the poll that first sees
 * the pointer in a zone, not from the move, so times in the tests are worked out in whole polls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/input/HoverAccessController.h"
#include "controller/Settings.h"
#include "platform/fake/FakePointerSource.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Tests change the list while the controller runs; screens() returns a copy of its present state,
// so the change is seen the next time it is asked.
class FakeScreens final : public HoverScreens {
public:
    std::vector<HoverScreen> list;
    QRect primary;
    std::vector<HoverScreen> screens() const override { return list; }
    QRect primaryGeometry() const override { return primary; }
};

struct Opened {
    QRect geometry;
    bool nearDock;
    // Seconds of manual time since the fixture was made.
    double at;
};

class HoverAccessTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Settings settings{QString::fromStdString((dir / "Tovra.conf").string())};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakePointerSource pointer;
    FakeScreens screens;
    // Declared after the objects it is built from, since members are initialized in order of
    // declaration.
    HoverAccessController hover{settings, scheduler, clock, pointer, screens};
    std::vector<Opened> opened;
    bool allowed = true;
    std::chrono::steady_clock::time_point t0 = clock.monotonicNow();

    void SetUp() override {
        // One 1280×800 screen with a 48-point panel at the bottom.
        screens.primary = QRect(0, 0, 1280, 800);
        // The second rectangle is the area left free by panels. It ends at 752 of 800, and that
        // gap is what marks the bottom as the dock side.
        screens.list = {{nullptr, QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 752)}};
        hover.setCanOpen([this] { return allowed; });
        hover.setOpen([this](const HoverScreen& screen, bool nearDock) {
            opened.push_back({screen.geometry, nearDock, seconds()});
        });
    }
    double seconds() const { return std::chrono::duration<double>(clock.monotonicNow() - t0).count(); }
    void run(std::chrono::milliseconds by) { scheduler.advance(by); }
};

TEST_F(HoverAccessTest, PollsOnlyWhileTheSettingListens) {
    settings.setHoverAccessLocation(HoverLocation::top);
    EXPECT_EQ(scheduler.activeTimerCount(), 0u) << "nothing polls before start()";
    hover.start();
    ASSERT_TRUE(hover.isPolling());
    // Requests count the timers ever asked for, active timers those still running. Going from top
    // to both must leave one request; off and then dock makes a second.
    ASSERT_EQ(scheduler.requests().size(), 1u);
    EXPECT_EQ(scheduler.requests()[0].interval, 120ms);
    EXPECT_TRUE(scheduler.requests()[0].repeating);

    settings.setHoverAccessLocation(HoverLocation::both);  // the running timer stays
    EXPECT_EQ(scheduler.requests().size(), 1u);
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);

    settings.setHoverAccessLocation(HoverLocation::off);
    EXPECT_FALSE(hover.isPolling());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);

    settings.setHoverAccessLocation(HoverLocation::dock);  // a new timer
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
    EXPECT_EQ(scheduler.requests().size(), 2u);

    // Raw values are case-sensitive, and an unknown one has to stop the running timer just as off
    // does.
    settings.setValue("hoverAccessLocation", "Top");  // no raw value: off
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);

    hover.start();  // a second start changes nothing
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
}

TEST_F(HoverAccessTest, OffStopsADwellInProgress) {
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(640, 0);
    // Polls run at 120, 240, 360 and 480 ms, so the zone was entered at 120 and the dwell is 360
    // ms old.
    run(480ms);
    ASSERT_TRUE(hover.intent().zone.has_value());
    settings.setHoverAccessLocation(HoverLocation::off);
    EXPECT_FALSE(hover.intent().zone.has_value());
    settings.setHoverAccessLocation(HoverLocation::top);
    // The new timer enters the zone at 600 ms, so the dwell is only 360 ms old at 960. Had the old
    // one survived, it would have opened from 720 on.
    run(480ms);
    EXPECT_TRUE(opened.empty()) << "the dwell starts again after off";
    run(360ms);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HoverAccessTest, WhereThePointerCannotBeReadHoverIsOff) {
    pointer.setAvailable(false);
    settings.setHoverAccessLocation(HoverLocation::both);
    hover.start();
    EXPECT_FALSE(hover.isPolling());
    EXPECT_EQ(pointer.reads(), 0);
}

TEST_F(HoverAccessTest, TopEdgeOpensAfterTheDwellAndOnlyOnce) {
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(640, 0);
    // The last poll in this span is at 600 ms, 480 ms after the zone was entered. The next two, at
    // 720 and 840, complete the dwell.
    run(700ms);  // first poll at 0.12 s: the zone is entered then
    EXPECT_TRUE(opened.empty()) << "opened before the dwell";
    run(140ms);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_GE(opened[0].at, 0.12 + 0.6 - 1e-9);
    EXPECT_EQ(opened[0].geometry, QRect(0, 0, 1280, 800));
    EXPECT_FALSE(opened[0].nearDock);
    run(3s);
    EXPECT_EQ(opened.size(), 1u) << "resting there fires once";

    // While the gallery is up it may not open; when it has closed, another dwell opens it.
    allowed = false;
    // Two polls find opening forbidden, which ends the old visit although the pointer has not
    // moved. The next poll after that enters the zone afresh: 600 ms hold five polls, which make
    // only 480 ms of dwell.
    run(240ms);
    allowed = true;
    run(600ms);
    EXPECT_EQ(opened.size(), 1u);
    run(240ms);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(HoverAccessTest, OutsideTheBandNothingOpens) {
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    // Just below the top band, 90 points to either side of the centre at 640, on the bottom edge,
    // and off the screen. Two seconds is well beyond a dwell.
    for (QPoint p : {QPoint(640, 4), QPoint(550, 0), QPoint(730, 0), QPoint(640, 799), QPoint(-5, -5)}) {
        pointer.moveTo(p.x(), p.y());
        run(2s);
        EXPECT_TRUE(opened.empty()) << p.x() << "," << p.y();
    }
}

TEST_F(HoverAccessTest, AHeldButtonNeverOpensAndRestartsTheDwell) {
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(640, 0);
    run(480ms);
    pointer.setButtonDown(true);
    // Five seconds would be enough for several dwells, so a held button has to clear the zone and
    // not merely delay the opening.
    run(5s);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(hover.intent().zone.has_value());
    pointer.setButtonDown(false);
    run(600ms);  // released just after a poll: the dwell counts from the next one
    EXPECT_TRUE(opened.empty());
    run(240ms);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HoverAccessTest, LeavingTheZoneRestartsTheDwell) {
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(640, 0);
    run(480ms);
    pointer.moveTo(640, 300);
    // One poll, at 600 ms, sees the pointer outside. It enters again at 720, which is when the
    // first dwell would have been complete, and so is due at 1320.
    run(120ms);
    pointer.moveTo(640, 1);
    run(600ms);
    EXPECT_TRUE(opened.empty());
    run(240ms);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HoverAccessTest, DockEdgeIsTheSideWithThePanel) {
    struct Case {
        HoverLocation setting;
        QRect available;
        QPoint pointer;
        bool opens;
        bool nearDock;
    } cases[] = {
        {HoverLocation::dock, QRect(0, 0, 1280, 752), QPoint(640, 799), true, true},   // bottom panel
        {HoverLocation::dock, QRect(64, 0, 1216, 800), QPoint(0, 400), true, true},    // left dock
        {HoverLocation::dock, QRect(64, 0, 1216, 800), QPoint(640, 799), false, false},
        {HoverLocation::dock, QRect(0, 0, 1280, 800), QPoint(640, 799), true, true},   // no panel: bottom
        {HoverLocation::dock, QRect(0, 0, 1280, 752), QPoint(640, 0), false, false},   // top does not listen
        {HoverLocation::top, QRect(0, 0, 1280, 752), QPoint(640, 799), false, false},  // dock does not listen
        {HoverLocation::both, QRect(0, 0, 1280, 752), QPoint(640, 799), true, true},
        {HoverLocation::both, QRect(0, 0, 1280, 752), QPoint(640, 0), true, false},
        {HoverLocation::both, QRect(0, 32, 1280, 768), QPoint(640, 0), true, true},    // dock on top: near dock
    };
    for (const Case& c : cases) {
        opened.clear();
        // Turning the setting off ends the dwell of the previous row, and the screens are replaced
        // while nothing polls. From the second row on, start() has no effect; setting the new
        // location starts the timer.
        settings.setHoverAccessLocation(HoverLocation::off);
        screens.list = {{nullptr, QRect(0, 0, 1280, 800), c.available}};
        settings.setHoverAccessLocation(c.setting);
        hover.start();
        pointer.moveTo(c.pointer.x(), c.pointer.y());
        run(1s);
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u) << rawValue(c.setting).toStdString() << " " << c.pointer.x() << ","
                                                      << c.pointer.y();
        // A row that opens nothing has no side to compare.
        if (c.opens) {
            EXPECT_EQ(opened[0].nearDock, c.nearDock) << rawValue(c.setting).toStdString();
        }
    }
}

// On a scaled screen the pointer pushed against the bottom or right edge can read one point
// past it (its last device pixel rounded up): still that screen's edge. Past an unscaled
// screen, or farther, it is on no screen.
TEST_F(HoverAccessTest, OnePointPastAScaledScreensEdgeIsThatEdge) {
    struct Case {
        double ratio;
        QRect available;
        QPoint pointer;
        bool opens;
    } cases[] = {
        {2, QRect(0, 0, 1280, 752), QPoint(640, 800), true},
        {2, QRect(0, 0, 1216, 800), QPoint(1280, 400), true},  // right dock
        {1.5, QRect(0, 0, 1280, 752), QPoint(700, 800), true},
        {2, QRect(0, 0, 1280, 752), QPoint(640, 802), false},  // farther
        {1, QRect(0, 0, 1280, 752), QPoint(640, 800), false},  // unscaled: nothing rounds there
    };
    for (const Case& c : cases) {
        opened.clear();
        settings.setHoverAccessLocation(HoverLocation::off);
        // The fourth value is the scale. The screen covers y from 0 to 799, so 800 is one point
        // past it and 802 is three; in the right dock row x ends at 1279 and the pointer reads
        // 1280.
        screens.list = {{nullptr, QRect(0, 0, 1280, 800), c.available, c.ratio}};
        settings.setHoverAccessLocation(HoverLocation::dock);
        hover.start();
        pointer.moveTo(c.pointer.x(), c.pointer.y());
        run(1s);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.ratio << " " << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST_F(HoverAccessTest, MovingToAnotherScreensZoneRestartsTheDwell) {
    screens.list.push_back({nullptr, QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080)});
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(640, 0);
    run(480ms);
    // The centre of the second screen's top edge: 1280 + 1920 / 2. Both points are in a top zone,
    // so only the change of screen can restart the dwell; carried over, it would have opened at
    // 720 ms.
    pointer.moveTo(2240, 0);
    run(600ms);
    EXPECT_TRUE(opened.empty());
    run(240ms);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].geometry, QRect(1280, 0, 1920, 1080));
}

TEST_F(HoverAccessTest, AScreenThatGoesAwayDuringTheDwellIsNeverOpenedOn) {
    const QRect second(1280, 0, 1920, 1080);
    screens.list.push_back({nullptr, second, second});
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(2240, 0);
    run(480ms);
    screens.list.pop_back();  // unplugged; the pointer is now on no screen
    run(2s);
    EXPECT_TRUE(opened.empty());

    // Plugged in again with another size: its zone is a new one, and the dwell starts over.
    const QRect smaller(1280, 0, 1280, 1024);
    screens.list.push_back({nullptr, smaller, smaller});
    pointer.moveTo(1920, 0);
    run(480ms);
    // The screen changes size in mid-dwell and the pointer follows its centre from 1920 to 2080. A
    // dwell that was kept would be complete within the next 600 ms.
    screens.list.back() = {nullptr, QRect(1280, 0, 1600, 900), QRect(1280, 0, 1600, 900)};
    pointer.moveTo(2080, 0);
    run(600ms);
    EXPECT_TRUE(opened.empty());
    run(240ms);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].geometry, QRect(1280, 0, 1600, 900));
}

TEST_F(HoverAccessTest, CanOpenIsAskedOnEveryPollOnAScreen) {
    int asked = 0;
    hover.setCanOpen([&] { return ++asked, false; });
    settings.setHoverAccessLocation(HoverLocation::top);
    hover.start();
    pointer.moveTo(100, 400);  // on the screen, in no zone
    run(1200ms);
    // 1200 ms hold ten polls of 120 ms, with one question each, although the pointer is in no
    // zone. This is how the controller notices that opening was forbidden for a while.
    EXPECT_EQ(asked, 10);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace tovra
