/*
 * Feeds an overlay the layouts of a list before and after a change, with a start time, and checks
 * what it paints at chosen later times. Times are plain numbers passed in, so the tests wait for
 * nothing. A drawing goes through a painter on an image: first the items that left, recorded with
 * the pose the painter holds just then, then the rows that glide across the viewport's edge. The
 * last test works on the motion alone and compares the rows it says may leave with the items a
 * change really turns into ghosts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/chrome/ListChangeOverlay.h"

namespace tovra {
namespace {

using Overlay = ListChangeOverlay<std::string>;

// A column of 100-pixel rows seen through a 300-pixel viewport.
constexpr int extent = 100;
const QRect area(0, 0, 100, 300);

ListChangeMotion::Layout column(std::vector<qint64> ids) { return {std::move(ids), 0, extent, 300, {}}; }

// Both ends are included: range(1, 10) gives ten ids, so id n starts out in row n - 1. The last id
// must not lie more than one below the first, or the size would wrap to a huge number.
std::vector<qint64> range(qint64 first, qint64 last) {
    std::vector<qint64> ids(std::size_t(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

// Stands for what a view kept of its items. An id left out here has no picture, which is how the
// cases below make an item leave undrawn.
std::unordered_map<qint64, std::string> drawnOf(const std::vector<qint64>& ids) {
    std::unordered_map<qint64, std::string> drawn;
    for (qint64 id : ids) drawn.emplace(id, "item " + std::to_string(id));
    return drawn;
}

std::vector<Overlay::Leaving> leavingAt(const Overlay& overlay, qint64 nowMs) {
    return overlay.leavingItems(0, nowMs, [](const ListChangeMotion::Ghost& ghost, const std::string&) {
        return QRectF(0, ghost.position, extent, extent);
    });
}

// What the overlay draws at `nowMs`: the leaving items by their text, with the painter's opacity
// and where the posed painter puts their rectangle; the arriving rows.
struct Drawing {
    std::vector<std::string> leaving;
    std::vector<double> opacities;
    std::vector<QRectF> shown;
    std::vector<int> arriving;
};

Drawing draw(const Overlay& overlay, qint64 nowMs) {
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Drawing out;
    const std::vector<Overlay::Leaving> items = leavingAt(overlay, nowMs);
    // Opacity and transform are read inside the callback because the item's pose is on the painter
    // only there; mapping the rectangle through the transform gives the place where it really
    // shows.
    Overlay::paintLeaving(painter, area, items, [&](const QRectF& rect, const std::string& text) {
        out.leaving.push_back(text);
        out.opacities.push_back(painter.opacity());
        out.shown.push_back(painter.transform().mapRect(rect));
    });
    // Items outside the area are not painted, so the index into the recorded drawings moves on
    // only for items that meet it. Using the item's own index would pair the wrong ones after a
    // skip.
    std::size_t painted = 0;
    for (const Overlay::Leaving& item : items) {
        if (!item.rect.intersects(area)) continue;
        EXPECT_EQ(*item.drawn, out.leaving.at(painted));
        EXPECT_EQ(item.shown(), out.shown.at(painted)) << "a click meets what shows";
        ++painted;
    }
    EXPECT_EQ(painter.opacity(), 1) << "each item's pose is undone after it";
    overlay.paintArriving(
        area, [](int row) { return QRect(0, row * extent, extent, extent); },
        [&](const ListChangeMotion::Moving& moving, const QRect& place) {
            return place.translated(0, qRound(overlay.pose(moving.id, nowMs).shift));
        },
        [&](int row, const QRect&) { out.arriving.push_back(row); });
    // Sorted so that the cases compare which rows were painted and not in which order.
    std::sort(out.arriving.begin(), out.arriving.end());
    return out;
}

// Arriving holds row numbers of the list after the change, counted from zero. With item 10 moved
// to the front, item 3 goes from row 2 (200 to 300, in view) to row 3 (300 to 400, just below it),
// hence the expected 3.
struct OverlayCase {
    const char* name;
    std::vector<qint64> before, after;
    std::vector<qint64> drawn;  // what the view kept of the items it showed
    std::vector<std::string> leaving;
    std::vector<int> arriving;
};

TEST(ListChangeOverlayTest, DrawsTheItemsThatLeftAndThoseGlidingInFromBeyondTheEdge) {
    std::vector<qint64> moveToFront = range(1, 9);
    moveToFront.insert(moveToFront.begin(), 10);
    std::vector<qint64> withoutSecond = range(1, 10);
    withoutSecond.erase(withoutSecond.begin() + 1);
    std::vector<qint64> withoutFirstTwo(range(3, 10));
    const OverlayCase cases[] = {
        {"an item that leaves fades where it stood; the rows below glide up in view", range(1, 10), withoutSecond,
         range(1, 5), {"item 2"}, {}},
        {"items the view kept nothing of leave undrawn", range(1, 10), withoutFirstTwo, {2}, {"item 2"}, {}},
        {"nothing leaves: a row pushed below the view is drawn while it glides out", range(1, 10), moveToFront,
         range(1, 10), {}, {3}},
        {"the same list: nothing moves", range(1, 10), range(1, 10), range(1, 10), {}, {}},
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Overlay overlay(0.9);
        overlay.change(column(c.before), column(c.after), 1000, drawnOf(c.drawn));
        // A quarter of the way through, the fade has begun and not ended, so the opacity has to
        // lie strictly between 0 and 1.
        const qint64 during = 1000 + ListChangeMotion::durationMs() / 4;
        const Drawing now = draw(overlay, during);
        EXPECT_EQ(now.leaving, c.leaving);
        EXPECT_EQ(now.arriving, c.arriving);
        for (std::size_t i = 0; i < now.leaving.size(); ++i) {
            const ListChangeMotion::Pose pose = ListChangeMotion::leavePose(ListChangeMotion::progress(during - 1000), 0.9);
            EXPECT_DOUBLE_EQ(now.opacities[i], pose.opacity);
            EXPECT_GT(now.opacities[i], 0);
            EXPECT_LT(now.opacities[i], 1);
            EXPECT_NEAR(now.shown[i].width(), extent * pose.scale, 1e-9) << "shrunk about its centre";
            // Item 2 is the only one drawn as leaving in these cases. It stood in row 1, from 100
            // to 200, so its centre stays at 150 while it shrinks.
            EXPECT_NEAR(now.shown[i].center().y(), 150, 1e-9) << "where the second row stood";
        }
        // At rest nothing is drawn over the list and nothing is held.
        const qint64 rest = 1000 + ListChangeMotion::durationMs();
        // At exactly the full duration the change already counts as over: prune reports nothing
        // left to animate and drops the kept items.
        EXPECT_FALSE(overlay.prune(rest));
        EXPECT_TRUE(overlay.leaving().empty());
        const Drawing after = draw(overlay, rest);
        EXPECT_TRUE(after.leaving.empty());
        EXPECT_TRUE(after.arriving.empty());
    }
}

TEST(ListChangeOverlayTest, AnItemThatComesBackIsNoLongerDrawnAsLeaving) {
    Overlay overlay(0.9);
    std::vector<qint64> without = range(1, 10);
    without.erase(without.begin() + 1);
    overlay.change(column(range(1, 10)), column(without), 1000, drawnOf(range(1, 5)));
    ASSERT_EQ(overlay.leaving().size(), 1u);
    // The way back starts 50 ms into the fade. Item 2 is in the list again, so it must go from the
    // leaving items at once, or it would be drawn twice.
    overlay.change(column(without), column(range(1, 10)), 1050, drawnOf(without));
    EXPECT_TRUE(overlay.leaving().empty());
    EXPECT_TRUE(draw(overlay, 1060).leaving.empty());
    EXPECT_LT(overlay.pose(2, 1060).opacity, 1) << "it turns around from its fade";

    overlay.change(column(range(1, 10)), column(without), 1100, drawnOf(range(1, 5)));
    // Clearing in the middle of a fade drops the kept items and the motion together, without
    // waiting for the duration to pass.
    overlay.clear();
    EXPECT_TRUE(overlay.leaving().empty());
    EXPECT_FALSE(overlay.running());
}

// Whatever the next change turns into ghosts, the owner was told to keep: a ghost it kept
// nothing of would vanish instead of fading.
TEST(ListChangeOverlayTest, TheRowsThatMayLeaveHoldEveryItemThatLeaves) {
    struct Case {
        const char* name;
        ListChangeMotion::Layout layout;
    };
    ListChangeMotion::Layout grid{range(1, 60), -430, 100, 300, {}, 4, 120};
    ListChangeMotion::Layout uneven{range(1, 40), -260, 120, 300, {}};
    // Every third row is 120 long and the others 60, so the rows start at 0, 120, 180, 240, 360
    // and so on.
    double top = 0;
    for (std::size_t row = 0; row < uneven.ids.size(); ++row) {
        uneven.offsets.push_back(top);
        top += row % 3 ? 60 : 120;
    }
    const Case cases[] = {
        {"a column at the top", column(range(1, 60))},
        {"a column scrolled part way", {range(1, 60), -1250, 100, 300, {}}},
        {"a grid scrolled part way", grid},
        {"rows of different lengths", uneven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The motion is taken by value, so the change made in here does not touch the caller's.
        // The rows that may leave are asked for before that change, as an owner has to do it.
        const auto check = [](ListChangeMotion motion, const ListChangeMotion::Layout& before, qint64 at) {
            std::vector<qint64> kept;
            for (int row : motion.rowsThatMayLeave(before)) {
                if (row >= 0 && std::size_t(row) < before.ids.size()) kept.push_back(before.ids[std::size_t(row)]);
            }
            // Changing to an empty list makes every item go, which gives the largest set of ghosts
            // this layout can yield.
            ListChangeMotion::Layout empty = before;
            empty.ids = {};
            empty.offsets = {};
            const std::vector<qint64> left = motion.change(before, empty, at);
            EXPECT_FALSE(left.empty());
            for (qint64 id : left) EXPECT_NE(std::find(kept.begin(), kept.end(), id), kept.end()) << "item " << id;
        };
        check(ListChangeMotion(0.9), c.layout, 1000);
        // While a first change still glides (every other item went), everything goes.
        ListChangeMotion::Layout half = c.layout;
        std::erase_if(half.ids, [](qint64 id) { return id % 2 == 0; });
        // Rows of different lengths need one offset for each id, so the offsets are cut to the ids
        // that remain: 20 of 40 here.
        if (!half.offsets.empty()) half.offsets.resize(half.ids.size());
        ListChangeMotion gliding(0.9);
        gliding.change(c.layout, half, 1000);
        check(gliding, half, 1040);
    }
}

}  // namespace
}  // namespace tovra
