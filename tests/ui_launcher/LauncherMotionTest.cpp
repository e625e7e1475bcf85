// The launcher's small motions: the poses of its scale-and-fade transitions, the ⏎ mark that
// follows the gliding selection, the rows moving when the results change, and the action
// palette leaving (and turning back).
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QScrollBar>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/launcher/LauncherPaint.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/chrome/ChoiceMarks.h"

namespace tovra {
namespace {

using test::waitFor;

TEST(LauncherPoseTest, ScaleFadeGrowsFromItsStartScaleAndClampsTheOpacity) {
    struct Row {
        const char* name;
        LauncherPose pose;
        qreal scale;
        qreal opacity;
    };
    // The two rows outside 0..1 stand for a spring passing its target: progress 1.04 gives scale
    // 0.5 + 0.5 * 1.04 = 1.02 and opacity 1, and -0.02 gives 0.49 and 0. Clamping the scale as
    // well would flatten the overshoot and fail both.
    for (const Row& row : {
             Row{"mark gone", LauncherPose::returnMark(0), 0.5, 0},
             Row{"mark half-way", LauncherPose::returnMark(0.5), 0.75, 0.5},
             Row{"mark at rest", LauncherPose::returnMark(1), 1, 1},
             Row{"mark overshooting", LauncherPose::returnMark(1.04), 1.02, 1},
             Row{"mark undershooting while it leaves", LauncherPose::returnMark(-0.02), 0.49, 0},
             Row{"card gone", LauncherPose::paletteCard(0), 0.96, 0},
             Row{"card a quarter in", LauncherPose::paletteCard(0.25), 0.97, 0.25},
             Row{"card at rest", LauncherPose::paletteCard(1), 1, 1},
             Row{"launcher entry", LauncherPose::scaleFade(0.98, 0.5), 0.99, 0.5},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.pose.scale, row.scale, 1e-9);
        EXPECT_NEAR(row.pose.opacity, row.opacity, 1e-9);
    }
}

TEST(LauncherPoseTest, ApplyScalesAboutTheCentreAndMultipliesTheOpacity) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    painter.setOpacity(0.5);
    LauncherPose::returnMark(0).apply(painter, QPointF(20, 10));
    EXPECT_EQ(painter.transform().map(QPointF(20, 10)), QPointF(20, 10)) << "the centre stays put";
    // The point lies 10 to the right of the centre, and half of that is 5, hence x = 25. Scaling
    // about the painter's origin instead would move the centre too.
    EXPECT_EQ(painter.transform().map(QPointF(30, 10)), QPointF(25, 10)) << "half size";
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.0);
}

// The marks' state as (key, progress) for the keys asked about.
std::vector<qreal> progresses(const ChoiceMarks& marks, std::initializer_list<ChoiceMarks::Key> keys) {
    std::vector<qreal> out;
    // A key without a mark must read as 0, which lets the tests ask about rows that have not been
    // selected yet. The values come back in the order of the keys asked for.
    for (const auto key : keys) out.push_back(marks.progress(key));
    return out;
}

TEST(ChoiceMarksTest, FollowTheGlideClockAndStartFromWhereTheyStandWhenInterrupted) {
    using V = std::vector<qreal>;
    // A mark's progress is its start value moved towards 1 (the selected key) or 0 (the others) by
    // the clock's fraction. The clock values used here give exact binary fractions, so the vectors
    // can be compared with == instead of a tolerance.
    ChoiceMarks marks;
    marks.settle(10, 0);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{1, 0, 0})) << "at rest only the selected row";

    // A new glide puts the clock back to 0 and takes the present progress of each mark as its
    // start value, so the picture is the same just before and just after the call.
    marks.glideTo(11, 1);
    EXPECT_EQ(progresses(marks, {10, 11}), (V{1, 0})) << "the clock starts at 0: nothing jumps";
    marks.setClock(0.25);
    EXPECT_EQ(progresses(marks, {10, 11}), (V{0.75, 0.25}));

    // Interrupted by another move: the leaving and half-grown marks both leave from where
    // they are, the new row's grows from nothing.
    marks.glideTo(12, 2);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.75, 0.25, 0}));
    // Half of the remaining way for each: 0.75 falls to 0.375, 0.25 falls to 0.125 and the new
    // mark rises from 0 to 0.5. The three still add up to 1.
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.375, 0.125, 0.5}));

    // Turned back to a row whose mark is still leaving: it grows again from where it stands.
    marks.glideTo(10, 0);
    // Key 10 stood at 0.375 and goes half of the way to 1: 0.375 + 0.625 * 0.5 = 0.6875. Keys 11
    // and 12 halve again, to 0.0625 and 0.25.
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.6875, 0.0625, 0.25}));
    marks.setClock(1);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{1, 0, 0}));

    // The next glide forgets the marks that have gone.
    marks.glideTo(11, 1);
    // What remains is 10, which leaves, and 11, which grows. Key 12 ended the last glide at 0 and
    // is dropped; without this the set would grow with each move through the list.
    EXPECT_EQ(marks.marks().size(), 2u);

    marks.settle(std::nullopt, -1);
    EXPECT_TRUE(marks.marks().empty()) << "an empty list has no mark";
    // Gliding from an empty set has no leaving mark, so the new one grows alone and the sum is not
    // 1 during this glide.
    marks.glideTo(12, 2);
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {12}), (V{0.5}));
}

// The rows of a result list as the change motion places them: a header makes its row's item
// taller. Five rows, the first and the fourth under a header; the second and fourth go.
TEST(LauncherRowsMotionTest, RowsGlideFadeAndTurnAroundFromWhereTheyAreDrawn) {
    using Pose = ListChangeMotion::Pose;
    // The heights come from the metrics, so the expected offsets hold when the design changes.
    // Each offset is the sum of the heights before it: row 5 follows two headed items and two
    // plain ones.
    const double row = LauncherRowMetrics::itemHeight(false), headed = LauncherRowMetrics::itemHeight(true);
    const ListChangeMotion::Layout before = launcherRowsLayout({1, 2, 3, 4, 5}, {true, false, false, true, false}, 0, 400);
    EXPECT_EQ(before.offsets, (std::vector<double>{0, headed, headed + row, headed + 2 * row, 2 * headed + 2 * row}));
    // Row 9 is new; rows 3 and 5 stay and glide up.
    const ListChangeMotion::Layout after = launcherRowsLayout({1, 3, 9, 5}, {true, false, false, false}, 0, 400);
    ListChangeMotion motion(1.0);
    EXPECT_EQ(motion.change(before, after, 0).size(), 2u);

    const qint64 end = ListChangeMotion::durationMs();
    // This is a quarter of the duration, not half. What counts is the progress p at that time,
    // which need not be a quarter, as the motion may be eased.
    const qint64 middle = end / 4;
    const double p = ListChangeMotion::progress(middle);
    // Guards the cases below: with p at 0 or 1 the checks at `middle` would say the same as those
    // at the start or the end, and a motion that jumps could pass.
    ASSERT_GT(p, 0.1);
    ASSERT_LT(p, 0.99);
    // Finds the fading row with this id at a given time, or nothing once it has gone or has become
    // a row again. The ghost is returned as a copy, so it stays valid after the list it was found
    // in is gone.
    const auto ghost = [&](qint64 id, qint64 at) -> std::optional<ListChangeMotion::Ghost> {
        for (const auto& g : motion.ghosts(0, at))
            if (g.id == id) return g;
        return std::nullopt;
    };
    // An expected pose is given as shift, scale and opacity. The shift is added to the row's new
    // offset, so a positive one draws the row below its final place, and an empty Pose means at
    // rest.
    struct Case {
        const char* name;
        qint64 at;
        qint64 id;
        Pose pose;
    };
    for (const Case& c : {
             // Row 3 stood at headed + row and now belongs at headed, so it starts one `row` too
             // low. Row 5 goes from 2 * headed + 2 * row to headed + 2 * row, so its shift is a
             // whole headed item.
             Case{"a staying row at the start: drawn where it was", 0, 3, {row, 1, 1}},
             Case{"half-way", middle, 3, {row * (1 - p), 1, 1}},
             Case{"at rest", end, 3, {}},
             Case{"the row after a header that went glides further", 0, 5, {headed, 1, 1}},
             Case{"a new row fades in at its place", 0, 9, {0, 1, 0}},
             Case{"on its way in", middle, 9, {0, 1, p}},
             Case{"in", end, 9, {}},
             Case{"the first row stays put", middle, 1, {}},
         }) {
        SCOPED_TRACE(c.name);
        const Pose pose = motion.pose(c.id, c.at);
        EXPECT_NEAR(pose.shift, c.pose.shift, 1e-9);
        EXPECT_EQ(pose.scale, 1) << "rows only fade";
        EXPECT_NEAR(pose.opacity, c.pose.opacity, 1e-9);
    }
    // A row that goes fades where it stood.
    ASSERT_TRUE(ghost(2, 0));
    // The ghost keeps the offset it had in the old list, here that of the second item. It has no
    // place in the new layout to be measured from.
    EXPECT_EQ(ghost(2, 0)->position, headed);
    EXPECT_EQ(ghost(2, 0)->pose, (Pose{0, 1, 1}));
    EXPECT_NEAR(ghost(2, middle)->pose.opacity, 1 - p, 1e-9);
    EXPECT_FALSE(ghost(2, end));

    // Interrupted half-way (the search goes back): every row turns around from where it is
    // drawn and as far in as it is, nothing jumps.
    const double row3Drawn = after.at(1) + motion.pose(3, middle).shift;
    const double row2Opacity = ghost(2, middle)->pose.opacity;
    const double row9Opacity = motion.pose(9, middle).opacity;
    motion.change(after, before, middle);
    // Shifts are now measured from the old layout again, so the same drawn place needs another
    // number: row 3 belongs at headed + row, and its shift becomes -row * p. Comparing shifts
    // alone would miss a jump.
    EXPECT_NEAR(before.at(2) + motion.pose(3, middle).shift, row3Drawn, 1e-9) << "row 3 turns around";
    EXPECT_FALSE(ghost(2, middle)) << "row 2 is a row again";
    EXPECT_NEAR(motion.pose(2, middle).opacity, row2Opacity, 1e-9) << "and comes back from its fade";
    EXPECT_NEAR(motion.pose(2, middle).shift, 0, 1e-9) << "at the place it faded at";
    ASSERT_TRUE(ghost(9, middle));
    EXPECT_NEAR(ghost(9, middle)->pose.opacity, row9Opacity, 1e-9) << "row 9 fades from as far as it came";
    // The second change started its own full duration at `middle`, so the motion ends at middle +
    // end and not at `end`. By then prune() reports that nothing is left to run.
    EXPECT_FALSE(motion.prune(middle + end));
    EXPECT_EQ(motion.pose(2, middle + end), Pose{});
}

// Adds short cuts to the launcher's list and palette, and checks that look at painted pixels as
// well as at reported progress. The fixture turns Reduce Motion on, so a test that wants to see
// motion has to turn it off before it opens the launcher.
class LauncherMotionTest : public test::LauncherTest {
protected:
    // The preference is set before opening so that the opening follows it too. The texts are
    // stored oldest first, which puts "gamma" on row 0 and "alpha" on row 2.
    void openWithThree(bool reduceMotion) {
        preferences.setReduceMotion(reduceMotion);
        storeTexts({"alpha", "beta", "gamma"});
        open(3);
    }
    // Looked up anew on each call, because hiding the launcher lets its view be deleted later. A
    // reference kept from one opening must not be used after the deferred deletes have run.
    LauncherListView& list() { return view().list(); }
    ActionPaletteOverlay& palette() { return view().palette(); }

    // Pixels in `row`'s ⏎ slot drawn in the opaque accent colour (the selection fill under
    // it is only faintly tinted).
    int markPixels(int row) {
        const QImage image = list().viewport()->grab().toImage();
        // Row rectangles are in logical pixels and the grabbed image is in device pixels. At a
        // ratio of 2 the logical x = 10 is read at image column 20. One sample is taken per
        // logical pixel, so the count does not grow with the ratio.
        const qreal ratio = image.devicePixelRatio();
        const QRect slot = LauncherRowDelegate::returnMarkRect(list().rowRect(row));
        const QColor accent = Theme::accent();
        int count = 0;
        // The bounds are inclusive since QRect::bottom() and right() name the last pixel inside
        // the rectangle.
        for (int y = slot.top(); y <= slot.bottom(); ++y)
            for (int x = slot.left(); x <= slot.right(); ++x) {
                const QColor pixel = image.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
                // The three channel differences are added and must stay below 90: 10 + 20 + 30 =
                // 60 counts as accent, 40 + 40 + 20 = 100 does not. The margin takes in part of
                // the antialiased edge.
                if (pixel.alpha() > 200 && std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                                                   std::abs(pixel.blue() - accent.blue()) < 90)
                    ++count;
            }
        return count;
    }
    // At rest, only `selected` shows the mark, at full size.
    void expectOnlyMarkOn(int selected, int rows) {
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            EXPECT_DOUBLE_EQ(list().returnMarkProgress(row), row == selected ? 1.0 : 0.0);
            if (row == selected) EXPECT_GT(markPixels(row), 4);
            else EXPECT_EQ(markPixels(row), 0);
        }
    }
};

// A stack of combining marks inks far above its line; it must not paint over the row above.
TEST_F(LauncherMotionTest, TextInkingBeyondItsLineStaysInItsRow) {
    preferences.setReduceMotion(true);
    // The 40 plain letters push the stacked accents to the right of the short text in the row
    // above, so any ink found there can come from the accents alone.
    std::string stacked(40, 'x');
    stacked += "a";
    for (int i = 0; i < 400; ++i) stacked += "\u0301";
    // "alpha" is stored last and is therefore row 0, with the stacked text right below it. In the
    // other order the accents would rise out of the top of the list and have no row to spill into.
    storeTexts({stacked, "alpha"});
    open(2);
    const QImage image = list().viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Where the marks stand, right of all the row above holds ("alpha" and its caption).
    const QRect above = list().rowRect(0);
    // The left edge of the "a" that carries the accents: the same insets and thumbnail width as in
    // a row, plus the width of 40 letters in the row's font. A change of the row's layout or font
    // size has to be followed here.
    const int marksX = above.left() + 12 + LauncherRowMetrics::thumbnailSize + 12 +
                       QFontMetrics(LauncherPaint::pixelFont(13)).horizontalAdvance(QString(40, u'x'));
    // There the row above is its bare fill, as further right on the same line.
    int inked = 0;
    for (int y = above.top(); y <= above.bottom(); ++y) {
        // The reference colour is taken afresh on each pixel line, 120 to the right of the
        // accents, so a fill that changes from top to bottom or a rounded edge is not mistaken for
        // ink.
        const QColor fill = image.pixelColor(QPoint(qRound((marksX + 120) * ratio), qRound(y * ratio)));
        for (int x = marksX - 4; x <= marksX + 12; ++x) {
            const QColor pixel = image.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
            if (std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green()) +
                    std::abs(pixel.blue() - fill.blue()) > 24)
                ++inked;
        }
    }
    EXPECT_EQ(inked, 0);
}

TEST_F(LauncherMotionTest, TheReturnMarkMovesWithTheGlidingSelection) {
    openWithThree(false);
    ASSERT_TRUE(waitFor([&] { return view().graphicsEffect() == nullptr; }));
    expectOnlyMarkOn(0, 3);

    press(Qt::Key_Down);
    // press() delivers the key synchronously and no event loop runs before these checks, so the
    // clock still stands at 0 and exact values can be expected.
    EXPECT_TRUE(list().isGliding());
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(0), 1.0) << "the old mark leaves from full size";
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(1), 0.0) << "the new one grows from nothing";
    // Both values are read in one call, with no timer able to fire between them, so they belong to
    // the same moment and must add up to 1. The bounds 0.9 and 0.1 make sure that it is caught on
    // its way.
    ASSERT_TRUE(waitFor([&] {
        const qreal leaving = list().returnMarkProgress(0);
        const qreal entering = list().returnMarkProgress(1);
        return leaving < 0.9 && entering > 0.1 && std::abs(leaving + entering - 1) < 1e-9;
    })) << "both move together on the glide's clock";

    // A second move before the first has settled: nothing jumps.
    const qreal half = list().returnMarkProgress(1);
    press(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(1), half);
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(2), 0.0);
    ASSERT_TRUE(waitFor([&] { return !list().isGliding(); }));
    expectOnlyMarkOn(2, 3);
}

TEST_F(LauncherMotionTest, UnderReduceMotionTheMarkIsSimplyOnTheSelectedRow) {
    openWithThree(true);
    expectOnlyMarkOn(0, 3);
    // Up on row 0 wraps round to the last of the three rows, so the mark crosses the whole list
    // without a glide.
    press(Qt::Key_Up);
    EXPECT_FALSE(list().isGliding());
    expectOnlyMarkOn(2, 3);
}

TEST_F(LauncherMotionTest, SnippetRowsCarryTheMarkTheSameWay) {
    ASSERT_TRUE(test::settle(controller->createSnippet("addr", "Home address", "1 Main St")));
    ASSERT_TRUE(test::settle(controller->createSnippet("sig", "Signature", "Best, Ada")));
    // open() is given 0 rows since no clips are stored. An empty result list can be there before
    // the snippets are, so these need a wait of their own.
    preferences.setReduceMotion(false);
    open(0);
    ASSERT_TRUE(waitFor([&] { return state().snippets().size() == 2; }));
    type(";");
    // The typed ";" brings up the snippet rows through a crossfade; the pixels are checked once
    // that has ended and the list is what is shown.
    ASSERT_TRUE(waitFor([&] { return !view().crossfade().isRunning() && view().showsList(); }));
    expectOnlyMarkOn(0, 2);
    press(Qt::Key_Down);
    EXPECT_TRUE(list().isGliding());
    ASSERT_TRUE(waitFor([&] { return !list().isGliding(); }));
    expectOnlyMarkOn(1, 2);
}

// The selected row is scrolled to the middle of the list: with the spring after a keyboard move
// (at once under Reduce Motion); a category change puts the selection back on row 0 without a glide.
TEST_F(LauncherMotionTest, TheSelectedRowIsScrolledToTheMiddleAndACategoryChangeDoesNotGlide) {
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back("clip number " + std::to_string(i));
    storeTexts(texts);
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        preferences.setReduceMotion(reduceMotion);
        open(40);
        ASSERT_TRUE(waitFor([&] { return view().graphicsEffect() == nullptr; }));
        QScrollBar& bar = *list().verticalScrollBar();
        ASSERT_GT(bar.maximum(), 0) << "the list must be taller than its view";
        EXPECT_EQ(bar.value(), 0);

        press(Qt::Key_Up);  // wraps to the oldest row at the bottom
        EXPECT_EQ(list().isScrolling(), !reduceMotion);
        EXPECT_EQ(list().isGliding(), !reduceMotion);
        // Scroll and glide are separate animations that may end at different times, and the
        // position is final only when neither runs.
        ASSERT_TRUE(waitFor([&] { return !list().isScrolling() && !list().isGliding(); }));
        EXPECT_EQ(bar.value(), bar.maximum()) << "the last row cannot come further up than the end";

        // From row 39, twenty steps up lead to row 19, which has enough rows on both sides to be
        // centred. Near either end the scroll bar's limit would keep the row off the middle.
        for (int step = 0; step < 20; ++step) press(Qt::Key_Up);
        ASSERT_TRUE(waitFor([&] { return !list().isScrolling(); }));
        const QRect row = list().rowRect(state().selection());
        // One pixel of tolerance for the integer rounding of the row's centre and of half the
        // viewport height.
        EXPECT_LE(std::abs(row.center().y() - list().viewport()->height() / 2), 1) << "centred";

        press(Qt::Key_Right);  // the next category, selection back to 0
        EXPECT_EQ(state().selection(), 0);
        EXPECT_FALSE(list().isGliding()) << "a category change puts the background in place";
        launcher->hide();
        // Runs the deferred deletes now, so the next pass opens with a new view instead of meeting
        // the old one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// When the results change the rows move; a row that went takes no click while it fades, and
// under Reduce Motion the new list is simply there.
TEST_F(LauncherMotionTest, TheResultRowsGlideAndFadeWhenTheSearchChangesThemAndNotUnderReduceMotion) {
    storeTexts({"alpha one", "beta two", "alpha three", "gamma"});
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        preferences.setReduceMotion(reduceMotion);
        open(4);
        ASSERT_TRUE(waitFor([&] { return view().graphicsEffect() == nullptr && !list().changeRunning(); }));
        // Newest first, the rows are gamma, alpha three, beta two and alpha one. The rectangle is
        // copied before typing because row 0 belongs to "alpha three" once the search has
        // answered.
        const QRect gamma = list().rowRect(0);

        type("alpha");
        ASSERT_TRUE(waitForRows(2));
        EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"alpha three", "alpha one"}));
        EXPECT_EQ(list().changeRunning(), !reduceMotion);
        if (!reduceMotion) {
            ASSERT_EQ(list().leavingRows().size(), 2u) << "gamma and beta fade where they stood";
            // "alpha three" moves from row 1 to row 0. Its shift is positive as it is still drawn
            // below its new place.
            EXPECT_GT(list().rowPose(state().results()[0].id).shift, 0) << "alpha three glides up from below";
            // A click where gamma still fades pastes nothing.
            const auto writes = pasteboard.writes().size();
            // This spot is also the final place of "alpha three", so the click shows that neither
            // the fading row nor the one gliding in under it is taken by mistake. It has to come
            // before the motion ends.
            QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, gamma.center());
            EXPECT_TRUE(launcher->isVisible());
            EXPECT_EQ(pasteboard.writes().size(), writes);
            ASSERT_TRUE(waitFor([&] { return !list().changeRunning(); }));
        }
        EXPECT_TRUE(list().leavingRows().empty());
        EXPECT_EQ(list().rowPose(state().results()[0].id), ListChangeMotion::Pose{});
        // At rest the rows take clicks at their places.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().rowRect(1).center());
        EXPECT_FALSE(launcher->isVisible());
        ASSERT_TRUE(waitFor([&] { return test::lastWrittenText(pasteboard) == "alpha one"; }));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every way the palette closes while the launcher stays open.
struct PaletteClose {
    const char* name;
    std::function<void(QuickPasteState&, ActionPaletteOverlay&)> close;
};

std::vector<PaletteClose> paletteCloses() {
    // Moves the highlight to a row of the just opened palette and runs it with Return. The index
    // is captured by value since the returned function outlives this call. The row numbers follow
    // the palette's order, so adding or moving an action means changing them here.
    const auto runRow = [](int index) {
        return [index](QuickPasteState& state, ActionPaletteOverlay&) {
            state.movePalette(index);
            state.handleKey(Qt::Key_Return, Qt::NoModifier, false);
        };
    };
    return {
        {"Escape", [](QuickPasteState& state, ActionPaletteOverlay&) { state.handleKey(Qt::Key_Escape, {}, false); }},
        {"a click on the dim layer",
         [](QuickPasteState&, ActionPaletteOverlay& palette) { QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"Copy", runRow(2)},
        {"Quick Look", runRow(3)},
        {"Favorite", runRow(4)},
        {"Delete", runRow(17)},
    };
}

TEST_F(LauncherMotionTest, ThePaletteFadesOutOnEveryCloseThatKeepsTheLauncherAndHidesAtOnceUnderReduceMotion) {
    // The six closes run once with motion and once without. "Delete" is among them in both passes,
    // so one clip would not be enough to keep the list filled.
    storeTexts({"alpha", "beta", "gamma", "delta"});
    for (const bool reduce : {false, true}) {
        for (const PaletteClose& way : paletteCloses()) {
            SCOPED_TRACE(std::string(way.name) + (reduce ? " under Reduce Motion" : ""));
            preferences.setReduceMotion(reduce);
            if (!launcher->isVisible()) launcher->show();
            // Waits for the controller's own list instead of a fixed count, because the actions
            // run in earlier passes may have changed the clips.
            ASSERT_TRUE(waitFor([&] { return state().results() == controller->recentClips() && !state().results().empty(); }));
            press(Qt::Key_K, Qt::ControlModifier);
            ASSERT_TRUE(state().showPalette());
            // The palette must be fully in before it is closed, so that the fade starts from rest
            // in each pass.
            ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
            // A QPointer turns null if the overlay is destroyed, so the wait below fails cleanly
            // instead of reading a deleted widget.
            QPointer<ActionPaletteOverlay> overlay = &palette();
            way.close(state(), palette());
            ASSERT_TRUE(launcher->isVisible());
            // State and keyboard focus change within the close itself; what lingers under motion
            // is the picture. Tying them to the end of the fade would lose keys typed in the
            // meantime.
            EXPECT_FALSE(state().showPalette());
            EXPECT_TRUE(searchTakesTheKeys()) << "the search takes the keyboard at once";
            if (reduce) {
                EXPECT_TRUE(palette().isHidden());
                EXPECT_FALSE(palette().isClosing());
            } else {
                EXPECT_TRUE(palette().isVisible());
                EXPECT_TRUE(palette().isClosing());
                EXPECT_TRUE(palette().testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks go to the launcher";
                EXPECT_TRUE(waitFor([&] { return overlay && overlay->isHidden(); })) << "hidden once the fade ends";
                EXPECT_FALSE(palette().isClosing());
            }
            launcher->hide();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(LauncherMotionTest, WhileThePaletteLeavesKeysAndClicksBelongToTheLauncher) {
    openWithThree(false);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
    EXPECT_TRUE(palette().hasFocus());
    // Sent to the real focus widget and not through press(), which picks its target from the state
    // and so would hide a focus left in the wrong place.
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(state().query(), "") << "typing never reaches the search while the palette is open";
    press(Qt::Key_Escape);
    ASSERT_TRUE(palette().isClosing());
    EXPECT_FALSE(palette().hasFocus());

    // A click where "Copy" still fades out runs nothing.
    const std::string clipboardBefore = test::lastWrittenText(pasteboard);
    // The click is sent to the palette directly, past the mouse transparency that would let a real
    // one through, so the palette itself has to ignore it while it closes.
    QTest::mouseClick(&palette(), Qt::LeftButton, {}, palette().rowRect(2).center());
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_FALSE(state().showPalette());
    // Arrows move the list, not the fading palette's highlight; typing reaches the search.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(state().selection(), 1);
    EXPECT_EQ(state().paletteIndex(), 0);
    QTest::keyClicks(QApplication::focusWidget(), "al");
    EXPECT_EQ(state().query(), "al");
    ASSERT_TRUE(waitFor([&] { return palette().isHidden(); }));
    // A copy that must not happen cannot be waited for, so a late one is given 100 ms to reach the
    // clipboard before the text is compared.
    settleFor(std::chrono::milliseconds(100));
    EXPECT_EQ(test::lastWrittenText(pasteboard), clipboardBefore) << "no copy ran";
}

TEST_F(LauncherMotionTest, OpeningAgainWhileThePaletteLeavesTurnsItBackWithoutAFlash) {
    openWithThree(false);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
    press(Qt::Key_Escape);
    // Below 0.7 but still visible: the close is well under way and not finished, so opening again
    // really interrupts it.
    ASSERT_TRUE(waitFor([&] { return palette().presence() < 0.7; }));
    ASSERT_TRUE(palette().isVisible());
    const qreal atReopen = palette().presence();

    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    ASSERT_TRUE(state().showPalette());
    EXPECT_FALSE(palette().isClosing());
    EXPECT_TRUE(palette().isEntering());
    EXPECT_DOUBLE_EQ(palette().presence(), atReopen) << "it turns back from where it stood";
    EXPECT_FALSE(palette().testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(palette().hasFocus());
    EXPECT_EQ(state().paletteIndex(), 0);

    ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
    // The end of the first close must no longer act once the palette has turned back; otherwise it
    // would hide a palette that is open and holds the keyboard.
    EXPECT_TRUE(palette().isVisible()) << "the interrupted close never hides it";
    EXPECT_DOUBLE_EQ(palette().presence(), 1.0);
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(state().paletteIndex(), 1) << "it takes the keys again";
}

TEST_F(LauncherMotionTest, WhenTheLauncherClosesThePaletteGoesWithItAtOnce) {
    struct Row {
        const char* name;
        std::function<void()> close;
    };
    storeTexts({"alpha", "beta"});
    preferences.setReduceMotion(false);
    // Locking comes last since nothing in the loop unlocks the controller again for another
    // opening.
    for (const Row& row : {Row{"Paste", [&] { press(Qt::Key_Return); }},
                           Row{"the toggle shortcut", [&] { launcher->hide(); }},
                           Row{"lock", [&] { controller->lock(); }}}) {
        SCOPED_TRACE(row.name);
        open(2);
        // There is no wait for the entry to finish, so the launcher may close while the palette is
        // still coming in; it has to go at once from there too.
        press(Qt::Key_K, Qt::ControlModifier);
        // Both are taken before closing, when the launcher still hands them out. The objects live
        // on until the deferred deletes at the end of the pass, which is why they can still be
        // asked afterwards.
        QPointer<ActionPaletteOverlay> overlay = &palette();
        FloatingPanel* panel = launcher->panel();
        row.close();
        EXPECT_FALSE(launcher->isVisible());
        EXPECT_FALSE(panel->isVisible()) << "the panel goes at once";
        ASSERT_TRUE(overlay);
        EXPECT_FALSE(overlay->isClosing()) << "nothing fades";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace tovra
