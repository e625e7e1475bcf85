#include <gtest/gtest.h>

#include "app/input/HoverAccessController.h"
#include "app/input/HoverCoordinates.h"
#include "core/DockEdge.h"
#include "core/HoverGeometry.h"

namespace tovra {
namespace {

// Pixels of the windowing system (y down) against the hover geometry (y up) on a 1280×800
// primary screen at the origin.
TEST(HoverCoordinates, TopEdgeOfA1280By800Screen) {
    const QRect primary(0, 0, 1280, 800);
    const HoverCoordinates c(primary);
    const Rect frame = c.frame(primary);
    EXPECT_EQ(frame, (Rect{0, 0, 1280, 800}));
    struct Case {
        QPoint pixel;
        double hoverY;
        bool top;
        bool bottom;
    } cases[] = {
        {{640, 0}, 799, true, false},   {{640, 3}, 796, true, false},  {{640, 4}, 795, false, false},
        {{551, 0}, 799, true, false},   {{550, 0}, 799, false, false}, {{729, 0}, 799, true, false},
        {{730, 0}, 799, false, false},  {{0, 0}, 799, false, false},   {{1279, 0}, 799, false, false},
        {{640, 799}, 0, false, true},   {{640, 795}, 4, false, true},  {{640, 794}, 5, false, false},
        {{640, -1}, 800, false, false},  // above the screen: outside its frame
    };
    for (const Case& k : cases) {
        const Point p = c.point(k.pixel);
        EXPECT_EQ(p.x, k.pixel.x());
        EXPECT_EQ(p.y, k.hoverY) << k.pixel.x() << "," << k.pixel.y();
        EXPECT_EQ(HoverGeometry::contains(p, frame, ScreenEdge::top), k.top) << k.pixel.x() << "," << k.pixel.y();
        EXPECT_EQ(HoverGeometry::contains(p, frame, ScreenEdge::bottom), k.bottom) << k.pixel.x() << "," << k.pixel.y();
    }
}

TEST(HoverCoordinates, ScreensBesideAndAboveThePrimary) {
    const QRect primary(0, 0, 1280, 800);
    const QRect above(0, -1024, 1280, 1024);
    const QRect right(1280, 100, 1920, 1080);
    const HoverCoordinates c(primary);
    EXPECT_EQ(c.frame(above), (Rect{0, 800, 1280, 1024}));
    EXPECT_EQ(c.frame(right), (Rect{1280, 799 - 1179, 1920, 1080}));
    // The upper screen's top row is its top edge; the primary's top row is not in it.
    EXPECT_TRUE(HoverGeometry::contains(c.point({640, -1024}), c.frame(above), ScreenEdge::top));
    EXPECT_FALSE(HoverGeometry::contains(c.point({640, 0}), c.frame(above), ScreenEdge::top));
    EXPECT_TRUE(HoverGeometry::contains(c.point({640, -1}), c.frame(above), ScreenEdge::bottom));
    // The right screen's top edge is its own row 100.
    EXPECT_TRUE(HoverGeometry::contains(c.point({2240, 100}), c.frame(right), ScreenEdge::top));
    EXPECT_FALSE(HoverGeometry::contains(c.point({2240, 99}), c.frame(right), ScreenEdge::top));
}

TEST(HoverCoordinates, PrimaryAwayFromTheOrigin) {
    const QRect primary(1920, 200, 1280, 800);
    const HoverCoordinates c(primary);
    EXPECT_EQ(c.frame(primary), (Rect{1920, 0, 1280, 800}));
    EXPECT_TRUE(HoverGeometry::contains(c.point({2560, 200}), c.frame(primary), ScreenEdge::top));
}

TEST(DockEdge, TheSideInsetMostElseBottom) {
    struct Case {
        QRect available;
        ScreenEdge edge;
    } cases[] = {
        {QRect(0, 0, 1280, 800), ScreenEdge::bottom},    // no panel
        {QRect(0, 0, 1280, 752), ScreenEdge::bottom},    // bottom panel
        {QRect(0, 32, 1280, 768), ScreenEdge::top},      // top bar
        {QRect(64, 0, 1216, 800), ScreenEdge::left},     // left dock
        {QRect(0, 0, 1216, 800), ScreenEdge::right},     // right dock
        {QRect(64, 32, 1216, 768), ScreenEdge::left},    // top bar and a wider left dock
        {QRect(0, 48, 1280, 704), ScreenEdge::bottom},   // equal top and bottom panels
        {QRect(10, 0, 1260, 800), ScreenEdge::left},
        {QRect(), ScreenEdge::bottom},                   // unknown usable area
    };
    for (const Case& c : cases) {
        const HoverScreen screen{nullptr, QRect(0, 0, 1280, 800), c.available};
        EXPECT_EQ(HoverAccessController::dockEdge(screen), c.edge)
            << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x" << c.available.height();
    }
    EXPECT_EQ(dockEdgeFromInsets(0, 0, 0, 0), ScreenEdge::bottom);
    EXPECT_EQ(dockEdgeFromInsets(5, 0, 5, 5), ScreenEdge::left);
}

}  // namespace
}  // namespace tovra
