// The popover's motions: the status group turning with the capture state (the dot, the
// cross-fading word, the replaced pause symbol), the search outline, the list's rows joining,
// leaving and gliding, and the rolling count. Each by the poses it draws (start, middle, end),
// a change that comes half-way through the last (it goes on from where it stands) and Reduce
// Motion (nothing moves).
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include "tests/ui_popover/PopoverFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/StatusDot.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {
namespace {

using test::waitFor;

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
           std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

TEST(PopoverPosesTest, EachMotionDrawsItsStartMiddleAndEnd) {
    const QColor grey = Theme::secondaryText();
    const QColor accent = Theme::accent();
    const QColor halfLit = Theme::blend(grey, accent, 0.5);
    struct Row {
        const char* name;
        qreal progress;
        qreal word;               // the status word's opacity
        qreal symbolScale, symbolOpacity;  // a replaced symbol
        QColor outline;           // the search capsule's outline
        qreal entryOffset;        // a joining row, above its place (pitch 49)
    };
    const qreal pitch = ClipRowView::rowHeight() + ClipListView::rowSpacing;
    const QColor quiet(255, 255, 255, 20);
    const QColor lit = withAlpha(accent, 0.55);
    for (const Row& row : {
             Row{"start", 0, 0, 0.5, 0, quiet, -pitch},
             Row{"middle", 0.5, 0.5, 0.75, 0.5, Theme::blend(quiet, lit, 0.5), -pitch / 2},
             Row{"end", 1, 1, 1, 1, lit, 0},
             Row{"overshooting", 1.04, 1, 1.02, 1, lit, 0},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(StatusText::fadePose(row.progress), row.word);
        EXPECT_NEAR(SymbolButton::replacePose(row.progress).scale, row.symbolScale, 1e-9);
        EXPECT_NEAR(SymbolButton::replacePose(row.progress).opacity, row.symbolOpacity, 1e-9);
        const QColor outline = SearchField::outline(row.progress);
        EXPECT_TRUE(near(outline, row.outline)) << outline.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(ClipListView::entryOffset(std::clamp(row.progress, 0.0, 1.0)), row.entryOffset, 1e-9);
    }

    // The dot: paused grey, still and without glow; lit in the accent, glowing, breathing
    // between 0.82 and full size; half-way while it turns; never breathing under Reduce Motion.
    struct Dot {
        const char* name;
        qreal lit, breathe;
        bool reduceMotion;
        QColor fill;
        qreal glow, scale;
    };
    for (const Dot& dot : {
             Dot{"paused", 0, 0, false, grey, 0, 1},
             Dot{"turning on", 0.5, 0, false, halfLit, 0.275, 0.91},
             Dot{"lit, small breath", 1, 0, false, accent, 0.55, 0.82},
             Dot{"lit, full breath", 1, 1, false, accent, 0.55, 1},
             Dot{"lit under Reduce Motion", 1, 0, true, accent, 0.55, 1},
         }) {
        SCOPED_TRACE(dot.name);
        const StatusDot::Look look = StatusDot::look(dot.lit, dot.breathe, dot.reduceMotion);
        EXPECT_TRUE(near(look.fill, dot.fill)) << look.fill.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(look.glow.alphaF(), dot.glow, 0.01);
        EXPECT_NEAR(look.scale, dot.scale, 1e-9);
    }
}

class PopoverMotionTest : public test::PopoverTest {
protected:
    MenuHeader& header() { return *view->header(); }
    void toggleCapture() { QTest::mouseClick(header().pauseButton(), Qt::LeftButton); }
    // The status group's state: the lit dot, the two words and the two symbols.
    struct Group {
        qreal lit, capturing, paused, pauseSymbol, playSymbol;
    };
    Group group() {
        return {header().dot()->lit(), header().statusLabel()->opacityOf("Capturing"),
                header().statusLabel()->opacityOf("Paused"), header().pauseButton()->symbolProgress("pause.fill"),
                header().pauseButton()->symbolProgress("play.fill")};
    }
    bool groupMoving() {
        return header().dot()->isTurning() || header().statusLabel()->isFading() ||
               header().pauseButton()->isReplacing();
    }
};

TEST_F(PopoverMotionTest, TheStatusGroupTurnsWithTheCaptureStateAndTurnsBackFromWhereItStands) {
    storeText("x");
    open();
    ASSERT_TRUE(controller->isCapturing());
    Group at = group();
    EXPECT_EQ((std::vector<qreal>{at.lit, at.capturing, at.paused, at.pauseSymbol, at.playSymbol}),
              (std::vector<qreal>{1, 1, 0, 1, 0}))
        << "at rest: lit, capturing, the pause symbol";

    toggleCapture();
    EXPECT_TRUE(groupMoving());
    at = group();
    EXPECT_GT(at.lit, 0.7) << "it starts where it stood";
    EXPECT_GT(at.capturing, 0.7);
    EXPECT_LT(at.paused, 0.3);
    EXPECT_GT(at.pauseSymbol, 0.7);
    EXPECT_EQ(header().statusLabel()->text(), "Paused") << "the new word is the label's text at once";
    EXPECT_EQ(header().pauseButton()->symbol(), "play.fill");

    // Half-way, resuming turns everything back from where it stands: nothing jumps.
    ASSERT_TRUE(waitFor([&] { return group().lit < 0.8 || !groupMoving(); }));
    const Group before = group();
    toggleCapture();
    const Group after = group();
    EXPECT_NEAR(after.lit, before.lit, 0.1);
    EXPECT_NEAR(after.capturing, before.capturing, 0.1);
    EXPECT_NEAR(after.paused, before.paused, 0.1);
    EXPECT_NEAR(after.pauseSymbol, before.pauseSymbol, 0.1);
    EXPECT_NEAR(after.playSymbol, before.playSymbol, 0.1);

    ASSERT_TRUE(waitFor([&] { return !groupMoving(); }));
    at = group();
    EXPECT_EQ((std::vector<qreal>{at.lit, at.capturing, at.paused, at.pauseSymbol, at.playSymbol}),
              (std::vector<qreal>{1, 1, 0, 1, 0}))
        << "back at rest where it started";
    EXPECT_TRUE(header().dot()->isBreathing());
}

TEST_F(PopoverMotionTest, UnderReduceMotionTheStatusGroupChangesAtOnce) {
    preferences.setReduceMotion(true);
    storeText("x");
    open();
    toggleCapture();
    EXPECT_FALSE(groupMoving());
    const Group at = group();
    EXPECT_EQ((std::vector<qreal>{at.lit, at.capturing, at.paused, at.pauseSymbol, at.playSymbol}),
              (std::vector<qreal>{0, 0, 1, 0, 1}));
}

TEST_F(PopoverMotionTest, TheSearchOutlineTurnsWithTheFocus) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        preferences.setReduceMotion(reduceMotion);
        open();
        SearchField& search = *view->searchField();
        ASSERT_TRUE(waitFor([&] { return search.outlineLit() == 1.0; })) << "the field has the focus on opening";
        search.lineEdit()->clearFocus();
        EXPECT_EQ(search.isOutlineTurning(), !reduceMotion);
        if (!reduceMotion) {
            EXPECT_GT(search.outlineLit(), 0.7) << "it starts where it stood";
            ASSERT_TRUE(waitFor([&] { return search.outlineLit() < 0.9 || !search.isOutlineTurning(); }));
            const qreal before = search.outlineLit();
            search.lineEdit()->setFocus();
            EXPECT_NEAR(search.outlineLit(), before, 0.1) << "back from where it stands";
            ASSERT_TRUE(waitFor([&] { return !search.isOutlineTurning(); }));
            EXPECT_EQ(search.outlineLit(), 1.0);
        } else {
            EXPECT_EQ(search.outlineLit(), 0.0);
        }
        view.reset();
    }
}

// The clip ids of the rows in view, top to bottom.
std::vector<std::int64_t> rowIDs(const ClipListView& list) {
    std::vector<std::int64_t> out;
    for (const ClipRowView* row : list.visibleRows()) out.push_back(row->clip().id);
    return out;
}

TEST_F(PopoverMotionTest, ARowThatLeavesFadesOutWhereItStoodAndTheRowsBelowGlideUp) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    const Clip c = storeText("gamma");
    open();
    ClipListView& list = *view->list();
    ASSERT_EQ(rowIDs(list), (std::vector<std::int64_t>{c.id, b.id, a.id}));
    EXPECT_FALSE(list.isMoving()) << "the first list shows at once";
    const int bTop = list.rowFor(b.id)->y();

    controller->deleteClip(b);
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 2; }));
    ASSERT_TRUE(list.isMoving());
    const auto leaving = list.leavingRows();
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].id, b.id);
    EXPECT_NEAR(leaving[0].position, bTop, 1) << "it fades where it stood";
    EXPECT_GT(leaving[0].pose.opacity, 0.5) << "from fully shown";
    EXPECT_EQ(list.rowFor(b.id), nullptr) << "nothing of it can be clicked";
    EXPECT_GT(list.rowFor(a.id)->y(), bTop) << "alpha starts from its old place";

    ASSERT_TRUE(waitFor([&] { return !list.leavingRows().empty() && list.leavingRows()[0].pose.opacity < 0.6; }));
    EXPECT_GT(list.rowFor(a.id)->y(), bTop - 3) << "and glides up meanwhile";
    ASSERT_TRUE(waitFor([&] { return !list.isMoving(); }));
    EXPECT_TRUE(list.leavingRows().empty());
    EXPECT_EQ(list.rowFor(a.id)->y(), bTop) << "alpha is where beta was";
}

TEST_F(PopoverMotionTest, ARowThatJoinsMovesInFromAboveWhileFadingInAndAnInterruptionGoesOnFromThere) {
    const Clip a = storeText("alpha");
    open();
    ClipListView& list = *view->list();
    const int top = list.rowFor(a.id)->y();

    const Clip b = storeText("beta");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 2; }));
    ASSERT_TRUE(list.isMoving());
    ClipRowView* joining = list.rowFor(b.id);
    ASSERT_NE(joining, nullptr);
    EXPECT_LT(joining->fade(), 0.5) << "it fades in";
    EXPECT_LT(joining->y(), top) << "from above its place";
    EXPECT_LT(list.rowFor(a.id)->y(), top + ClipRowView::rowHeight()) << "alpha glides down from its old place";

    // Another clip while they move: every row goes on from where it is drawn. The rows only
    // move down and fade in here, so going on means never back; how far the motion got since
    // its last frame depends on the clock (a loaded machine), so no upper bound is checked.
    ASSERT_TRUE(waitFor([&] { return list.rowFor(b.id)->fade() > 0.3 || !list.isMoving(); }));
    Clip c = b;
    c.id = b.id + 100;
    c.preview = "gamma";
    const int alphaBefore = list.rowFor(a.id)->y();
    const int betaBefore = list.rowFor(b.id)->y();
    const qreal betaFade = list.rowFor(b.id)->fade();
    list.setClips({c, b, a});
    EXPECT_GE(list.rowFor(a.id)->y(), alphaBefore - 1) << "alpha goes on from where it is";
    EXPECT_LE(list.rowFor(a.id)->y(), top + 2 * ClipRowView::rowHeight());
    EXPECT_GE(list.rowFor(b.id)->y(), betaBefore - 1) << "beta goes on from where it is";
    EXPECT_GE(list.rowFor(b.id)->fade(), betaFade - 0.01) << "beta goes on fading in, not from the start";
    EXPECT_LT(list.rowFor(c.id)->fade(), 0.2) << "the newcomer fades in from nothing";

    ASSERT_TRUE(waitFor([&] { return !list.isMoving(); }));
    EXPECT_EQ(rowIDs(list), (std::vector<std::int64_t>{c.id, b.id, a.id}));
    for (ClipRowView* row : list.visibleRows()) EXPECT_EQ(row->fade(), 1.0);
    EXPECT_EQ(list.rowFor(c.id)->y(), top);
}

TEST_F(PopoverMotionTest, UnderReduceMotionRowsComeAndGoAtOnce) {
    preferences.setReduceMotion(true);
    const Clip a = storeText("alpha");
    open();
    ClipListView& list = *view->list();
    const Clip b = storeText("beta");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 2; }));
    EXPECT_FALSE(list.isMoving());
    EXPECT_EQ(list.rowFor(b.id)->fade(), 1.0);
    controller->deleteClip(a);
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 1; }));
    EXPECT_FALSE(list.isMoving());
    EXPECT_TRUE(list.leavingRows().empty());
    EXPECT_FALSE(view->footer()->countLabel()->isRolling()) << "nor does the count roll";
}

// A copy landing while the pointer rests on a row moves the rows under the still pointer:
// the row it is on now shows the hover (and takes the click), not the clip it was on before.
TEST_F(PopoverMotionTest, AfterRowsMoveUnderAStillPointerTheHoverIsOnTheRowUnderIt) {
    preferences.setReduceMotion(true);
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    open();
    ClipListView& list = *view->list();
    ClipRowView* pointed = list.rowFor(a.id);
    QCursor::setPos(pointed->mapToGlobal(pointed->rect().center()));
    pointed->setHovering(true);  // as the pointer's entry does
    ASSERT_TRUE(list.rowFor(a.id)->isHovering());

    const Clip c = storeText("gamma");  // on top: every row moves down one
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 3; }));
    EXPECT_FALSE(list.rowFor(a.id)->isHovering()) << "alpha moved away from the pointer";
    EXPECT_TRUE(list.rowFor(b.id)->isHovering()) << "beta is under the pointer now";
    EXPECT_FALSE(list.rowFor(c.id)->isHovering());
}

TEST_F(PopoverMotionTest, TheCountsDigitsRollToTheNewNumber) {
    storeText("one");
    open();
    ClipCountLabel& count = *view->footer()->countLabel();
    EXPECT_EQ(count.text(), "1 clip");
    EXPECT_FALSE(count.isRolling());
    storeText("two");
    ASSERT_TRUE(waitFor([&] { return count.count() == 2; }));
    EXPECT_EQ(count.text(), "2 clips");
    EXPECT_TRUE(count.isRolling());
    EXPECT_EQ(count.rollingFrom(), std::optional<std::size_t>(1));
    ASSERT_TRUE(waitFor([&] { return !count.isRolling(); }));
    EXPECT_EQ(count.rollProgress(), 1.0);
    EXPECT_EQ(count.rollingFrom(), std::nullopt);
}

}  // namespace
}  // namespace tovra
