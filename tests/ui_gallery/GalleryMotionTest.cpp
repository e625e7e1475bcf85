// The gallery's motion: the pose functions as tables, the list-change planner on plain
// layouts, and the widgets at rest, in motion and under Reduce Motion.
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

#include <map>
#include <numeric>
#include <optional>

#include "tests/support/qt/EachClickItsOwnGesture.h"
#include "tests/ui_gallery/GalleryViewFixture.h"
#include "ui/chrome/CountRoll.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/ListChangeMotion.h"

namespace tovra::test {
namespace {

using Layout = ListChangeMotion::Layout;
using Pose = ListChangeMotion::Pose;

// The pose is linear in progress: scale is 0.965 + 0.035p, offsetY is -10(1 - p), and opacity is p
// capped at 1. At 1.02 that gives a scale of 1.0007 and an offset of 0.2, so the card may
// overshoot its size and place while its opacity may not pass 1.
TEST(GalleryPosesTest, TheCardsEntryRunsFromItsStartPoseToRest) {
    struct Case {
        double progress;
        GalleryEntryPose pose;
    };
    for (const Case& c : std::vector<Case>{{0, {0.965, 0, -10}},
                                           {0.5, {0.9825, 0.5, -5}},
                                           {1, {1, 1, 0}},
                                           {1.02, {1.0007, 1, 0.2}}}) {  // the spring's overshoot; opacity stops at 1
        const GalleryEntryPose pose = galleryEntryPose(c.progress);
        EXPECT_NEAR(pose.scale, c.pose.scale, 1e-9) << c.progress;
        EXPECT_NEAR(pose.opacity, c.pose.opacity, 1e-9) << c.progress;
        EXPECT_NEAR(pose.offsetY, c.pose.offsetY, 1e-9) << c.progress;
    }
    // The progress form and the two-flag form must agree at both ends. The comparison is exact,
    // because the widget tests compare the view's pose with the flag form to tell start from rest.
    EXPECT_EQ(galleryEntryPose(0.0), galleryEntryPose(false, false));
    EXPECT_EQ(galleryEntryPose(1.0), galleryEntryPose(true, false));
}

TEST(GalleryPosesTest, TheTrayRisesFromBelowAndFades) {
    // The first value is how far the tray still sits below its place, 1 - p, and the second is its
    // opacity, p. Both are clamped, so a progress of 1.05 gives {0, 1} and not {-0.05, 1.05}.
    EXPECT_EQ(galleryTrayPose(0), (GalleryTrayPose{1, 0}));
    EXPECT_EQ(galleryTrayPose(0.25), (GalleryTrayPose{0.75, 0.25}));
    EXPECT_EQ(galleryTrayPose(1), (GalleryTrayPose{0, 1}));
    EXPECT_EQ(galleryTrayPose(1.05), (GalleryTrayPose{0, 1})) << "never above its place";
}

TEST(GalleryPosesTest, JoiningAndLeavingItemsScaleAboutTheirCentreAndFade) {
    struct Case {
        double progress;
        Pose join, leave;
    };
    // With a smallest scale of 0.96, joining scales by 0.96 + 0.04p and leaving by 1 - 0.04p, so
    // both stand at 0.98 halfway. A leave at p looks like a join at 1 - p, which is what lets an
    // item turn around midway without a jump.
    for (const Case& c : std::vector<Case>{{0, {0, 0.96, 0}, {0, 1, 1}},
                                           {0.5, {0, 0.98, 0.5}, {0, 0.98, 0.5}},
                                           {1, {0, 1, 1}, {0, 0.96, 0}}}) {
        const Pose join = ListChangeMotion::joinPose(c.progress, 0.96), leave = ListChangeMotion::leavePose(c.progress, 0.96);
        EXPECT_NEAR(join.scale, c.join.scale, 1e-9) << c.progress;
        EXPECT_NEAR(join.opacity, c.join.opacity, 1e-9) << c.progress;
        EXPECT_NEAR(leave.scale, c.leave.scale, 1e-9) << c.progress;
        EXPECT_NEAR(leave.opacity, c.leave.opacity, 1e-9) << c.progress;
    }
    // A spring can run past 1, so opacity is clamped at both ends: a join at 1.01 stays at exactly
    // 1 and a leave at exactly 0.
    EXPECT_EQ(ListChangeMotion::joinPose(1.01, 0.94).opacity, 1);
    EXPECT_EQ(ListChangeMotion::leavePose(1.01, 0.94).opacity, 0);
    // What is left of a glide is distance × (1 - progress), with the sign kept: 248 at 0.5 leaves
    // 124, and -248 at 1 leaves nothing.
    EXPECT_DOUBLE_EQ(ListChangeMotion::glide(248, 0), 248);
    EXPECT_DOUBLE_EQ(ListChangeMotion::glide(248, 0.5), 124);
    EXPECT_DOUBLE_EQ(ListChangeMotion::glide(-248, 1), 0);
    // The quick spring: 0 at the change, on its way, exactly 1 once it has settled.
    EXPECT_EQ(ListChangeMotion::progress(0), 0);
    EXPECT_GT(ListChangeMotion::progress(60), 0.2);
    // Progress has to be exactly 1 at the full duration, not merely close. The planner tests below
    // compare poses at that moment with a default Pose by equality.
    EXPECT_EQ(ListChangeMotion::progress(ListChangeMotion::durationMs()), 1);
    EXPECT_GT(ListChangeMotion::durationMs(), 200);
}

TEST(GalleryPosesTest, ACountRollsItsChangedDigitsUpWhenItGrowsAndDownWhenItShrinks) {
    using CountRoll::digitPose;
    using P = CountRoll::Pose;
    const double d = CountRoll::distance;
    struct Case {
        double progress;
        bool incoming, up;
        P pose;
    };
    // When a count grows, the old digit goes from 0 to -d and fades out while the new one comes
    // from +d to 0. When it shrinks the signs flip: the old digit leaves towards +d and the new
    // one starts at -d. Negative is upwards, so halfway through growth the old digit is at -d/2
    // with half its opacity.
    for (const Case& c : std::vector<Case>{{0, false, true, {0, 1}},
                                           {0.5, false, true, {-d / 2, 0.5}},
                                           {1, false, true, {-d, 0}},
                                           {0, true, true, {d, 0}},
                                           {1, true, true, {0, 1}},
                                           {0.5, false, false, {d / 2, 0.5}},
                                           {0, true, false, {-d, 0}},
                                           {1, true, false, {0, 1}}}) {
        EXPECT_EQ(digitPose(c.progress, c.incoming, c.up), c.pose) << c.progress << c.incoming << c.up;
    }
    struct Digits {
        const char* from;
        const char* to;
        std::vector<bool> stays;  // from the right
    };
    // Digits are paired from the right, so 120 → 20 keeps the 0 and the 2, and the 1 has no
    // partner and does not stay. In 9 → 10 both positions change: the 9 becomes 0 and the 1 is
    // new. Pairing from the left would match the wrong digits whenever the length changes.
    for (const Digits& c : std::vector<Digits>{{"10", "11", {false, true}},
                                               {"19", "20", {false, false}},
                                               {"9", "10", {false, false}},
                                               {"120", "20", {true, true, false}},
                                               {"0", "0", {true}}}) {
        for (std::size_t k = 0; k < c.stays.size(); ++k) {
            EXPECT_EQ(CountRoll::digitStays(QString::fromLatin1(c.from), QString::fromLatin1(c.to), qsizetype(k)),
                      c.stays[k])
                << c.from << " → " << c.to << " digit " << k;
        }
    }
}

// Items 100 apart in a view 300 long. With no explicit starts, the item at index i is placed at
// origin + 100i, so at origin 0 the first three ids fill the view and the fourth starts right at
// its edge. A negative origin means the list is scrolled.
Layout layoutOf(std::vector<qint64> ids, double origin = 0) {
    return Layout{std::move(ids), origin, 100, 300, {}};
}
// Both ends are included: range(1, 10) holds ten ids. The last id must not be below the first,
// since the difference becomes an unsigned size.
std::vector<qint64> range(qint64 first, qint64 last) {
    std::vector<qint64> ids(std::size_t(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

TEST(ListChangeMotionTest, ALeavingItemFadesWhereItStoodAndTheOthersGlideUp) {
    ListChangeMotion motion(0.96);
    std::vector<qint64> after = range(1, 10);
    after.erase(after.begin() + 1);  // item 2, the second
    // The result lists the ids that start to fade out. The last argument is the time of the change
    // in milliseconds, and the later calls take their time on the same clock, so a test can step
    // through the motion without waiting.
    EXPECT_EQ(motion.change(layoutOf(range(1, 10)), layoutOf(after), 1000), std::vector<qint64>{2});
    ASSERT_EQ(motion.ghosts(0, 1000).size(), 1u);
    EXPECT_EQ(motion.ghosts(0, 1000)[0].position, 100) << "where it stood";
    EXPECT_EQ(motion.ghosts(0, 1000)[0].pose, (Pose{0, 1, 1}));
    // The first argument of ghosts is the list's current origin, not the one at the time of the
    // change. Item 2 stood at 100, so with the list scrolled to -50 its ghost is at 50.
    EXPECT_EQ(motion.ghosts(-50, 1000)[0].position, 50) << "it scrolls with the list";
    EXPECT_EQ(motion.pose(1, 1000), Pose{}) << "the item before stays";
    // A shift is the old place minus the new one and is added to the new place when drawing. Item
    // 3 goes from 200 to 100, so it starts with +100; item 4 goes from 300 to 200 and gets the
    // same.
    EXPECT_EQ(motion.pose(3, 1000).shift, 100) << "drawn where it was, then glides";
    EXPECT_EQ(motion.pose(4, 1000).shift, 100) << "the item at the edge glides into view too";
    // Item 5 goes from 400 to 300, and both starts lie at or past the end of the 300-long view, so
    // there is nothing to show.
    EXPECT_EQ(motion.pose(5, 1000), Pose{}) << "out of view before and after: it does not move";
    EXPECT_EQ(motion.pose(10, 1000), Pose{}) << "far out of view nothing is tracked";
    const Pose half = motion.pose(3, 1000 + 60);
    EXPECT_GT(half.shift, 0);
    EXPECT_LT(half.shift, 100);

    const qint64 rest = 1000 + ListChangeMotion::durationMs();
    // Once the duration has passed, prune reports that nothing is moving any more; the ghost is
    // gone and item 3 is back to the default pose.
    EXPECT_FALSE(motion.prune(rest));
    EXPECT_TRUE(motion.ghosts(0, rest).empty());
    EXPECT_EQ(motion.pose(3, rest), Pose{});
}

TEST(ListChangeMotionTest, AJoiningItemGrowsInAndPushesTheOthersAlong) {
    ListChangeMotion motion(0.96);
    std::vector<qint64> after = range(1, 5);
    after.insert(after.begin(), 99);
    // Nothing leaves here, so the returned list is empty even though a motion has started.
    EXPECT_TRUE(motion.change(layoutOf(range(1, 5)), layoutOf(after), 0).empty());
    EXPECT_EQ(motion.pose(99, 0), (Pose{0, 0.96, 0}));
    // Item 1 is pushed from 0 to 100, so its shift is 0 - 100: it is first drawn at its old place
    // and then slides along to make room for item 99.
    EXPECT_EQ(motion.pose(1, 0).shift, -100);
    EXPECT_EQ(motion.pose(99, ListChangeMotion::durationMs()), Pose{});
}

TEST(ListChangeMotionTest, ItemsFromFarAwayComeInFromJustBeyondTheEdge) {
    ListChangeMotion motion(0.96);
    // Scrolled to item 50; a filter keeps items 1 and 60, and the list is back at its start.
    EXPECT_EQ(motion.change(layoutOf(range(1, 100), -4900), layoutOf({1, 60}), 0).size(), 5u) << "the five drawn leave";
    // Item 1 was at 0 - 4900 = -4900, which is cut to one item length before the view, -100. Its
    // new place is 0, so the shift is -100. Without the cut it would cross the view at enormous
    // speed.
    EXPECT_EQ(motion.pose(1, 0).shift, -100 - 0) << "from beyond the left edge, not from 4,900 away";
    // Item 60 was at 59 × 100 - 4900 = 1000, which is cut to the view's end at 300. Its new place
    // is 100, which leaves a shift of 200.
    EXPECT_EQ(motion.pose(60, 0).shift, 300 - 100) << "from beyond the right edge";
}

TEST(ListChangeMotionTest, ThousandsOfItemsKeepAHandfulOfEntries) {
    ListChangeMotion motion(0.96);
    std::vector<qint64> odd;
    for (qint64 id = 1; id <= 10000; id += 2) odd.push_back(id);
    // Half of the ten thousand items leave and nearly all the others change place. The two bounds
    // below check that the work kept per change follows what the view can show and not the length
    // of the list.
    const std::vector<qint64> left = motion.change(layoutOf(range(1, 10000)), layoutOf(odd), 0);
    EXPECT_LE(left.size(), 4u);
    EXPECT_LE(motion.moving().size(), 12u);
}

TEST(ListChangeMotionTest, AChangeWhileMovingStartsFromWhereItemsAreDrawn) {
    ListChangeMotion motion(0.96);
    std::vector<qint64> without = range(1, 6);
    without.erase(without.begin() + 1);
    motion.change(layoutOf(range(1, 6)), layoutOf(without), 0);
    const qint64 mid = 50;
    // Where an item is drawn is its laid-out place plus its shift. This is read before the second
    // change, because that change replaces both.
    const double drawnBefore = 100 + motion.pose(3, mid).shift;  // item 3 laid out at row 1
    const Pose fading = motion.ghosts(0, mid).at(0).pose;
    ASSERT_LT(fading.opacity, 1);
    // Item 2 comes back: it grows in again from as far as it had faded, and item 3 turns
    // around from where it is drawn.
    motion.change(layoutOf(without), layoutOf(range(1, 6)), mid);
    // The returning item must stop being a ghost, or it would be drawn twice, once fading and once
    // growing in.
    EXPECT_FALSE(motion.isGhost(2));
    EXPECT_NEAR(motion.pose(2, mid).opacity, fading.opacity, 1e-9);
    EXPECT_NEAR(motion.pose(2, mid).scale, fading.scale, 1e-9);
    // Item 3 is laid out at 200 again, so its new shift has to make up the difference. If it had
    // been drawn at 170, the shift would become -30, and the item turns around without a jump.
    EXPECT_NEAR(200 + motion.pose(3, mid).shift, drawnBefore, 1e-9);
    // Clearing drops the motions that are still under way at once, with no need to reach their
    // end.
    motion.clear();
    EXPECT_FALSE(motion.running());
}

TEST(ListChangeMotionTest, ItemsOfDifferentLengthsFadeAndGlideByTheirOwnPlaces) {
    // Chips 50, 80 and 60 long, 6 apart; the middle one leaves. A plain fade on the snappy spring.
    ListChangeMotion motion(1.0, Motion::snappy());
    // The last list gives each item's start: 0, then 50 + 6 = 56, then 56 + 80 + 6 = 142. With the
    // middle chip gone, the third one starts at 56. These starts are used in place of an even
    // step.
    const Layout before{{1, 2, 3}, 0, 80, 600, {0, 56, 142}};
    const Layout after{{1, 3}, 0, 80, 600, {0, 56}};
    EXPECT_EQ(motion.change(before, after, 0), std::vector<qint64>{2});
    ASSERT_EQ(motion.ghosts(0, 0).size(), 1u);
    EXPECT_EQ(motion.ghosts(0, 0)[0].position, 56) << "where it stood";
    EXPECT_EQ(motion.ghosts(0, 0)[0].pose, (Pose{0, 1, 1}));
    // A quarter of the duration is in the middle of the fade. The scale given to the constructor
    // is 1.0, so it stays at 1 all the way and opacity alone changes.
    const qint64 mid = ListChangeMotion::durationMs(Motion::snappy()) / 4;
    EXPECT_EQ(motion.ghosts(0, mid)[0].pose.scale, 1) << "it only fades";
    EXPECT_LT(motion.ghosts(0, mid)[0].pose.opacity, 1);
    EXPECT_EQ(motion.pose(1, 0), Pose{});
    EXPECT_EQ(motion.pose(3, 0).shift, 142 - 56) << "drawn where it was, then glides over the gap";
    EXPECT_LT(ListChangeMotion::durationMs(Motion::snappy()), ListChangeMotion::durationMs());
    // The snappy spring settles sooner than the default one. Pruning at this shorter time shows
    // that the planner uses the spring it was constructed with; on the default spring the items
    // would still be moving.
    const qint64 rest = ListChangeMotion::durationMs(Motion::snappy());
    EXPECT_FALSE(motion.prune(rest)) << "settles on its own spring";
    EXPECT_EQ(motion.pose(3, rest), Pose{});

    // One that joins at the end only fades in.
    EXPECT_TRUE(motion.change(after, Layout{{1, 3, 4}, 0, 80, 600, {0, 56, 122}}, 0).empty());
    // The new chip starts at 56 + 60 + 6 = 122. With a scale of 1.0 its start pose differs from
    // rest in opacity alone, and the chips before it keep their places and so do not move.
    EXPECT_EQ(motion.pose(4, 0), (Pose{0, 1, 0}));
    EXPECT_EQ(motion.pose(3, 0), Pose{});
}

// ---- widgets

class GalleryMotionTest : public GalleryViewFixture {
protected:
    // Opens with the motion on and waits until everything is at rest.
    void openMoving() {
        // This has to come before the view opens, since the entry is decided when the view is
        // built and shown. Tests that leave the setting alone run under Reduce Motion.
        accessibility.setReduceMotion(false);
        open();
        ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    }
    // A category that keeps some of the strip's cards but not the first.
    GallerySelection selectionWithoutTheFirstCard() const {
        // The strip must not be empty. A colour at the front selects the links and anything else
        // selects the colours, so the first card is always outside the chosen category.
        const ClipKind first = view->strip().clips().front().kind;
        return GallerySelection::category(first == ClipKind::color ? SmartCategory::links : SmartCategory::colors);
    }
};

TEST_F(GalleryMotionTest, TheCardEntersFromItsStartPoseAndIsDrawnDirectlyAtRest) {
    accessibility.setReduceMotion(false);
    // The view is built here without being shown, so that its pose can be checked before the entry
    // starts.
    view = std::make_unique<GalleryView>(services(), QSize(940, 348), [] {});
    auto* surface = view->findChild<FrostedSurface*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(view->entryPose(), galleryEntryPose(false, false));
    // The graphics effect is there as long as the card is not at rest. It is removed at the end,
    // after which the surface paints without the extra step.
    ASSERT_NE(surface->graphicsEffect(), nullptr);
    // The point is the centre of the 940 × 348 view. An opacity of 0 in the start pose must leave
    // it fully transparent; the same pixel is checked again once the card is at rest.
    EXPECT_EQ(view->grab().toImage().pixelColor(470, 174).alpha(), 0) << "nothing shows before it appears";

    view->show();
    EXPECT_TRUE(view->entryRunning());
    EXPECT_LT(view->entryPose().opacity, 1) << "it starts from its entry pose";
    EXPECT_LT(view->entryPose().offsetY, 0);
    ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    EXPECT_EQ(view->entryPose(), galleryEntryPose(true, false));
    EXPECT_EQ(surface->graphicsEffect(), nullptr);
    EXPECT_EQ(surface->geometry(), view->rect());
    EXPECT_GT(view->grab().toImage().pixelColor(470, 174).alpha(), 0);
}

TEST_F(GalleryMotionTest, UnderReduceMotionTheCardIsAtRestFromTheStart) {
    view = std::make_unique<GalleryView>(services(), QSize(940, 348), [] {});
    EXPECT_EQ(view->entryPose(), galleryEntryPose(true, false));
    EXPECT_EQ(view->findChild<FrostedSurface*>()->graphicsEffect(), nullptr);
    view->show();
    EXPECT_FALSE(view->entryRunning());
}

TEST_F(GalleryMotionTest, ACardThatLeavesFadesWhereItStoodAndTakesNoClick) {
    h.keyboard.setTrusted(true);
    openMoving();
    GalleryStrip& strip = view->strip();
    // A copy, because the selection below replaces the strip's list while this clip's id is still
    // needed.
    const Clip first = strip.clips().front();
    const QRect firstPlace = strip.cardRect(0);
    view->state().select(selectionWithoutTheFirstCard());
    ASSERT_FALSE(strip.clips().empty());
    ASSERT_NE(strip.clips().front().id, first.id);

    EXPECT_TRUE(strip.changeRunning());
    const std::vector<GalleryStrip::LeavingCard> leaving = strip.leavingCards();
    const auto ghost = std::find_if(leaving.begin(), leaving.end(), [&](const auto& c) { return c.id == first.id; });
    ASSERT_NE(ghost, leaving.end());
    // A leaving card shrinks about its centre, so the centre is the point that holds still while
    // its edges move in. The tolerance of 1 covers the integer rounding of QRect's centre.
    EXPECT_NEAR(ghost->rect.center().x(), QRectF(firstPlace).center().x(), 1);
    // A click on it while it fades reaches nothing: no close, no paste.
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, firstPlace.center());
    // A click that reaches a card closes the gallery as well as pasting, as the end of this test
    // shows, so an empty list of closes means that the click hit nothing.
    EXPECT_TRUE(closes.empty());
    // The card now first glides from its old place to the first one.
    EXPECT_GT(strip.pose(0, strip.clips().front().id).shiftX, 0);

    ASSERT_TRUE(waitFor([&] { return !strip.changeRunning(); }));
    EXPECT_TRUE(strip.leavingCards().empty());
    EXPECT_EQ(strip.pose(0, strip.clips().front().id).shiftX, 0);
    EXPECT_EQ(strip.pose(0, strip.clips().front().id).scale, 1);
    // Copied before the click, so that the pasted text can be compared with the card that was in
    // first place at that moment.
    const Clip now = strip.clips().front();
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, strip.cardRect(0).center());
    ASSERT_EQ(closes.size(), 1u) << "at rest the card in that place takes the click";
    ASSERT_TRUE(driveUntil([&] { return h.keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(lastPastedText(), now.preview);
}

TEST_F(GalleryMotionTest, CardsComingBackGrowInAndUnderReduceMotionNothingMoves) {
    openMoving();
    GalleryStrip& strip = view->strip();
    const std::size_t all = strip.clips().size();
    view->state().select(selectionWithoutTheFirstCard());
    ASSERT_TRUE(waitFor([&] { return !strip.changeRunning(); }));
    view->state().select(GallerySelection::all());
    ASSERT_EQ(strip.clips().size(), all);
    const GalleryStrip::CardPose joining = strip.pose(0, strip.clips().front().id);
    EXPECT_LT(joining.scale, 1);
    EXPECT_LT(joining.opacity, 1);
    ASSERT_TRUE(waitFor([&] { return !strip.changeRunning(); }));
    EXPECT_EQ(strip.pose(0, strip.clips().front().id).scale, 1);

    // Taken back while they leave, cards turn around: none stays a fading copy of itself.
    view->state().select(selectionWithoutTheFirstCard());
    // The cards must really be leaving at this point, or selecting everything again would not
    // exercise the turnaround.
    ASSERT_FALSE(strip.leavingCards().empty());
    view->state().select(GallerySelection::all());
    for (const GalleryStrip::LeavingCard& card : strip.leavingCards()) {
        // No id may be in the strip and among the leaving cards at once. That would paint the same
        // clip twice in different poses.
        EXPECT_TRUE(std::none_of(strip.clips().begin(), strip.clips().end(), [&](const Clip& c) { return c.id == card.id; }));
    }
    ASSERT_TRUE(waitFor([&] { return !strip.changeRunning(); }));
    EXPECT_EQ(strip.pose(0, strip.clips().front().id).opacity, 1);

    // The setting changes while the view is open, and the very next selection must follow it
    // without the view being rebuilt.
    accessibility.setReduceMotion(true);
    view->state().select(selectionWithoutTheFirstCard());
    EXPECT_FALSE(strip.changeRunning());
    EXPECT_TRUE(strip.leavingCards().empty());
    EXPECT_EQ(strip.pose(0, strip.clips().front().id).shiftX, 0);
}

// A copy landing while the user has scrolled the strip changes the cards, not where the
// strip stands.
TEST_F(GalleryMotionTest, AReloadLeavesTheStripWhereTheUserScrolledIt) {
    for (const bool reduceMotion : {true, false}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        accessibility.setReduceMotion(reduceMotion);
        open();
        ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
        QScrollBar& bar = *view->strip().horizontalScrollBar();
        // The bar needs room beyond 300. Otherwise the value set next would be cut to the maximum
        // and the test would not hold a position in the middle of the strip.
        ASSERT_GT(bar.maximum(), 300);
        bar.setValue(300);
        // Each pass copies a different text, so the second one does not repeat what the first one
        // added.
        copyText(reduceMotion ? "a copy landing" : "another copy landing");
        ASSERT_TRUE(waitFor([&] { return view->strip().clips().size() == controller->recentClips().size(); }));
        // Layout work still queued after the reload could move the bar, so it is run before the
        // position is read.
        QApplication::processEvents();
        EXPECT_EQ(bar.value(), 300);
        // The view is dropped before the next pass opens one under the other motion setting.
        view.reset();
    }
}

TEST_F(GalleryMotionTest, APillCountRollsToItsNewNumberAndSettlesThere) {
    openMoving();
    GalleryPillButton* history = pill(QStringLiteral("History"));
    ASSERT_NE(history, nullptr);
    const qint64 before = *history->pill().count;
    QTest::keyClicks(&view->searchField(), "article");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == 1; }));
    // The pill must be the same widget and not a rebuilt one. A new button would have no old
    // number to roll from.
    ASSERT_EQ(pill(QStringLiteral("History")), history) << "the pill stays, so its count can roll";
    EXPECT_EQ(history->pill().count, 1);
    EXPECT_TRUE(history->countRolling());
    EXPECT_EQ(history->countFrom(), before);
    ASSERT_TRUE(waitFor([&] { return !history->countRolling(); }));
    // A fresh button made from the same pill data has no roll behind it, so its size hint is the
    // reference. A width left over from the longer number would show up here.
    EXPECT_EQ(history->size(), GalleryPillButton(history->pill()).sizeHint()) << "at rest it is sized for the new number";

    // Under Reduce Motion the number changes at once; a count of 0 is still shown.
    accessibility.setReduceMotion(true);
    // The text is added to what is already in the field, which then reads "article zebra" and
    // matches nothing.
    QTest::keyClicks(&view->searchField(), " zebra");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().empty(); }));
    EXPECT_EQ(history->pill().count, 0);
    EXPECT_FALSE(history->countRolling());
}


// A copy changes a count or two: those pills are drawn again, the rest of the row is not (under
// the fade, a repaint of the row redrew every pill on every copy).
TEST_F(GalleryMotionTest, ACopyRedrawsOnlyThePillsWhoseCountChanged) {
    open();
    struct Paints final : QObject {
        std::map<QObject*, int> counted;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The filter counts paint events and returns false, so each one still reaches its
            // button and drawing goes on as usual.
            if (event->type() == QEvent::Paint) ++counted[watched];
            return false;
        }
    } paints;
    // The first paints come with the window's exposure. They are waited for and run before the
    // filters are installed, so the counts below start at zero and hold just what the copy caused.
    ASSERT_TRUE(waitFor([&] { return view->isVisible() && view->window()->windowHandle()->isExposed(); }));
    QApplication::processEvents();
    std::map<QString, std::optional<qint64>> before;
    for (GalleryPillButton* button : view->pillsRow().pillButtons()) {
        button->installEventFilter(&paints);
        // The counts are kept as optionals under the pill's title, so a pill without a count
        // compares as unchanged.
        before[button->pill().title] = button->pill().count;
    }
    copyText("a few plain words");
    ASSERT_TRUE(waitFor([&] { return view->strip().clips().size() == controller->recentClips().size(); }));
    GalleryPillButton* text = pill(QStringLiteral("Text"));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(waitFor([&] { return paints.counted[text] > 0; })) << "the text pill shows its new count";
    // Paints that are still queued for other pills are run now, so that an unwanted one is counted
    // before the check.
    QApplication::processEvents();
    for (GalleryPillButton* button : view->pillsRow().pillButtons()) {
        const bool changed = before[button->pill().title] != button->pill().count;
        // The check works both ways: a pill with a new count must have been painted, and a pill
        // with the same count must not have been.
        EXPECT_EQ(paints.counted[button] > 0, changed) << button->pill().title.toStdString();
    }
}

// ---- the paste stack's chips

class GalleryStackMotionTest : public GalleryMotionTest {
protected:
    test::EachClickItsOwnGesture gestures;  // the clicks follow each other at machine speed
    GalleryStackTray& tray() { return view->stackTray(); }
    std::vector<qint64> chipIDs() {
        std::vector<qint64> ids;
        for (GalleryStackChip* chip : tray().chips()) ids.push_back(chip->clip().id);
        return ids;
    }
    std::vector<qint64> stackIDs() {
        std::vector<qint64> ids;
        for (const Clip& clip : view->state().stack()) ids.push_back(clip.id);
        return ids;
    }
    // Adds the strip's first clips to the stack, one at a time, and waits until all is at rest.
    void stackUp(std::size_t count) {
        const std::vector<Clip> clips = test::listOf(view->strip().clips());
        // A failed assertion here ends this helper alone; the calling test carries on.
        ASSERT_GE(clips.size(), count);
        for (std::size_t i = 0; i < count; ++i) view->state().addToStack(clips[i]);
        // Adding a chip also makes the view report a running entry, so waiting for that to end
        // covers the tray and its chips together.
        ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    }
    // A click at `point` of the chip row, through the window (so it goes to what is there).
    void clickRowAt(QPoint point) {
        QWidget* window = view->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, tray().chipsRow().mapTo(window, point));
        QApplication::processEvents();
    }
    // Every chip rests at its place, fully drawn, in stack order, each 6 after the one before.
    void expectAtRest() {
        EXPECT_FALSE(tray().changeRunning());
        EXPECT_TRUE(tray().leavingChips().empty());
        EXPECT_EQ(chipIDs(), stackIDs());
        for (int row = 0; row < int(tray().chips().size()); ++row) {
            const GalleryStackChip* chip = tray().chips()[std::size_t(row)];
            EXPECT_EQ(chip->geometry(), tray().chipPlace(row)) << row;
            EXPECT_EQ(chip->opacity(), 1) << row;
            EXPECT_TRUE(chip->isVisible()) << row;
            if (row > 0) {
                // QRect::right() is the last pixel inside, so the chip's end is right() + 1, and
                // the gap of 6 follows. A chip 50 wide at 0 has its right at 49, and the next one
                // starts at 56.
                EXPECT_EQ(tray().chipPlace(row).left(), tray().chipPlace(row - 1).right() + 1 + 6) << row;
            }
        }
        if (!tray().chips().empty()) {
            // The row ends with its last chip, with no gap after it. A chip that has left must not
            // keep the row wider than this.
            EXPECT_EQ(tray().chipsRow().width(), tray().chipPlace(int(tray().chips().size()) - 1).right() + 1);
        }
    }
};

TEST_F(GalleryStackMotionTest, AChipThatJoinsFadesInAtTheEndAndTheRowSettlesInStackOrder) {
    openMoving();
    stackUp(2);
    expectAtRest();
    const std::vector<GalleryStackChip*> kept = tray().chips();
    const std::vector<QRect> places = {kept[0]->geometry(), kept[1]->geometry()};

    view->state().addToStack(view->strip().clips()[2]);
    ASSERT_EQ(tray().chips().size(), 3u);
    EXPECT_EQ(tray().chips()[0], kept[0]) << "the chips that stay keep their widgets";
    EXPECT_EQ(tray().chips()[1], kept[1]);
    GalleryStackChip* joining = tray().chips()[2];
    EXPECT_TRUE(tray().changeRunning());
    EXPECT_TRUE(view->entryRunning());
    // No events have run since the chip was added, so its fade has barely begun. The wait further
    // down then sees it partly drawn, which shows that it does not jump to full opacity.
    EXPECT_LT(joining->opacity(), 0.2) << "it fades in";
    EXPECT_EQ(joining->geometry(), tray().chipPlace(2)) << "at its place";
    EXPECT_EQ(kept[0]->geometry(), places[0]);
    EXPECT_EQ(kept[1]->geometry(), places[1]);
    ASSERT_TRUE(waitFor([&] { return joining->opacity() > 0 && joining->opacity() < 1; }));
    ASSERT_TRUE(waitFor([&] { return !tray().changeRunning(); }));
    expectAtRest();

    // A long stack scrolls so that the newest chip shows.
    const std::vector<Clip> clips = test::listOf(view->strip().clips());
    // The chips that are already in the stack are offered again here and change nothing; the
    // remaining clips are added at the end.
    for (const Clip& clip : clips) view->state().addToStack(clip);
    ASSERT_TRUE(waitFor([&] { return !tray().changeRunning(); }));
    expectAtRest();
    ASSERT_GT(tray().chipsRow().width(), tray().chipsArea().viewport()->width()) << "the row is longer than its area";
    const GalleryStackChip* newest = tray().chips().back();
    // The chip's rectangle is mapped into the viewport's coordinates, where the scroll position is
    // included, so containment means that the whole chip can be seen.
    const QRect shown = QRect(newest->mapTo(tray().chipsArea().viewport(), QPoint(0, 0)), newest->size());
    EXPECT_TRUE(tray().chipsArea().viewport()->rect().contains(shown)) << shown.x() << " in " << tray().chipsArea().viewport()->width();
}

TEST_F(GalleryStackMotionTest, AChipThatLeavesFadesWhereItStoodTakesNoClickAndTheNextGlidesIntoItsPlace) {
    openMoving();
    stackUp(3);
    const std::vector<GalleryStackChip*> before = tray().chips();
    // The tray may delete the chip once it has faded, so it is held by a QPointer that turns null
    // instead of dangling.
    QPointer<GalleryStackChip> leaving = before[1];
    const QRect place = leaving->geometry();
    const QRect nextPlace = before[2]->geometry();
    // The button's centre in the row's coordinates: its place within the chip plus the chip's own
    // corner. It is worked out before the removal so that the later click lands on the same spot.
    const QPoint removeAt = leaving->removeButton().geometry().center() + place.topLeft();

    QTest::mouseClick(&leaving->removeButton(), Qt::LeftButton);
    EXPECT_EQ(stackIDs(), (std::vector<qint64>{before[0]->clip().id, before[2]->clip().id}));
    EXPECT_EQ(tray().chips(), (std::vector<GalleryStackChip*>{before[0], before[2]}));
    ASSERT_EQ(tray().leavingChips(), std::vector<GalleryStackChip*>{leaving.data()});
    EXPECT_TRUE(leaving->inert());
    // The chip is already on its way, so a small step of 2 is allowed between the click and this
    // reading.
    EXPECT_NEAR(before[2]->x(), nextPlace.x(), 2) << "drawn where it was";

    // It fades where it stood, and a click there reaches nothing.
    ASSERT_TRUE(waitFor([&] { return leaving.isNull() || leaving->opacity() < 1; }));
    // The wait above also ends when the chip has been deleted, so this must be checked before the
    // pointer is used again.
    ASSERT_FALSE(leaving.isNull());
    EXPECT_GT(leaving->opacity(), 0);
    EXPECT_EQ(leaving->geometry(), place);
    // The spy starts after the real removal, so its count covers the two attempts below: a mouse
    // click through the window, and a direct click on the button that bypasses hit testing.
    QSignalSpy removals(&tray(), &GalleryStackTray::removeRequested);
    clickRowAt(removeAt);
    leaving->removeButton().click();
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(stackIDs(), (std::vector<qint64>{before[0]->clip().id, before[2]->clip().id}));

    // The next chip glides over and ends exactly where the removed one was.
    ASSERT_TRUE(waitFor([&] { return before[2]->x() < nextPlace.x() && before[2]->x() > place.x(); }));
    ASSERT_TRUE(waitFor([&] { return !tray().changeRunning(); }));
    // The corners are compared and not the whole rectangles, because chips may differ in width.
    EXPECT_EQ(before[2]->geometry().topLeft(), place.topLeft());
    EXPECT_TRUE(leaving.isNull() || !leaving->isVisible());
    expectAtRest();

    // At rest the chip in that place takes the click.
    clickRowAt(before[2]->removeButton().geometry().center() + place.topLeft());
    EXPECT_EQ(stackIDs(), std::vector<qint64>{before[0]->clip().id});
}

TEST_F(GalleryStackMotionTest, AClipAlreadyInTheStackChangesNothing) {
    openMoving();
    stackUp(2);
    const std::vector<GalleryStackChip*> chips = tray().chips();
    const QRect first = chips[0]->geometry(), second = chips[1]->geometry();
    view->state().addToStack(view->strip().clips()[0]);
    EXPECT_EQ(tray().chips(), chips);
    EXPECT_FALSE(tray().changeRunning());
    // A clip offered twice must not restart the tray's motion either, not just leave the chips as
    // they are.
    EXPECT_FALSE(view->entryRunning());
    EXPECT_EQ(chips[0]->geometry(), first);
    EXPECT_EQ(chips[1]->geometry(), second);
    EXPECT_EQ(chips[0]->opacity(), 1);
}

TEST_F(GalleryStackMotionTest, UnderReduceMotionChipsComeAndGoAtOnce) {
    openMoving();
    stackUp(2);
    // The first two chips come in with motion, and the setting is changed with the tray already
    // up, so both the join and the removal below have to follow the new value.
    accessibility.setReduceMotion(true);
    view->state().addToStack(view->strip().clips()[2]);
    EXPECT_FALSE(tray().changeRunning());
    expectAtRest();
    // The chip may be gone as soon as its button has been clicked, so later checks accept either a
    // null pointer or a hidden widget.
    QPointer<GalleryStackChip> middle = tray().chips()[1];
    const QRect place = middle->geometry();
    GalleryStackChip* last = tray().chips()[2];
    middle->removeButton().click();
    EXPECT_FALSE(tray().changeRunning());
    EXPECT_TRUE(middle.isNull() || !middle->isVisible());
    EXPECT_EQ(last->geometry().topLeft(), place.topLeft());
    expectAtRest();
}

TEST_F(GalleryStackMotionTest, AChipTakenBackWhileItFadesTurnsAroundAndTheLastGoWithTheTray) {
    openMoving();
    stackUp(3);
    const Clip middle = view->state().stack()[1];
    GalleryStackChip* chip = tray().chips()[1];
    chip->removeButton().click();
    ASSERT_TRUE(waitFor([&] { return chip->opacity() < 0.9; }));
    view->state().addToStack(middle);
    // Adding it again puts the clip at the end of the stack, not back in the middle: the order
    // becomes first, third, second. The fading widget is reused at that new place and takes clicks
    // again.
    EXPECT_EQ(tray().chips().back(), chip) << "it comes back with its own widget";
    EXPECT_FALSE(chip->inert());
    EXPECT_TRUE(tray().leavingChips().empty());
    ASSERT_TRUE(waitFor([&] { return !tray().changeRunning(); }));
    expectAtRest();

    // Cleared, the chips leave with the tray as they are, out of reach.
    const std::vector<GalleryStackChip*> last = tray().chips();
    tray().clearButton().click();
    // Clearing empties the chip list at once without starting a chip motion. The old widgets stay
    // fully drawn but inert, so they go out as part of the tray and not one by one.
    EXPECT_TRUE(tray().chips().empty());
    EXPECT_FALSE(tray().changeRunning());
    for (GalleryStackChip* shown : last) {
        EXPECT_EQ(shown->opacity(), 1);
        EXPECT_TRUE(shown->inert());
    }
    ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
}

}  // namespace
}  // namespace tovra::test
