/*
 * Checks the two halves of opening a panel by hovering at a screen edge. The geometry part decides
 * whether a point lies in an edge's trigger band and where the panel then goes; the intent part
 * turns a series of timed samples into a single signal to open. Time is passed in as plain
 * seconds, so no test waits.
 */
#include <gtest/gtest.h>

#include "core/HoverGeometry.h"
#include "core/HoverIntent.h"

namespace tovra {
namespace {

const Rect screen{0, 0, 1000, 800};  // middle x 500, middle y 400

TEST(ScreenEdge, RawValues) {
    EXPECT_EQ(screenEdgeFromRawValue("top"), ScreenEdge::top);
    EXPECT_EQ(screenEdgeFromRawValue("right"), ScreenEdge::right);
    EXPECT_FALSE(screenEdgeFromRawValue("Top").has_value());
    EXPECT_FALSE(screenEdgeFromRawValue("").has_value());
    EXPECT_EQ(rawValue(ScreenEdge::bottom), "bottom");
}

TEST(HoverGeometry, ContainsBand) {
    // The band reaches 4 points in from the edge, that depth included, and less than 90 to either
    // side of the edge's middle. The y axis grows upwards, so top is at the maximum y. The screen
    // contains its minimum coordinates but not its maximum ones, hence y 0 hits the bottom while y
    // 800 misses the top.
    struct Case {
        Point p;
        ScreenEdge edge;
        bool expected;
    } cases[] = {
        {{500, 796}, ScreenEdge::top, true},     // exactly 4 below the maximum y
        {{500, 795.9}, ScreenEdge::top, false},  // deeper than the band
        {{500, 800}, ScreenEdge::top, false},    // the maximum y is outside the screen
        {{590, 799}, ScreenEdge::top, false},    // exactly 90 from the middle
        {{410, 799}, ScreenEdge::top, false},
        {{589.9, 799}, ScreenEdge::top, true},
        {{500, 0}, ScreenEdge::bottom, true},
        {{500, 4}, ScreenEdge::bottom, true},
        {{500, -1}, ScreenEdge::bottom, false},
        {{0, 400}, ScreenEdge::left, true},
        {{4, 489}, ScreenEdge::left, true},
        {{4, 490}, ScreenEdge::left, false},
        {{999, 400}, ScreenEdge::right, true},
        {{995.9, 400}, ScreenEdge::right, false},
        {{1000, 400}, ScreenEdge::right, false},
        {{500, 799}, ScreenEdge::bottom, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoverGeometry::contains(c.p, screen, c.edge), c.expected)
            << c.p.x << "," << c.p.y << " " << rawValue(c.edge);
    }
}

TEST(HoverGeometry, PanelFrame) {
    const Rect visible{100, 50, 800, 600};  // mid 500, 350; max 900, 650
    // The panel keeps 12 points from the visible frame and is centred along its edge. At the top,
    // width 940 shrinks to 800 - 24 = 776 and y is 650 - 12 - 200 = 438; at the right, x is 900 -
    // 12 - 300 = 588.
    struct Case {
        Size size;
        ScreenEdge edge;
        Rect expected;
    } cases[] = {
        {{940, 200}, ScreenEdge::top, {112, 438, 776, 200}},
        {{300, 200}, ScreenEdge::top, {350, 438, 300, 200}},
        {{300, 200}, ScreenEdge::bottom, {350, 62, 300, 200}},
        {{300, 200}, ScreenEdge::left, {112, 250, 300, 200}},
        {{300, 200}, ScreenEdge::right, {588, 250, 300, 200}},
        {{300, 1000}, ScreenEdge::right, {588, 62, 300, 576}},
    };
    for (const auto& c : cases) EXPECT_EQ(HoverGeometry::panelFrame(visible, c.size, c.edge), c.expected);
    // A visible frame smaller than the insets still gives a 1-point panel.
    const Rect tiny = HoverGeometry::panelFrame({0, 0, 10, 10}, {50, 50}, ScreenEdge::top);
    // 10 - 24 would be negative, so the size is held at 1.
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
}

TEST(HoverIntent, FiresOncePerStay) {
    HoverIntent intent;
    int fired = 0;
    double firstFire = -1;
    for (int i = 0; i <= 20; ++i) {
        // The sample at 10.6 doesn't fire: in doubles, 10.6 - 10 comes out just under 0.6, so the
        // next one, 10.72, is the first to pass.
        const double now = 10 + i * 0.12;
        if (intent.shouldOpen("top", now, true)) {
            ++fired;
            if (firstFire < 0) firstFire = now;
        }
    }
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(firstFire, 10.72, 1e-9);  // the first sample at least 0.6 s after entry

    // Another zone and back restarts the dwell.
    EXPECT_FALSE(intent.shouldOpen("dock", 20.0, true));
    // Returning at 20.1 starts a new dwell and clears the earlier firing: 20.5 is only 0.4 s in,
    // 20.75 is 0.65 s.
    EXPECT_FALSE(intent.shouldOpen("top", 20.1, true));
    EXPECT_FALSE(intent.shouldOpen("top", 20.5, true));
    EXPECT_TRUE(intent.shouldOpen("top", 20.75, true));
}

TEST(HoverIntent, NotAllowedOrNoZoneResets) {
    HoverIntent intent;
    EXPECT_FALSE(intent.shouldOpen("top", 0.0, true));
    EXPECT_FALSE(intent.shouldOpen("top", 0.5, false));
    EXPECT_FALSE(intent.zone.has_value());
    // The missing zone is what marks that no dwell is running, so enteredAt means nothing until a
    // zone is entered again.
    EXPECT_EQ(intent.enteredAt, 0.0);  // reset keeps enteredAt
    // Had the dwell from 0.0 survived the disallowed sample, 0.7 s would have been enough to fire
    // here.
    EXPECT_FALSE(intent.shouldOpen("top", 0.7, true));  // a new dwell starts here
    EXPECT_TRUE(intent.shouldOpen("top", 1.3, true));
    EXPECT_FALSE(intent.shouldOpen(std::nullopt, 1.4, true));
    // Leaving the zones clears the fired mark too, so a later stay can open again.
    EXPECT_FALSE(intent.fired);
}

}  // namespace
}  // namespace tovra
