// The launcher's small motions: the poses of its scale-and-fade transitions, the ⏎ mark that
// follows the gliding selection, and the action palette leaving (and turning back).
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QScrollBar>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/launcher/LauncherMotion.h"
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
    QPainter painter(&image);
    painter.setOpacity(0.5);
    LauncherPose::returnMark(0).apply(painter, QPointF(20, 10));
    EXPECT_EQ(painter.transform().map(QPointF(20, 10)), QPointF(20, 10)) << "the centre stays put";
    EXPECT_EQ(painter.transform().map(QPointF(30, 10)), QPointF(25, 10)) << "half size";
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.0);
}

// The marks' state as (key, progress) for the keys asked about.
std::vector<qreal> progresses(const ChoiceMarks& marks, std::initializer_list<ChoiceMarks::Key> keys) {
    std::vector<qreal> out;
    for (const auto key : keys) out.push_back(marks.progress(key));
    return out;
}

TEST(ChoiceMarksTest, FollowTheGlideClockAndStartFromWhereTheyStandWhenInterrupted) {
    using V = std::vector<qreal>;
    ChoiceMarks marks;
    marks.settle(10, 0);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{1, 0, 0})) << "at rest only the selected row";

    marks.glideTo(11, 1);
    EXPECT_EQ(progresses(marks, {10, 11}), (V{1, 0})) << "the clock starts at 0: nothing jumps";
    marks.setClock(0.25);
    EXPECT_EQ(progresses(marks, {10, 11}), (V{0.75, 0.25}));

    // Interrupted by another move: the leaving and half-grown marks both leave from where
    // they are, the new row's grows from nothing.
    marks.glideTo(12, 2);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.75, 0.25, 0}));
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.375, 0.125, 0.5}));

    // Turned back to a row whose mark is still leaving: it grows again from where it stands.
    marks.glideTo(10, 0);
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{0.6875, 0.0625, 0.25}));
    marks.setClock(1);
    EXPECT_EQ(progresses(marks, {10, 11, 12}), (V{1, 0, 0}));

    // The next glide forgets the marks that have gone.
    marks.glideTo(11, 1);
    EXPECT_EQ(marks.marks().size(), 2u);

    marks.settle(std::nullopt, -1);
    EXPECT_TRUE(marks.marks().empty()) << "an empty list has no mark";
    marks.glideTo(12, 2);
    marks.setClock(0.5);
    EXPECT_EQ(progresses(marks, {12}), (V{0.5}));
}

class LauncherMotionTest : public test::LauncherTest {
protected:
    void openWithThree(bool reduceMotion) {
        preferences.setReduceMotion(reduceMotion);
        storeTexts({"alpha", "beta", "gamma"});
        open(3);
    }
    LauncherListView& list() { return view().list(); }
    ActionPaletteOverlay& palette() { return view().palette(); }

    // Pixels in `row`'s ⏎ slot drawn in the opaque accent colour (the selection fill under
    // it is only faintly tinted).
    int markPixels(int row) {
        const QImage image = list().viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect slot = LauncherRowDelegate::returnMarkRect(list().rowRect(row));
        const QColor accent = Theme::accent();
        int count = 0;
        for (int y = slot.top(); y <= slot.bottom(); ++y)
            for (int x = slot.left(); x <= slot.right(); ++x) {
                const QColor pixel = image.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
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

TEST_F(LauncherMotionTest, TheReturnMarkMovesWithTheGlidingSelection) {
    openWithThree(false);
    ASSERT_TRUE(waitFor([&] { return view().graphicsEffect() == nullptr; }));
    expectOnlyMarkOn(0, 3);

    press(Qt::Key_Down);
    EXPECT_TRUE(list().isGliding());
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(0), 1.0) << "the old mark leaves from full size";
    EXPECT_DOUBLE_EQ(list().returnMarkProgress(1), 0.0) << "the new one grows from nothing";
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
    press(Qt::Key_Up);
    EXPECT_FALSE(list().isGliding());
    expectOnlyMarkOn(2, 3);
}

TEST_F(LauncherMotionTest, SnippetRowsCarryTheMarkTheSameWay) {
    ASSERT_TRUE(test::settle(controller->createSnippet("addr", "Home address", "1 Main St")));
    ASSERT_TRUE(test::settle(controller->createSnippet("sig", "Signature", "Best, Ada")));
    preferences.setReduceMotion(false);
    open(0);
    ASSERT_TRUE(waitFor([&] { return state().snippets().size() == 2; }));
    type(";");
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
        ASSERT_TRUE(waitFor([&] { return !list().isScrolling() && !list().isGliding(); }));
        EXPECT_EQ(bar.value(), bar.maximum()) << "the last row cannot come further up than the end";

        for (int step = 0; step < 20; ++step) press(Qt::Key_Up);
        ASSERT_TRUE(waitFor([&] { return !list().isScrolling(); }));
        const QRect row = list().rowRect(state().selection());
        EXPECT_LE(std::abs(row.center().y() - list().viewport()->height() / 2), 1) << "centred";

        press(Qt::Key_Right);  // the next category, selection back to 0
        EXPECT_EQ(state().selection(), 0);
        EXPECT_FALSE(list().isGliding()) << "a category change puts the background in place";
        launcher->hide();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every way the palette closes while the launcher stays open.
struct PaletteClose {
    const char* name;
    std::function<void(QuickPasteState&, ActionPaletteOverlay&)> close;
};

std::vector<PaletteClose> paletteCloses() {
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
    storeTexts({"alpha", "beta", "gamma", "delta"});
    for (const bool reduce : {false, true}) {
        for (const PaletteClose& way : paletteCloses()) {
            SCOPED_TRACE(std::string(way.name) + (reduce ? " under Reduce Motion" : ""));
            preferences.setReduceMotion(reduce);
            if (!launcher->isVisible()) launcher->show();
            ASSERT_TRUE(waitFor([&] { return state().results() == controller->recentClips() && !state().results().empty(); }));
            press(Qt::Key_K, Qt::ControlModifier);
            ASSERT_TRUE(state().showPalette());
            ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
            QPointer<ActionPaletteOverlay> overlay = &palette();
            way.close(state(), palette());
            ASSERT_TRUE(launcher->isVisible());
            EXPECT_FALSE(state().showPalette());
            EXPECT_TRUE(view().searchField().hasFocus()) << "the search takes the keyboard at once";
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
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(state().query(), "") << "typing never reaches the search while the palette is open";
    press(Qt::Key_Escape);
    ASSERT_TRUE(palette().isClosing());
    EXPECT_FALSE(palette().hasFocus());

    // A click where "Copy" still fades out runs nothing.
    const std::string clipboardBefore = test::lastWrittenText(pasteboard);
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
    settleFor(std::chrono::milliseconds(100));
    EXPECT_EQ(test::lastWrittenText(pasteboard), clipboardBefore) << "no copy ran";
}

TEST_F(LauncherMotionTest, OpeningAgainWhileThePaletteLeavesTurnsItBackWithoutAFlash) {
    openWithThree(false);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !palette().isEntering(); }));
    press(Qt::Key_Escape);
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
    for (const Row& row : {Row{"Paste", [&] { press(Qt::Key_Return); }},
                           Row{"the toggle shortcut", [&] { launcher->hide(); }},
                           Row{"lock", [&] { controller->lock(); }}}) {
        SCOPED_TRACE(row.name);
        open(2);
        press(Qt::Key_K, Qt::ControlModifier);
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
