// The program around the delegate: Ctrl+Q in any of our windows and the quit signals take
// the one quit path; a re-open request raises visible windows or lets the delegate decide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

#include "app/SingleInstance.h"
#include "app/TovraApp.h"
#include "tests/app/RecordingOwners.h"
#include "tests/controller/ControllerHarness.h"

namespace tovra {
namespace {

using test::CallLog;

class TovraAppTest : public ::testing::Test, protected test::ControllerHarness {
protected:
    void SetUp() override {
        controller = make();
        app = std::make_unique<TovraApp>(
            AppDelegateDependencies{
                .controller = *controller,
                .settings = settings,
                .quickLook = quickLook,
                .surfaces = surfaces.factories(),
                .arguments = {QStringLiteral("tovra")},
                .previewSurface = {},
                .terminate = [this] { ++terminations; },
                .startShortcutsAndHover = nullptr,
            },
            instance);
        QSignalSpy finished(&app->delegate(), &AppDelegate::launchFinished);
        ASSERT_TRUE(app->launch());
        ASSERT_TRUE(test::waitFor([&] { return finished.count() == 1; }));
    }
    void TearDown() override {
        app.reset();
        controller.reset();
    }

    test::TempDir runtime;
    SingleInstance instance{runtime.path()};
    test::RecordingSurfaces surfaces;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<TovraApp> app;
    int terminations = 0;
};

TEST_F(TovraAppTest, CtrlQInAnyOfOurWindowsQuitsThroughTheCleanUp) {
    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Q);  // a plain Q is typing, not quitting
    QApplication::processEvents();
    EXPECT_EQ(terminations, 0);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
    EXPECT_TRUE(app->delegate().isTerminating());
}

TEST_F(TovraAppTest, AQuitSignalTakesTheSamePath) {
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
}

TEST_F(TovraAppTest, ReopenWithAVisibleWindowOnlyRaisesIt) {
    // The first launch showed the first-run window; it is what a re-open brings forward.
    ASSERT_NE(surfaces.onboarding->window(), nullptr);
    surfaces.onboarding->window()->show();
    surfaces.log.clear();
    app->reopen();
    EXPECT_TRUE(surfaces.log.empty());

    surfaces.onboarding->window()->hide();
    app->reopen();
    EXPECT_EQ(surfaces.log, CallLog{"onboarding.show"});
}

}  // namespace
}  // namespace tovra
