/*
 * Checks the geometry the gallery panel gets from a screen's free area, without opening a window.
 * One table runs GalleryPanel::frame for the top and the dock edge, a few calls pin down the
 * width, and the last table checks which side counts as the dock edge. Expected frames are in
 * desktop coordinates, so a second screen's offset is part of them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/gallery/GalleryPanelPlacement.h"

namespace tovra {
namespace {

// A 1920 × 1080 screen, alone or to the right of a second one, with a 32-high bar or a dock
// on one side.
constexpr QRect kWide{0, 0, 1920, 1080};
constexpr QRect kSecond{1920, 0, 1280, 1024};

TEST(GalleryPanelPlacementTest, FramesAgainstTheTopOrTheDockEdge) {
    struct Case {
        std::string name;
        std::optional<GalleryScreen> screen;
        bool nearDock;
        QRect expected;
    };
    // The frame is at most 940 by 348, 12 from its edge and centred along it. With a bar of 32 on
    // top, x is (1920 - 940) / 2 = 490 and y is 32 + 12 = 44; with a left dock of 64, x is 64 + 12
    // = 76 and y is (1080 - 348) / 2 = 366. On the 20 by 20 screen 20 - 24 is negative, so both
    // sizes stop at 1.
    const std::vector<Case> cases{
        {"no screen: 940 wide at the origin", std::nullopt, true, {0, 0, 940, 348}},
        {"top edge, bar at the top", GalleryScreen{kWide, {0, 32, 1920, 1048}}, false, {490, 44, 940, 348}},
        {"top edge ignores a bottom dock", GalleryScreen{kWide, {0, 0, 1920, 1040}}, false, {490, 12, 940, 348}},
        {"dock at the bottom", GalleryScreen{kWide, {0, 0, 1920, 1040}}, true, {490, 1040 - 12 - 348, 940, 348}},
        {"dock on the left: 12 in, centred vertically, not rotated", GalleryScreen{kWide, {64, 0, 1856, 1080}}, true,
         {76, 366, 940, 348}},
        {"dock on the right", GalleryScreen{kWide, {0, 0, 1856, 1080}}, true, {1856 - 12 - 940, 366, 940, 348}},
        {"dock on top counts as the top", GalleryScreen{kWide, {0, 40, 1920, 1040}}, true, {490, 52, 940, 348}},
        {"nothing inset: the bottom", GalleryScreen{kWide, kWide}, true, {490, 1080 - 12 - 348, 940, 348}},
        {"narrow screen: 24 narrower than the free area", GalleryScreen{{0, 0, 800, 600}, {0, 0, 800, 600}}, false,
         {12, 12, 776, 348}},
        {"exactly 964 free: 940", GalleryScreen{{0, 0, 964, 700}, {0, 0, 964, 700}}, false, {12, 12, 940, 348}},
        {"second screen, top", GalleryScreen{kSecond, {1920, 28, 1280, 996}}, false, {1920 + 170, 40, 940, 348}},
        {"second screen, its own left dock", GalleryScreen{kSecond, {1984, 0, 1216, 1024}}, true, {1996, 338, 940, 348}},
        {"second screen above the first (negative y)", GalleryScreen{{0, -900, 1440, 900}, {0, -900, 1440, 860}}, true,
         {250, -900 + 860 - 12 - 348, 940, 348}},
        // Shorter than the panel plus its margins: the whole panel stays on screen, clamped.
        {"short screen, top", GalleryScreen{{0, 0, 1280, 300}, {0, 0, 1280, 300}}, false, {170, 12, 940, 276}},
        {"short screen, bottom dock", GalleryScreen{{0, 0, 1280, 340}, {0, 0, 1280, 300}}, true, {170, 12, 940, 276}},
        {"tiny screen never below 1", GalleryScreen{{0, 0, 20, 20}, {0, 0, 20, 20}}, false, {10, 12, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GalleryPanel::frame(c.screen, c.nearDock), c.expected) << c.name;
        if (c.screen) {
            const QRect frame = GalleryPanel::frame(c.screen, c.nearDock);
            // Margins of 12 on both sides take 24, so a smaller area cannot hold them and a panel;
            // of the rows with a screen, the 20 by 20 one alone is left out.
            if (c.screen->available.width() >= 26 && c.screen->available.height() >= 26) {
                EXPECT_TRUE(c.screen->available.contains(frame)) << c.name;
            }
        }
    }
}

// The width is the free width less 24, held between 1 and 940: 963 gives 939, while 10 gives -14
// and so 1.
TEST(GalleryPanelPlacementTest, ContentWidthIsTheUnclampedPanelWidth) {
    EXPECT_EQ(GalleryPanel::width(std::nullopt), 940);
    EXPECT_EQ(GalleryPanel::width(GalleryScreen{kWide, kWide}), 940);
    EXPECT_EQ(GalleryPanel::width(GalleryScreen{{0, 0, 963, 700}, {0, 0, 963, 700}}), 939);
    EXPECT_EQ(GalleryPanel::width(GalleryScreen{{0, 0, 10, 10}, {0, 0, 10, 10}}), 1);
}

TEST(GalleryPanelPlacementTest, DockEdgeIsTheMostInsetSide) {
    struct Case {
        QRect available;
        ScreenEdge expected;
    };
    // An inset is the gap between a side of kWide and the same side of the free area: 48 + 1872 =
    // 1920 leaves 48 on the left and nothing on the right. When no side has a gap, the bottom is
    // the answer.
    const std::vector<Case> cases{
        {{0, 0, 1920, 1080}, ScreenEdge::bottom},  {{0, 0, 1920, 1040}, ScreenEdge::bottom},
        {{48, 0, 1872, 1080}, ScreenEdge::left},   {{0, 0, 1872, 1080}, ScreenEdge::right},
        {{0, 48, 1920, 1032}, ScreenEdge::top},    {{0, 28, 1920, 1000}, ScreenEdge::bottom},  // bar 28, dock 52
        {{0, 28, 1856, 1052}, ScreenEdge::right},  // top bar 28, right dock 64
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GalleryPanel::dockEdge(GalleryScreen{kWide, c.available}), c.expected)
            << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x" << c.available.height();
    }
}

}  // namespace
}  // namespace tovra
