/*
 * Tests the first-run flow at two levels: its step-to-page rules as plain values, then the real
 * window driven by clicks, keys and mouse events over platform fakes. A window test places the
 * other manager's store first if it wants one, then calls build() and show(), and forwardTo()
 * clicks the primary button until a step is reached. Tests that build more than once end each
 * round with dropEverything(), so no window outlives the controller it was built on. Work that
 * ends later, such as an import or a slide, is awaited through the view's state before the widgets
 * are checked.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "tests/ui_onboarding/OnboardingFixture.h"

namespace tovra::test {
namespace {

using Page = OnboardingFlow::Page;

TEST(OnboardingFlowTest, StepsPagesRailAndButtonsFollowTheStore) {
    struct Row {
        bool maccy;
        int step;
        Page page;
        // The rail has one row fewer than the longer flow has steps, so its row is checked apart
        // from the step.
        int railRow;
        const char* primary;
        bool back;
    };
    // The store adds a step before the closing page: step 4 is the closing page without it and the
    // import page with it, which moves closing to step 5. Steps 4 and 5 share rail row 4. Step 9
    // lies past the last step and must give the closing page, not fail.
    const std::vector<Row> table{
        {false, 0, Page::welcome, 0, "Continue", false},
        {false, 1, Page::quickPasteCoach, 1, "Continue", true},
        {false, 2, Page::accessibility, 2, "Continue", true},
        {false, 3, Page::screenRecording, 3, "Continue", true},
        {false, 4, Page::done, 4, "Get Started", true},
        {true, 4, Page::importHistory, 4, "Continue", true},
        {true, 5, Page::done, 4, "Get Started", true},
        {true, 9, Page::done, 4, "Get Started", true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(testing::Message() << "maccy " << row.maccy << " step " << row.step);
        const OnboardingFlow flow(row.maccy);
        EXPECT_EQ(flow.stepCount(), row.maccy ? 6 : 5);
        EXPECT_EQ(flow.page(row.step), row.page);
        EXPECT_EQ(OnboardingFlow::activeRailRow(row.step), row.railRow);
        EXPECT_EQ(flow.primaryTitle(row.step), row.primary);
        EXPECT_EQ(flow.showsBack(row.step), row.back);
    }
}

TEST(OnboardingFlowTest, ImportResultCountsClips) {
    // Only 1 takes the singular. Zero and negative counts share the text for an empty import, so
    // no caller can show "Imported -1 clips".
    EXPECT_EQ(OnboardingFlow::importResultText(1), "Imported 1 clip");
    EXPECT_EQ(OnboardingFlow::importResultText(2), "Imported 2 clips");
    EXPECT_EQ(OnboardingFlow::importResultText(12), "Imported 12 clips");
    EXPECT_EQ(OnboardingFlow::importResultText(0), "Nothing to import — you're all caught up");
    EXPECT_EQ(OnboardingFlow::importResultText(-1), "Nothing to import — you're all caught up");
}

TEST_F(OnboardingFixture, FiveStepsWithoutTheOtherManagersStoreSixWithIt) {
    // The round without the store has to come first: the files placed for the second round stay in
    // the fixture's data folder, so the reverse order would give six steps twice.
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store);
        if (store) placeMaccyStore();
        build();
        onboarding->show();
        EXPECT_EQ(view().windowTitle(), "Welcome to Tovra");
        EXPECT_EQ(view().dots().count(), store ? 6 : 5);
        std::vector<Page> pages;
        // Records the page before looking at the button, so the closing page is in the list too.
        // The loop must stop before clicking there, because that click finishes the flow and
        // view() would have no window to return.
        for (;;) {
            pages.push_back(view().flow().page(view().step()));
            if (view().primaryButton()->text() == "Get Started") break;
            clickPrimary();
        }
        std::vector<Page> expected{Page::welcome, Page::quickPasteCoach, Page::accessibility, Page::screenRecording};
        if (store) expected.push_back(Page::importHistory);
        expected.push_back(Page::done);
        EXPECT_EQ(pages, expected);
        // The current dot counts from zero: with six dots the last one is 5.
        EXPECT_EQ(view().dots().current(), store ? 5 : 4);
        // Back from the closing page returns to the page before it.
        view().backButton()->click();
        EXPECT_EQ(view().flow().page(view().step()), store ? Page::importHistory : Page::screenRecording);
        // build() replaces the controller and the services before the onboarding object that
        // refers to them, so the old window and its owner must be gone before the next round.
        dropEverything();
    }
}

TEST_F(OnboardingFixture, ReturnActsAsContinueAndOnTheLastStepAsGetStarted) {
    build();
    int finished = 0;
    onboarding->onFinish = [&] { ++finished; };
    onboarding->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    for (int step = 1; step <= 4; ++step) {
        // Keys go to the focused widget, as typing would, or to the window when nothing has focus.
        // The target is looked up again for each step because a page change can move the focus.
        QWidget* target = view().focusWidget() ? view().focusWidget() : &view();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(view().step(), step);
        EXPECT_EQ(view().previousStep(), step - 1);
    }
    // Reaching the last step is not finishing: the flag is stored only by the press that follows.
    EXPECT_FALSE(harness.settings.didOnboard());
    // Key_Enter is the keypad's key and differs from Key_Return used above, so this press covers
    // the second key as well as the closing step.
    QTest::keyClick(&view(), Qt::Key_Enter);
    EXPECT_EQ(onboarding->window(), nullptr);
    EXPECT_TRUE(harness.settings.didOnboard());
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingFixture, TheLoginItemIsTouchedOnlyWhenTheBoxIsTickedOutsideDemoMode) {
    struct Row {
        const char* name;
        bool tick;
        bool demo;
        // Makes the fake throw after it has recorded the call, so the failing row still expects
        // one call with true.
        bool fails;
        std::vector<bool> calls;
    };
    const std::vector<Row> table{
        {"box off", false, false, false, {}},
        {"box on", true, false, false, {true}},
        {"box on, demo", true, true, false, {}},
        {"box on, registration fails", true, false, true, {true}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The login item and the settings live as long as the fixture, so each row starts by
        // clearing them. Otherwise the demo row, which expects no calls, would still hold the true
        // left by the row before it.
        loginItem.calls.clear();
        loginItem.enabled = false;
        loginItem.fails = row.fails;
        harness.settings.setDidOnboard(false);
        harness.arguments = row.demo ? QStringList{"tovra", "--demo"} : QStringList{"tovra"};
        build();
        onboarding->show();
        // No store is placed in this test, so step 4 is the closing page, the one that holds the
        // checkbox.
        forwardTo(4);
        ASSERT_NE(loginBox(), nullptr);
        EXPECT_FALSE(loginBox()->isChecked());
        if (row.tick) loginBox()->click();
        clickPrimary();
        // An unticked box must give no call at all, not a call with false: finishing the flow
        // never switches off a login item that is already there.
        EXPECT_EQ(loginItem.calls, row.calls);
        // Finishing still happens when the registration fails.
        EXPECT_TRUE(harness.settings.didOnboard());
        EXPECT_EQ(onboarding->window(), nullptr);
        dropEverything();
    }
}

TEST_F(OnboardingFixture, ClosingResumesWhereTheUserWasThePanelHookStartsOver) {
    build();
    int finished = 0;
    onboarding->onFinish = [&] { ++finished; };
    onboarding->show();
    // Kept to prove that show() after a close brings back the same window object, and with it the
    // step, instead of building a new one.
    OnboardingView* first = onboarding->window();
    forwardTo(3);
    first->close();
    EXPECT_FALSE(first->isVisible());
    onboarding->show();
    EXPECT_EQ(onboarding->window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(view().step(), 3);

    // Dropping the window is neither closing nor finishing: the object goes, the step is lost, and
    // onFinish and the stored flag stay untouched, so the next show() begins at step 0.
    onboarding->dropWindow();
    EXPECT_EQ(onboarding->window(), nullptr);
    EXPECT_FALSE(harness.settings.didOnboard());
    EXPECT_EQ(finished, 0);
    onboarding->show();
    ASSERT_NE(onboarding->window(), nullptr);
    EXPECT_EQ(view().step(), 0);
    EXPECT_FALSE(view().backButton()->isVisible());
}

TEST_F(OnboardingFixture, PermissionsAreReadAgainWhenTheProgramBecomesActive) {
    // Both permissions start out denied, so that the change to granted further down can be seen.
    harness.keyboard.setTrusted(false);
    harness.screenshots.setAvailable(false);
    build();
    onboarding->show();
    forwardTo(2);
    EXPECT_FALSE(view().state().accessibilityGranted);
    EXPECT_EQ(view().currentPage()->findChild<QWidget*>(QStringLiteral("granted")), nullptr);

    harness.keyboard.setTrusted(true);
    harness.screenshots.setAvailable(true);
    EXPECT_FALSE(view().state().accessibilityGranted) << "nothing changes while the program stays in the background";
    // Emitted by hand because the fakes do not make the program active themselves. The state must
    // be up to date when the emit returns, as the checks below do not wait.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(view().state().accessibilityGranted);
    // One activation reads both permissions again, although the page at step 2 shows only
    // accessibility.
    EXPECT_TRUE(view().state().screenGranted);
    EXPECT_NE(view().currentPage()->findChild<QWidget*>(QStringLiteral("granted")), nullptr);
}

// The placed store is only a few bytes and no database, yet the import ends with a count of zero
// and no error, because the vault is locked. The next test unlocks the vault with the same store
// and gets a failure instead.
TEST_F(OnboardingFixture, ImportWithTheVaultLockedFinishesWithNothingToImport) {
    placeMaccyStore();
    build();
    onboarding->show();
    forwardTo(4);
    auto* button = view().currentPage()->findChild<QPushButton*>(QStringLiteral("importButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().trimmed(), "Import from Maccy");
    button->click();
    // The count is an optional: empty means no finished import, while zero is a real result.
    // Waiting for a value therefore tells "done with nothing" from "not done yet".
    ASSERT_TRUE(waitFor([&] { return view().state().importedCount.has_value(); }));
    EXPECT_EQ(*view().state().importedCount, 0);
    EXPECT_FALSE(view().state().importing);
    // The page is awaited separately from the state, since its widgets may be rebuilt a little
    // later.
    ASSERT_TRUE(waitFor([&] { return view().currentPage()->findChild<QWidget*>(QStringLiteral("granted")) != nullptr; }));
    EXPECT_EQ(view().currentPage()->findChild<QPushButton*>(QStringLiteral("importButton")), nullptr);
    // The result stays when the user goes on and comes back.
    clickPrimary();
    view().backButton()->click();
    EXPECT_NE(view().currentPage()->findChild<QWidget*>(QStringLiteral("granted")), nullptr);
    EXPECT_TRUE(harness.toasts.shown.empty());
}

// A store that cannot be read is not "all caught up": the toast says the import failed, and
// the button is there again for another try.
TEST_F(OnboardingFixture, AnUnreadableStoreLeavesTheImportToTryAgain) {
    placeMaccyStore();  // its first bytes only: no database
    build();
    // With the vault open the import goes on to read the store, and it is there that it fails.
    ControllerHarness::unlock(*controller);
    onboarding->show();
    forwardTo(4);
    view().currentPage()->findChild<QPushButton*>(QStringLiteral("importButton"))->click();
    // Waits for the importing flag and not for a count, because a failed import leaves the count
    // empty and that wait would run out.
    ASSERT_TRUE(waitFor([&] { return !view().state().importing; }));
    EXPECT_FALSE(view().state().importedCount.has_value());
    ASSERT_TRUE(waitFor([&] { return view().currentPage()->findChild<QPushButton*>(QStringLiteral("importButton")) != nullptr; }));
    EXPECT_EQ(view().currentPage()->findChild<QWidget*>(QStringLiteral("granted")), nullptr);
    ASSERT_FALSE(harness.toasts.shown.empty());
    EXPECT_EQ(harness.toasts.shown.back().message, QStringLiteral("Couldn\u2019t import from Maccy"));
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

TEST_F(OnboardingFixture, PagesSlideInsideThePaneAndSwapAtOnceUnderReduceMotion) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        // The fixture's constructor turns reduced motion on, so the sliding round has to switch it
        // off before the window is built.
        preferences.setReduceMotion(reduceMotion);
        build();
        onboarding->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
        QWidget* welcome = view().currentPage();
        clickPrimary();
        EXPECT_EQ(view().isTransitioning(), !reduceMotion);
        // The incoming page is already the current one while the slide is still running.
        QWidget* coach = view().currentPage();
        EXPECT_NE(coach, welcome);
        if (!reduceMotion) {
            // Going forward, the new page comes in from the trailing edge.
            EXPECT_GT(view().slideOffset(), 0);
            ASSERT_TRUE(waitFor([&] { return !view().isTransitioning(); }));
        }
        // The slide must leave no offset behind: at rest the page fills its pane exactly.
        EXPECT_EQ(coach->geometry(), coach->parentWidget()->rect());
        // Only the new page is left showing in the pane.
        int showing = 0;
        // Looks at direct children only, since the visible widgets inside a page would otherwise
        // be counted as pages.
        for (QWidget* page : coach->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            showing += page->isVisible() ? 1 : 0;
        EXPECT_EQ(showing, 1);
        dropEverything();
    }
}

// A page's drop shadows are graphics effects; a page change never paints one inside another
// (Qt would print "QPainter::begin: A paint device can only be painted by one painter at a
// time." for each, which the warning guard turns into a failure).
TEST_F(OnboardingFixture, EveryPageChangePaintsCleanly) {
    preferences.setReduceMotion(false);
    placeMaccyStore();
    build();
    onboarding->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    // With the store placed the last step is 5, so the loops below make five page changes in each
    // direction, the import page among them.
    const int last = view().flow().lastStep();
    for (int step = 0; step < last; ++step) {
        clickPrimary();
        // Paint every frame of the slide.
        while (view().isTransitioning()) {
            // repaint() paints at once, where update() would only ask for it. The short wait then
            // runs the event loop so that the animation can move on to its next frame.
            view().repaint();
            QTest::qWait(10);
        }
    }
    // The way back does not wait for a slide to end, so a click may arrive while the previous page
    // is still moving. Only the last slide is awaited, below the loop.
    for (int step = last; step > 0; --step) {
        view().backButton()->click();
        view().repaint();
        QTest::qWait(50);
        view().repaint();
    }
    ASSERT_TRUE(waitFor([&] { return !view().isTransitioning(); }));
    view().repaint();
}

// The window moves when its background is dragged (a label, the rail, the page's free space),
// once the pointer has gone a drag's distance with the button held; a press on a control stays
// with the control.
TEST_F(OnboardingFixture, DraggingTheBackgroundMovesTheWindow) {
    build();
    onboarding->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    QLabel* tagline = nullptr;
    for (QLabel* label : view().findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("YOUR CLIPBOARD"))) tagline = label;
    }
    ASSERT_NE(tagline, nullptr);
    // Presses, moves once with the left button reported as held, and releases. The global position
    // is worked out before the move is sent, so the window's own movement cannot shift it.
    const auto drag = [](QWidget* from, QPoint by) {
        const QPoint start(4, 4);
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + by), QPointF(from->mapToGlobal(start + by)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, {}, start + by);
    };
    const QPoint before = view().pos();
    drag(tagline, QPoint(40, 30));
    // The window moves by the whole distance, including the part that was needed to start the
    // drag.
    EXPECT_EQ(view().pos(), before + QPoint(40, 30));

    const QPoint after = view().pos();
    drag(view().primaryButton(), QPoint(40, 30));
    EXPECT_EQ(view().pos(), after);

    // A click, or a press that moves less than a drag's distance, leaves the window where it is;
    // after the release the pointer no longer takes it along.
    drag(tagline, QPoint(2, 1));
    EXPECT_EQ(view().pos(), after);
    // A move with no button held, as after a release; a drag that had not ended would carry the
    // window along here.
    QMouseEvent loose(QEvent::MouseMove, QPointF(60, 60), QPointF(tagline->mapToGlobal(QPoint(60, 60))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tagline, &loose);
    EXPECT_EQ(view().pos(), after);
}

}  // namespace
}  // namespace tovra::test
